#pragma once

namespace memora {

// The job-control and window signals of an interactive session. Their handlers only record that
// they came; the keyboard's waits see the records and act (redraw, suspend, restore).
class TerminalSignals {
 public:
  // Installs the handlers for SIGWINCH, SIGTSTP and SIGCONT (without SA_RESTART, so a blocking
  // wait returns with EINTR), and puts the previous ones back when destroyed.
  TerminalSignals();
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // Each gives whether the signal came since the last call, and forgets it.
  static bool take_resize();
  static bool take_suspend();
  static bool take_resume();
  // Whether any of them is waiting to be taken.
  static bool pending();

  // Stops the process as Ctrl-Z would without the handler: the caller restores the terminal
  // first. Returns when the process is continued.
  static void stop_process();
};

}  // namespace memora
