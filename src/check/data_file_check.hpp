#pragma once

#include <string>

#include "check/diagnostics.hpp"
#include "check/file_lines.hpp"

namespace memora::check {

// Checks the question structure of a DATA file and the limits of the work files and list file
// that a conversion of it would write: every question marker line needs one answer marker line
// before the next question, an answer marker line needs a question, and the file must fit in at
// most 999 work files of fewer than 1000 lines each.
void check_data_structure(const std::string& file, const FileLines& text, Diagnostics& diagnostics);

}  // namespace memora::check
