#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>

#include "encoding/cp932.hpp"
#include "review/log_location.hpp"
#include "review/parameter_file.hpp"
#include "review/settings.hpp"
#include "study/card_states.hpp"
#include "study/collection.hpp"
#include "study/command_line.hpp"
#include "study/export_file.hpp"
#include "study/fit_reports.hpp"
#include "study/history_cache.hpp"
#include "study/optimizer/review_histories.hpp"
#include "study/reports.hpp"
#include "study/study_loop.hpp"
#include "study/study_screen.hpp"
#include "terminal/screen_model.hpp"
#include "terminal/stream_keyboard.hpp"
#include "terminal/terminal_session.hpp"
#include "terminal/termination.hpp"
#include "terminal/visible_text.hpp"
#include "textfile/failure.hpp"
#include "textfile/file_name.hpp"
#include "version.hpp"

namespace {

using namespace memora;
using namespace memora::study;

constexpr int kFailed = 1;
// Separate from kFailed, so that a script can tell a log in use by another session from a real
// failure.
constexpr int kLocked = 3;
constexpr int kUsageError = 64;
// The height of a screen when standard output is no terminal. The study loop and print_screen are
// both given it, so what is laid out is also what is printed.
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
    "  --optimize          fit the parameters to the log; write them to memora-study.params\n"
    "  --parameters FILE   schedule with the parameters of FILE\n"
    "  --default-parameters\n"
    "                      schedule with FSRS-6's defaults, whatever the file holds\n"
    "  --log FILE          the review log to append to (others of DIR are read too)\n"
    "  --device NAME       this machine's log is memora-study.NAME.log (host name and id)\n"
    "  --now TIME          the clock for the whole run (ISO 8601)\n"
    "  --unsuspend ID      let a suspended card be studied again\n"
    "  --no-fuzz           no random spread of the intervals (for scripts and tests)\n"
    "These override the collection's memora-study.settings for one run:\n"
    "  --learning-steps S  steps of a new card, such as \"1m 10m\" (0 for none)\n"
    "  --relearning-steps S  steps after a lapse (10m)\n"
    "  --retention R       the desired retention, 0.70 to 0.99 (0.9)\n"
    "  --maximum-interval DAYS  the longest interval, 1 to 36500 (36500)\n"
    "  --leech-lapses N    lapses that make a card a leech, 0 for never (8)\n"
    "  --leech-action A    flag or suspend a leech (flag)\n"
    "  --day-start H       the hour a study day begins, 0 to 23 (4)\n"
    "  --new N             new cards a study day over the collection (20)\n"
    "Keys: Space or Enter show the answer, 1-4 grade (Again, Hard, Good, Easy), s suspend,\n"
    "b bury until tomorrow, u undo, ? keys, q or Esc quit. See memora-study(1).\n";

// Adds the program's name and the line end, so callers pass neither.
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
  // With text last in row 5 of 24, rows 0 to 5 are written; with no text at all, last ends at -1
  // and only the empty line is.
  int last = rows - 1;
  while (last >= 0 && model.row_text(last).empty()) --last;
  std::string text;
  for (int row = 0; row <= last; ++row) text += model.row_text(row) + "\n";
  write_unless_terminated(STDOUT_FILENO, text + "\n");
}

// "12:05" or "1:02:03".
std::string duration_text(Milliseconds elapsed) {
  long seconds = static_cast<long>(elapsed / 1000);
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
  }
  return text;
}

Milliseconds steady_milliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The logs a run reads: every log of the collection and the device's own, once each (told by the
// file, so that a --log naming a log of the collection is that log), and which one is the own.
struct Logs {
  std::vector<std::string> paths;
  std::size_t own = 0;
  LogLinks own_links = LogLinks::refused;

  const std::string& own_path() const { return paths[own]; }
};

