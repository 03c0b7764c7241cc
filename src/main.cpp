#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "screens/run_program.hpp"
#include "terminal/fd_sink.hpp"
#include "terminal/stream_keyboard.hpp"
#include "terminal/terminal_session.hpp"
#include "terminal/termination.hpp"
#include "terminal/visible_text.hpp"

namespace {

constexpr int kUsageError = 64;

const char* const kUsage =
    "usage: memora [DIR]  (DIR, by default the current directory, holds index.dat)";

int usage_error(const std::string& problem) {
  std::cerr << "memora: " << problem << "\n" << kUsage << "\n";
  return kUsageError;
}

// What the command line asks for, past --help and --version: the collection of one directory
// (the current one when none is named), as if the program had been started there.
int enter_collection(int argc, char** argv) {
  if (argc > 2) return usage_error("too many arguments");
  if (argc < 2) return 0;
  std::string_view directory = argv[1];
  if (directory.size() > 1 && directory[0] == '-') {
    return usage_error("unknown option " + memora::visible_locale_text(directory));
  }
  if (chdir(argv[1]) != 0) {
    return usage_error(memora::visible_locale_text(directory) + ": " + std::strerror(errno));
  }
  return 0;
}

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
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << kUsage << "\n"
              << "A flash-card viewer for question-and-answer collections listed in index.dat.\n"
              << "With DIR it runs the collection there, as if started in DIR; see memora(1).\n";
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "memora 3.00\n";
    return 0;
  }
  if (int status = enter_collection(argc, argv); status != 0) return status;
  memora::install_termination_handlers();
  memora::ProgramOutcome outcome = run();
  if (!outcome.closing_note.empty()) {
    // File names in it are the collection's bytes: shown, never obeyed, by the terminal.
    memora::write_unless_terminated(STDERR_FILENO,
                                    memora::visible_text(outcome.closing_note) + "\n");
  }
  if (outcome.termination_signal != 0) {
    std::signal(outcome.termination_signal, SIG_DFL);
    std::raise(outcome.termination_signal);
  }
  return outcome.exit_status;
}
