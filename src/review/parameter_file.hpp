#pragma once

#include <optional>
#include <string>

#include "review/parameter_bounds.hpp"

namespace memora::study {

// The parameters fitted to the collection's learner, in the collection: a comment line saying
// when and from what they were fitted, then one line of the 21 numbers separated by blanks.
inline constexpr const char* kParameterFileName = "memora-study.params";

// The parameters a run schedules and judges with, and where they come from.
struct ParametersInUse {
  ParameterList w{};
  std::string source;  // "defaults" or the file's name
  bool defaults = true;
};

// --parameters FILE: that file; --default-parameters: the defaults; neither: memora-study.params
// in the current directory (the collection) when there is one, else the defaults. A file that
// cannot be used raises Failure naming its line and the fault, so that nothing is scheduled
// with it.
ParametersInUse parameters_in_use(const std::optional<std::string>& parameter_file,
                                  bool default_parameters);

// The parameters every run schedules a collection with by default: memora-study.params in the
// collection directory when there is one, else the defaults; Failure as parameters_in_use.
ParametersInUse collection_parameters(const std::string& collection_directory);

// The 21 numbers of a parameter file. Lines beginning with "#" and empty lines are skipped;
// exactly one other line, of 21 finite numbers each within its bounds. Failure otherwise, with
// the line's number and what is wrong with it.
ParameterList read_parameter_file(const std::string& path);

// The file's text: "# " and the comment, then the numbers.
std::string parameter_file_text(const ParameterList& w, const std::string& comment);

// Writes the text to a new file beside path, synced, then renamed over path: a reader sees the
// old file or the new, whole. Failure when that cannot be done; the old file then stays.
void write_parameter_file(const std::string& path, const std::string& text);

}  // namespace memora::study
