#pragma once

#include <string>
#include <string_view>

namespace memora {

// Where a conversion stands while the screens run beside it.
enum class LoadingPhase {
  none,     // no conversion under way, or the questions came from a list file
  reading,  // the DATA file is being converted
  listing,  // the DATA file has ended and the list file is not yet written whole
};

// The loading indicator at column 45 of the status row: how far the DATA file has been read.
class LoadingIndicator {
 public:
  // What an update does to the console.
  struct Update {
    bool locate = false;    // the cursor is put at the indicator
    std::string_view text;  // and this (one of the program's texts) is printed, when not empty,
    bool line_end = false;  // followed by a line end
  };

  // The next display shows the indicator whatever the counter says.
  void request_fresh_display() { fresh_display_ = true; }

  // One update after a converted line: the percentage form once the expected line count is known
  // and 200 lines have gone by at the latest answer, the plain form otherwise.
  // It runs after every DATA line and mostly does nothing: that much is inline.
  Update update(int expected_line_count, long lines_at_last_answer, long lines_read) {
    if (fresh_display_) return shown_update(expected_line_count, lines_at_last_answer, lines_read);
    if (expected_line_count == 0 || lines_at_last_answer < kLinesBeforePercentages) return {};
    if (++update_counter_ <= step(expected_line_count)) return {};
    --update_counter_;  // shown_update counts this update itself
    return shown_update(expected_line_count, lines_at_last_answer, lines_read);
  }

 private:
  static constexpr long kLinesBeforePercentages = 200;

  // One step is a fifth of the expected lines, rounded to the nearest whole number, plus one.
  // Fifths of whole numbers never end in .5, so rounding is adding two (or taking two) before
  // dividing by five.
  static long step(long expected) {
    return (expected >= 0 ? (expected + 2) / 5 : (expected - 2) / 5) + 1;
  }
  Update shown_update(int expected_line_count, long lines_at_last_answer, long lines_read);

  bool fresh_display_ = true;
  long update_counter_ = 0;
};

// The field drawn with the status row of the question list and the viewer: 31 blanks with no
// conversion, room for the percentage while reading with an expected line count, the short text
// otherwise; the viewer pads the short text with blanks to rewrite the whole field.
enum class IndicatorWidth { short_text, whole_field };
const std::string& indicator_field(LoadingPhase phase, int expected_line_count,
                                   IndicatorWidth width);

}  // namespace memora
