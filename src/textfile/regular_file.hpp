#pragma once

#include <sys/stat.h>

#include <string>

namespace memora {

// Whether an open goes through a symbolic link at the path's last part.
enum class Links { followed, refused };

// What a file is opened for. A file made when missing gets mode 0644 (less the umask).
enum class FileUse {
  read,
  read_made,  // reading, made empty when missing: a lock file, which is never written
  write,      // writing an existing file
  append,     // appending, and reading too; made when missing
};

// What open_if_regular found.
struct RegularFileOpening {
  enum class Outcome {
    opened,       // descriptor is open on a regular file; the caller closes it
    cannot_open,  // the open failed with error (ELOOP for a link that is refused)
    not_regular,  // something else is there (status says what); it was opened and closed again
    cannot_check  // the file opened, but fstat or fcntl failed with error; it was closed again
  };
  Outcome outcome = Outcome::cannot_open;
  int descriptor = -1;
  int error = 0;
  struct stat status {};  // opened, not_regular: the file's, as the opened descriptor has it
  bool opened() const { return outcome == Outcome::opened; }
};

// Opens path and keeps it only when it is a regular file. The open does not wait (O_NONBLOCK), so
// that a FIFO without a writer cannot hold the program in open(), and the file is then checked on
// the descriptor itself, so that nothing put under the name after a check by name is taken: a FIFO
// or a device could block any read, or never end. The descriptor kept blocks as usual, and is
// closed on exec. Each caller words its own refusal.
RegularFileOpening open_if_regular(const std::string& path, FileUse use, Links links);

}  // namespace memora
