#pragma once

#include <string>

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
    std::string text;       // and this is printed, when not empty,
    bool line_end = false;  // followed by a line end
  };

  // The next display shows the indicator whatever the counter says.
  void request_fresh_display() { fresh_display_ = true; }

  // One update after a converted line: the percentage form once the expected line count is known
  // and 200 lines have gone by at the latest answer, the plain form otherwise.
  Update update(int expected_line_count, long lines_at_last_answer, long lines_read);

 private:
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
