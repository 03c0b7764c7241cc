/*
 * Stats a path, following symbolic links, and throws for a FIFO, socket or device without opening
 * it.
 */
#include "review/regular_file.hpp"

#include <sys/stat.h>

#include "textfile/failure.hpp"

namespace memora::study {

void refuse_unless_regular_file(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    throw Failure('F', "cannot open", path, "not a regular file");
  }
}

}  // namespace memora::study
