#include <sys/stat.h>

#include "screens/steps.hpp"
#include "textfile/file_name.hpp"
#include "textfile/texts.hpp"

namespace memora {

namespace {

// The list file's bytes, or 0 where it is no regular file.
std::size_t list_file_bytes(const ChosenDataFile& chosen) {
  struct stat status {};
  const std::string path = host_path(normalise_file_name(chosen.list_file_name));
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return static_cast<std::size_t>(status.st_size);
}

}  // namespace

Step show_reuse_prompt(Program& p) {
  const SystemTexts& t = texts();
  // Here no work file is shown or written.
  p.work_file_lock.release();
  // The helpers of a reuse are made while the prompt waits: a thread takes longer to be made and
  // to start than the first parts take to read.
  p.reading_helpers.start(list_file_bytes(p.chosen));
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
      p.reading_helpers.end();
      return Step::confirm_exit;
    case KeyName::b:
    case KeyName::y:
    case KeyName::enter:
      p.reuse = true;
      p.work_file_lock.take(p.chosen, WorkFileLock::Use::show);
      return Step::read_list_file;
    case KeyName::n:
    case KeyName::space:
      p.reading_helpers.end();
      p.reuse = false;
      return Step::start_conversion;
    case KeyName::f:
      p.reading_helpers.end();
      return Step::show_file_selection;
    default:
      // A key the prompt has no use for changes nothing: it waits on.
      return Step::key_wait;
  }
}

}  // namespace memora
