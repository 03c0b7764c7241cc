#include "textfile/input_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textfile/failure.hpp"
#include "textfile/file_name.hpp"

namespace memora {

namespace {

// Far larger than the 128-byte blocks the format was designed around; the lines delivered are the
// same for any block size.
constexpr std::size_t kBlockSize = 64 * 1024;

std::string reason() { return std::strerror(errno); }

}  // namespace

InputFile::~InputFile() { close(); }

void InputFile::open(std::string_view name) { open_at(name, 0); }

void InputFile::open_at(std::string_view name, std::uint64_t offset) {
  close();
  name_ = normalise_file_name(name);
  descriptor_ = ::open(host_path(name_).c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor_ < 0) throw Failure('F', "cannot open " + name_ + ": " + reason());
  if (offset > 0 && ::lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    std::string why = reason();
    close();
    throw Failure('E', "cannot read " + name_ + ": " + why);
  }
  block_.resize(kBlockSize);
  block_used_ = block_read_ = 0;
  position_ = offset;
  ended_ = false;
}

void InputFile::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

bool InputFile::fill() {
  if (block_used_ < block_read_) return true;
  if (ended_) return false;
  ssize_t got;
  do {
    got = ::read(descriptor_, block_.data(), block_.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0) throw Failure('E', "cannot read " + name_ + ": " + reason());
  block_used_ = 0;
  block_read_ = static_cast<std::size_t>(got);
  if (got == 0) ended_ = true;
  return got > 0;
}

unsigned char InputFile::next_byte() {
  if (!fill()) return 0;
  return static_cast<unsigned char>(block_[block_used_++]);
}

std::optional<std::string> InputFile::read_line() {
  if (!is_open()) return std::nullopt;
  std::string line;
  std::uint64_t taken = 0;
  for (;;) {
    // Copy the plain bytes of the block in one piece up to the next CR, LF or NUL.
    if (fill()) {
      const char* start = block_.data() + block_used_;
      std::size_t available = block_read_ - block_used_;
      std::size_t plain = 0;
      while (plain < available && start[plain] != '\r' && start[plain] != '\n' &&
             start[plain] != '\0') {
        ++plain;
      }
      line.append(start, plain);
      block_used_ += plain;
      taken += plain;
      if (plain == available) continue;
    }
    unsigned char byte = next_byte();
    ++taken;
    if (byte == 0) {
      ended_ = true;
      close();
      return std::nullopt;
    }
    if (byte == '\r' && fill() && block_[block_used_] == '\n') {
      ++block_used_;
      ++taken;
    }
    position_ += taken;
    return line;
  }
}

}  // namespace memora
