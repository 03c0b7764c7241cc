#pragma once

#include <sys/types.h>

#include <string>

namespace memora {

// The mode of a file written beside path and renamed over it (mkstemp makes such a file
// private): the mode of the file it replaces, or, where there is none, the one a newly created
// file would have (0666 less the umask).
mode_t replacement_mode(const std::string& path);

}  // namespace memora
