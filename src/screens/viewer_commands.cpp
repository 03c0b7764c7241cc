/*
 * Turns a key pressed in the viewer into a change of ViewerState and names the step that redraws
 * what changed. Scrolling the question or switching panes redraws both panes, scrolling the answer
 * only the lower part. A key without a use, or one that needs the answer while it is hidden,
 * leaves the state alone and goes to viewer_invalid_input, which writes on the status row only.
 */
#include <algorithm>

#include "screens/layout.hpp"
#include "screens/steps.hpp"
#include "textfile/texts.hpp"

namespace memora {

namespace {

constexpr int kInvalidInputCursorColumn = 43;

enum class Scroll { line_back, line_forward, page_back, page_forward };

// Moves a pane's top line; the last line of a text never rises above the pane's last row, and a
// text no longer than its pane always shows from line 1.
void scroll(int& top, int line_count, int rows, Scroll how) {
  // With 20 lines in 7 rows this is 14, so a page forward from 10 stops at 14, not 17. With 3
  // lines it is -3, which the last step raises to 1.
  const int last_top = line_count - rows + 1;
  switch (how) {
    case Scroll::line_back:
      top -= 1;
      break;
    case Scroll::line_forward:
      top = std::min(top + 1, last_top);
      break;
    case Scroll::page_back:
      top -= rows;
      break;
    case Scroll::page_forward:
      top = std::min(top + rows, last_top);
      break;
  }
  top = std::max(top, 1);
}

Step scroll_question(Program& p, Scroll how) {
  ViewerState& v = p.viewer;
  scroll(v.question_top, v.question_line_count(), v.question_rows, how);
  return Step::show_viewer;
}

// Callers make sure the answer is shown.
Step scroll_answer(Program& p, Scroll how) {
  ViewerState& v = p.viewer;
  scroll(v.answer_top, v.answer_line_count(), v.answer_rows, how);
  return Step::show_answer_part;
}

Step scroll_active(Program& p, Scroll how) {
  const bool answer_active = p.viewer.answer_shown && p.viewer.active_pane == ViewerPane::answer;
  return answer_active ? scroll_answer(p, how) : scroll_question(p, how);
}

// open_question reads the lines afresh, so none are needed once the list is back.
void discard_lines(ViewerState& viewer) {
  viewer.question_lines.clear();
  viewer.answer_lines.clear();
}

}  // namespace

Step viewer_key(Program& p) {
  ViewerState& v = p.viewer;
  switch (p.handed_key) {
    case KeyName::m:
    case KeyName::digit6:
      return scroll_active(p, Scroll::page_forward);
    case KeyName::n:
    case KeyName::digit2:
      return scroll_active(p, Scroll::line_forward);
    case KeyName::b:
    case KeyName::digit8:
      return scroll_active(p, Scroll::line_back);
    case KeyName::v:
    case KeyName::digit4:
      return scroll_active(p, Scroll::page_back);
    case KeyName::digit1:
      // Digits 1 and 7 move the question, and 3 and 9 the answer, whichever pane is active; the
      // active pane stays the same.
      return scroll_question(p, Scroll::line_forward);
    case KeyName::digit7:
      return scroll_question(p, Scroll::line_back);
    case KeyName::digit3:
      return v.answer_shown ? scroll_answer(p, Scroll::line_forward) : Step::viewer_invalid_input;
    case KeyName::digit9:
      return v.answer_shown ? scroll_answer(p, Scroll::line_back) : Step::viewer_invalid_input;
    case KeyName::digit5:
    case KeyName::enter:
    case KeyName::space:
      v.answer_shown = !v.answer_shown;
      // Showing the answer makes it active, so the scroll keys move it at once. Its top line is
      // kept while it is hidden.
      v.active_pane = v.answer_shown ? ViewerPane::answer : ViewerPane::question;
      return Step::show_viewer;
    case KeyName::tab:
      if (!v.answer_shown) return Step::viewer_invalid_input;
      v.active_pane =
          v.active_pane == ViewerPane::answer ? ViewerPane::question : ViewerPane::answer;
      return Step::show_viewer;
    case KeyName::j:
      discard_lines(v);
      return Step::show_question_list;
    case KeyName::f:
      return Step::leave_for_file_selection;
    case KeyName::esc:
      return Step::confirm_exit;
    default:
      return Step::viewer_invalid_input;
  }
}

Step viewer_invalid_input(Program& p) {
  const int status_row = p.viewer_status_row();
  p.out.print_at(status_row, 0, texts().viewer_invalid_input);
  p.out.print_at(status_row, kRightEdgeColumn, "|");
  p.out.locate(status_row, kInvalidInputCursorColumn);
  // The panes are not redrawn, so the message stays while the conversion goes on.
  return Step::resume_loading;
}

}  // namespace memora
