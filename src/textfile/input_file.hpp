#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "textfile/control_bytes.hpp"
#include "textfile/file_identity.hpp"

namespace memora {

// The bytes of a file read whole, mapped rather than copied, delivered as lines by InputFile's
// rule: views of the file's own bytes, which stay mapped while storage() is held.
class MappedLines {
 public:
  MappedLines() = default;
  MappedLines(std::shared_ptr<const char> storage, std::string_view bytes)
      : storage_(std::move(storage)), rest_(bytes) {}
  // The next line without its line end, or nothing at the end of the bytes or at a NUL byte;
  // an unfinished line in front of either is never delivered. Inline: a reuse asks for every
  // line of the list file in its own loop.
  std::optional<std::string_view> next_line() {
    std::size_t size = 0;
    if (rest_.size() > 128) {
      // A line shorter than 128 bytes, as every line a conversion writes is, ends at the first
      // set bit of two words of control bits, found without a loop whose end would be
      // mispredicted at a different step for every line length.
      const std::uint64_t low = control_byte_bits(rest_.data());
      const std::uint64_t high = control_byte_bits(rest_.data() + 64);
      size = low != 0 ? static_cast<std::size_t>(std::countr_zero(low))
                      : 64 + static_cast<std::size_t>(std::countr_zero(high));
      if (size < 128 && (rest_[size] == '\r' || rest_[size] == '\n')) {
        const std::string_view line = rest_.substr(0, size);
        rest_.remove_prefix(size + (rest_[size] == '\r' && rest_[size + 1] == '\n' ? 2 : 1));
        return line;
      }
    }
    return next_line_by_scan(size);
  }
  // The bytes not yet delivered: a MappedLines of storage() and a part of them that starts at a
  // line's start delivers the same lines from there.
  std::string_view bytes() const { return rest_; }
  const std::shared_ptr<const char>& storage() const { return storage_; }

 private:
  // The rest of next_line, where the line is not found in its first 128 bytes: the first size
  // bytes hold no byte below 0x20.
  std::optional<std::string_view> next_line_by_scan(std::size_t size);

  std::shared_ptr<const char> storage_;
  std::string_view rest_;
};

// The program's single input file, read line by line from the start. CR, LF and CR LF each end a
// line (an LF right after a CR belongs to it, LF CR is two line ends); a NUL byte, in the file or
// at its end, ends the file, and the unfinished line in front of it is never delivered.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Normalises name and opens it for reading, closing any file open before; Failure 'F' when it
  // cannot be opened.
  void open(std::string_view name);
  // As open, then goes on from byte offset, a position() of an earlier reading of the same file.
  void open_at(std::string_view name, std::uint64_t offset);
  // From now on the file is read at most bytes (1 or more) at a time, into the first of the
  // block's bytes: a reader that wants only a file's first lines reads and touches no more than
  // it needs. The lines and pieces delivered are the same for any amount.
  void read_at_most(std::size_t bytes) {
    read_size_ = std::clamp<std::size_t>(bytes, 1, kBlockSize);
  }
  // The next line without its line end, or nothing at the end of the file, which is then closed.
  // Failure 'E' when reading fails.
  std::optional<std::string> read_line();
  // The same line as a view: of the block read where it lies whole there (next_plain_line), of
  // storage otherwise, valid until the next read either way. A reader of many lines allocates
  // nothing for them.
  std::optional<std::string_view> read_line(std::string& storage);

  // The rest of the file, from position(), as lines of its bytes mapped at once; the file is then
  // closed. A reader that keeps most of a file's bytes keeps them this way without copying them:
  // the list file is written under a new name and renamed, never changed in place, so the bytes
  // mapped stay as they are. Failure 'E' when the file cannot be mapped.
  MappedLines map_rest();

