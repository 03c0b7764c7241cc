#include "textfile/directory_listing.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <ctime>
#include <map>
#include <memory>
#include <unordered_map>

#include "textfile/file_name.hpp"

namespace memora {

namespace {

// A listing younger than this since its directory changed is not kept: wider than the coarsest
// clock tick and time-stamp granularity (two seconds) a file system gives its directories.
constexpr std::time_t kSettledSeconds = 3;
// So many directories' listings are kept at most; a program looks into a few.
constexpr std::size_t kMostListings = 32;

struct DirectoryState {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  timespec changed{};

  static DirectoryState of(const struct stat& status) {
    return {status.st_dev, status.st_ino, status.st_mtim, status.st_ctim};
  }
  bool operator==(const DirectoryState& other) const {
    return device == other.device && inode == other.inode &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

// A directory's entries by their names in capitals, each the first entry of that key listed.
struct Listing {
  DirectoryState state;
  std::unordered_map<std::string, std::string> by_key;
};

std::map<std::string, Listing>& kept_listings() {
  static std::map<std::string, Listing> listings;
  return listings;
}

bool read_listing(const char* path, Listing& listing) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path), ::closedir);
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    listing.by_key.emplace(ascii_case_key(name), name);
  }
  return true;
}

// Whether the entries were last changed long enough ago: every change of them sets the
// modification time (the change time moves with any change of the directory's own attributes too).
bool settled(const DirectoryState& state) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - state.modified.tv_sec >= kSettledSeconds;
}

}  // namespace

std::optional<std::string> entry_ignoring_case(const std::string& directory,
                                               std::string_view name) {
  const char* path = directory.empty() ? "." : directory.c_str();
  struct stat status {};
  if (::stat(path, &status) != 0) return std::nullopt;
  DirectoryState state = DirectoryState::of(status);
  std::map<std::string, Listing>& listings = kept_listings();
  auto kept = listings.find(directory);
  Listing fresh;
  const Listing* listing = nullptr;
  if (kept != listings.end() && kept->second.state == state) {
    listing = &kept->second;
  } else {
    if (kept != listings.end()) listings.erase(kept);
    fresh.state = state;
    if (!read_listing(path, fresh)) return std::nullopt;
    if (settled(state)) {
      if (listings.size() >= kMostListings) listings.clear();
      listing = &listings.emplace(directory, std::move(fresh)).first->second;
    } else {
      listing = &fresh;
    }
  }
  auto found = listing->by_key.find(ascii_case_key(name));
  if (found == listing->by_key.end()) return std::nullopt;
  return found->second;
}

}  // namespace memora
