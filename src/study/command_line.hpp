#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "review/study_day.hpp"

namespace memora::study {

struct CommandLine {
  enum class Mode { study, list, stats, export_revlog, optimize, unsuspend, help, version };
  Mode mode = Mode::study;
  std::string directory = ".";
  std::vector<std::string> data_files;
  std::optional<std::string> log_path;
  std::optional<std::string> device;
  std::string export_path;
  std::optional<std::string> parameters_path;  // --parameters FILE
  bool default_parameters = false;             // --default-parameters
  std::optional<Milliseconds> now;
  // Settings given for this run, as name and value ("retention", "0.85"), in their order: they
  // override the collection's settings file.
  std::vector<std::pair<std::string, std::string>> settings;
  bool fuzz = true;
  std::string unsuspend_card;  // the card id --unsuspend names
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kUsage =
    "usage: memora-study [OPTIONS] [DIR] [DATAFILE...]\n"
    "       memora-study --list | --stats | --export-revlog FILE [OPTIONS] [DIR] [DATAFILE...]\n"
    "       memora-study --optimize [OPTIONS] [DIR]\n"
    "       memora-study --unsuspend ID [OPTIONS] [DIR]";

// The first argument that is no option is DIR, the rest DATA file names. Raises UsageError.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

}  // namespace memora::study
