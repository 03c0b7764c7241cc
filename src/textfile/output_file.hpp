#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "textfile/temp_directory.hpp"
#include "textfile/work_file_width.hpp"

namespace memora {

// The program's single output file. Its lines break at the work files' width of 120
// (work_file_width.hpp); every line ends in CR LF. Only files directly in TEMP are ever created:
// the program writes nowhere else.
class OutputFile {
 public:
  OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // A file still open is written out and closed, so no way out of the program loses its lines.
  ~OutputFile();

  // Normalises name and creates the file anew: an existing file of that name is removed first,
  // and only where TEMP does not allow that is it emptied in place, and only when it is a regular
  // file of a single link (never through a link, never another file's other name). Failure 'F'
  // when it cannot be created or lies outside TEMP.
  void create(std::string_view name);
  // Removes the file of that name in TEMP; where TEMP does not allow that, empties it in place
  // under the same conditions as create. Nothing to do when there is none. Failure 'F' otherwise.
  void remove(std::string_view name);
  // Gives the closed file from the name of to: an existing file to is replaced whole. Failure 'F'
  // when that cannot be done; the file from is then removed.
  void rename(std::string_view from, std::string_view to);
  // Closes the file if it is open and removes the file of that name, whatever fails: for a file
  // that is no longer wanted while the program stops.
  void discard(std::string_view name) noexcept;
  // Writes text and a line end; returns how many lines that made in the file (more than one when
  // the text was broken at the width).
  int write_line(std::string_view text);
  // As write_line, for a text known to hold no byte below 0x20: every DATA line but a few goes
  // this way, so it is inline and counts no columns when the line is short.
  int write_plain_line(std::string_view text) {
    if (column_ == 0 && text.size() < kWorkFileLineWidth && text.size() + 2 <= kBlockSize - used_) {
      char* end = buffer_.get() + used_;
      text.copy(end, text.size());
      end[text.size()] = '\r';
      end[text.size() + 1] = '\n';
      used_ += text.size() + 2;
      return 1;
    }
    return write_broken_line(text);
  }
  // As write_plain_line, for a line of an input file's block: kShortLineBlock bytes from its
  // start can be read.
  int write_plain_line_of_block(std::string_view text) {
    if (column_ == 0 && text.size() < kWorkFileLineWidth && text.size() + 2 <= kBlockSize - used_) {
      // The bytes copied past the line end land in the room after the block, or are written over
      // by the next line.
      char* end = buffer_.get() + used_;
      std::memcpy(end, text.data(), kShortLineBlock);
      end[text.size()] = '\r';
      end[text.size() + 1] = '\n';
      used_ += text.size() + 2;
      return 1;
    }
    return write_broken_line(text);
  }
  // A line made in place: line_room() gives where the line's bytes go, room for kLineRoom of
  // them, and end_line_at(end) takes the bytes up to end as the line and writes its line end, as
  // write_line(text) would with the same bytes. A line shorter than the width is never broken,
  // whatever its bytes, so the line a question gets in the list file is made straight into the
  // block, with no copy and no scan. The line may run into the room after the block: the file
  // is still written in whole blocks.
  static constexpr std::size_t kLineRoom = kShortLineBlock - 2;
  char* line_room() { return buffer_.get() + used_; }
  int end_line_at(char* end) {
    const auto size = static_cast<std::size_t>(end - (buffer_.get() + used_));
    if (column_ != 0 || size >= static_cast<std::size_t>(kWorkFileLineWidth)) {
      return write_broken_line(std::string(buffer_.get() + used_, size));
    }
    end[0] = '\r';
    end[1] = '\n';
    used_ += size + 2;
    if (used_ >= kBlockSize) flush_whole_block();
    return 1;
  }
  // Writes text and a line end as one line of the file, however long, never broken at the width:
  // for a line read back whole, which a break would turn into two (the list file's header).
  void write_whole_line(std::string_view text);
  // Writes text without a line end, after what the line holds so far, so that a line too long to
  // hold goes out in pieces and is broken at the width just as if written whole. Returns the
  // lines that completed; end_line ends the last.
  int write_part(std::string_view text);
  void end_line();
  // Writes what is buffered and closes the file; Failure 'F' when that fails.
  void close();
  bool is_open() const { return descriptor_ >= 0; }
  const std::string& name() const { return name_; }

  // While a conversion creates its many files, TEMP's entries are read once and kept up to date
  // here instead of being listed for each name (see TempDirectory).
  void read_temp_directory() { temp_.read(); }
  void forget_temp_directory() { temp_.forget(); }
  const TempDirectory& temp_directory() const { return temp_; }

 private:
  // Far larger than the 128-byte blocks of the format's origin; the file's content is the same.
  static constexpr std::size_t kBlockSize = 64 * 1024;

  // write_line through the line breaker, byte by byte.
  int write_broken_line(std::string_view text);
  // Adds bytes to the block, writing out each block as it fills.
  void append(std::string_view bytes);
  void flush();
  // The block is full and bytes past it in the room after it: the block is written, and they
  // begin the next one.
  void flush_whole_block();
  // The host path of a normalised name in TEMP: Failure 'F' when it lies elsewhere.
  std::string path_in_temp(const std::string& normalised_name, std::string_view doing) const;

  int descriptor_ = -1;
  std::string name_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  int column_ = 0;  // where the line being written stands, as the line breaker counts
  TempDirectory temp_;
};

}  // namespace memora
