/*
 * Converts between instants in milliseconds, civil dates and study days. Text is parsed by a
 * cursor that the small helpers move forward, and the resulting fields become an instant either by
 * day arithmetic, when a zone is given, or by mktime in the local zone. Formatting goes the other
 * way, through floor division and civil_from_days. StudyCalendar relies on localtime_r and
 * remembers the span of its last answer, so a const call still writes to the object.
 */
#include "review/study_day.hpp"

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace memora::study {

namespace {

constexpr Milliseconds kSecond = 1000;

// Floor division, so that times before 1970 fall on the right second and day.
std::int64_t floor_divide(std::int64_t value, std::int64_t divisor) {
  std::int64_t quotient = value / divisor;
  // Division truncates towards zero, so a remainder with mixed signs means one too many: -1 / 1000
  // gives 0 and is corrected to -1.
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

struct Civil {
  int year;
  unsigned month;
  unsigned day;
};

// Howard Hinnant's algorithm for the proleptic Gregorian calendar.
Civil civil_from_days(long days) {
  // Years are counted here from 1 March, which puts the leap day last, and 719468 moves day 0 to
  // 0000-03-01. For days = 0, era is 4, doe 135080, yoe 369 and doy 306, so mp is 10: 1 January,
  // and the year 1969 becomes 1970.
  long z = days + 719468;
  long era = (z >= 0 ? z : z - 146096) / 146097;
  auto doe = static_cast<unsigned>(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long year = static_cast<long>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  unsigned day = doy - (153 * mp + 2) / 5 + 1;
  unsigned month = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(year + (month <= 2)), month, day};
}

// Reads exactly `count` digits at `at`.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    char c = text[at + i];
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  at += count;
  return value;
}

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool take(std::string_view text, std::size_t& at, char c) {
  if (at < text.size() && text[at] == c) {
    ++at;
    return true;
  }
  return false;
}

}  // namespace

long StudyCalendar::day_of(Milliseconds time) const {
  // The day-start hours are taken off before the conversion to local time, so the ordinary date of
  // the shifted instant is the study day.
  std::time_t seconds = static_cast<std::time_t>(floor_divide(time, kSecond)) -
                        static_cast<std::time_t>(day_start_hour_) * 3600;
  // Both bounds start at 0, an empty half-open span, so the first call cannot hit the cache.
  if (seconds >= cached_from_ && seconds < cached_until_) return cached_day_;
  std::tm local{};
  localtime_r(&seconds, &local);
  long day = days_from_civil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                             static_cast<unsigned>(local.tm_mday));
  // The local date holds from its midnight to the next at this offset; the whole span is kept
  // when the offset is the same at both ends, so that no change of the zone's rules lies within.
  std::time_t midnight = seconds - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  std::time_t next_midnight = midnight + 86400;
  std::tm at_start{}, at_end{};
  // The day's last second is tested, not the next midnight, since a change at that midnight
  // belongs to the following day.
  std::time_t last = next_midnight - 1;
  localtime_r(&midnight, &at_start);
  localtime_r(&last, &at_end);
  if (at_start.tm_gmtoff == local.tm_gmtoff && at_end.tm_gmtoff == local.tm_gmtoff &&
      at_start.tm_hour == 0 && at_start.tm_min == 0 && at_start.tm_sec == 0) {
    cached_from_ = midnight;
    cached_until_ = next_midnight;
  } else {
    cached_from_ = seconds;  // the second asked alone
    cached_until_ = seconds + 1;
  }
  cached_day_ = day;
  return day;
}

