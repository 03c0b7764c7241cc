/*
 * Opens first and checks afterwards through the descriptor, so the status and the descriptor
 * handed back belong to the same file; an outcome other than opened leaves the caller no
 * descriptor to close.
 */
#include "textfile/regular_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace memora {

RegularFileOpening open_if_regular(const std::string& path, FileUse use, Links links) {
  RegularFileOpening opening;
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (use) {
    case FileUse::read:
      flags |= O_RDONLY;
      break;
    case FileUse::read_made:
      flags |= O_RDONLY | O_CREAT;
      break;
    case FileUse::write:
      flags |= O_WRONLY;
      break;
    case FileUse::append:
      flags |= O_RDWR | O_CREAT | O_APPEND;
      break;
  }
  if (links == Links::refused) flags |= O_NOFOLLOW;
  const int descriptor = ::open(path.c_str(), flags, 0644);
  if (descriptor < 0) {
    opening.error = errno;
    return opening;
  }
  if (::fstat(descriptor, &opening.status) != 0) {
    opening.outcome = RegularFileOpening::Outcome::cannot_check;
    opening.error = errno;
  } else if (!S_ISREG(opening.status.st_mode)) {
    opening.outcome = RegularFileOpening::Outcome::not_regular;
  } else {
    // F_SETFL replaces the status flags as a set, so they are read first: an append keeps its
    // O_APPEND while O_NONBLOCK alone is cleared.
    const int status_flags = ::fcntl(descriptor, F_GETFL);
    if (status_flags >= 0 && ::fcntl(descriptor, F_SETFL, status_flags & ~O_NONBLOCK) == 0) {
      opening.outcome = RegularFileOpening::Outcome::opened;
      opening.descriptor = descriptor;
      return opening;
    }
    opening.outcome = RegularFileOpening::Outcome::cannot_check;
    // Kept before the close below, which may change errno.
    opening.error = errno;
  }
  ::close(descriptor);
  return opening;
}

}  // namespace memora
