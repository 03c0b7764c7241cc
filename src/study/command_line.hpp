#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "review/study_day.hpp"

namespace memora::study {

struct CommandLine {
  enum class Mode { study, list, stats, export_revlog, help, version };
  Mode mode = Mode::study;
  std::string directory = ".";
  std::vector<std::string> data_files;
  std::optional<std::string> log_path;
  std::optional<std::string> device;
  std::string export_path;
  std::optional<Milliseconds> now;
  double retention = 0.9;
  int day_start_hour = 4;
  long new_card_limit = 20;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kUsage =
    "usage: memora-study [OPTIONS] [DIR] [DATAFILE...]\n"
    "       memora-study --list | --stats | --export-revlog FILE [OPTIONS] [DIR] [DATAFILE...]";

// The first argument that is no option is DIR, the rest DATA file names. Raises UsageError.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

}  // namespace memora::study