long days_from_civil(int year_in, unsigned month, unsigned day) {
  long year = year_in - (month <= 2);
  long era = (year >= 0 ? year : year - 399) / 400;
  auto yoe = static_cast<unsigned>(year - era * 400);
  // Months run from March = 0 to February = 11, and (153 * m + 2) / 5 gives the days before each:
  // April, 1, gives 31.
  unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

std::string civil_date_text(long days) {
  Civil civil = civil_from_days(days);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", civil.year, civil.month, civil.day);
  return text;
}

std::string utc_time_text(Milliseconds time) {
  std::int64_t seconds = floor_divide(time, kSecond);
  std::int64_t days = floor_divide(seconds, 86400);
  // Floor division keeps this within 0 to 86399: a time of -1 ms gives day -1 and 86399, written
  // 1969-12-31T23:59:59Z.
  std::int64_t of_day = seconds - days * 86400;
  char text[48];
  std::snprintf(text, sizeof text, "%sT%02d:%02d:%02dZ",
                civil_date_text(static_cast<long>(days)).c_str(), static_cast<int>(of_day / 3600),
                static_cast<int>(of_day / 60 % 60), static_cast<int>(of_day % 60));
  return text;
}

std::optional<Milliseconds> parse_iso8601(std::string_view text) {
  std::size_t at = 0;
  auto year = digits(text, at, 4);
  if (!year || !take(text, at, '-')) return std::nullopt;
  auto month = digits(text, at, 2);
  if (!month || !take(text, at, '-')) return std::nullopt;
  auto day = digits(text, at, 2);
  if (!day || *month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month)) {
    return std::nullopt;  // 2026-02-31 is no date, and never taken as 2026-03-03
  }
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  if (take(text, at, 'T') || take(text, at, 't') || take(text, at, ' ')) {
    auto h = digits(text, at, 2);
    if (!h || !take(text, at, ':')) return std::nullopt;
    auto m = digits(text, at, 2);
    if (!m) return std::nullopt;
    hour = *h;
    minute = *m;
    if (take(text, at, ':')) {
      auto s = digits(text, at, 2);
      if (!s) return std::nullopt;
      second = *s;
      if (take(text, at, '.') || take(text, at, ',')) {
        int scale = 100;
        std::size_t first = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
          millisecond += (text[at] - '0') * scale;
          // The fourth digit and later ones get scale 0, so they are accepted but dropped: ".1239"
          // gives 123 ms.
          scale /= 10;
          ++at;
        }
        if (at == first) return std::nullopt;
      }
    }
    // 24:00:00 and a second of 60 are let through; the sum or mktime below carries them into the
    // next day or minute.
    if (hour > 24 || minute > 59 || second > 60) return std::nullopt;
    if (hour == 24 && (minute > 0 || second > 0 || millisecond > 0)) return std::nullopt;
  }
  std::optional<long> offset_minutes;
  if (take(text, at, 'Z') || take(text, at, 'z')) {
    offset_minutes = 0;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    int sign = text[at++] == '-' ? -1 : 1;
    auto h = digits(text, at, 2);
    if (!h || *h > 23) return std::nullopt;
    take(text, at, ':');
    int m = 0;
    // The minutes may be left out, but only where the text ends, so "+09" is an offset of 540.
    if (at < text.size()) {
      auto minutes = digits(text, at, 2);
      if (!minutes || *minutes > 59) return std::nullopt;
      m = *minutes;
    }
    offset_minutes = sign * (*h * 60 + m);
  }
  if (at != text.size()) return std::nullopt;

  std::int64_t seconds;
  if (offset_minutes) {
    // The offset is subtracted to reach UTC: 09:00+09:00 is 00:00Z. The int64 factor makes the
    // product 64-bit.
    seconds = std::int64_t{days_from_civil(*year, static_cast<unsigned>(*month),
                                           static_cast<unsigned>(*day))} *
                  86400 +
              hour * 3600 + minute * 60 + second - *offset_minutes * 60;
  } else {
    std::tm local{};
    local.tm_year = *year - 1900;
    local.tm_mon = *month - 1;
    local.tm_mday = *day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value leaves it to mktime to decide whether daylight saving applies on that date.
    local.tm_isdst = -1;
    seconds = std::mktime(&local);
  }
  return seconds * kSecond + millisecond;
}

Milliseconds current_time() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string local_time_zone_name() {
  if (const char* tz = std::getenv("TZ"); tz && *tz) {
    std::string name = tz[0] == ':' ? tz + 1 : tz;
    // A path such as /usr/share/zoneinfo/Asia/Tokyo is cut to what follows "zoneinfo/", whose
    // length is 9.
    std::size_t zoneinfo = name.find("zoneinfo/");
    return zoneinfo == std::string::npos ? name : name.substr(zoneinfo + 9);
  }
  char target[PATH_MAX];
  ssize_t length = readlink("/etc/localtime", target, sizeof target - 1);
  if (length > 0) {
    // readlink adds no terminating NUL, so the string is built from the length.
    std::string link(target, static_cast<std::size_t>(length));
    std::size_t zoneinfo = link.find("zoneinfo/");
    if (zoneinfo != std::string::npos) return link.substr(zoneinfo + 9);
  }
  return "UTC";
}

}  // namespace memora::study
