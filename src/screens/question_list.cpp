/*
 * Draws one page of the questions to choose from and turns a handed key into a cursor move, an
 * opened question or a way out. Drawing stores the page size by which the next key moves, and a
 * move leads back to drawing. A drawn page goes on to resume_loading, so a running conversion
 * continues beside the list.
 */
#include <algorithm>

#include "screens/layout.hpp"
#include "screens/steps.hpp"
#include "textfile/texts.hpp"

namespace memora {

namespace {

constexpr std::size_t kSummaryBytes = 63;

// Brings the top and current question back into range after a move, in this order.
void normalise_question_cursor(Program& p) {
  int& top = p.list.top_question;
  int& current = p.list.current_question;
  const int page = p.list.page_size;
  const int count = p.table.question_count;
  // The page first follows the cursor, then both are held to their limits. With 50 questions and
  // 20 rows, paging on from top 21 and current 35 gives 41 and 55, which end as 31 and 50.
  if (current < top) top = current;
  if (current > top + page - 1) top = current - page + 1;
  if (top < 1) top = 1;
  if (current < 1) current = 1;
  if (current > count) current = count;
  if (top > count - page + 1) top = count - page + 1;
}

// Paging shifts both by the same amount, so the cursor keeps its row unless a limit stops it.
Step move(Program& p, int top_by, int current_by) {
  p.list.top_question += top_by;
  p.list.current_question += current_by;
  normalise_question_cursor(p);
  return Step::show_question_list;
}

std::string question_row_text(const Question& question, bool current) {
  const SystemTexts& t = texts();
  std::string row = current ? t.current_mark_open : t.other_mark_open;
  row += question.number;
  row += current ? t.current_mark_close : t.other_mark_close;
  row += question.summary.substr(0, kSummaryBytes);
  return row;
}

}  // namespace

Step show_question_list(Program& p) {
  const SystemTexts& t = texts();
  const int count = p.table.question_count;
  const int page = std::min(p.page_rows(), count);
  const int top = p.list.top_question;
  const int current = p.list.current_question;
  p.list.page_size = page;
  p.out.clear_screen();
  p.screen = Screen::question_list;
  p.out.print_at(0, 0, t.list_screen_header);
  for (int r = 1; r <= page; ++r) {
    const int q = top + r - 1;
    p.out.print_at(r, 0, question_row_text(p.table.entry(q), q == current));
    p.out.print_at(r, kRightEdgeColumn, "?");
    if (q == current) p.out.print_at(r, 77, t.star);
  }
  // Tested only after the rows, since fetching their entries is what reads a reused list file's
  // questions; the page is then given up and the DATA file converted afresh.
  if (p.table.lost_questions()) return reject_list_file_shown(p);
  p.out.print_at(page + 1, 0, std::string(kConsoleColumns, '?'));
  p.out.print_at(page + 3, 0, t.list_screen_help);
  p.out.print_at(page + 2, 0, "?");
  p.out.print_at(page + 2, kRightEdgeColumn, "?");
  // The hints go over the frame row printed above, each only where questions remain that way: with
  // top 1 and 20 rows, the next page is offered from 21 questions on.
  if (current > 1) p.out.print_at(page + 1, 25, t.hint_previous_question);
  if (current < count) p.out.print_at(page + 1, 44, t.hint_next_question);
  if (top > 1) p.out.print_at(page + 1, 8, t.hint_previous_page);
  if (count > top + page - 1) p.out.print_at(page + 1, 63, t.hint_next_page);
  p.out.print_at(page + 2, 3, t.list_screen_prompt);
  p.out.print_at(
      page + 2, kIndicatorColumn,
      indicator_field(p.loading, p.chosen.expected_line_count, IndicatorWidth::short_text));
  return Step::resume_loading;
}

Step question_list_key(Program& p) {
  const int page = p.list.page_size;
  switch (p.handed_key) {
    case KeyName::b:
    case KeyName::digit8:
      return move(p, 0, -1);
    case KeyName::n:
    case KeyName::digit2:
      return move(p, 0, 1);
    case KeyName::v:
    case KeyName::digit4:
      return move(p, -page, -page);
    case KeyName::m:
    case KeyName::digit6:
      return move(p, page, page);
    case KeyName::enter:
    case KeyName::space:
      // With no questions there is nothing to open; the list is drawn again.
      if (p.table.question_count == 0) return Step::show_question_list;
      p.question_to_open = p.list.current_question;
      return Step::open_question;
    case KeyName::f:
      return Step::leave_for_file_selection;
    case KeyName::esc:
      return Step::confirm_exit;
    default:
      return Step::question_list_invalid_input;
  }
}

Step question_list_invalid_input(Program& p) {
  // The message replaces the header in row 0 until the list is next drawn.
  p.out.print_at(0, 0, texts().list_screen_invalid_input);
  locate_key_cursor(p);
  return Step::resume_loading;
}

Step leave_for_file_selection(Program& p) {
  p.table.empty();
  p.viewer = ViewerState{};
  // Given up before the lock is released, while the work files are still kept from other MEMORAs.
  abandon_conversion(p);
  p.work_file_lock.release();
  return Step::read_index_file;
}

}  // namespace memora
