#include "data/list_file.hpp"
#include "data/list_file_age.hpp"
#include "screens/steps.hpp"
#include "textfile/failure.hpp"
#include "textfile/input_file.hpp"
#include "textfile/texts.hpp"

namespace memora {

Step read_list_file(Program& p) {
  p.loading = LoadingPhase::none;
  p.failure_handler = FailureHandler::reject_list_file;
  p.out.clear_screen();
  p.out.print_line(texts().list_reading);
  p.input.open(p.chosen.list_file_name);
  // An empty file is no list file at all.
  const std::optional<std::string> header = p.input.read_line();
  if (!header) throw Failure('D', p.input.name() + " is empty");
  // A list file is used only for the DATA file it was made from, as that file is now.
  if (!list_file_is_of_data_file(*header, p.input.identity(), p.chosen)) {
    return Step::reject_list_file;
  }
  // The rest is read whole and mapped: the table keeps the mapping, and each question's number
  // and summary are views of the list file's own bytes, nothing copied per question. Every line
  // is checked now; a question's record is made when a screen first shows it.
  p.table.empty();
  if (!read_list_file_lines(p.input.map_rest(), p.table)) {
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
