#include "data/list_file_age.hpp"
#include "screens/steps.hpp"
#include "textfile/texts.hpp"

namespace memora {

namespace {

constexpr int kCursorColumn = 66;

}  // namespace

Step show_reuse_prompt(Program& p) {
  const SystemTexts& t = texts();
  // Here no work file is shown or written.
  p.work_file_lock.release();
  p.out.clear_screen();
  p.screen_state = 1;
  for (const std::string* line : {&t.reuse_question, &t.reuse_choice_yes, &t.reuse_choice_no,
                                  &t.reuse_choice_back, &t.reuse_choice_exit}) {
    p.out.print_line(*line);
  }
  return Step::reuse_prompt_key_wait;
}

Step reuse_prompt_key_wait(Program& p) {
  p.out.locate(0, kCursorColumn);
  KeyReader::Result result = p.read_key();
  if (result.outcome == KeyReader::Outcome::input_ended) return Step::keyboard_ended;
  if (result.outcome == KeyReader::Outcome::gave_up) return Step::reuse_prompt_key_wait;
  switch (result.name) {
    case KeyName::esc:
      p.return_screen = ReturnScreen::reuse_prompt;
      return Step::confirm_exit;
    case KeyName::b:
    case KeyName::y:
    case KeyName::enter:
      p.reuse = true;
      p.work_file_lock.take(p.chosen, WorkFileLock::Use::show);
      // A list file is used only for the DATA file it was made from, not for a later version.
      if (list_file_is_older_than_data_file(p.chosen)) return Step::reject_list_file;
      return Step::read_list_file;
    case KeyName::n:
    case KeyName::space:
      p.reuse = false;
      return Step::start_conversion;
    case KeyName::f:
      return Step::show_file_selection;
    default:
      return Step::reuse_prompt_key_wait;
  }
}

}  // namespace memora
