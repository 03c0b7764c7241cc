#pragma once

#include "check/diagnostics.hpp"

namespace memora::check {

// Checks the collection in the working directory, changing nothing: index.dat, every DATA file
// it lists, and the temp directory the program writes its work files and list files to.
void check_collection(Diagnostics& diagnostics);

}  // namespace memora::check
