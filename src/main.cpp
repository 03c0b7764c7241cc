#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sample_collection.hpp"
#include "screens/run_program.hpp"
#include "terminal/fd_sink.hpp"
#include "terminal/stream_keyboard.hpp"
#include "terminal/terminal_session.hpp"
#include "terminal/termination.hpp"
#include "terminal/visible_text.hpp"
#include "version.hpp"

namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 64;
constexpr int kKeysEnded = 2;  // the keyboard ended while the program waited for a key

const char* const kUsage =
    "usage: memora [DIR]\n"
    "       memora --samples DIR\n"
    "       memora -h | --help | -V | --version\n";

const char* const kHelp =
    "A flash-card viewer for question-and-answer collections listed in index.dat.\n"
    "DIR, by default the current directory, holds index.dat, the DATA files and\n"
    "temp/.\n"
    "\n"
    "  --samples DIR  copy the sample collection into DIR (made when missing;\n"
    "                 nothing there is replaced) and run it there\n"
    "  -h, --help     show this help\n"
    "  -V, --version  show the version\n"
    "\n"
    "Keys (the arrow keys act as B, N, V, M; letters in either case):\n"
    "  every screen    Esc or E asks to end: then Esc or Y ends, other keys stay\n"
    "  DATA file list  1-9 open the entry in that row, Up/Down move, Left/Right\n"
    "                  page\n"
    "  reuse prompt    Y or Enter use the work files of an earlier run, N or\n"
    "                  Space convert anew, F back to the DATA file list\n"
    "  question list   Up/Down (8/2) move, Left/Right (4/6) page, Enter or Space\n"
    "                  open, F back to the DATA file list\n"
    "  viewer          Enter, Space or 5 show or hide the answer, Tab the other\n"
    "                  pane, Up/Down (8/2) scroll a line, Left/Right (4/6) a\n"
    "                  page, 7/1 the question and 9/3 the answer by a line, J back\n"
    "                  to the question list, F back to the DATA file list\n"
    "See memora(1).\n";

// The few messages of the command line go out through stdio: the stream library's set-up would
// cost every start of the program.
void print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

int usage_error(const std::string& problem) {
  print(stderr, "memora: " + problem + "\n" + kUsage);
  return kUsageError;
}

// What the command line asks for.
struct CommandLine {
  bool help = false;
  bool version = false;
  std::optional<std::string> samples;  // --samples DIR
  std::optional<std::string> directory;
};

// The command line, or the message of a usage error. "--" ends the options; "-" alone is a DIR.
std::optional<CommandLine> parse(const std::vector<std::string_view>& arguments,
                                 std::string& problem) {
  CommandLine command;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (options_ended || argument.size() < 2 || argument[0] != '-') {
      if (command.directory) {
        problem = "too many arguments: one DIR at most";
        return std::nullopt;
      }
      command.directory = std::string(argument);
    } else if (argument == "-h" || argument == "--help") {
      command.help = true;
    } else if (argument == "-V" || argument == "--version") {
      command.version = true;
    } else if (argument == "--samples" || argument.substr(0, 10) == "--samples=") {
      if (argument.size() > 9) {
        command.samples = std::string(argument.substr(10));
      } else if (i + 1 < arguments.size()) {
        command.samples = std::string(arguments[++i]);
      } else {
        problem = "--samples needs a DIR to copy the samples into";
        return std::nullopt;
      }
      if (command.samples->empty()) {
        problem = "--samples needs a DIR to copy the samples into";
        return std::nullopt;
      }
    } else {
      problem = "unknown option " + memora::visible_locale_text(argument);
      return std::nullopt;
    }
  }
  if (command.samples && command.directory) {
    problem = "--samples DIR runs the copy in DIR: no other DIR";
    return std::nullopt;
  }
  return command;
}

// Runs the collection of one directory, as if the program had been started there.
int enter_collection(const std::string& directory) {
  if (chdir(directory.c_str()) != 0) {
    // Taken first: making the name visible asks the locale, which may change errno.
    std::string why = std::strerror(errno);
    return usage_error(memora::visible_locale_text(directory) + ": " + why);
  }
  return 0;
}

int copy_samples(const std::string& directory) {
  std::filesystem::path samples = memora::find_sample_collection();
  if (samples.empty()) {
    print(stderr, "memora: the sample collection is not installed beside memora\n");
    return kFailed;
  }
  std::string problem = memora::copy_sample_collection(samples, directory);
  if (!problem.empty()) {
    print(stderr, "memora: " + memora::visible_locale_text(problem) + "\n");
    return kFailed;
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

// The closing note for standard error. Its text comes from the collection's files and is shown,
// never obeyed, by the terminal; each path in it gets the collection's directory in front as the
// user named it, so that the path can be used from where memora was started.
std::string shown_note(const memora::ClosingNote& note, const std::string& directory) {
  std::string prefix;
  if (!directory.empty()) {
    prefix = memora::visible_locale_text(directory) + (directory.back() == '/' ? "" : "/");
  }
  std::string line;
  std::size_t from = 0;
  for (std::size_t start : note.path_starts) {
    line += memora::visible_text(std::string_view(note.text).substr(from, start - from)) + prefix;
    from = start;
  }
  return line + memora::visible_text(std::string_view(note.text).substr(from)) + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string problem;
  std::optional<CommandLine> command =
      parse(std::vector<std::string_view>(argv + 1, argv + argc), problem);
  if (!command) return usage_error(problem);
  if (command->help) {
    print(stdout, std::string(kUsage) + kHelp);
    return 0;
  }
  if (command->version) {
    print(stdout, std::string("memora ") + memora::kVersion + "\n");
    return 0;
  }
  if (command->samples) {
    if (int status = copy_samples(*command->samples); status != 0) return status;
    command->directory = command->samples;
  }
  const std::string directory = command->directory.value_or("");
  if (command->directory) {
    if (int status = enter_collection(directory); status != 0) return status;
  }
  memora::install_termination_handlers();
  // Asked before the run: a terminal that has gone away by its end is no terminal any more.
  const bool keys_from_terminal = isatty(STDIN_FILENO);
  memora::ProgramOutcome outcome = run();
  if (!outcome.closing_note.empty()) {
    memora::write_unless_terminated(STDERR_FILENO, shown_note(outcome.closing_note, directory));
  }
  if (outcome.exit_status == kKeysEnded && !keys_from_terminal) {
    // Keys read from a file or a pipe ran out before the exit was confirmed: without this line a
    // program started without a terminal would end with nothing said.
    memora::write_unless_terminated(
        STDERR_FILENO,
        "memora: standard input is not a terminal, and it ended before the exit was confirmed; "
        "start memora in a terminal, or end the keys given with Esc Y\n");
  }
  if (outcome.termination_signal != 0) {
    std::signal(outcome.termination_signal, SIG_DFL);
    std::raise(outcome.termination_signal);
  }
  return outcome.exit_status;
}
