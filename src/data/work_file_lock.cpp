#include "data/work_file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "textfile/failure.hpp"
#include "textfile/file_name.hpp"

namespace memora {

std::string work_file_lock_name(const ChosenDataFile& chosen) {
  return chosen.work_file_base + "LCK";
}

void WorkFileLock::take(const ChosenDataFile& chosen, Use use) {
  const std::string name = normalise_file_name(work_file_lock_name(chosen));
  const std::string path = host_path(name);
  if (descriptor_ >= 0 && path != host_path_) release();
  if (descriptor_ < 0) {
    // Read-only: the lock needs no more, and the file is never written. Without following a
    // link, and without blocking on a FIFO left under its name.
    descriptor_ =
        ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    struct stat status {};
    if (descriptor_ >= 0 && (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode))) {
      release();
    }
    if (descriptor_ < 0) return;
    host_path_ = path;
  }
  const int operation = use == Use::convert ? LOCK_EX : LOCK_SH;
  int result;
  do {
    result = ::flock(descriptor_, operation | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return;
  const bool held_elsewhere = errno == EWOULDBLOCK;
  release();
  // A file system without flock gives no lock to anyone: nothing to keep others from.
  if (!held_elsewhere) return;
  throw Failure('F', chosen.data_file_name + ": another MEMORA is using its work files (" + name +
                         " is locked); nothing was changed");
}

void WorkFileLock::release() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  host_path_.clear();
}

}  // namespace memora