bool same_log(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

// Takes the lock on the own log; nothing when another session has it (said on standard error).
std::unique_ptr<LogWriter> lock_log(const Logs& logs) {
  std::vector<std::string> warnings;
  std::unique_ptr<LogWriter> log;
  try {
    log = std::make_unique<LogWriter>(logs.own_path(), warnings, logs.own_links);
  } catch (const LogLocked& locked) {
    warn(std::string(locked.what()) + "; end that session first");
    return nullptr;
  }
  for (const std::string& warning : warnings) warn(warning);
  return log;
}

// Whether the own log still holds only what the reading saw: else another session wrote to it
// between the reading and the lock. A log the lock's writer has just begun holds nothing.
bool still_as_read(const LogWriter& log, const History& history) {
  return (log.began_log() && history.log_extent.whole_lines_size == 0) ||
         log.holds_only(history.log_extent);
}

int unsuspend(const CommandLine& command, const Collection& collection, History history,
              const Scheduler& scheduler, const Logs& logs, long today) {
  // The id as typed or pasted: upper-case hex digits are taken as well (the log writes lower).
  std::string typed = command.unsuspend_card;
  for (char& c : typed) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  std::optional<CardId> id = parse_card_id(typed);
  CardIndex index(collection.cards);
  long card = id ? index.find(*id) : -1;
  if (card < 0) {
    warn("no card of the collection has the id " + visible_locale_text(command.unsuspend_card));
    return kFailed;
  }
  std::unique_ptr<LogWriter> log = lock_log(logs);
  if (!log) return kLocked;
  if (!still_as_read(*log, history)) {
    history = read_history(collection, index, scheduler, logs.paths, logs.own, today);
  }
  std::string id_text = card_id_text(*id);
  if (!history.states[static_cast<std::size_t>(card)].suspended()) {
    std::cout << id_text << " is not suspended\n";
    return 0;
  }
  const Card& found = collection.cards[static_cast<std::size_t>(card)];
  LogEntry line;
  line.kind = LogEntry::Kind::unsuspend;
  line.time = command.now ? *command.now : current_time();
  line.card = found.id;
  line.data_file_name = cp932_to_utf8(collection.decks[found.deck].data_file_name);
  log->append(log_line(line));
  std::cout << id_text << " is no longer suspended\n";
  return 0;
}

int study(const CommandLine& command, const Collection& collection, History history,
          const Scheduler& scheduler, const StudySettings& settings, const Logs& logs, long today) {
  std::unique_ptr<LogWriter> log = lock_log(logs);
  if (!log) return kLocked;
  // Another session may have written to the log between the reading and the lock: then the logs
  // are read again, under the lock.
  if (!still_as_read(*log, history)) {
    CardIndex index(collection.cards);
    history = read_history(collection, index, scheduler, logs.paths, logs.own, today);
  }
  SessionRules rules;
  rules.new_card_limit = settings.new_cards;
  rules.other_cards_introduced_today = history.other_cards_introduced_today;
  rules.leech_lapses = settings.leech_lapses;
  rules.leech_suspend = settings.leech_suspend;
  StudySession session(collection, std::move(history.states), scheduler, *log, command.now, rules);
  const StudyTexts& texts = texts_for_locale();
  Milliseconds started = steady_milliseconds();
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
  // The session in one line, once the screen is gone.
  write_unless_terminated(STDOUT_FILENO,
                          texts.summary_reviewed + std::to_string(session.reviewed()) +
                              texts.summary_again + std::to_string(session.forgotten()) +
                              texts.summary_time + duration_text(steady_milliseconds() - started) +
                              "\n");
  return 0;
}

int run(CommandLine command) {
  // The paths of the command line are the starting directory's, so they are made absolute before
  // the collection's directory is entered.
  // This device's own log, which a session appends to, and every log of the collection.
  Logs logs;
  // Only a run that appends may make the state directory; a report leaves no trace.
  StateUse state =
      command.mode == CommandLine::Mode::study || command.mode == CommandLine::Mode::unsuspend
          ? StateUse::made_when_needed
          : StateUse::read_only;
  std::string own = command.log_path ? *command.log_path
                                     : default_log_path(command.directory,
                                                        device_name(command.device, state), state);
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
  for (std::size_t i = 0; i < logs.paths.size(); ++i) {
    check_log_kind(logs.paths[i], i == logs.own ? logs.own_links : LogLinks::refused);
  }
  // The logs that hold lines, for the optimizer (the own one when none does), and the one log
  // the reports read again when it is one.
  std::vector<std::string> fitted_logs;
  for (const std::string& path : logs.paths) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && status.st_size > 0) fitted_logs.push_back(path);
  }
  if (fitted_logs.empty()) fitted_logs.push_back(logs.own_path());
  std::string log_path = fitted_logs.size() == 1 ? fitted_logs.front() : logs.own_path();
  if (command.mode == CommandLine::Mode::export_revlog) {
    command.export_path = std::filesystem::absolute(command.export_path).string();
  }
  if (command.parameters_path) {
    command.parameters_path = std::filesystem::absolute(*command.parameters_path).string();
  }
  std::string saved_states = history_cache_path(command.directory, command.data_files);
  // A report uses the saved states, and saves them anew, only where a session made the state
  // directory: it leaves no trace of its own.
  if (state == StateUse::read_only &&
      !std::filesystem::is_directory(std::filesystem::path(saved_states).parent_path())) {
    saved_states.clear();
  }
  if (chdir(command.directory.c_str()) != 0) {
    std::string why = std::strerror(errno);  // before the locale is asked, which may change it
    warn("cannot enter " + visible_locale_text(command.directory) + ": " + why);
    return kFailed;
  }
  StudySettings settings;
  std::vector<std::string> setting_warnings;
  read_settings_file(kSettingsFileName, settings, setting_warnings);
  for (const std::string& warning : setting_warnings) warn(visible_locale_text(warning));
  for (const auto& [name, value] : command.settings) apply_setting(settings, name, value);
  settings.scheduler.fuzz = command.fuzz;
  StudyCalendar calendar(settings.day_start_hour);
  Milliseconds now = command.now ? *command.now : current_time();
  // The folder looked in, as the system names it, for the messages of a folder that is no
  // collection or an empty one.
  std::error_code unnamed;
  std::string folder = visible_locale_text(std::filesystem::current_path(unnamed).string());
  if (!std::filesystem::exists(host_path("INDEX.DAT"), unnamed)) {
    warn("no index.dat in " + folder +
         ": name the folder of a collection (memora-study DIR), or make one there with "
         "memora-import FILE");
    return kFailed;
  }
  if (command.mode == CommandLine::Mode::optimize) {
    std::vector<std::string> warnings;
    ReviewHistories histories = read_review_histories(fitted_logs, calendar, warnings);
    for (const std::string& warning : warnings) warn(visible_locale_text(warning));
    optimize(std::cout, histories, same_day_steps(settings.scheduler.relearning_steps), now,
             kParameterFileName);
    return std::cout.flush() ? 0 : kFailed;
  }
  ParametersInUse in_use = parameters_in_use(command.parameters_path, command.default_parameters);
  FsrsParameters parameters = fsrs_parameters(settings);
  parameters.w = in_use.w;
  Scheduler scheduler(parameters, settings.scheduler, calendar);
  long today = calendar.day_of(now);
  bool reports =
      command.mode == CommandLine::Mode::stats || command.mode == CommandLine::Mode::export_revlog;
  // The logs are read whole for the saved states' key while the collection is read; states saved
  // anew are written while the session shows its first card, and the run ends when they are.
  LogsRead logs_now;
  std::future<void> saving;
  if (!reports && !saved_states.empty()) {
    logs_now = read_logs_beside(logs.paths, saved_states);
  }
  Collection collection = read_collection(command.data_files);
  for (const std::string& warning : collection.warnings) warn(visible_text(warning));
  if (!command.data_files.empty() && collection.decks.empty()) {
    warn("no entry of index.dat names those DATA files");
    return kFailed;
  }
  CardIndex index(collection.cards);
  // The reports need every review, which the saved states do not keep.
  History history =
      reports ? read_history(collection, index, scheduler, logs.paths, logs.own, today, true)
              : read_history_cached(collection, index, scheduler, settings, logs.paths, logs.own,
                                    today, std::move(logs_now), saved_states, &saving);
  for (const std::string& warning : history.warnings) warn(visible_locale_text(warning));

  switch (command.mode) {
    case CommandLine::Mode::list:
      write_card_list(std::cout, collection, history, scheduler, today);
      return std::cout.flush() ? 0 : kFailed;
    case CommandLine::Mode::stats:
      write_statistics(std::cout, collection, history, scheduler, log_path, today,
                       settings.leech_lapses);
      {
        std::vector<std::string> reported;  // read_history has reported them
        std::cout << "\n";
        write_fit_judgement(std::cout, read_review_histories(fitted_logs, calendar, reported),
                            in_use);
      }
      return std::cout.flush() ? 0 : kFailed;
    case CommandLine::Mode::export_revlog: {
      std::vector<std::string> kept = collection.listed_files;
      kept.insert(kept.end(), logs.paths.begin(), logs.paths.end());
      kept.push_back("index.dat");
      long reviews = 0;
      write_export_file(command.export_path, kept, [&](std::ostream& out) {
        reviews = export_review_log(out, index, history, scheduler, log_path);
      });
      std::cout << "wrote " << reviews << " reviews to " << visible_locale_text(command.export_path)
                << "; days were counted in the time zone " << local_time_zone_name()
                << " with the day starting at " << settings.day_start_hour << ":00\n";
      return 0;
    }
    case CommandLine::Mode::unsuspend:
      return unsuspend(command, collection, std::move(history), scheduler, logs, today);
    default:
      // Nothing to study: said so, and no log is made in the collection.
      if (collection.cards.empty() && command.data_files.empty()) {
        std::cout << "The collection in " << folder
                  << " is empty: index.dat lists no DATA file with a question. Add decks with "
                     "memora-import FILE.\n";
        return std::cout.flush() ? 0 : kFailed;
      }
      return study(command, collection, std::move(history), scheduler, settings, logs, today);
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
    // The default action must be restored first, or raise would just call the installed handler
    // again. By now run() has ended and its terminal session and log are destroyed. The parent
    // sees a death by signal, which a shell shows as 130 (128 + 2) for SIGINT.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
  }
  return status;
}
