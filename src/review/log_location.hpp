#pragma once

#include <string>

namespace memora::study {

inline constexpr const char* kLogFileName = "memora-study.log";

// Where a collection's review log lives: memora-study.log in the collection when the collection
// can be written (or the log there can); otherwise under $XDG_STATE_HOME/memora/ (by default
// ~/.local/state/memora/), in a file named after the collection's absolute path with "%" written
// "%25" and "/" written "%2F". The state directory is created when needed.
std::string default_log_path(const std::string& collection_directory);

// The collection's log in the state directory, whether it exists or not; nothing is created.
std::string state_log_path(const std::string& collection_directory);

// The file name for a collection's absolute path in the state directory.
std::string state_log_name(const std::string& absolute_collection_path);

}  // namespace memora::study
