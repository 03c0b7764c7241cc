/*
 * Reads a whole file into one string, from a descriptor that open_if_regular supplies, and closes
 * that descriptor on the normal path and when a read fails.
 */
#include "review/small_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textfile/failure.hpp"
#include "textfile/regular_file.hpp"

namespace memora::study {

std::optional<std::string> read_small_file(const std::string& path, char read_failure) {
  const RegularFileOpening opening = open_if_regular(path, FileUse::read, Links::followed);
  auto cannot_read = [&](int error) {
    return Failure(read_failure, "cannot read", path, std::strerror(error), error);
  };
  switch (opening.outcome) {
    case RegularFileOpening::Outcome::opened:
      break;
    case RegularFileOpening::Outcome::cannot_open:
      // ENOENT alone counts as absence; another error, such as EACCES, falls through to the throw.
      if (opening.error == ENOENT) return std::nullopt;
      [[fallthrough]];
    case RegularFileOpening::Outcome::cannot_check:
      throw Failure('F', "cannot open", path, std::strerror(opening.error), opening.error);
    case RegularFileOpening::Outcome::not_regular:
      if (S_ISDIR(opening.status.st_mode)) throw cannot_read(EISDIR);
      throw Failure('F', "cannot open", path, "not a regular file");
  }
  std::string bytes;
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(opening.descriptor, block, sizeof block);
    // A signal can interrupt read before it transfers anything, which is no failure, so the call
    // is repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved first, because close may change errno.
      const int error = errno;
      ::close(opening.descriptor);
      throw cannot_read(error);
    }
    if (got == 0) break;
    bytes.append(block, static_cast<std::size_t>(got));
  }
  ::close(opening.descriptor);
  return bytes;
}

}  // namespace memora::study
