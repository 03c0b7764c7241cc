#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iostream>

#include "screens/run_program.hpp"
#include "terminal/fd_sink.hpp"
#include "terminal/stream_keyboard.hpp"
#include "terminal/terminal_session.hpp"
#include "terminal/termination.hpp"
#include "terminal/visible_text.hpp"

namespace {

constexpr int kUsageError = 64;

const char* const kUsage = "usage: memora  (run it in the folder that holds index.dat)";

memora::ProgramOutcome run_on_streams() {
  memora::FdSink console(STDOUT_FILENO);
  memora::StreamKeyboard keyboard(STDIN_FILENO, console);
  return memora::run_program(console, keyboard);
}

// The mode follows standard output: a terminal is drawn on through the renderer, wherever the
// keys come from; anything else gets the console byte stream unchanged. The session is gone,
// and the terminal restored, before main reports anything.
memora::ProgramOutcome run() {
  if (isatty(STDOUT_FILENO)) {
    memora::TerminalSession session;
    return memora::run_program(session.console(), session.keyboard());
  }
  return run_on_streams();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (std::strcmp(argv[1], "--help") == 0 && argc == 2) {
      std::cout << kUsage << "\n"
                << "A flash-card viewer for question-and-answer collections listed in index.dat.\n"
                << "It takes no arguments; see memora(1).\n";
      return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0 && argc == 2) {
      std::cout << "memora 3.00\n";
      return 0;
    }
    std::cerr << kUsage << "\n";
    return kUsageError;
  }
  memora::install_termination_handlers();
  memora::ProgramOutcome outcome = run();
  if (!outcome.failure_note.empty()) {
    // File names in it are the collection's bytes: shown, never obeyed, by the terminal.
    memora::write_unless_terminated(STDERR_FILENO,
                                    memora::visible_text(outcome.failure_note) + "\n");
  }
  if (outcome.termination_signal != 0) {
    std::signal(outcome.termination_signal, SIG_DFL);
    std::raise(outcome.termination_signal);
  }
  return outcome.exit_status;
}
