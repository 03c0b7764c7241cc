/*
 * Turns the program's arguments into a CommandLine in one pass from left to right, raising
 * UsageError at the first argument that does not fit. Two local helpers share the loop's position
 * and the result: one takes an option's value, the other claims the run's mode. Rules that join
 * several options wait until the loop is over, since options may come in any order. Nothing is
 * opened or read here: paths and names are only stored.
 */
#include "study/command_line.hpp"

#include "review/settings.hpp"

namespace memora::study {

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine command;
  bool directory_given = false;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Steps the loop's index onto the value, so the loop does not take it for an argument of its
    // own. The next argument is taken whatever it looks like: "--log --list" makes "--list" the
    // log path.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
      return arguments[++i];
    };
    auto set_mode = [&](CommandLine::Mode mode) {
      // Mode::study is the default and stands for no mode chosen yet. Giving one mode twice
      // passes; "--list --stats" does not.
      if (command.mode != CommandLine::Mode::study && command.mode != mode) {
        throw UsageError(
            "choose one of --list, --stats, --export-revlog, --optimize and --unsuspend");
      }
      command.mode = mode;
    };
    // An empty argument is tested before its first character is looked at. A lone "-" counts as a
    // name, as does everything after "--".
    if (options_ended || argument.empty() || argument[0] != '-' || argument == "-") {
      if (!directory_given) {
        command.directory = argument;
        directory_given = true;
      } else {
        command.data_files.push_back(argument);
      }
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "-h" || argument == "--help") {
      // Replaces a mode set earlier and returns at once, so later arguments and the checks after
      // the loop are skipped.
      command.mode = CommandLine::Mode::help;
      return command;
    } else if (argument == "-V" || argument == "--version") {
      command.mode = CommandLine::Mode::version;
      return command;
    } else if (argument == "--list") {
      set_mode(CommandLine::Mode::list);
    } else if (argument == "--stats") {
      set_mode(CommandLine::Mode::stats);
    } else if (argument == "--export-revlog") {
      set_mode(CommandLine::Mode::export_revlog);
      command.export_path = value();
    } else if (argument == "--optimize") {
      set_mode(CommandLine::Mode::optimize);
    } else if (argument == "--parameters") {
      command.parameters_path = value();
    } else if (argument == "--default-parameters") {
      command.default_parameters = true;
    } else if (argument == "--log") {
      command.log_path = value();
    } else if (argument == "--device") {
      command.device = value();
      if (command.device->empty()) throw UsageError("--device needs a name");
    } else if (argument == "--now") {
      const std::string& text = value();
      command.now = parse_iso8601(text);
      if (!command.now) throw UsageError("--now takes an ISO 8601 time, not \"" + text + "\"");
      // Within these years every due day a review gets has the four-digit year the log reads.
      Milliseconds latest = Milliseconds{days_from_civil(9000, 1, 1)} * 86400 * 1000;
      // The upper bound is exclusive: the first moment of 9000 is already refused.
      if (*command.now < 0 || *command.now >= latest) {
        throw UsageError("--now takes a time from 1970 to 8999, not \"" + text + "\"");
      }
    } else if (argument == "--unsuspend") {
      set_mode(CommandLine::Mode::unsuspend);
      command.unsuspend_card = value();
    } else if (argument == "--no-fuzz") {
      command.fuzz = false;
    } else if (argument == "--retention" || argument == "--day-start" || argument == "--new" ||
               argument == "--learning-steps" || argument == "--relearning-steps" ||
               argument == "--maximum-interval" || argument == "--leech-lapses" ||
               argument == "--leech-action") {
      std::string name = argument.substr(2);
      const std::string& text = value();
      StudySettings checked;  // a wrong value is a wrong command line, told at once
      try {
        // Each value is tried on fresh settings that are then dropped, so it is checked by itself,
        // not against the other options.
        apply_setting(checked, name, text);
      } catch (const SettingError& error) {
        throw UsageError(argument + " " + error.what());
      }
      // The text is kept as given: "--retention 0.85" becomes the pair "retention", "0.85". A
      // repeated option leaves several pairs.
      command.settings.emplace_back(name, text);
    } else {
      throw UsageError("unknown option " + argument);
    }
  }
  if (command.parameters_path && command.default_parameters) {
    throw UsageError("choose one of --parameters and --default-parameters");
  }
  if (command.mode == CommandLine::Mode::optimize) {
    if (command.parameters_path || command.default_parameters) {
      throw UsageError("--optimize fits from the defaults; it takes no --parameters");
    }
    // The first name is the directory, so only a second one gets here.
    if (!command.data_files.empty()) {
      throw UsageError("--optimize fits to the whole log; it takes no DATA file names");
    }
  }
  return command;
}

}  // namespace memora::study
