#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace memora::study {

// Milliseconds since 1970-01-01 00:00 UTC.
using Milliseconds = std::int64_t;

// A study day: a local calendar date counted in days from 1970-01-01, beginning at the day-start
// hour rather than at midnight, so that a review at 23:30 and one at 03:30 the next morning fall
// on the same day. The local time zone's rules apply at each instant, so a day around a
// daylight-saving change counts as one day however many hours it has.
class StudyCalendar {
 public:
  explicit StudyCalendar(int day_start_hour = 4) : day_start_hour_(day_start_hour) {}

  long day_of(Milliseconds time) const;
  int day_start_hour() const { return day_start_hour_; }

 private:
  int day_start_hour_;
  // The day asked last and the span of (time - day-start hours), in seconds, over which it holds:
  // reviews come in runs of one day. The span is that of the local date when the zone's offset
  // is the same throughout (any offset, not only whole quarter hours), else the one second.
  mutable std::int64_t cached_from_ = 0;
  mutable std::int64_t cached_until_ = 0;
  mutable long cached_day_ = 0;
};

// The days from 1970-01-01 of a calendar date, and back.
long days_from_civil(int year, unsigned month, unsigned day);
// "YYYY-MM-DD".
std::string civil_date_text(long days);
// "YYYY-MM-DDTHH:MM:SSZ".
std::string utc_time_text(Milliseconds time);

// An ISO 8601 date and time: "YYYY-MM-DD", optionally "THH:MM", ":SS" and ".fff", and a zone
// "Z", "+HH:MM", "+HHMM" or "+HH" (or "-"); without a zone it is local time. A space may stand
// for the "T". Nothing when the text is not such a time.
std::optional<Milliseconds> parse_iso8601(std::string_view text);

// The clock now.
Milliseconds current_time();

// The name of the local time zone as the FSRS optimizer asks for it (an IANA name such as
// Asia/Tokyo): TZ when it names one, else the zone /etc/localtime links to, else "UTC" when
// nothing says otherwise.
std::string local_time_zone_name();

}  // namespace memora::study
