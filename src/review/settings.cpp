/*
 * Turns the text of settings into a StudySettings. read_settings_file strips comments and blanks,
 * splits each line at its first "=" and hands name and value to apply_setting, which picks the
 * parser and the limits. Those raise SettingError without saying which setting was meant; the file
 * reader adds path, line and name and raises Failure instead. Lines take effect one by one, so a
 * repeated name keeps its last value, and the lines before a bad one have already been applied
 * when Failure is raised.
 */
#include "review/settings.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <type_traits>

#include "review/small_file.hpp"
#include "textfile/failure.hpp"

namespace memora::study {

namespace {

// Must agree with the names apply_setting tests: one missing here is skipped with a warning when a
// file uses it, and one missing there stops the reading with Failure.
constexpr std::string_view kNames[] = {
    "learning-steps", "relearning-steps", "retention", "maximum-interval",
    "leech-lapses",   "leech-action",     "new",       "day-start"};
constexpr std::size_t kMostSteps = 10;
constexpr long kLongestStep = 365L * 1440;  // minutes

// "%g" prints a limit as "0.7", where std::to_string would give "0.700000".
std::string shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}
std::string shown(long value) {
  return std::to_string(value);
}

template <typename Number>
Number number_in(std::string_view text, Number low, Number high) {
  Number value{};
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be used up, so "20x" is refused although from_chars reads the 20.
  if (text.empty() || error != std::errc() || stop != end || value < low || value > high) {
    using Shown = std::conditional_t<std::is_floating_point_v<Number>, double, long>;
    // An int would be ambiguous between the two overloads of shown, so the limits are widened to
    // long or double first.
    throw SettingError("takes a number from " + shown(Shown(low)) + " to " + shown(Shown(high)) +
                       ", not \"" + std::string(text) + "\"");
  }
  return value;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // The "\r" is what std::getline leaves of a CRLF line end.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// A "#" at the start of a line or after a blank begins a comment; no value holds one (a "#"
// right after other text stays, and is refused with the value).
std::string_view without_comment(std::string_view line) {
  for (std::size_t at = line.find('#'); at != std::string_view::npos; at = line.find('#', at + 1)) {
    std::string_view before = trimmed(line.substr(0, at));
    // An empty `before` is tested first, so line[at - 1] is not read at position 0. "new = 20 #
    // few" is cut after the blank; "20#few" stays whole and number_in refuses it.
    if (before.empty() || line[at - 1] == ' ' || line[at - 1] == '\t') return line.substr(0, at);
  }
  return line;
}

}  // namespace

Steps parse_steps(std::string_view text) {
  Steps steps;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t start = text.find_first_not_of(" \t,", at);
    if (start == std::string_view::npos) break;
    std::size_t end = text.find_first_of(" \t,", start);
    std::string_view step = text.substr(start, end == std::string_view::npos ? end : end - start);
    at = end == std::string_view::npos ? text.size() : end;
    long scale = 1;
    std::string_view digits = step;
    // The step has at least one character, since it starts at a non-separator. "1h 10" gives {60,
    // 10}.
    switch (step.back()) {
      case 'm':
        digits.remove_suffix(1);
        break;
      case 'h':
        scale = 60;
        digits.remove_suffix(1);
        break;
      case 'd':
        scale = 1440;
        digits.remove_suffix(1);
        break;
      default:
        break;
    }
    long value = 0;
    auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Dividing the limit instead of multiplying the value avoids overflow: for days it is 525600 /
    // 1440 = 365, so "366d" is refused, and the product fits an int. A bare "h" fails as empty
    // digits.
    if (digits.empty() || error != std::errc() || stop != digits.data() + digits.size() ||
        value < 0 || value > kLongestStep / scale) {
      throw SettingError(
          "takes steps of minutes, hours or days (\"1m 10m\", \"1h\", \"2d\"; \"0\" for none), "
          "not \"" +
          std::string(step) + "\"");
    }
    steps.push_back(static_cast<int>(value * scale));
  }
  if (steps.size() == 1 && steps.front() == 0) return {};  // "0": no steps
  for (int minutes : steps) {
    // Scheduler::advance reads 0 minutes as leaving the steps, so a 0 among other steps could not
    // work as one.
    if (minutes == 0) throw SettingError("takes a step of 0 alone only, for none");
  }
  if (steps.size() > kMostSteps) throw SettingError("takes at most 10 steps");
  return steps;
}

// Each value is parsed before it is assigned, so a refused one leaves the setting as it was.
void apply_setting(StudySettings& settings, std::string_view name, std::string_view value) {
  if (name == "learning-steps") {
    settings.scheduler.learning_steps = parse_steps(value);
  } else if (name == "relearning-steps") {
    settings.scheduler.relearning_steps = parse_steps(value);
  } else if (name == "retention") {
    settings.retention = number_in<double>(value, 0.70, 0.99);
  } else if (name == "maximum-interval") {
    settings.maximum_interval = number_in<int>(value, 1, 36500);
  } else if (name == "leech-lapses") {
    settings.leech_lapses = number_in<int>(value, 0, 1000);
  } else if (name == "leech-action") {
    if (value != "flag" && value != "suspend") {
      throw SettingError("takes \"flag\" or \"suspend\", not \"" + std::string(value) + "\"");
    }
    settings.leech_suspend = value == "suspend";
  } else if (name == "new") {
    settings.new_cards = number_in<long>(value, 0, 100000);
  } else if (name == "day-start") {
    settings.day_start_hour = number_in<int>(value, 0, 23);
  } else {
    throw SettingError("is no setting");
  }
}

void read_settings_file(const std::string& path, StudySettings& settings,
                        std::vector<std::string>& warnings) {
  // Only a missing file is the defaults: a session must not schedule unnoticed otherwise than a
  // file it cannot read asks.
  const std::optional<std::string> bytes = read_small_file(path, 'F');
  if (!bytes) return;
  std::istringstream in(*bytes);
  std::string line;
  long number = 0;
  while (std::getline(in, line)) {
    // Counts comments and empty lines too, so that messages give the line's real place in the
    // file.
    ++number;
    std::string_view text = trimmed(without_comment(line));
    if (text.empty()) continue;
    std::string where = path + ":" + std::to_string(number) + ": ";
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
      throw Failure('F', where + "not a setting (name = value)");
    }
    std::string_view name = trimmed(text.substr(0, equals));
    if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames)) {
      // Perhaps a later version's: the rest still holds.
      warnings.push_back(where + "no setting is named \"" + std::string(name) + "\"; skipped");
      continue;
    }
    try {
      // An empty value reaches the parser: "learning-steps =" means no steps, while "new =" is
      // refused.
      apply_setting(settings, name, trimmed(text.substr(equals + 1)));
    } catch (const SettingError& error) {
      throw Failure('F', where + std::string(name) + " " + error.what());
    }
  }
}

// The weights stay as FsrsParameters sets them by default.
FsrsParameters fsrs_parameters(const StudySettings& settings) {
  FsrsParameters parameters;
  parameters.desired_retention = settings.retention;
  parameters.maximum_interval = settings.maximum_interval;
  return parameters;
}

}  // namespace memora::study
