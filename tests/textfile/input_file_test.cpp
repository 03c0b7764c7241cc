#include "textfile/input_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "support/scenario.hpp"
#include "textfile/failure.hpp"

namespace memora {
namespace {

std::vector<std::string> read_all(const std::string& bytes) {
  testing::Scenario dir;
  dir.write_bytes("in.dat", bytes);
  InputFile input;
  input.open("in.dat");
  std::vector<std::string> lines;
  while (std::optional<std::string> line = input.read_line()) lines.push_back(*line);
  EXPECT_FALSE(input.is_open());
  // Read as views, of the block where a line lies whole there, the lines are the same.
  input.open("in.dat");
  std::string storage;
  std::vector<std::string> views;
  while (std::optional<std::string_view> line = input.read_line(storage)) views.emplace_back(*line);
  EXPECT_EQ(views, lines) << "read as views";
  // Read a few bytes at a time, a line end or a CR LF across the reads, the lines are the same.
  for (const std::size_t read_size : {1, 3, 64, 4096}) {
    input.open("in.dat");
    input.read_at_most(read_size);
    std::vector<std::string> small_reads;
    while (std::optional<std::string_view> line = input.read_line(storage)) {
      small_reads.emplace_back(*line);
    }
    EXPECT_EQ(small_reads, lines) << "read " << read_size << " bytes at a time";
  }
  // The rest of the file mapped whole gives the same lines, after any number read first.
  for (std::size_t first = 0; first <= std::min<std::size_t>(lines.size(), 2); ++first) {
    input.open("in.dat");
    std::vector<std::string> mapped;
    for (std::size_t i = 0; i < first; ++i) mapped.push_back(*input.read_line());
    MappedLines rest = input.map_rest();
    EXPECT_FALSE(input.is_open());
    while (std::optional<std::string_view> line = rest.next_line()) mapped.emplace_back(*line);
    EXPECT_EQ(mapped, lines) << "mapped after " << first << " lines read";
  }
  return lines;
}

using Lines = std::vector<std::string>;

TEST(InputFile, SplitsLinesAtCrLfCrAndLf) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const std::string block_of_128 = std::string(126, 'x') + "\r\n";
  for (const Case& c : {
           Case{"a\r\nb\rc\nd\r\n", {"a", "b", "c", "d"}},
           Case{"a\n\rb\r\n", {"a", "", "b"}},  // LF CR is two line ends
           Case{"a\r\nlast without end", {"a"}},
           Case{"a\r\nb\0c\r\nd\r\n", {"a"}},  // a NUL ends the file
           Case{"", {}},
           Case{"\r\n\r\n", {"", ""}},
           Case{block_of_128, {std::string(126, 'x')}},
           // The same ends with more than 128 bytes still to come.
           Case{std::string("a\r\nb\0c", 6) + block_of_128 + block_of_128, {"a"}},
           Case{"a\r\n" + std::string(300, 'x'), {"a"}},
           // Control bytes and double-byte characters (0x5C second byte) are line content.
           Case{"tab\there, escape \x1b[2J and form feed \x0c stay\r\n",
                {"tab\there, escape \x1b[2J and form feed \x0c stay"}},
           Case{"\x95\x5c\x8e\xa6\n", {"\x95\x5c\x8e\xa6"}},
       }) {
    EXPECT_EQ(read_all(c.bytes), c.lines);
  }
}

// Line ends are searched for eight bytes at a time: one at every offset of a word must be seen.
TEST(InputFile, LineEndAtEveryPositionOfALongLine) {
  for (std::size_t length = 0; length < 20; ++length) {
    for (const char* end : {"\r", "\n", "\r\n"}) {
      const std::string line(length, '\x88');
      EXPECT_EQ(read_all(line + end + "next" + end), (Lines{line, "next"}))
          << length << " bytes, end " << static_cast<int>(end[0]);
    }
  }
}

// A line's end is looked up in the bits of the block's control bytes, 128 of them from the line's
// start: every length to past 128 bytes, from every offset of a 64-byte word, each line end, a
// control byte inside the line, and lines across the end of the 64 KiB block.
TEST(InputFile, LineEndsOfEveryLengthFromEveryOffset) {
  std::string bytes;
  Lines lines;
  while (bytes.size() < 70 * 1024) {
    for (std::size_t length = 0; length < 200; ++length) {
      std::string line(length, static_cast<char>('a' + length % 26));
      if (length % 7 == 3) line[length / 2] = '\t';
      bytes += line + (length % 3 == 0 ? "\n" : length % 3 == 1 ? "\r\n" : "\r");
      lines.push_back(line);
    }
  }
  EXPECT_EQ(read_all(bytes), lines);
}

TEST(InputFile, CrLfAcrossABlockBoundaryIsOneLineEnd) {
  // 64 KiB blocks: put the CR last in the first block and the LF first in the next.
  std::string first(64 * 1024 - 1, 'a');
  EXPECT_EQ(read_all(first + "\r\nb\r\n"), (Lines{first, "b"}));
  EXPECT_EQ(read_all(first + "\rb\r\n"), (Lines{first, "b"}));
}

TEST(InputFile, ReopensAtARememberedPosition) {
  testing::Scenario dir;
  dir.write_bytes("data.dat", "one\r\ntwo\rthree\nfour\r\n");
  InputFile input;
  input.open("DATA.DAT");
  input.read_line();
  input.read_line();
  std::uint64_t position = input.position();
  input.close();
  input.open_at("data.dat", position);
  EXPECT_EQ(input.read_line(), "three");
  EXPECT_EQ(input.read_line(), "four");
  EXPECT_EQ(input.read_line(), std::nullopt);
}

using namespace std::string_literals;

// Reads bytes in pieces of at most most_bytes and joins them into the lines they make.
Lines read_in_pieces(const std::string& bytes, std::size_t most_bytes) {
  testing::Scenario dir;
  dir.write_bytes("in.dat", bytes);
  InputFile input;
  input.open("in.dat");
  Lines lines;
  std::string piece;
  std::string line;
  for (;;) {
    InputFile::Piece kind = input.read_piece(piece, most_bytes);
    EXPECT_LE(piece.size(), most_bytes);
    if (kind == InputFile::Piece::none) break;
    line += piece;
    if (kind == InputFile::Piece::last) lines.push_back(std::exchange(line, {}));
  }
  EXPECT_FALSE(input.is_open());
  return lines;
}

TEST(InputFile, PiecesOfAnySizeMakeTheLinesReadWhole) {
  const std::string block_end(64 * 1024 - 1, 'a');
  for (const std::string& bytes : {
           std::string("abcdefg\r\nhi\rjk\n\n\r\nlm\r\n"),
           std::string("abcdef\r\nlast line without its end"),
           "abcdef\r\nghij\0kl\r\n"s,  // a NUL in the middle of a long line
           std::string("\x88\x9f\x82\xa0\x5c\tcontrol\x08bytes\x1b[2J\r\n"),
           block_end + "\r\nb\r\n",  // CR LF across the 64 KiB block boundary
           block_end + "\rb\r\n",
           std::string(200 * 1024, 'x') + "\r\n" + std::string(100, 'y') + "\n",
       }) {
    for (std::size_t most_bytes : {1, 2, 3, 7, 8, 9, 1000, 64 * 1024}) {
      EXPECT_EQ(read_in_pieces(bytes, most_bytes), read_all(bytes))
          << bytes.substr(0, 20) << ", pieces of " << most_bytes;
    }
  }
}

TEST(InputFile, APieceSaysWhetherItEndsItsLine) {
  testing::Scenario dir;
  dir.write_bytes("in.dat", "abcdef\r\ngh\nij");
  InputFile input;
  input.open("in.dat");
  std::string piece;
  using Piece = InputFile::Piece;
  const std::vector<std::pair<Piece, std::string>> expected = {
      {Piece::part, "abc"}, {Piece::part, "def"}, {Piece::last, ""},  // its line end after it
      {Piece::last, "gh"},  {Piece::none, ""},  // "ij" has no line end and is never delivered
  };
  for (const auto& [kind, bytes] : expected) {
    EXPECT_EQ(input.read_piece(piece, 3), kind) << bytes;
    EXPECT_EQ(piece, bytes);
  }
  EXPECT_EQ(input.position(), 11u) << "the bytes of the unfinished line are not counted";
}

TEST(InputFile, ALineCanBeReadAgainFromItsStart) {
  testing::Scenario dir;
  const std::string long_line = std::string(70 * 1024, 'q') + "#";
  dir.write_bytes("in.dat", "first\r\n" + long_line + "\r\nnext\r\n");
  InputFile input;
  input.open("in.dat");
  input.read_line();
  const std::uint64_t start = input.position();
  std::string piece;
  while (input.read_piece(piece, 1000) == InputFile::Piece::part) {
  }
  input.seek(start);
  EXPECT_EQ(input.position(), start);
  EXPECT_EQ(input.read_line(), long_line);
  EXPECT_EQ(input.read_line(), "next");
  EXPECT_EQ(input.read_line(), std::nullopt);
}

TEST(InputFile, MissingFileFailsWithF) {
  testing::Scenario dir;
  InputFile input;
  try {
    input.open("nothing.dat");
    FAIL() << "opened a missing file";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), 'F');
    EXPECT_STREQ(failure.what(), "cannot open nothing.dat: No such file or directory");
  }
}

}  // namespace
}  // namespace memora
