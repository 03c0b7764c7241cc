#pragma once

#include <string>

namespace memora::study {

// Failure 'F' naming the path when something of that name is there that is neither a regular
// file nor a directory: opening a FIFO without a writer would hold the program for good, and a
// device might never end. A missing or unreadable file, or a directory, is left to the reader,
// which says which.
void refuse_unless_regular_file(const std::string& path);

}  // namespace memora::study
