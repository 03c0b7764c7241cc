#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "review/fsrs.hpp"
#include "review/scheduler.hpp"

namespace memora::study {

// How a collection is scheduled: kept in memora-study.settings in the collection, so that every
// session and machine schedules alike; an option of the same name overrides a setting for one run.
struct StudySettings {
  SchedulerSettings scheduler;  // the steps, and the fuzz (never kept in the file)
  double retention = 0.9;
  int maximum_interval = 36500;
  int leech_lapses = 8;  // 0: no card is a leech
  bool leech_suspend = false;
  long new_cards = 20;  // a study day
  int day_start_hour = 4;
};

inline constexpr const char* kSettingsFileName = "memora-study.settings";

// A setting's value that is not one it takes, or a name that names none; the text follows the
// setting's name ("takes a number from 0 to 23, not \"x\"").
class SettingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sets the setting `name` ("retention", "learning-steps", ... as the options are named, without
// their "--") from its text. Raises SettingError.
void apply_setting(StudySettings& settings, std::string_view name, std::string_view value);

// Reads a settings file into `settings`: lines "name = value", "#" comments and empty lines. A
// missing file changes nothing. An unknown name is a warning; a value a setting does not take
// raises Failure naming the file and line.
void read_settings_file(const std::string& path, StudySettings& settings,
                        std::vector<std::string>& warnings);

// Steps as "1m 10m", "1h", "2d" (blanks or commas between); a number alone is minutes; "0" or
// nothing for none. Raises SettingError.
Steps parse_steps(std::string_view text);

// The FSRS parameters a session schedules with: the weights with the retention and the maximum
// interval of the settings.
FsrsParameters fsrs_parameters(const StudySettings& settings);

}  // namespace memora::study
