/*
 * Takes a snapshot of a file's stat data, so that two snapshots can tell whether a path still
 * leads to the same, unchanged file.
 */
#include "textfile/file_identity.hpp"

namespace memora {

FileIdentity FileIdentity::of(const struct stat& status) {
  FileIdentity identity;
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  identity.size = status.st_size;
  identity.modified = status.st_mtim;
  identity.changed = status.st_ctim;
  return identity;
}

bool is_later(const timespec& a, const timespec& b) {
  // Nanoseconds count only within the same second: 5 s 0 ns is later than 4 s 900 ns.
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

namespace {

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

bool operator==(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         same_time(a.modified, b.modified) && same_time(a.changed, b.changed);
}

// stat follows symbolic links, so the identity is the target's; any failure, not just a missing
// file, gives nullopt.
std::optional<FileIdentity> identity_of(const std::string& host_path) {
  struct stat status {};
  if (::stat(host_path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity::of(status);
}

timespec last_change(const FileIdentity& identity) {
  return is_later(identity.modified, identity.changed) ? identity.modified : identity.changed;
}

}  // namespace memora
