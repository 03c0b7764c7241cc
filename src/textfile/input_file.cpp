#include "textfile/input_file.hpp"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "textfile/control_bytes.hpp"
#include "textfile/failure.hpp"
#include "textfile/file_name.hpp"
#include "textfile/regular_file.hpp"
#include "textfile/work_file_width.hpp"

namespace memora {

namespace {

// CR, LF and NUL end a line or the file.
bool ends_line(char c) {
  return c == '\r' || c == '\n' || c == '\0';
}

// Whether one of the eight bytes of word is below 14, that is at or below CR: the classic test
// for a byte less than n, exact in telling whether there is one at all.
bool has_byte_below_14(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  return ((word - kOnes * 14) & ~word & kHighBits) != 0;
}

// How many bytes from the start of bytes end no line: eight at a time while none of them can be
// CR, LF or NUL, then one by one.
std::size_t plain_bytes(const char* bytes, std::size_t available) {
  std::size_t plain = 0;
  for (std::uint64_t word; plain + sizeof word <= available; plain += sizeof word) {
    std::memcpy(&word, bytes + plain, sizeof word);
    if (has_byte_below_14(word)) break;
  }
  while (plain < available && !ends_line(bytes[plain])) ++plain;
  return plain;
}

}  // namespace

InputFile::~InputFile() {
  close();
}

void InputFile::open(std::string_view name) {
  open_at(name, 0);
}

void InputFile::open_at(std::string_view name, std::uint64_t offset) {
  close();
  name_ = normalise_file_name(name);
  const std::string given(name);
  const RegularFileOpening opening =
      open_if_regular(host_path(name_), FileUse::read, Links::followed);
  if (opening.outcome == RegularFileOpening::Outcome::cannot_open) {
    throw Failure('F', "cannot open", given, std::strerror(opening.error), opening.error);
  }
  if (!opening.opened()) throw Failure('F', "cannot open", given, "not a regular file");
  descriptor_ = opening.descriptor;
  identity_ = FileIdentity::of(opening.status);
  if (offset > 0 && ::lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    const int error = errno;
    close();
    throw Failure('E', "cannot read", given, std::strerror(error), error);
  }
  // The bytes after the block let a short line at its end be copied as one block of
  // kShortLineBlock bytes.
  if (!block_) block_ = std::make_unique_for_overwrite<char[]>(kBlockSize + kShortLineBlock);
  block_used_ = block_read_ = 0;
  position_ = offset;
  ended_ = false;
}

void InputFile::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  // Nothing of the block is delivered once the file is closed.
  block_used_ = block_read_ = 0;
}

bool InputFile::fill() {
  if (block_used_ < block_read_) return true;
  if (ended_) return false;
  ssize_t got;
  do {
    got = ::read(descriptor_, block_.get(), read_size_);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    const int error = errno;
    throw Failure('E', "cannot read", name_, std::strerror(error), error);
  }
  block_used_ = 0;
  block_read_ = static_cast<std::size_t>(got);
  if (got == 0) ended_ = true;
  // The bytes past those read that are looked at and never used, up to the next 64 for their
  // bits and kShortLineBlock for a short line's copy, lie within the block; they are made zero
  // so that they are defined (the block is not filled when it is made).
  const std::size_t read = block_read_;
  const std::size_t looked_at = std::max((read + 63) / 64 * 64, read + kShortLineBlock);
  std::memset(block_.get() + read, 0, looked_at - read);
  const char* bytes = block_.get();
  std::uint64_t* bits = control_bits_.data();
  for (std::size_t at = 0; at < read; at += 64) bits[at / 64] = control_byte_bits(bytes + at);
  return got > 0;
}

unsigned char InputFile::next_byte() {
  if (!fill()) return 0;
  return static_cast<unsigned char>(block_[block_used_++]);
}

std::optional<std::string> InputFile::read_line() {
  std::string line;
  if (read_piece(line, line.max_size()) != Piece::last) return std::nullopt;
  return line;
}

std::optional<std::string_view> InputFile::read_line(std::string& storage) {
  if (std::optional<std::string_view> plain = next_plain_line(kBlockSize)) return plain;
  if (read_piece(storage, storage.max_size()) != Piece::last) return std::nullopt;
  return storage;
}

InputFile::Piece InputFile::read_piece(std::string& piece, std::size_t most_bytes) {
  piece.clear();
  if (!is_open()) return Piece::none;
  // Bytes taken count towards position() only once they are delivered.
  std::uint64_t taken = 0;
  for (;;) {
    // Copy the plain bytes of the block in one piece up to the next CR, LF or NUL.
    if (fill()) {
      const char* start = block_.get() + block_used_;
      const std::size_t room = most_bytes - piece.size();
      const std::size_t available = std::min(block_read_ - block_used_, room);
      const std::size_t plain = plain_bytes(start, available);
      piece.append(start, plain);
      block_used_ += plain;
      taken += plain;
      if (plain == room) {
        position_ += taken;
        return Piece::part;
      }
      if (plain == available) continue;
    }
    unsigned char byte = next_byte();
    ++taken;
    if (byte == 0) {
      ended_ = true;
      close();
      piece.clear();
      return Piece::none;
    }
    if (byte == '\r' && fill() && block_[block_used_] == '\n') {
      ++block_used_;
      ++taken;
    }
    position_ += taken;
    return Piece::last;
  }
}

std::optional<std::string_view> MappedLines::next_line_by_scan(std::size_t size) {
  while (size < rest_.size()) {
    size += first_control_byte(rest_.data() + size, rest_.size() - size);
    if (size == rest_.size()) break;
    const char end = rest_[size];
    if (end == '\0') break;
    if (end != '\r' && end != '\n') {
      ++size;  // a control byte inside the line
      continue;
    }
    const std::string_view line = rest_.substr(0, size);
    std::size_t taken = size + 1;
    if (end == '\r' && taken < rest_.size() && rest_[taken] == '\n') ++taken;
    rest_.remove_prefix(taken);
    return line;
  }
  rest_ = {};
  return std::nullopt;
}

MappedLines InputFile::map_rest() {
  if (!is_open()) return {};
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0) {
    const int error = errno;
    throw Failure('E', "cannot read", name_, std::strerror(error), error);
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  const std::uint64_t offset = position_;
  if (size <= offset) {
    close();
    return {};
  }
  const auto bytes = static_cast<std::size_t>(size);
  // Not populated at once: the pages are mapped as they are first read, 16 at a fault, in less
  // time than the one call takes here, and by each thread that reads a part of a large file
  // (docs/performance.md).
  void* start = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, descriptor_, 0);
  const int error = errno;
  close();
  if (start == MAP_FAILED) throw Failure('E', "cannot read", name_, std::strerror(error), error);
  std::shared_ptr<const char> storage(static_cast<const char*>(start), [bytes](const char* mapped) {
    ::munmap(const_cast<char*>(mapped), bytes);
  });
  const std::string_view all(storage.get(), bytes);
  return MappedLines(std::move(storage), all.substr(static_cast<std::size_t>(offset)));
}

void InputFile::seek(std::uint64_t offset) {
  if (::lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    const int error = errno;
    throw Failure('E', "cannot read", name_, std::strerror(error), error);
  }
  block_used_ = block_read_ = 0;
  position_ = offset;
  ended_ = false;
}

}  // namespace memora
