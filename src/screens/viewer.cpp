/*
 * Opens the chosen question and draws it with the question's lines above and the answer's below.
 * open_question refuses a question that cannot be read now, fetches its lines and fixes the pane
 * sizes; show_viewer then draws the upper part and runs on into show_answer_part for the rest.
 * Both draw purely from ViewerState and the program's loading state, so a key step need only
 * change a top line or a flag and name one of them. Drawing ends in resume_loading.
 */
#include "screens/layout.hpp"
#include "screens/question_lines.hpp"
#include "screens/steps.hpp"
#include "textfile/texts.hpp"

namespace memora {

namespace {

constexpr int kBackwardHintColumn = 17;
constexpr int kForwardHintColumn = 47;
// Pane rows are blanked over columns 0 to 78; an 80th blank would break the line.
const std::string kPaneBlanks(kConsoleColumns - 1, ' ');

int question_rows_for(int screen_height) {
  if (screen_height <= 9) return 1;
  if (screen_height <= 15) return 3;
  if (screen_height <= 20) return 5;
  return 7;
}

// index counts lines from 1. The row is blanked first, or a shorter line would leave the tail of
// the one before it; past the last line the row stays blank.
void draw_pane_row(Program& p, int row, const PaneLines& lines, int index) {
  p.out.print_at(row, 0, kPaneBlanks);
  const bool shown = index <= static_cast<int>(lines.size());
  p.out.print_at(row, 0, shown ? lines.line(static_cast<std::size_t>(index)) : "");
}

void draw_scroll_hints(Program& p, int row, int top, int line_count, int rows) {
  if (top > 1) p.out.print_at(row, kBackwardHintColumn, texts().pane_backward_hint);
  // The forward hint goes once the last line is in view: with 20 lines in 7 rows it shows up to
  // top 13 and not at 14.
  if (top < line_count - rows + 1)
    p.out.print_at(row, kForwardHintColumn, texts().pane_forward_hint);
}

}  // namespace

Step open_question(Program& p) {
  const int q = p.question_to_open;
  if (q < 1 || q > p.table.question_count) return Step::show_question_list;
  const Question& question = p.table.entry(q);
  if (p.table.lost_questions()) return reject_list_file_shown(p);
  if (p.loading == LoadingPhase::reading) {
    // The work file being written cannot be read yet.
    if (question.work_file == p.conversion.progress().work_file) return Step::show_question_list;
    // Closes the DATA file so that the work file can be read; the resume_loading step that ends
    // the drawing opens it again.
    lend_input_file(p);
  }
  ViewerState& viewer = p.viewer;
  viewer.question_top = 1;
  viewer.answer_top = 1;
  viewer.answer_shown = false;
  viewer.active_pane = ViewerPane::question;
  switch (read_question_lines(p, q)) {
    case QuestionLinesRead::read:
      break;
    case QuestionLinesRead::not_this_question:
      return reject_list_file_shown(p);
    case QuestionLinesRead::terminated:
      return Step::terminated;
  }
  // Set only after the lines are read, so a failed read leaves the earlier screen as the current
  // one.
  p.screen = Screen::viewer;
  viewer.question_rows = question_rows_for(p.catalogue.screen_height);
  // The five other rows are the two pane headers and the three at the bottom. At height 25 the
  // question gets 7 rows and the answer 13, on rows 9 to 21, just above the command bar on row 22.
  viewer.answer_rows = p.catalogue.screen_height - viewer.question_rows - 5;
  return Step::show_viewer_cleared;
}

Step show_viewer(Program& p, bool clear_first) {
  const SystemTexts& t = texts();
  ViewerState& viewer = p.viewer;
  if (clear_first) {
    p.out.clear_screen();
    p.screen = Screen::viewer;
  }
  // A hidden answer cannot be the active pane.
  if (!viewer.answer_shown) viewer.active_pane = ViewerPane::question;
  const bool answer_active = viewer.answer_shown && viewer.active_pane == ViewerPane::answer;
  p.out.print_at(0, 0, answer_active ? t.question_header_tab : t.question_header);
  if (!answer_active) {
    draw_scroll_hints(p, 0, viewer.question_top, viewer.question_line_count(),
                      viewer.question_rows);
  }
  for (int r = 1; r <= viewer.question_rows; ++r) {
    draw_pane_row(p, r, viewer.question_lines, viewer.question_top + r - 1);
  }
  return show_answer_part(p);
}

// Also runs on its own after the answer scrolls, leaving the question pane as it stands.
Step show_answer_part(Program& p) {
  const SystemTexts& t = texts();
  const ViewerState& viewer = p.viewer;
  const int header_row = viewer.question_rows + 1;
  const int screen_height = p.catalogue.screen_height;
  if (!viewer.answer_shown) {
    p.out.print_at(header_row, 0, t.answer_header_hidden);
  } else if (viewer.active_pane == ViewerPane::question) {
    p.out.print_at(header_row, 0, t.answer_header_tab);
  } else {
    p.out.print_at(header_row, 0, t.answer_header);
    draw_scroll_hints(p, header_row, viewer.answer_top, viewer.answer_line_count(),
                      viewer.answer_rows);
  }
  for (int r = 1; r <= viewer.answer_rows; ++r) {
    if (viewer.answer_shown) {
      draw_pane_row(p, header_row + r, viewer.answer_lines, viewer.answer_top + r - 1);
    } else {
      p.out.print_at(header_row + r, 0, kPaneBlanks);
    }
  }
  p.out.print_at(screen_height - 3, 0, t.command_bar);
  // Printed over the command bar, so it has to follow it.
  p.out.print_at(screen_height - 3, 9,
                 viewer.answer_shown ? t.enter_label_hide : t.enter_label_show);
  p.out.print_at(screen_height - 1, 0, t.title_bar);
  const int status_row = p.viewer_status_row();
  p.out.print_at(status_row, 0, t.viewer_prompt);
  p.out.print_at(
      status_row, kIndicatorColumn,
      indicator_field(p.loading, p.chosen.expected_line_count, IndicatorWidth::whole_field));
  p.out.print_at(status_row, kRightEdgeColumn, "|");
  return Step::resume_loading;
}

}  // namespace memora
