#pragma once

#include <string>
#include <string_view>

namespace memora {

// "\" and "/" both separate the directories of a file name.
inline bool is_name_separator(char c) {
  return c == '\\' || c == '/';
}

// MS-DOS style name as the program uses it: lower-case ASCII letters upper-cased (never the second
// byte of a double-byte character), ".DAT" appended when the name has no ".". An empty name raises
// Failure 'F'.
std::string normalise_file_name(std::string_view name);

// The host path for a normalised name. "\" and "/" both separate directories. Each component is
// matched exactly first, else ignoring ASCII case among the entries of its directory, so
// "TEMP\EIGO1.TMP" finds temp/eigo1.tmp; a component that matches nothing keeps its normalised
// form, which is the name a new file is created under.
std::string host_path(std::string_view normalised_name);

// Whether two names are equal when ASCII letters are compared without their case (every byte,
// as the host-path matching compares directory entries).
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);
// The name with every ASCII letter in capitals: names equal ignoring ASCII case give the same key.
std::string ascii_case_key(std::string_view name);

// True when a normalised name lies directly in the TEMP directory, the only place the program
// writes to: "TEMP\" followed by one component that is neither "." nor "..".
bool lies_in_temp(std::string_view normalised_name);
// The entry name in TEMP of a normalised name that lies in TEMP: its component after "TEMP".
std::string temp_entry_name(std::string_view normalised_name);

}  // namespace memora
