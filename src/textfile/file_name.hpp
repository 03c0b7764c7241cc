#pragma once

#include <string>
#include <string_view>

namespace memora {

// MS-DOS style name as the program uses it: lower-case ASCII letters upper-cased (never the second
// byte of a double-byte character), ".DAT" appended when the name has no ".". An empty name raises
// Failure 'F'.
std::string normalise_file_name(std::string_view name);

// The host path for a normalised name. "\" and "/" both separate directories. Each component is
// matched exactly first, else ignoring ASCII case among the entries of its directory, so
// "TEMP\EIGO1.TMP" finds temp/eigo1.tmp; a component that matches nothing keeps its normalised
// form, which is the name a new file is created under.
std::string host_path(std::string_view normalised_name);

// True when a normalised name lies directly in the TEMP directory, the only place the program
// writes to: "TEMP\" followed by one component that is neither "." nor "..".
bool lies_in_temp(std::string_view normalised_name);

}  // namespace memora
