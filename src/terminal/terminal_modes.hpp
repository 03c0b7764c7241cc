#pragma once

#include <termios.h>

namespace memora {

// The terminal as the program draws on it: raw input without echo (signals from Ctrl-C, Ctrl-\ and
// Ctrl-Z kept), the alternate screen, no autowrap. Entered when made, left when destroyed, so the
// shell gets its terminal back on every way out; a fatal signal (SIGQUIT, SIGSEGV, SIGABRT …)
// writes a fixed reset string and restores the saved modes before it takes its default action.
// With no input (-1), the keys do not come from the terminal: its input modes are left alone and
// only the screen is taken.
class TerminalModes {
 public:
  TerminalModes(int input, int output);
  ~TerminalModes();
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  // Gives the terminal back as it was found (for a suspension), and takes it (again).
  void leave();
  void enter();

 private:
  int input_;
  int output_;
  bool active_ = false;
};

}  // namespace memora
