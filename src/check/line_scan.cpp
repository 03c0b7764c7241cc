#include "check/line_scan.hpp"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "encoding/cp932.hpp"
#include "encoding/utf8.hpp"
#include "terminal/control_picture.hpp"
#include "textfile/file_name.hpp"
#include "textfile/input_file.hpp"
#include "textfile/regular_file.hpp"
#include "textfile/work_file_width.hpp"

namespace memora::check {

namespace {

constexpr char kDosEndOfFileMark = '\x1A';

// What the program never reads of the file at path after offset: how many bytes, and whether a
// NUL byte among them ended the reading. Read a block at a time, up to the first NUL byte.
void check_unread_part(const std::string& path, std::uint64_t offset, ScannedFile& file) {
  const RegularFileOpening opening = open_if_regular(path, FileUse::read, Links::followed);
  if (!opening.opened()) return;
  std::string block(kHeldLineBytes, '\0');
  std::uint64_t read = 0;
  bool only_end_mark = true;
  for (;;) {
    const ssize_t count =
        ::pread(opening.descriptor, block.data(), block.size(), static_cast<off_t>(offset + read));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    std::string_view got(block.data(), static_cast<std::size_t>(count));
    if (got.find('\0') != std::string_view::npos) file.nul_ends_file = true;
    only_end_mark = only_end_mark && read + got.size() == 1 && got[0] == kDosEndOfFileMark;
    read += got.size();
    if (file.nul_ends_file) break;
  }
  ::close(opening.descriptor);
  // Old MS-DOS editors end a file with this mark after its last line end; it hides no line.
  file.unread_bytes = only_end_mark && read == 1 ? 0 : file.unread_bytes;
}

}  // namespace

void LineScanner::begin(bool look_for_utf8) {
  line_ = ScannedLine{};
  look_for_utf8_ = look_for_utf8;
  utf8_.begin();
  lead_pending_ = false;
  marker_ = MarkerIntent{};
  last_byte_ = 0;
  work_file_column_ = 0;
}

void LineScanner::add(std::string_view piece) {
  if (piece.empty()) return;
  line_.work_file_breaks += work_file_breaks_in(piece, work_file_column_);
  // Counted without a branch, so that the compiler can take many bytes at a time.
  std::uint64_t controls = 0;
  unsigned char high = 0;
  for (char c : piece) {
    auto byte = static_cast<unsigned char>(c);
    controls += byte < 0x20 || byte == 0x7F;
    high |= byte;
  }
  bool ascii = high < 0x80;
  if (controls > 0 && line_.control_bytes == 0) {
    for (std::size_t i = 0;; ++i) {
      auto byte = static_cast<unsigned char>(piece[i]);
      if (!is_control_byte(byte)) continue;
      line_.first_control = line_.bytes + i;
      line_.first_control_byte = byte;
      break;
    }
  }
  line_.control_bytes += controls;
  line_.ascii = line_.ascii && ascii;
  std::size_t from = 0;
  if (lead_pending_) {
    // The lead byte the last piece ended with and this piece's first byte.
    const char pair[2] = {pending_lead_, piece[0]};
    character(std::string_view(pair, 2), line_.bytes - 1);
    lead_pending_ = false;
    from = 1;
  }
  characters(piece, from);
  if (look_for_utf8_ && (!ascii || utf8_.character_cut())) utf8_.add(piece);
  line_.bytes += piece.size();
  last_byte_ = piece.back();
}

// Reads the characters of piece from byte from on, as long as the CP932 test or the marker rule
// has a use for them; a lead byte at the piece's end waits for the next piece.
void LineScanner::characters(std::string_view piece, std::size_t from) {
  std::size_t i = from;
  while (i < piece.size() && !marker_.decided()) {
    std::size_t length = is_cp932_lead_byte(static_cast<unsigned char>(piece[i])) ? 2 : 1;
    if (i + length > piece.size()) {
      lead_pending_ = true;
      pending_lead_ = piece[i];
      return;
    }
    character(piece.substr(i, length), line_.bytes + i);
    i += length;
  }
  if (line_.first_non_cp932) return;
  // The marker rule has decided: the rest of the piece is read for its CP932 alone.
  const std::bitset<256 * 256>& pairs = cp932_pair_table();
  while (i < piece.size()) {
    auto byte = static_cast<unsigned char>(piece[i]);
    if (byte < 0x80) {
      ++i;
    } else if (is_cp932_lead_byte(byte)) {
      if (i + 1 == piece.size()) {
        lead_pending_ = true;
        pending_lead_ = piece[i];
        return;
      }
      if (!pairs.test(static_cast<std::size_t>(byte) << 8 |
                      static_cast<unsigned char>(piece[i + 1]))) {
        break;
      }
      i += 2;
    } else if (is_cp932_single_byte_character(byte)) {
      ++i;
    } else {
      break;
    }
  }
  if (i < piece.size()) {
    line_.first_non_cp932 = line_.bytes + i;
    line_.non_cp932_byte = static_cast<unsigned char>(piece[i]);
  }
}

void LineScanner::character(std::string_view bytes, std::uint64_t offset) {
  auto first = static_cast<unsigned char>(bytes[0]);
  if (!line_.first_non_cp932) {
    bool valid = bytes.size() == 1 ? is_cp932_single_byte_character(first)
                                   : is_cp932_pair(first, static_cast<unsigned char>(bytes[1]));
    if (!valid) {
      line_.first_non_cp932 = offset;
      line_.non_cp932_byte = first;
    }
  }
  if (!marker_.decided()) marker_.add(marker_character(bytes));
}

const ScannedLine& LineScanner::finish(std::string_view head) {
  if (lead_pending_) {
    // A lead byte that ends the line stands alone.
    character(std::string_view(&pending_lead_, 1), line_.bytes - 1);
    lead_pending_ = false;
  }
  line_.utf8 = look_for_utf8_ && utf8_.is_utf8();
  line_.head = head;
  line_.kind = line_.bytes == 0 ? DataLineKind::text : data_line_kind(head, last_byte_);
  line_.meant_marker = marker_.result();
  return line_;
}

ScannedFile scan_file(std::string_view name,
                      const std::function<void(long, const ScannedLine&)>& each_line,
                      long last_line) {
  ScannedFile file;
  InputFile input;
  input.open(name);
  std::string path = host_path(input.name());
  LineScanner scanner;
  std::string head;
  std::string rest;
  Utf8File utf8;
  while (last_line == 0 || file.lines < last_line) {
    scanner.begin(utf8.may_be_utf8());
    InputFile::Piece piece = input.read_piece(head, kHeldLineBytes);
    if (piece == InputFile::Piece::none) break;
    scanner.add(head);
    while (piece == InputFile::Piece::part) {
      piece = input.read_piece(rest, kHeldLineBytes);
      scanner.add(rest);
    }
    if (piece == InputFile::Piece::none) break;
    ScannedLine line = scanner.finish(head);
    long n = ++file.lines;
    utf8.line(n, scanner.utf8());
    line.file_may_be_utf8 = utf8.may_be_utf8();
    each_line(n, line);
  }
  file.first_utf8_line = utf8.first_utf8_line();
  file.first_line_not_utf8 = utf8.first_line_not_utf8();
  if (last_line > 0) return file;
  std::error_code ignored;
  std::uintmax_t size = std::filesystem::file_size(path, ignored);
  if (size != static_cast<std::uintmax_t>(-1) && size > input.position()) {
    file.unread_bytes = size - input.position();
    check_unread_part(path, input.position(), file);
  }
  return file;
}

}  // namespace memora::check
