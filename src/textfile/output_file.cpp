#include "textfile/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "textfile/control_bytes.hpp"
#include "textfile/failure.hpp"
#include "textfile/file_name.hpp"
#include "textfile/regular_file.hpp"

namespace memora {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A new file under path, never one that exists already: -1 with errno set when it cannot be made.
int create_new(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// Opens an existing file that TEMP does not let be removed, to empty it and write it anew. Only a
// regular file that has no other name is taken: the open follows no symbolic link, and does not
// truncate before fstat has shown that the file is not also someone's file elsewhere (a hard
// link). Failure 'F' to do action on name, otherwise.
int empty_in_place(const std::string& path, const std::string& action, const std::string& name) {
  const RegularFileOpening opening = open_if_regular(path, FileUse::write, Links::refused);
  if (opening.outcome == RegularFileOpening::Outcome::cannot_open) {
    throw Failure('F', action, name, std::strerror(opening.error), opening.error);
  }
  if (!opening.opened() || opening.status.st_nlink != 1) {
    if (opening.opened()) ::close(opening.descriptor);
    throw Failure('F', action, name,
                  "it is not a regular file of a single link, and temp/ does not let it be "
                  "replaced");
  }
  if (::ftruncate(opening.descriptor, 0) != 0) {
    const int error = errno;
    ::close(opening.descriptor);
    throw Failure('F', action, name, std::strerror(error), error);
  }
  return opening.descriptor;
}

}  // namespace

// The room after the block takes the bytes a short line's copy carries past its end.
OutputFile::OutputFile()
    : buffer_(std::make_unique_for_overwrite<char[]>(kBlockSize + kShortLineBlock)) {}

OutputFile::~OutputFile() {
  try {
    close();
  } catch (const Failure&) {
    // Nothing more can be done for a file that cannot be written while the program ends.
  }
}

std::string OutputFile::path_in_temp(const std::string& normalised_name,
                                     std::string_view doing) const {
  if (!lies_in_temp(normalised_name)) {
    throw Failure('F', "refusing to " + std::string(doing) + " " + normalised_name +
                           ": files are written only into temp/");
  }
  return temp_.is_read() ? temp_.host_path(normalised_name) : host_path(normalised_name);
}

void OutputFile::create(std::string_view name) {
  close();
  name_ = normalise_file_name(name);
  const std::string path = path_in_temp(name_, "create");
  // An existing file is replaced by a new one of the same name rather than truncated: emptying a
  // file in place makes ext4 write it out to disk when it is closed, a wait per work file that a
  // new file does not have; and a new file is never written through a link left under the name.
  // Where TEMP has been read and holds no such entry, there is nothing to remove; should one have
  // come since, the exclusive create finds it and it is removed after all.
  const bool may_exist = !temp_.is_read() || temp_.has_entry(path);
  descriptor_ = may_exist ? -1 : create_new(path);
  if (descriptor_ < 0 && (may_exist || errno == EEXIST)) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) {
      temp_.removed(path);
      descriptor_ = create_new(path);
    } else {
      descriptor_ = empty_in_place(path, "cannot create", name_);
    }
  }
  if (descriptor_ < 0) {
    const int error = errno;
    throw Failure('F', "cannot create", name_, std::strerror(error), error);
  }
  temp_.added(path);
  used_ = 0;
  column_ = 0;
}

void OutputFile::remove(std::string_view name) {
  const std::string normalised = normalise_file_name(name);
  const std::string path = path_in_temp(normalised, "remove");
  if (::unlink(path.c_str()) == 0) {
    temp_.removed(path);
    return;
  }
  if (errno == ENOENT) return;
  ::close(empty_in_place(path, "cannot remove", normalised));
}

void OutputFile::rename(std::string_view from, std::string_view to) {
  const std::string from_name = normalise_file_name(from);
  const std::string to_name = normalise_file_name(to);
  const std::string from_path = path_in_temp(from_name, "rename");
  const std::string to_path = path_in_temp(to_name, "rename");
  if (::rename(from_path.c_str(), to_path.c_str()) != 0) {
    const int error = errno;
    if (::unlink(from_path.c_str()) == 0) temp_.removed(from_path);
    throw Failure('F', "cannot rename " + from_name + " to", to_name, std::strerror(error), error);
  }
  temp_.removed(from_path);
  temp_.added(to_path);
}

void OutputFile::discard(std::string_view name) noexcept {
  try {
    close();
  } catch (const Failure&) {
    // The file is removed below; what it failed to hold no longer matters.
  }
  try {
    const std::string path = path_in_temp(normalise_file_name(name), "remove");
    if (::unlink(path.c_str()) == 0) temp_.removed(path);
  } catch (...) {
    // Nothing more can be done while the program stops.
  }
}

int OutputFile::write_line(std::string_view text) {
  return holds_control_byte(text) ? write_broken_line(text) : write_plain_line(text);
}

int OutputFile::write_broken_line(std::string_view text) {
  const int lines = write_part(text) + 1;
  end_line();
  return lines;
}

int OutputFile::write_part(std::string_view text) {
  int breaks = 0;
  for (;;) {
    const WorkFileRun run = work_file_run(text, column_);
    append(text.substr(0, run.bytes));
    column_ = run.column;
    if (!run.breaks) return breaks;
    append(kLineEnd);
    ++breaks;
    text.remove_prefix(run.bytes);
  }
}

void OutputFile::write_whole_line(std::string_view text) {
  append(text);
  end_line();
}

void OutputFile::end_line() {
  append(kLineEnd);
  column_ = 0;
}

void OutputFile::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t taken = std::min(bytes.size(), kBlockSize - used_);
    bytes.copy(buffer_.get() + used_, taken);
    used_ += taken;
    bytes.remove_prefix(taken);
    if (used_ == kBlockSize) flush();
  }
}

void OutputFile::flush() {
  std::size_t done = 0;
  while (done < used_) {
    ssize_t written = ::write(descriptor_, buffer_.get() + done, used_ - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : 0;
      used_ = 0;
      ::close(descriptor_);
      descriptor_ = -1;
      throw Failure('F', "cannot write", name_,
                    error != 0 ? std::strerror(error) : "nothing written", error);
    }
    done += static_cast<std::size_t>(written);
  }
  used_ = 0;
}

void OutputFile::flush_whole_block() {
  const std::size_t over = used_ - kBlockSize;
  used_ = kBlockSize;
  flush();
  std::memcpy(buffer_.get(), buffer_.get() + kBlockSize, over);
  used_ = over;
}

void OutputFile::close() {
  if (descriptor_ < 0) return;
  flush();
  int result = ::close(descriptor_);
  descriptor_ = -1;
  if (result != 0) {
    const int error = errno;
    throw Failure('F', "cannot close", name_, std::strerror(error), error);
  }
}

}  // namespace memora
