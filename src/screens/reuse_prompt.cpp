#include "screens/steps.hpp"
#include "textfile/texts.hpp"

namespace memora {

Step show_reuse_prompt(Program& p) {
  const SystemTexts& t = texts();
  // Here no work file is shown or written.
  p.work_file_lock.release();
  p.out.clear_screen();
  p.screen = Screen::reuse_prompt;
  for (const std::string* line : {&t.reuse_question, &t.reuse_choice_yes, &t.reuse_choice_no,
                                  &t.reuse_choice_back, &t.reuse_choice_exit}) {
    p.out.print_line(*line);
  }
  return Step::key_wait;
}

Step reuse_prompt_key(Program& p) {
  switch (p.handed_key) {
    case KeyName::esc:
      return Step::confirm_exit;
    case KeyName::b:
    case KeyName::y:
    case KeyName::enter:
      p.reuse = true;
      p.work_file_lock.take(p.chosen, WorkFileLock::Use::show);
      return Step::read_list_file;
    case KeyName::n:
    case KeyName::space:
      p.reuse = false;
      return Step::start_conversion;
    case KeyName::f:
      return Step::show_file_selection;
    default:
      // A key the prompt has no use for changes nothing: it waits on.
      return Step::key_wait;
  }
}

}  // namespace memora
