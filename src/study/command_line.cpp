#include "study/command_line.hpp"

#include <charconv>

namespace memora::study {

namespace {

template <typename Number>
Number number_in(const std::string& option, const std::string& text, Number low, Number high) {
  Number value{};
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < low || value > high) {
    throw UsageError(option + " takes a number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not \"" + text + "\"");
  }
  return value;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine command;
  bool directory_given = false;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
      return arguments[++i];
    };
    auto set_mode = [&](CommandLine::Mode mode) {
      if (command.mode != CommandLine::Mode::study && command.mode != mode) {
        throw UsageError("choose one of --list, --stats and --export-revlog");
      }
      command.mode = mode;
    };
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
      if (*command.now < 0 || *command.now >= latest) {
        throw UsageError("--now takes a time from 1970 to 8999, not \"" + text + "\"");
      }
    } else if (argument == "--retention") {
      const std::string& text = value();
      double retention = number_in<double>(argument, text, 0.70, 0.99);
      command.retention = retention;
    } else if (argument == "--day-start") {
      command.day_start_hour = number_in<int>(argument, value(), 0, 23);
    } else if (argument == "--new") {
      command.new_card_limit = number_in<long>(argument, value(), 0, 100000);
    } else {
      throw UsageError("unknown option " + argument);
    }
  }
  return command;
}

}  // namespace memora::study
