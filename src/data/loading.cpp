/*
 * Chooses the loading indicator's text: shown_update counts its own calls to pace changes while
 * lines are read, and indicator_field picks a whole field from phase and width.
 */
#include "data/loading.hpp"

#include "textfile/texts.hpp"

namespace memora {

LoadingIndicator::Update LoadingIndicator::shown_update(int expected_line_count,
                                                        long lines_at_last_answer,
                                                        long lines_read) {
  Update result;
  if (expected_line_count == 0 || lines_at_last_answer < kLinesBeforePercentages) {
    // The plain text never changes, so it is given once per fresh display.
    if (!fresh_display_) return result;
    fresh_display_ = false;
    return {true, texts().indicator_plain_padded, true};
  }
  const long step = LoadingIndicator::step(expected_line_count);
  ++update_counter_;
  // A fresh display updates at once; otherwise, with step 100, the 101st call since the last
  // update does.
  if (!fresh_display_ && update_counter_ <= step) return result;
  fresh_display_ = false;
  update_counter_ = 0;
  result.locate = true;
  // With step 100, 250 lines read gives the 40 text; 100 or fewer leave it empty, so locate is set
  // without line_end.
  if (lines_read > 4 * step) {
    result.text = texts().indicator_80;
  } else if (lines_read > 3 * step) {
    result.text = texts().indicator_60;
  } else if (lines_read > 2 * step) {
    result.text = texts().indicator_40;
  } else if (lines_read > step) {
    result.text = texts().indicator_20;
  }
  result.line_end = !result.text.empty();
  return result;
}

const std::string& indicator_field(LoadingPhase phase, int expected_line_count,
                                   IndicatorWidth width) {
  // Static, since a reference to it is returned.
  static const std::string blanks(31, ' ');
  if (phase == LoadingPhase::none) return blanks;
  if (phase == LoadingPhase::reading && expected_line_count != 0) {
    return texts().indicator_percent_room;
  }
  return width == IndicatorWidth::whole_field ? texts().indicator_plain_padded
                                              : texts().indicator_short;
}

}  // namespace memora
