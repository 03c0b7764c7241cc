#include "review/log_location.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace memora::study {

namespace {

std::string absolute(const std::string& directory) {
  char resolved[PATH_MAX];
  if (realpath(directory.c_str(), resolved)) return resolved;
  return directory;
}

void make_directories(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    if (slash == std::string::npos) return;
  }
}

// $XDG_STATE_HOME/memora, by default ~/.local/state/memora.
std::string state_directory() {
  std::string state;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') {
    state = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    state = std::string(home) + "/.local/state";
  } else {
    state = "/tmp";
  }
  return state + "/memora";
}

}  // namespace

std::string state_log_name(const std::string& absolute_collection_path) {
  std::string name;
  std::size_t start = absolute_collection_path.find_first_not_of('/');
  for (std::size_t i = start == std::string::npos ? absolute_collection_path.size() : start;
       i < absolute_collection_path.size(); ++i) {
    char c = absolute_collection_path[i];
    if (c == '%') {
      name += "%25";
    } else if (c == '/') {
      name += "%2F";
    } else {
      name += c;
    }
  }
  return (name.empty() ? std::string("root") : name) + ".log";
}

std::string state_log_path(const std::string& collection_directory) {
  return state_directory() + "/" + state_log_name(absolute(collection_directory));
}

std::string default_log_path(const std::string& collection_directory) {
  std::string in_collection = collection_directory + "/" + kLogFileName;
  bool exists = ::access(in_collection.c_str(), F_OK) == 0;
  if (exists ? ::access(in_collection.c_str(), W_OK) == 0
             : ::access(collection_directory.c_str(), W_OK) == 0) {
    return in_collection;
  }
  make_directories(state_directory());
  return state_log_path(collection_directory);
}

}  // namespace memora::study
