#include "textfile/input_file.hpp"

#include <gtest/gtest.h>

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

TEST(InputFile, MissingFileFailsWithF) {
  testing::Scenario dir;
  InputFile input;
  try {
    input.open("nothing.dat");
    FAIL() << "opened a missing file";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), 'F');
    EXPECT_STREQ(failure.what(), "cannot open NOTHING.DAT: No such file or directory");
  }
}

}  // namespace
}  // namespace memora
