#include <algorithm>

#include "data/list_file.hpp"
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
  // The header is dropped unexamined; an empty file is no list file at all.
  if (!p.input.read_line()) throw Failure('D', p.input.name() + " is empty");
  int question_lines = 0;
  int line_count_lines = 0;
  // The work files the question lines name: each must have a line-count line.
  int lowest_work_file = 1;
  int highest_work_file = 0;
  // The rest is read whole and mapped: the table keeps the mapping, and each question's number
  // and summary are views of the list file's own bytes, nothing copied per question.
  MappedLines lines = p.input.map_rest();
  p.table.adopt(lines.storage());
  while (const std::optional<std::string_view> line = lines.next_line()) {
    if (is_line_count_line(*line)) {
      p.table.set_work_file_line_count(++line_count_lines, parse_line_count(*line));
      continue;
    }
    std::optional<Question> read = parse_list_file_question_line(*line);
    if (!read) return Step::reject_list_file;
    lowest_work_file = std::min(lowest_work_file, read->work_file);
    highest_work_file = std::max(highest_work_file, read->work_file);
    p.table.entry(++question_lines) = *read;
  }
  // A question in a work file without a line count (none, or a list file cut short) would show
  // an answer cut off: such a list file is malformed.
  if (lowest_work_file < 1 || highest_work_file > line_count_lines) return Step::reject_list_file;
  p.table.question_count = question_lines;
  p.table.work_file_count = line_count_lines;
  p.failure_handler = FailureHandler::error_screen;
  return Step::show_question_list;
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
