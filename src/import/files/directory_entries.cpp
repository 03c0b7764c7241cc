/*
 * Finds files whatever their ASCII case, opens regular files for reading and replaces files whole.
 * A replacement is written to a temporary file in the target's own directory, which stays
 * registered with the signal cleanup until it is renamed over the target or removed. Failures to
 * open or write throw std::runtime_error with the reason.
 */
#include "import/files/directory_entries.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "import/files/signal_cleanup.hpp"
#include "textfile/directory_listing.hpp"
#include "textfile/regular_file.hpp"
#include "textfile/replacement_mode.hpp"

namespace memora::import {

std::optional<std::string> entry_ignoring_case(const std::filesystem::path& directory,
                                               const std::string& name) {
  std::error_code error;
  if (std::filesystem::exists(directory / name, error)) return name;
  // The qualification matters: a plain entry_ignoring_case would find this function again, the
  // string converting to a path, and recurse without end.
  return memora::entry_ignoring_case(directory.string(), name);
}

int open_regular_file(const std::filesystem::path& path) {
  const RegularFileOpening opening = open_if_regular(path.string(), FileUse::read, Links::followed);
  switch (opening.outcome) {
    case RegularFileOpening::Outcome::opened:
      return opening.descriptor;
    case RegularFileOpening::Outcome::not_regular:
      throw std::runtime_error(S_ISDIR(opening.status.st_mode) ? "it is a directory"
                                                               : "it is not a regular file");
    case RegularFileOpening::Outcome::cannot_open:
    case RegularFileOpening::Outcome::cannot_check:
      break;
  }
  throw std::runtime_error(std::strerror(opening.error));
}

namespace {

// The file a write to path lands in: path itself, or the file a symbolic link at path leads to
// (a link is written through, never turned into a regular file).
std::filesystem::path write_target(const std::filesystem::path& path) {
  std::error_code error;
  // symlink_status looks at the link itself, where status would follow it. A path that does not
  // exist yet is no link and is returned as given.
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
  std::filesystem::path target = std::filesystem::canonical(path, error);
  if (error) {
    throw std::runtime_error("cannot write " + path.string() +
                             ": it is a symbolic link to a file that cannot be reached (" +
                             error.message() + ")");
  }
  return target;
}

}  // namespace

void replace_file(const std::filesystem::path& path, const std::string& bytes) {
  replace_file(path, {std::string_view(bytes)});
}

void replace_file(const std::filesystem::path& given,
                  std::initializer_list<std::string_view> pieces) {
  std::filesystem::path path = write_target(given);
  std::string name = ".";
  name.append(path.filename().string()).append(".XXXXXX");
  std::string temporary = (path.parent_path() / name).string();
  // mkstemp replaces the XXXXXX in place, so the final name is known only after it; hence the path
  // is registered for cleanup below, not above.
  int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) {
    throw std::runtime_error("cannot create a file beside " + path.string() + ": " +
                             std::strerror(errno));
  }
  remove_on_signal(temporary.c_str());
  auto fail = [&] {
    // The reason is taken first, because unlink may overwrite errno.
    std::string reason = std::strerror(errno);
    ::unlink(temporary.c_str());
    forget_on_signal();
    throw std::runtime_error("cannot write " + path.string() + ": " + reason);
  };
  // mkstemp creates the file for its owner alone, and the rename would carry that mode over to the
  // target.
  if (::fchmod(descriptor, replacement_mode(path.string())) != 0) {
    ::close(descriptor);
    fail();
  }
  for (std::string_view bytes : pieces) {
    std::size_t written = 0;
    while (written < bytes.size()) {
      // write may take fewer bytes than asked: if 4 of 10 are taken, the next round starts at byte
      // 4.
      ssize_t n = ::write(descriptor, bytes.data() + written, bytes.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ::close(descriptor);
        fail();
      }
      written += static_cast<std::size_t>(n);
    }
  }
  // A failed close can report a write error, so the rename is tried only after close succeeds.
  if (::close(descriptor) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) fail();
  forget_on_signal();
}

}  // namespace memora::import
