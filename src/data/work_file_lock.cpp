#include "data/work_file_lock.hpp"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textfile/failure.hpp"
#include "textfile/file_name.hpp"
#include "textfile/regular_file.hpp"

namespace memora {

std::string work_file_lock_name(const ChosenDataFile& chosen) {
  return chosen.work_file_base + "LCK";
}

namespace {

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

Failure cannot_lock(const std::string& name, const std::string& reason, int error = 0) {
  return Failure('F', "cannot lock", name, reason, error);
}

// Opens the lock file at path (name as the program names it), creating it when missing: read-only,
// for the lock needs no more and the file is never written; never through a link, and never
// blocking on a FIFO. An entry under its name that is no regular file cannot hold the lock of
// another MEMORA: a symbolic link, a FIFO, a socket or a device is removed and a lock file made in
// its place; a directory is refused, as is a lock file that cannot be opened. -1 when TEMP lets
// no lock file be made (it is read-only or missing): no other MEMORA can write work files there
// either.
int open_lock_file(const std::string& path, const std::string& name) {
  // Another MEMORA may replace the same bad entry at the same moment: a few rounds settle it.
  for (int round = 0; round < 3; ++round) {
    const RegularFileOpening opening = open_if_regular(path, FileUse::read_made, Links::refused);
    if (opening.opened()) return opening.descriptor;
    const bool not_opened = opening.outcome == RegularFileOpening::Outcome::cannot_open;
    const int error = opening.error;
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) {
      if (errno == ENOENT && not_opened && (error == EACCES || error == EROFS || error == ENOENT))
        return -1;
      continue;  // gone meanwhile
    }
    if (S_ISDIR(entry.st_mode)) {
      throw cannot_lock(name,
                        "it is a directory, not a lock file; remove it to use these work files");
    }
    if (S_ISREG(entry.st_mode)) {
      if (not_opened) throw cannot_lock(name, std::strerror(error), error);
      continue;  // a regular file took the bad entry's place meanwhile
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      const int unlink_error = errno;
      throw cannot_lock(name,
                        "it is no regular file and cannot be removed: " +
                            std::string(std::strerror(unlink_error)),
                        unlink_error);
    }
  }
  throw cannot_lock(name, "it is replaced again and again by another program");
}

// Whether path still names the file open at descriptor: a MEMORA that replaced a bad entry at the
// same moment may have removed the lock file this one had just made.
bool still_names(int descriptor, const std::string& path) {
  struct stat opened {};
  struct stat entry {};
  return ::fstat(descriptor, &opened) == 0 && ::lstat(path.c_str(), &entry) == 0 &&
         same_file(opened, entry);
}

}  // namespace

void WorkFileLock::take(const ChosenDataFile& chosen, Use use) {
  const std::string name = normalise_file_name(work_file_lock_name(chosen));
  const std::string path = host_path(name);
  if (descriptor_ >= 0 && path != host_path_) release();
  const int operation = use == Use::convert ? LOCK_EX : LOCK_SH;
  for (int round = 0;; ++round) {
    if (descriptor_ < 0) {
      descriptor_ = open_lock_file(path, name);
      if (descriptor_ < 0) return;
      host_path_ = path;
    }
    int result;
    do {
      result = ::flock(descriptor_, operation | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
      const bool held_elsewhere = errno == EWOULDBLOCK;
      release();
      // A file system without flock gives no lock to anyone: nothing to keep others from.
      if (!held_elsewhere) return;
      throw Failure('F', chosen.data_file_name + ": another MEMORA is using its work files (" +
                             name + " is locked); nothing was changed");
    }
    if (still_names(descriptor_, path)) return;
    release();
    if (round == 2) throw cannot_lock(name, "it is replaced again and again by another program");
  }
}

void WorkFileLock::release() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  host_path_.clear();
}

}  // namespace memora
