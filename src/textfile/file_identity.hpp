#pragma once

#include <sys/stat.h>

#include <ctime>
#include <optional>
#include <string>

namespace memora {

// What tells one version of a file from another: which file it is (device and inode), how long
// it is and when its bytes (modification time) and its inode (change time) last changed. A file
// written in place changes its size or times; a file replaced by rename, or copied over with its
// old times kept (cp -p, tar, rsync -t), is another inode, whose change time is when it was made.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  static FileIdentity of(const struct stat& status);
  friend bool operator==(const FileIdentity& a, const FileIdentity& b);
};

// The identity of the file a host path names, following links; nothing when there is none.
std::optional<FileIdentity> identity_of(const std::string& host_path);

// Whether time a is later than time b.
bool is_later(const timespec& a, const timespec& b);

// The later of a file's modification and change times: the last moment its bytes or its inode
// (another file put under its name included) changed.
timespec last_change(const FileIdentity& identity);

}  // namespace memora
