#include <csignal>

#include "screens/screen_facts.hpp"
#include "screens/steps.hpp"
#include "terminal/termination.hpp"
#include "textfile/failure.hpp"
#include "textfile/texts.hpp"

namespace memora {

Step confirm_exit(Program& p) {
  p.out.clear_screen();
  p.out.print_line(texts().exit_question);
  p.out.print_line(texts().exit_choices);
  if (!p.keyboard.wait_for_key()) return Step::keyboard_ended;
  // The byte itself decides: "E" names Esc elsewhere, but does not end the program here.
  std::optional<unsigned char> byte = take_key(p.keyboard);
  if (byte == 0x1B || byte == 'Y' || byte == 'y') return Step::end_program;
  // The exit confirmation leaves the screen as it was: a declined exit draws that screen again.
  return keys_of(p).redraw;
}

Step show_error_screen(Program& p) {
  try {
    abandon_conversion(p);
  } catch (const Failure&) {
    // The work file that failed is closed already; the program ends after this screen anyway.
  }
  p.out.clear_screen();
  p.out.print_line(texts().error_message);
  p.out.print_line(texts().error_press_any_key);
  p.keyboard.wait_for_key();
  p.closing_note = p.failure_note;
  p.exit_status = 1;
  return Step::finished;
}

Step end_program(Program& p) {
  abandon_conversion(p);
  p.exit_status = 0;
  return Step::finished;
}

Step keyboard_ended(Program& p) {
  abandon_conversion(p);
  p.exit_status = 2;
  if (termination_requested()) return Step::terminated;
  return Step::finished;
}

Step terminated(Program& p) {
  abandon_conversion(p);
  const int signal_number = termination_requested();
  if (signal_number == SIGHUP) {
    // The terminal has gone: the keyboard has ended, as when standard input ends.
    p.exit_status = 2;
    return Step::finished;
  }
  p.termination_signal = signal_number;
  p.exit_status = 128 + signal_number;
  return Step::finished;
}

}  // namespace memora
