/*
 * Turns the program's arguments into a CommandLine in one pass from left to right. An option
 * changes its setting as soon as it is met, so of two options for the same setting the later one
 * wins, and an argument that is no option is a file to import. A title is held back until the next
 * file takes it. Wrong usage ends the pass with a UsageError; whether a file was named at all can
 * only be checked after the last argument.
 */
#include "import/command_line.hpp"

#include <algorithm>

#include "data/catalogue.hpp"
#include "import/readers/export_headers.hpp"
#include "import/source/findings.hpp"

namespace memora::import {

namespace {

// At most two digits reach stoi, so it can neither throw nor overflow. Other text, such as "-5" or
// "100", counts as 0 and goes through the same range check.
int screen_height_value(const std::string& text) {
  bool digits = !text.empty() && text.size() <= 2 &&
                text.find_first_not_of("0123456789") == std::string::npos;
  int height = digits ? std::stoi(text) : 0;
  if (!screen_height_can_be_laid_out(height)) {
    throw UsageError("--height takes a screen height from " + screen_height_range() + ", not \"" +
                     text + "\"");
  }
  return height;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine command;
  std::optional<std::string> pending_title;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and an empty argument count as files, and after "--" so does a name that begins
    // with a dash.
    if (options_ended || argument.size() < 2 || argument[0] != '-' || argument == "-") {
      command.files.push_back({argument, pending_title});
      // A title serves one file: after "--title A x y", x has the title A and y has none.
      pending_title.reset();
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    std::string name = argument;
    std::optional<std::string> value;
    // Only the first "=" divides, so "--separator==" gives the value "=".
    if (std::size_t equals = argument.find('='); equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    // A value attached with "=" is used even when empty. Otherwise the next argument is taken
    // whatever it looks like, and moving i past it keeps the loop from reading it again as a file
    // or an option. A second call for the same option could therefore swallow one argument too
    // many.
    auto take_value = [&]() -> std::string {
      if (value) return *value;
      if (i + 1 >= arguments.size()) throw UsageError(name + " needs a value");
      return arguments[++i];
    };
    auto no_value = [&] {
      if (value) throw UsageError(name + " takes no value");
    };
    if (name == "--into") {
      command.options.directory = take_value();
    } else if (name == "--title") {
      pending_title = take_value();
    } else if (name == "--height") {
      command.options.screen_height = screen_height_value(take_value());
    } else if (name == "--format") {
      std::string kind = take_value();
      command.options.kind = file_kind_named(kind);
      if (!command.options.kind) {
        throw UsageError("--format takes marker, tsv, csv, markdown or list, not \"" + kind + "\"");
      }
    } else if (name == "--header" || name == "--no-header") {
      no_value();
      command.options.delimited.header_row = name == "--header";
    } else if (name == "--html" || name == "--no-html") {
      no_value();
      command.options.delimited.html = name == "--html";
    } else if (name == "--separator") {
      std::string given = take_value();
      std::optional<char32_t> separator;
      // A value that decode_utf8 refuses leaves the separator unset, so it ends in the same usage
      // error as an unknown name.
      try {
        separator = separator_named(decode_utf8(given));
      } catch (const FileRefused&) {
      }
      if (!separator || *separator == U'\n' || *separator == U'"') {
        throw UsageError(
            "--separator takes one character or tab, comma, semicolon, space, pipe "
            "or colon, not \"" +
            given + "\"");
      }
      command.options.delimited.separator = separator;
    } else if (name == "--columns") {
      std::string given = take_value();
      std::vector<std::string> columns;
      std::size_t start = 0;
      // Cuts at each comma; the piece after the last one is added below the loop. "1,3,4" gives
      // three columns, while "1,,3" and "1," hold an empty one and are refused, as is a single
      // column.
      for (std::size_t comma; (comma = given.find(',', start)) != std::string::npos;
           start = comma + 1) {
        columns.push_back(given.substr(start, comma - start));
      }
      columns.push_back(given.substr(start));
      bool empty = std::any_of(columns.begin(), columns.end(),
                               [](const std::string& column) { return column.empty(); });
      if (columns.size() < 2 || empty) {
        throw UsageError(
            "--columns takes the question column and the answer columns, by "
            "number or name: Q,A[,A...], not \"" +
            given + "\"");
      }
      command.options.delimited.columns = columns;
    } else if (name == "--furigana") {
      std::string style = take_value();
      std::optional<FuriganaStyle> named = furigana_style_named(style);
      if (!named) {
        throw UsageError("--furigana takes reading, drop or keep, not \"" + style + "\"");
      }
      command.options.furigana = *named;
    } else if (name == "--reverse" || name == "--both") {
      no_value();
      // The reversed cards are wanted either way; --both keeps the forward ones beside them and
      // --reverse drops them.
      command.options.forward = name == "--both";
      command.options.reverse = true;
    } else if (name == "--replace") {
      no_value();
      command.options.replace = true;
    } else if (name == "--no-history") {
      no_value();
      command.options.history = false;
    } else if (name == "--approximate" || name == "--strict") {
      no_value();
      command.options.strict = name == "--strict";
    } else if (name == "--help" || name == "-h") {
      command.help = true;
    } else if (name == "--version" || name == "-V") {
      command.version = true;
    } else {
      throw UsageError("unknown option " + name);
    }
  }
  // Stands before the checks below so that "--help" works without a file. A usage error found
  // during the pass is still thrown first.
  if (command.help || command.version) return command;
  // A title still pending here had no file after it.
  if (pending_title) throw UsageError("--title names the entry of the FILE that follows it");
  if (command.files.empty()) throw UsageError("no FILE to import");
  return command;
}

}  // namespace memora::import