  // What read_piece delivered.
  enum class Piece {
    part,  // bytes of a line that goes on: the next read_piece continues it
    last,  // the last bytes of a line (perhaps none); its line end has been taken
    none,  // nothing: the file has ended, and with it the unfinished line in front of its end
  };
  // The next bytes of the current line, at most most_bytes (1 or more) of them, into piece, whose
  // storage is reused. A line of any length is read this way in pieces of bounded size. At the
  // end of the file the file is closed. Failure 'E' when reading fails.
  Piece read_piece(std::string& piece, std::size_t most_bytes);
  // The next line, without its line end, when the block read holds all of it, it is shorter than
  // most_bytes and holds no byte below 0x20: a view of the block, valid until the next read.
  // Nothing otherwise, and then nothing is taken: read_piece reads the line. Almost every line of a
  // DATA file is delivered this way, scanned once and never copied.
  // kShortLineBlock bytes from the view's start can be read
  // (OutputFile::write_plain_line_of_block). Inline: the conversion asks for every DATA line in its
  // own loop. The line's end is looked up in the block's bits of control bytes, made when it was
  // read: a line shorter than 128 bytes is found in two words of them without a loop.
  std::optional<std::string_view> next_plain_line(std::size_t most_bytes) {
    const char* start = block_.get() + block_used_;
    const std::size_t available = std::min(block_read_ - block_used_, most_bytes);
    const std::size_t word = block_used_ / 64;
    const auto shift = static_cast<unsigned>(block_used_ % 64);
    // The 128 bits from start on; a shift by 64 would be undefined, so the next word's part is
    // shifted in two steps.
    const std::uint64_t low =
        (control_bits_[word] >> shift) | ((control_bits_[word + 1] << 1) << (63 - shift));
    const std::uint64_t high =
        (control_bits_[word + 1] >> shift) | ((control_bits_[word + 2] << 1) << (63 - shift));
    std::size_t size = low != 0 ? static_cast<std::size_t>(std::countr_zero(low))
                                : 64 + static_cast<std::size_t>(std::countr_zero(high));
    if (size == 128 && available > 128) size += first_control_byte(start + 128, available - 128);
    // Bits past the bytes read say nothing: a size there is the end of what is available.
    if (size >= available) return std::nullopt;
    std::size_t taken = size + 1;
    if (start[size] == '\r') {
      // Whether an LF follows is known only within the block.
      if (block_used_ + taken == block_read_) return std::nullopt;
      if (start[taken] == '\n') ++taken;
    } else if (start[size] != '\n') {
      return std::nullopt;
    }
    block_used_ += taken;
    position_ += taken;
    return std::string_view(start, size);
  }
  // Goes on reading from byte offset, a position() of this reading: a line can be read twice.
  // Failure 'E' when the file cannot go there.
  void seek(std::uint64_t offset);
  void close();
  bool is_open() const { return descriptor_ >= 0; }
  // Bytes of the file taken by the lines and pieces delivered so far, line ends included.
  std::uint64_t position() const { return position_; }
  const std::string& name() const { return name_; }
  // The file opened last, as it was when it was opened.
  const FileIdentity& identity() const { return identity_; }

 private:
  // Makes at least one unread byte available; false at the end of the file.
  bool fill();
  // The next byte, 0 at the end of the file (which ends it, as a NUL byte does).
  unsigned char next_byte();

  // Far larger than the 128-byte blocks the format was designed around; the lines delivered are
  // the same for any block size.
  static constexpr std::size_t kBlockSize = 64 * 1024;

  int descriptor_ = -1;
  std::string name_;
  // Left unfilled when made: only the bytes read are ever looked at, and a small file's read
  // touches only its first pages.
  std::unique_ptr<char[]> block_;
  // Bit i of word w is set when byte 64 w + i of the block is below 0x20, for the bytes read; the
  // words after the block's let the 128 bits from any position up to its end be read.
  std::array<std::uint64_t, kBlockSize / 64 + 3> control_bits_{};
  std::size_t block_used_ = 0;
  std::size_t block_read_ = 0;
  std::uint64_t position_ = 0;
  std::size_t read_size_ = kBlockSize;
  bool ended_ = false;
  FileIdentity identity_;
};

}  // namespace memora
