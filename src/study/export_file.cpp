/*
 * Replaces a file in one step. The path is resolved to the file it leads to, that file is compared
 * with each kept one, the caller's callback fills a temporary file in the same directory, and a
 * rename puts it in place. The comparison comes before mkstemp, so a refusal leaves nothing
 * behind, and fsync comes before the rename.
 */
#include "study/export_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "textfile/failure.hpp"
#include "textfile/replacement_mode.hpp"

namespace memora::study {

namespace fs = std::filesystem;

namespace {

// The file a write to path lands in: the path, or the file a symbolic link there leads to.
fs::path write_target(const std::string& path) {
  std::error_code error;
  fs::path target = fs::weakly_canonical(fs::absolute(path, error), error);
  return error ? fs::absolute(path).lexically_normal() : target;
}

bool same_file(const fs::path& target, const std::string& other) {
  std::error_code error;
  if (fs::weakly_canonical(fs::absolute(other, error), error) == target && !error) return true;
  struct stat a {
  }, b{};
  // Hard links are one file under different paths, so device and inode decide; a file that stat
  // cannot find matches nothing here.
  return ::stat(target.c_str(), &a) == 0 && ::stat(other.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

void write_export_file(const std::string& path, const std::vector<std::string>& kept,
                       const std::function<void(std::ostream&)>& write) {
  fs::path target = write_target(path);
  for (const std::string& file : kept) {
    if (same_file(target, file)) {
      throw Failure('F', "will not write the export to " + path + ": it is " + file +
                             " of the collection, which would be lost");
    }
  }
  // For /a/log.tsv the template is /a/.log.tsv.XXXXXX: a rename cannot cross file systems, so the
  // file must start in the target's directory.
  std::string name = ".";
  name.append(target.filename().string()).append(".XXXXXX");
  std::string temporary = (target.parent_path() / name).string();
  int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) {
    throw Failure('F', "cannot create a file beside " + path + ": " + std::strerror(errno));
  }
  bool written = ::fchmod(descriptor, replacement_mode(target.string())) == 0;
  try {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    write(out);
    // Closing flushes the stream's buffer, so a failure of the last write shows in fail() below.
    out.close();
    written = written && !out.fail();
  } catch (...) {
    ::close(descriptor);
    ::unlink(temporary.c_str());
    throw;
  }
  written = written && ::fsync(descriptor) == 0;
  std::string reason = std::strerror(errno);
  ::close(descriptor);
  if (written && ::rename(temporary.c_str(), target.c_str()) == 0) return;
  if (written) reason = std::strerror(errno);
  ::unlink(temporary.c_str());
  throw Failure('F', "cannot write " + path + ": " + reason);
}

}  // namespace memora::study
