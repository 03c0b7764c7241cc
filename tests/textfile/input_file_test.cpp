#include "textfile/input_file.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace memora {
namespace {

// Reads bytes as a file of its own, in a fresh working directory, and gives every line delivered.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::string pattern = (std::filesystem::temp_directory_path() / "memora-input-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no directory");
  const std::filesystem::path directory = pattern;
  std::ofstream(directory / "LINES.TXT", std::ios::binary) << bytes;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  std::vector<std::string> lines;
  {
    InputFile input;
    input.open("lines.txt");
    std::string line;
    while (input.read_line_into(line)) lines.push_back(line);
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(directory);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(InputFileTest, LineEndsAndTheEndOfTheFile) {
  const std::string sjis_text = "\x95\x5c\x8e\xa6 text";  // double-byte characters, 0x5C second
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {"a\r\nb\rc\nd\n\re\r\n", {"a", "b", "c", "d", "", "e"}},
      {"last line without end\r\nunfinished", {"last line without end"}},
      {std::string("before\0after\r\nx\r\n", 17), {}},
      {std::string("ab\r\ncd\0ef\r\n", 11), {"ab"}},
      {"tab\there, escape \x1b[2J and form feed \x0c stay\r\n",
       {"tab\there, escape \x1b[2J and form feed \x0c stay"}},
      {sjis_text + "\r\n" + sjis_text + sjis_text + "\n", {sjis_text, sjis_text + sjis_text}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of(c.bytes), c.lines) << c.bytes;
}

// Lines are found eight bytes at a time: a line end at every offset of a word must be seen.
TEST(InputFileTest, LineEndAtEveryPositionOfALongLine) {
  for (std::size_t length = 0; length < 20; ++length) {
    for (const char* end : {"\r", "\n", "\r\n"}) {
      const std::string line(length, '\x88');
      EXPECT_EQ(lines_of(line + end + "next" + end), (Lines{line, "next"}))
          << length << " bytes, end " << static_cast<int>(end[0]);
    }
  }
}

// A CR at the end of one 64 KiB read and its LF at the start of the next are one line end.
TEST(InputFileTest, CrLfAcrossTwoReads) {
  const std::string first(64 * 1024 - 1, 'x');
  EXPECT_EQ(lines_of(first + "\r\nsecond\r\n"), (Lines{first, "second"}));
}

}  // namespace
}  // namespace memora
