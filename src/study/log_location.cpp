#include "study/log_location.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace memora::study {

namespace {

std::string absolute(const std::string& directory) {
  char resolved[PATH_MAX];
  if (realpath(directory.c_str(), resolved)) return resolved;
  return directory;
}

void make_directories(const std::string& path) {
  // The search starts at 1 to pass over the leading slash: "/a/b" makes "/a", then the whole path
  // once no slash is left.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    if (slash == std::string::npos) return;
  }
}

// FNV-1a, 64 bits: a name that stays the same from run to run and from build to build.
std::uint64_t stable_hash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// The longest file name most file systems take (NAME_MAX), and how much of a longer name is
// kept before its hash.
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kKeptOfLongName = 200;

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
  if (name.empty()) name = "root";
  if (name.size() + 4 <= kLongestName) return name + ".log";
  // A deep path: its start, never cut inside a "%XX", and the hash of the whole path.
  std::size_t kept = kKeptOfLongName;
  if (name[kept - 1] == '%') {
    kept -= 1;
  } else if (name[kept - 2] == '%') {
    kept -= 2;
  }
  char hash[24];
  std::snprintf(hash, sizeof hash, "-%016llx.log",
                static_cast<unsigned long long>(stable_hash(absolute_collection_path)));
  return name.substr(0, kept) + hash;
}

std::string default_log_path(const std::string& collection_directory) {
  std::string in_collection = collection_directory + "/" + kLogFileName;
  // A log in the collection is its log, whether it can be written or not (or is a link, which is
  // then refused): its history is never passed over for another file's.
  struct stat status {};
  if (::lstat(in_collection.c_str(), &status) == 0 ||
      ::access(collection_directory.c_str(), W_OK) == 0) {
    return in_collection;
  }
  std::string state;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') {
    state = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    state = std::string(home) + "/.local/state";
  } else {
    state = "/tmp";
  }
  state += "/memora";
  make_directories(state);
  return state + "/" + state_log_name(absolute(collection_directory));
}

}  // namespace memora::study
