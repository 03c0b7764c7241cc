/*
 * Holds a snapshot of one directory's entry names, grouped by a key that ignores ASCII case, and
 * makes host paths from it without touching the disk again. read() fills the map, the lookups
 * answer from it, and added() and removed() keep it in step with the owner's changes; both do
 * nothing until read() has run.
 */
#include "textfile/temp_directory.hpp"

#include <dirent.h>

#include <algorithm>
#include <memory>

#include "textfile/file_name.hpp"

namespace memora {

namespace {

// The last component of a host path: the entry's name in its directory.
std::string_view entry_name(std::string_view host_path) {
  std::size_t slash = host_path.rfind('/');
  return slash == std::string_view::npos ? host_path : host_path.substr(slash + 1);
}

}  // namespace

void TempDirectory::read() {
  // Without this a second read would list each name twice.
  forget();
  // Set before the directory is opened, so one that cannot be opened counts as read and empty, and
  // added() still records files.
  read_ = true;
  path_ = memora::host_path("TEMP");
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path_.c_str()), ::closedir);
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries_[ascii_case_key(name)].emplace_back(name);
  }
}

void TempDirectory::forget() {
  read_ = false;
  path_.clear();
  entries_.clear();
}

std::string TempDirectory::host_path(std::string_view normalised_name) const {
  const std::string component = temp_entry_name(normalised_name);
  std::string matched = component;
  auto found = entries_.find(ascii_case_key(component));
  // An exact entry wins; otherwise the first of the same key, so A.TMP finds a.tmp. The list can
  // be empty, since removed() leaves its key behind, and front() needs an element.
  if (found != entries_.end() && !found->second.empty() &&
      std::find(found->second.begin(), found->second.end(), component) == found->second.end()) {
    matched = found->second.front();
  }
  return path_ + "/" + matched;
}

bool TempDirectory::has_entry(std::string_view host_path) const {
  std::string_view name = entry_name(host_path);
  auto found = entries_.find(ascii_case_key(name));
  return found != entries_.end() &&
         std::find(found->second.begin(), found->second.end(), name) != found->second.end();
}

std::vector<std::string> TempDirectory::entry_names() const {
  std::vector<std::string> names;
  for (const auto& [key, same_key] : entries_)
    names.insert(names.end(), same_key.begin(), same_key.end());
  return names;
}

void TempDirectory::added(std::string_view host_path) {
  if (!read_) return;
  std::string_view name = entry_name(host_path);
  std::vector<std::string>& same_key = entries_[ascii_case_key(name)];
  // A replaced file is listed already; a second copy would show up in entry_names().
  if (std::find(same_key.begin(), same_key.end(), name) != same_key.end()) return;
  same_key.emplace_back(name);
}

void TempDirectory::removed(std::string_view host_path) {
  if (!read_) return;
  std::string_view name = entry_name(host_path);
  auto found = entries_.find(ascii_case_key(name));
  if (found == entries_.end()) return;
  std::erase(found->second, name);
}

}  // namespace memora
