#include "textfile/output_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scenario.hpp"
#include "support/text_difference.hpp"
#include "textfile/failure.hpp"

namespace memora {
namespace {

class OutputFileTest : public ::testing::Test {
 protected:
  testing::Scenario dir;
  OutputFile file;
};

TEST_F(OutputFileTest, LinesEndInCrLfAndBreakAfter120Bytes) {
  file.create("temp\\out.001");
  EXPECT_EQ(file.write_line("short"), 1);
  EXPECT_EQ(file.write_line(std::string(130, 'x')), 2);
  EXPECT_EQ(file.write_line(std::string(120, 'y')), 2);  // the break, then the line end
  file.close();
  EXPECT_SAME_TEXT(dir.read_bytes("temp/OUT.001"), "short\r\n" + std::string(120, 'x') + "\r\n" +
                                                       std::string(10, 'x') + "\r\n" +
                                                       std::string(120, 'y') + "\r\n\r\n");
}

// A line made in place is written as write_line writes the same bytes: short lines of any bytes
// as they are, those of the width or more broken, one after a part continued; across the
// block's end too, with every line of the room's size.
TEST_F(OutputFileTest, LinesMadeInPlaceAreWrittenAsWholeLines) {
  const std::vector<std::string> texts = {"",
                                          "plain",
                                          "tab\there",
                                          "cr\rin the middle",
                                          "\b\bbackspaces first",
                                          std::string(119, 'a'),
                                          std::string(120, 'b'),
                                          std::string(OutputFile::kLineRoom - 2, 'c') + "\t\b"};
  OutputFile made;
  file.create("temp\\whole.001");
  made.create("temp\\made.001");
  for (int round = 0; round < 300; ++round) {
    for (const std::string& text : texts) {
      if (round % 7 == 3) {
        file.write_part("part ");
        made.write_part("part ");
      }
      char* at = made.line_room();
      text.copy(at, text.size());
      ASSERT_EQ(made.end_line_at(at + text.size()), file.write_line(text)) << text;
    }
  }
  file.close();
  made.close();
  EXPECT_SAME_TEXT(dir.read_bytes("temp/MADE.001"), dir.read_bytes("temp/WHOLE.001"));
}

TEST_F(OutputFileTest, CreatingEmptiesAnExistingFile) {
  dir.write_bytes("temp/OLD.TMP", "old content\r\n");
  file.create("temp\\old.tmp");
  file.close();
  EXPECT_EQ(dir.read_bytes("temp/OLD.TMP"), "");
}

TEST_F(OutputFileTest, RefusesToWriteOutsideTemp) {
  for (const char* name : {"out.001", "temp\\..\\out.001", "/tmp/out.001"}) {
    try {
      file.create(name);
      ADD_FAILURE() << name << " was created";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), 'F') << name;
    }
  }
  EXPECT_FALSE(dir.exists("out.001"));
  EXPECT_FALSE(dir.exists("OUT.001"));
}

TEST_F(OutputFileTest, MissingTempFailsWithF) {
  std::filesystem::remove(dir.directory() / "temp");
  try {
    file.create("temp\\x.001");
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), 'F');
  }
  EXPECT_FALSE(dir.exists("temp"));  // never created
}

TEST_F(OutputFileTest, AnOpenFileIsWrittenOutWhenDestroyed) {
  {
    OutputFile scoped;
    scoped.create("temp\\kept.001");
    scoped.write_line("kept");
  }
  EXPECT_EQ(dir.read_bytes("temp/KEPT.001"), "kept\r\n");
}

// Removing and renaming in temp/: a missing file is nothing to remove, and a rename replaces a
// link under the new name, never the file it leads to.
TEST_F(OutputFileTest, RemovesAndRenamesOnlyInTemp) {
  file.remove("temp\\gone.tmp");
  dir.write_bytes("temp/OLD.TMP", "old\r\n");
  file.remove("temp\\old.tmp");
  EXPECT_FALSE(dir.exists("temp/OLD.TMP"));

  dir.write_bytes("elsewhere.txt", "kept");
  std::filesystem::create_symlink("../elsewhere.txt", dir.directory() / "temp" / "DECK.TMP");
  file.create("temp\\deck.tmp.new");
  file.write_line("new");
  file.close();
  file.rename("temp\\deck.tmp.new", "temp\\deck.tmp");
  EXPECT_FALSE(std::filesystem::is_symlink(dir.directory() / "temp" / "DECK.TMP"));
  EXPECT_EQ(dir.read_bytes("temp/DECK.TMP"), "new\r\n");
  EXPECT_FALSE(dir.exists("temp/DECK.TMP.NEW"));
  EXPECT_EQ(dir.read_bytes("elsewhere.txt"), "kept");

  for (auto action : {+[](OutputFile& f) { f.remove("x.tmp"); },
                      +[](OutputFile& f) { f.rename("temp\\deck.tmp", "deck.dat"); }}) {
    try {
      action(file);
      ADD_FAILURE() << "a file outside temp/ was removed or written";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), 'F');
    }
  }
  EXPECT_EQ(dir.read_bytes("temp/DECK.TMP"), "new\r\n");
}

}  // namespace
}  // namespace memora
