/*
 * Asks stat for the mode and falls back to the umask.
 */
#include "textfile/replacement_mode.hpp"

#include <sys/stat.h>

namespace memora {

mode_t replacement_mode(const std::string& path) {
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) return old.st_mode & 07777;
  // umask tells the old mask only by setting a new one; a mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace memora
