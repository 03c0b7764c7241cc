/*
 * Runs the paged menu in which a DATA file is picked. Entering it fixes the number of rows,
 * drawing shows that many entries from top_entry on, and a key either moves the page, which draws
 * it anew, or picks a row. Entering must come first, since drawing and keys rely on the row count
 * set there.
 */
#include <algorithm>

#include "screens/layout.hpp"
#include "screens/steps.hpp"
#include "textfile/numbers.hpp"
#include "textfile/texts.hpp"

namespace memora {

namespace {

// Rows are picked by a single digit key, so 9 is the most.
constexpr int kMostRows = 9;

// The page always ends with the last entry at the latest and starts with entry 1 at the earliest.
void limit_top_entry(Program& p) {
  int& top = p.selection.top_entry;
  // With 20 entries and 9 rows the top is at most 12, showing 12 to 20. The lower bound comes
  // last, so the top is never below 1.
  top = std::min(top, p.catalogue.entry_count() - p.selection.row_count + 1);
  top = std::max(top, 1);
}

Step move_top_entry(Program& p, int by) {
  p.selection.top_entry += by;
  limit_top_entry(p);
  return Step::show_file_selection;
}

}  // namespace

Step enter_file_selection(Program& p) {
  p.selection.row_count = std::min({p.page_rows(), p.catalogue.entry_count(), kMostRows});
  // Only the first reading of index.dat resets the page; later ones keep the user's place.
  if (p.catalogue.read_count == 1) p.selection.top_entry = 1;
  // A later index.dat may list fewer entries; the page then moves back as a move key would.
  limit_top_entry(p);
  p.list.top_question = 1;
  p.list.current_question = 1;
  return Step::show_file_selection;
}

Step show_file_selection(Program& p) {
  const SystemTexts& t = texts();
  const int rows = p.selection.row_count;
  const int top = p.selection.top_entry;
  p.screen = Screen::file_selection;
  p.out.clear_screen();
  p.out.print_at(0, 0, t.selection_header);
  for (int r = 1; r <= rows; ++r) {
    const CatalogueEntry& entry = p.catalogue.entry(top + r - 1);
    p.out.print_at(r, 1, number_to_text(r) + "#" + entry.label + " " + entry.title);
    p.out.print_at(r, 0, "*");
    p.out.print_at(r, kRightEdgeColumn, "*");
  }
  p.out.print_at(rows + 1, 0, std::string(kConsoleColumns, '*'));
  if (top > 1) p.out.print_at(rows + 1, 8, t.selection_backward_hint);
  if (p.catalogue.entry_count() > top + rows - 1) {
    p.out.print_at(rows + 1, 41, t.selection_forward_hint);
  }
  p.out.print_at(p.selection.status_row(), 0, t.selection_prompt);
  p.out.print_at(p.selection.status_row(), kRightEdgeColumn, "*");
  p.out.print_at(rows + 3, 0, t.selection_bottom);
  return Step::key_wait;
}

Step file_selection_key(Program& p) {
  const int rows = p.selection.row_count;
  switch (p.handed_key) {
    case KeyName::esc:
      return Step::confirm_exit;
    case KeyName::m:
      return move_top_entry(p, rows);
    case KeyName::n:
      return move_top_entry(p, 1);
    case KeyName::b:
      return move_top_entry(p, -1);
    case KeyName::v:
      return move_top_entry(p, -rows);
    default:
      break;
  }
  int digit = digit_value(p.handed_key);
  if (digit < 1 || digit > rows) return Step::file_selection_invalid_input;
  // Rows count from 1: with entry 12 on top, digit 3 picks entry 14.
  p.chosen = choose_data_file(p.catalogue.entry(p.selection.top_entry + digit - 1));
  return Step::show_reuse_prompt;
}

Step file_selection_invalid_input(Program& p) {
  p.out.print_at(0, 0, texts().selection_invalid_number);
  return Step::key_wait;
}

}  // namespace memora
