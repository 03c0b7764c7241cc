#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace memora {

class Failure;
struct Program;

// The line the program leaves on standard error when it ends on a failure or a message, or after
// reading a file that looks like UTF-8: what went wrong, the file where it lies, and what to do.
// The text is the collection's (CP932: its file names and lines are in it as they are). The paths
// in it are relative to the collection's directory; path_starts says where each begins, so that
// main can put the directory in front as the user named it on the command line, in the user's
// own character set.
struct ClosingNote {
  std::string text;
  std::vector<std::size_t> path_starts;

  bool empty() const { return text.empty(); }
  void clear();
  ClosingNote& add(std::string_view more);
  // A host path: marked for the directory in front when it is relative.
  ClosingNote& add_path(std::string_view path);
  // The same note after prefix (no path in it).
  ClosingNote after(std::string_view prefix) const;
};

// How a file the program names is shown: its host path where it exists (found as the program
// finds it, ignoring case), a file in temp/ as it would be created there, and otherwise the name
// as given, "/" between its directories.
std::string shown_path(std::string_view name);

// What a failure was, and what to do where a user can: create a missing temp/, make it writable,
// correct the index.dat line that names a DATA file that cannot be opened, or run memora where
// index.dat is.
ClosingNote note_for_failure(const Program& p, const Failure& failure);

// A line of index.dat (line_number from 1) that begins an entry with neither "#" nor "L".
ClosingNote note_for_entry_line(int line_number, std::string_view line);

// A screen height of the second header line (line_number) that the screens cannot lay out.
ClosingNote note_for_screen_height(int line_number, int screen_height);

// When index.dat or the chosen DATA file looks like UTF-8, a note that says how to convert it;
// empty otherwise.
ClosingNote note_for_utf8_files(const Program& p);

}  // namespace memora
