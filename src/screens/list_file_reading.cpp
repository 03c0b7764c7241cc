#include "data/list_file.hpp"
#include "data/list_file_age.hpp"
#include "screens/steps.hpp"
#include "textfile/failure.hpp"
#include "textfile/input_file.hpp"
#include "textfile/mapped_reads.hpp"
#include "textfile/texts.hpp"

namespace memora {

Step read_list_file(Program& p) {
  p.loading = LoadingPhase::none;
  p.failure_handler = FailureHandler::reject_list_file;
  p.out.clear_screen();
  p.out.print_line(texts().list_reading);
  p.input.open(p.chosen.list_file_name);
  // The file is mapped whole, its header taken from the mapping: the table keeps the mapping, and
  // nothing is copied per question. Every line is checked now; a question's record is made when a
  // screen first shows it.
  MappedLines lines = p.input.map_rest();
  std::optional<std::string> header;
  // A file cut short by another program while it is read is no list file to reuse.
  if (!read_mapped_bytes(lines.bytes(), [&] {
        if (const std::optional<std::string_view> line = lines.next_line()) header.emplace(*line);
      })) {
    return Step::reject_list_file;
  }
  // An empty file is no list file at all.
  if (!header) throw Failure('D', p.input.name() + " is empty");
  // A list file is used only for the DATA file it was made from, as that file is now.
  if (!list_file_is_of_data_file(*header, p.input.identity(), p.chosen)) {
    return Step::reject_list_file;
  }
  p.table.empty();
  if (!read_list_file_lines(lines, p.table, p.reading_helpers)) {
    return Step::reject_list_file;
  }
  p.failure_handler = FailureHandler::error_screen;
  return Step::show_question_list;
}

Step reject_list_file_shown(Program& p) {
  p.viewer = ViewerState{};
  p.table.empty();
  p.list = QuestionListPage{};
  return Step::reject_list_file;
}

Step reject_list_file(Program& p) {
  const SystemTexts& t = texts();
  p.reading_helpers.end();
  p.input.close();
  p.failure_note.clear();
  p.out.clear_screen();
  p.out.print_line(t.list_rejected_before_name + p.chosen.list_file_name +
                   t.list_rejected_after_name);
  p.out.print_line(t.list_rejected_2);
  p.out.print_line(t.list_rejected_3);
  p.out.print_line(t.press_any_key);
  p.reuse = false;
  if (!p.wait_and_take_key()) return Step::keyboard_ended;
  return Step::start_conversion;
}

}  // namespace memora
