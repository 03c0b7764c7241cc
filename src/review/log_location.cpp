#include "review/log_location.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>

#include "textfile/regular_file.hpp"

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

std::string safe_name(std::string_view name) {
  constexpr std::size_t kLongestDevice = 64;
  std::string safe;
  for (char c : name.substr(0, kLongestDevice)) {
    bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '_';
    safe += kept ? c : '-';
  }
  return safe.empty() ? std::string("device") : safe;
}

// This machine's random id: read from the state directory, or made there once (O_EXCL, so that
// two first runs at once agree); nothing when the state directory cannot keep one, or when it is
// only read and holds none.
std::optional<std::string> machine_id(StateUse state) {
  if (state == StateUse::made_when_needed) make_directories(state_directory());
  std::string path = state_directory() + "/device-id";
  for (int attempt = 0; attempt < 2; ++attempt) {
    const RegularFileOpening opening = open_if_regular(path, FileUse::read, Links::followed);
    if (opening.opened()) {
      char bytes[16];
      ssize_t got;
      do {
        got = ::read(opening.descriptor, bytes, sizeof bytes);
      } while (got < 0 && errno == EINTR);
      ::close(opening.descriptor);
      std::string id(bytes, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
      id.resize(std::min(id.size(), id.find_first_not_of("0123456789abcdef")));
      if (id.empty()) return std::nullopt;
      return id;
    }
    // Something there that is no regular file (a FIFO is never waited for) keeps no id.
    if (opening.outcome != RegularFileOpening::Outcome::cannot_open) return std::nullopt;
    if (state == StateUse::read_only) return std::nullopt;
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    char id[16];
    std::snprintf(id, sizeof id, "%06x", static_cast<unsigned>(std::random_device()() & 0xFFFFFF));
    std::string line = std::string(id) + "\n";
    bool written = ::write(descriptor, line.data(), line.size()) == ssize_t(line.size());
    ::close(descriptor);
    if (written) return std::string(id);
    ::unlink(path.c_str());
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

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

std::string device_name(const std::optional<std::string>& given, StateUse state) {
  if (given) return safe_name(*given);
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') std::strcpy(host, "host");
  std::string name = safe_name(host);
  if (std::optional<std::string> id = machine_id(state)) name += "-" + *id;
  return name;
}

std::string device_log_file_name(const std::string& device) {
  return "memora-study." + device + ".log";
}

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

std::string state_log_path(const std::string& collection_directory) {
  return state_directory() + "/" + state_log_name(absolute(collection_directory));
}

std::string default_log_path(const std::string& collection_directory, const std::string& device,
                             StateUse state) {
  std::string in_collection = collection_directory + "/" + device_log_file_name(device);
  // A log in the collection is its log, whether it can be written or not (or is a link, which is
  // then refused): its history is never passed over for another file's.
  struct stat status {};
  if (::lstat(in_collection.c_str(), &status) == 0 ||
      ::access(collection_directory.c_str(), W_OK) == 0) {
    return in_collection;
  }
  if (state == StateUse::made_when_needed) make_directories(state_directory());
  return state_log_path(collection_directory);
}

std::vector<std::string> collection_log_paths(const std::string& collection_directory) {
  std::vector<std::string> paths;
  if (DIR* directory = ::opendir(collection_directory.c_str())) {
    while (const dirent* entry = ::readdir(directory)) {
      std::string_view name = entry->d_name;
      if (name.size() >= 16 && name.starts_with("memora-study") && name.ends_with(".log")) {
        paths.push_back(collection_directory + "/" + std::string(name));
      }
    }
    ::closedir(directory);
  }
  std::sort(paths.begin(), paths.end());
  // The log kept in the state directory while the collection could not be written: its history
  // is the collection's too, whether the collection can be written now or not.
  std::string state = state_log_path(collection_directory);
  struct stat status {};
  if (::lstat(state.c_str(), &status) == 0) paths.push_back(state);
  return paths;
}

}  // namespace memora::study
