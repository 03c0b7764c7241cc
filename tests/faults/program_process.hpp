#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temporary_directory.hpp"

namespace memora::testing {

// The real program run as a child process: keys through a pipe on standard input, standard error
// into a file, and the console byte stream into a file (non-terminal mode) unless the setup says
// otherwise.
struct ProcessLimits {
  long file_size_limit = 0;  // RLIMIT_FSIZE in bytes when not 0
  // Run as root, the program ignores file modes; with this set it runs as user nobody instead, so
  // that they bind. A test that sets it first asks unprivileged_run_unavailable().
  bool unprivileged = false;
};

// Why the program cannot be run unprivileged on this machine, or "" when it can (always when the
// tests do not run as root). A test that needs file modes to bind skips with this reason:
//   if (auto why = unprivileged_run_unavailable(); !why.empty()) GTEST_SKIP() << why;
// The program run unprivileged is a copy of the binary in a world-readable folder of its own under
// the temporary directory, as the build folder may lie in a private one (a home folder).
std::string unprivileged_run_unavailable();

// Where standard output goes.
enum class ProcessConsole {
  file,             // a file the test reads afterwards
  unread_pipe,      // a pipe the test holds open and never reads
  unread_terminal,  // a pseudo-terminal whose other side the test holds open and never reads
  // A pseudo-terminal that is the program's keyboard and console, in a session of its own: the
  // test types into its other side, reads what it shows (wait_for_screen_text) and can close it
  // (close_terminal), as a terminal window closed under the program does.
  terminal,
};

struct ProcessSetup {
  ProcessConsole console = ProcessConsole::file;
  const char* locale = nullptr;  // LC_ALL for the program when set
  // With ProcessConsole::terminal: whether it is the session's controlling terminal, so that
  // closing it sends the program SIGHUP; otherwise its reads and writes only fail.
  bool controlling_terminal = true;
  std::vector<std::string> arguments = {};  // after the program's name
  const char* binary = MEMORA_BINARY;  // the program run (not with ProcessLimits::unprivileged)
  std::vector<std::pair<std::string, std::string>> environment = {};  // set for it
};

class ProgramProcess {
 public:
  ProgramProcess(const std::filesystem::path& working_directory, const ProcessLimits& limits,
                 const ProcessSetup& setup = {});
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  void type(const std::string& keys);
  // Closes standard input: the keyboard has ended.
  void end_keys();
  void send(int signal_number);
  // Waits for the child; the raw wait status.
  int wait();
  // As wait, but gives nothing, and kills the child, when it has not ended within the limit: for
  // tests of a program that might block for ever.
  std::optional<int> wait_at_most(std::chrono::seconds limit);
  // Waits until the unread console holds bytes and has taken no more for a while: the program is
  // blocked writing to it. False when that did not happen within a generous limit.
  bool wait_until_console_is_full() const;
  // Bytes written to an unread console and not read.
  long console_bytes_unread() const;
  // With ProcessConsole::terminal: reads what the program shows until text has come, for up to
  // a generous limit; false when it has not.
  bool wait_for_screen_text(const std::string& text);
  // With ProcessConsole::terminal: closes the test's side of it, the last one open.
  void close_terminal();

  std::string console() const;
  std::string standard_error() const;
  // The line on standard error of a program whose keys, from a pipe, ran out before the exit was
  // confirmed (exit status 2).
  static constexpr const char* kKeysEndedLine =
      "memora: standard input is not a terminal, and it ended before the exit was confirmed; "
      "start memora in a terminal, or end the keys given with Esc Y\n";

 private:
  std::filesystem::path output_directory_;
  pid_t pid_ = -1;
  int keys_ = -1;
  int unread_console_ = -1;  // the test's end of an unread pipe or terminal, or of the terminal
  std::string screen_;       // what the terminal has shown so far
};

}  // namespace memora::testing
