#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

#include "study/card_states.hpp"
#include "study/collection.hpp"
#include "study/command_line.hpp"
#include "study/export_file.hpp"
#include "study/log_location.hpp"
#include "study/reports.hpp"
#include "study/study_loop.hpp"
#include "study/study_screen.hpp"
#include "terminal/screen_model.hpp"
#include "terminal/stream_keyboard.hpp"
#include "terminal/terminal_session.hpp"
#include "terminal/termination.hpp"
#include "terminal/visible_text.hpp"
#include "textfile/failure.hpp"
#include "version.hpp"

namespace {

using namespace memora;
using namespace memora::study;

constexpr int kFailed = 1;
constexpr int kLocked = 3;
constexpr int kUsageError = 64;
constexpr int kPlainRows = 24;

constexpr const char* kHelp =
    "Studies the questions of a MEMORA collection (index.dat and its DATA files in DIR, by\n"
    "default the current directory) with spaced repetition (FSRS-6). Every grade is appended to\n"
    "this machine's review log memora-study.NAME.log in DIR before the next card shows; the\n"
    "logs of every machine (memora-study*.log) are read, merged by time.\n"
    "\n"
    "  --list              print every card's state, one tab-separated line each\n"
    "  --stats             print counts, retention and the reviews and due cards by day\n"
    "  --export-revlog F   write the log as the FSRS optimizers' CSV to F\n"
    "  --log FILE          the review log to append to (others of DIR are read too)\n"
    "  --device NAME       this machine's log is memora-study.NAME.log (host name and id)\n"
    "  --now TIME          the clock for the whole run (ISO 8601)\n"
    "  --retention R       the desired retention, 0.70 to 0.99 (0.9)\n"
    "  --day-start H       the hour a study day begins, 0 to 23 (4)\n"
    "  --new N             new cards a study day (20)\n"
    "Keys: Space or Enter show the answer, 1-4 grade (Again, Hard, Good, Easy), u undo,\n"
    "? keys, q or Esc quit. See memora-study(1).\n";

void warn(const std::string& text) {
  write_unless_terminated(STDERR_FILENO, "memora-study: " + text + "\n");
}

// A keyboard host for plain output: screens are written as they are drawn.
class PlainHost : public KeyboardHost {
 public:
  void keyboard_idle(bool) override {}
};

// Each screen as text, its trailing empty rows left out, then an empty line.
void print_screen(const ScreenModel& model, int rows) {
  int last = rows - 1;
  while (last >= 0 && model.row_text(last).empty()) --last;
  std::string text;
  for (int row = 0; row <= last; ++row) text += model.row_text(row) + "\n";
  write_unless_terminated(STDOUT_FILENO, text + "\n");
}

// The logs a run reads: every log of the collection and the device's own, once each (told by the
// file, so that a --log naming a log of the collection is that log), and which one is the own.
struct Logs {
  std::vector<std::string> paths;
  std::size_t own = 0;
  LogLinks own_links = LogLinks::refused;
};

bool same_log(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

int study(const CommandLine& command, const Collection& collection, History history,
          const Fsrs& fsrs, const StudyCalendar& calendar, const Logs& logs) {
  const std::string& log_path = logs.paths[logs.own];
  std::vector<std::string> warnings;
  std::unique_ptr<LogWriter> log;
  try {
    log = std::make_unique<LogWriter>(log_path, warnings, logs.own_links);
  } catch (const LogLocked& locked) {
    warn(std::string(locked.what()) + "; end that session first");
    return kLocked;
  }
  for (const std::string& warning : warnings) warn(warning);
  // Another session may have written to the log between the reading and the lock: then it is
  // read again, under the lock. A log this session has just begun holds nothing to read.
  bool begun_here = log->began_log() && history.log_extent.whole_lines_size == 0;
  if (!begun_here && !log->holds_only(history.log_extent)) {
    CardIndex index(collection.cards);
    history = read_history(collection, index, fsrs, calendar, logs.paths, logs.own);
  }
  StudySession session(collection, std::move(history.states), fsrs, calendar, *log, command.now,
                       command.new_card_limit);
  const StudyTexts& texts = texts_for_locale();
  if (isatty(STDOUT_FILENO)) {
    TerminalSession terminal;
    // The screen model is as wide as the window, and made anew when the window's width changes.
    auto columns = [&] {
      int width = screen_columns(terminal.window().columns);
      terminal.set_console_columns(width);
      return width;
    };
    StudyConsole console{
        terminal.console(),
        terminal.keyboard(),
        [&] { return screen_rows(terminal.window().rows); },
        columns,
        [] {},
        !isatty(STDIN_FILENO),
        [&](std::function<void()> redraw) { terminal.set_resize_action(std::move(redraw)); }};
    run_study(session, console, texts);
  } else {
    ScreenModel model;
    PlainHost host;
    StreamKeyboard keyboard(STDIN_FILENO, host);
    StudyConsole console{model,
                         keyboard,
                         [] { return kPlainRows; },
                         [&] { return model.columns(); },
                         [&] { print_screen(model, kPlainRows); },
                         true};
    run_study(session, console, texts);
  }
  return 0;
}

int run(CommandLine command) {
  // The paths of the command line are the starting directory's, so they are made absolute before
  // the collection's directory is entered.
  // This device's own log, which a session appends to, and every log of the collection.
  Logs logs;
  std::string own = command.log_path
                        ? *command.log_path
                        : default_log_path(command.directory, device_name(command.device));
  own = std::filesystem::absolute(own).string();
  for (const std::string& path : collection_log_paths(command.directory)) {
    logs.paths.push_back(std::filesystem::absolute(path).string());
  }
  logs.own = logs.paths.size();
  for (std::size_t i = 0; i < logs.paths.size() && logs.own == logs.paths.size(); ++i) {
    if (same_log(logs.paths[i], own)) logs.own = i;
  }
  if (logs.own == logs.paths.size()) logs.paths.push_back(own);
  // A log the user names may be a link; one found in the collection may not.
  logs.own_links = command.log_path ? LogLinks::followed : LogLinks::refused;
  if (command.mode == CommandLine::Mode::export_revlog) {
    command.export_path = std::filesystem::absolute(command.export_path).string();
  }
  if (chdir(command.directory.c_str()) != 0) {
    warn("cannot enter " + visible_locale_text(command.directory) + ": " + std::strerror(errno));
    return kFailed;
  }
  FsrsParameters parameters;
  parameters.desired_retention = command.retention;
  Fsrs fsrs(parameters);
  StudyCalendar calendar(command.day_start_hour);
  Collection collection = read_collection(command.data_files);
  for (const std::string& warning : collection.warnings) warn(visible_text(warning));
  if (!command.data_files.empty() && collection.decks.empty()) {
    warn("no entry of index.dat names those DATA files");
    return kFailed;
  }
  for (std::size_t i = 0; i < logs.paths.size(); ++i) {
    check_log_kind(logs.paths[i], i == logs.own ? logs.own_links : LogLinks::refused);
  }
  CardIndex index(collection.cards);
  History history = read_history(collection, index, fsrs, calendar, logs.paths, logs.own);
  const std::string& log_path = history.merged ? logs.paths[logs.own] : history.single_log;
  for (const std::string& warning : history.warnings) warn(visible_locale_text(warning));
  long today = calendar.day_of(command.now ? *command.now : current_time());

  switch (command.mode) {
    case CommandLine::Mode::list:
      write_card_list(std::cout, collection, history, fsrs, today);
      return std::cout.flush() ? 0 : kFailed;
    case CommandLine::Mode::stats:
      write_statistics(std::cout, collection, history, fsrs, calendar, log_path, today);
      return std::cout.flush() ? 0 : kFailed;
    case CommandLine::Mode::export_revlog: {
      std::vector<std::string> kept = collection.listed_files;
      kept.insert(kept.end(), logs.paths.begin(), logs.paths.end());
      kept.push_back("index.dat");
      long reviews = 0;
      write_export_file(command.export_path, kept, [&](std::ostream& out) {
        reviews = export_review_log(out, index, history, log_path);
      });
      std::cout << "wrote " << reviews << " reviews to " << visible_locale_text(command.export_path)
                << "; days were counted in the time zone " << local_time_zone_name()
                << " with the day starting at " << command.day_start_hour << ":00\n";
      return 0;
    }
    default:
      return study(command, collection, std::move(history), fsrs, calendar, logs);
  }
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine command;
  try {
    command = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& error) {
    std::cerr << "memora-study: " << error.what() << "\n" << kUsage << "\n";
    return kUsageError;
  }
  if (command.mode == CommandLine::Mode::help) {
    std::cout << kUsage << "\n\n" << kHelp;
    return 0;
  }
  if (command.mode == CommandLine::Mode::version) {
    std::cout << "memora-study " << kVersion << "\n";
    return 0;
  }
  install_termination_handlers();
  int status;
  try {
    status = run(command);
  } catch (const Failure& failure) {
    warn(visible_text(failure.what()));
    status = kFailed;
  }
  if (int signal_number = termination_requested();
      signal_number == SIGINT || signal_number == SIGTERM) {
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
  }
  return status;
}
