#pragma once

#include <string>

namespace memora::study {

inline constexpr const char* kLogFileName = "memora-study.log";

// Where a collection's review log lives: memora-study.log in the collection when it is there
// (whether it can be written or not) or the collection can be written; otherwise under
// $XDG_STATE_HOME/memora/ (by default ~/.local/state/memora/), in a file named after the
// collection's absolute path with "%" written "%25" and "/" written "%2F". A name that would be
// longer than a file name may be keeps its first 200 bytes and adds "-", the 16 hex digits of the
// path's FNV-1a hash and ".log". The state directory is created when needed.
std::string default_log_path(const std::string& collection_directory);

// The file name for a collection's absolute path in the state directory.
std::string state_log_name(const std::string& absolute_collection_path);

}  // namespace memora::study
