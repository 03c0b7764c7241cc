#pragma once

#include <filesystem>
#include <string>

namespace memora::testing {

// Checks every list file in the temp directory (NAME.TMP) against the work files beside it, as a
// reuse would pair them: each question line must name its work file's question marker line (line
// S - 1 a question marker with that question number) and, when its answer start line A is not 0,
// an answer marker line at A - 1; each line-count line must give its work file's true line count.
// A list file that a reuse rejects (empty, a line without its four commas, a number that does not
// fit, a work file named beyond its line counts) pairs with nothing and is not looked into.
// Returns what disagrees, or an empty text when everything agrees.
std::string list_file_disagreement(const std::filesystem::path& temp);

}  // namespace memora::testing
