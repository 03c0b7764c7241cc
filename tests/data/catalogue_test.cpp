/*
 * Pins the byte columns from which catalogue lines are read: the screen height in the header, and
 * the label, file field, title and line count in an entry. The functions are called directly on
 * literals, so the tests share no state. An entry line of neither form gives an empty optional, so
 * tests assert the entry before they dereference it.
 */
#include "data/catalogue.hpp"

#include <gtest/gtest.h>

namespace memora {
namespace {

TEST(Catalogue, ScreenHeightComesFromBytes16And17) {
  EXPECT_EQ(screen_height_from_header("screen height: 25"), 25);
  // The blank at byte 16 is skipped and the 8 at byte 17 counts; in the next case the "x" ends the
  // number after 2.
  EXPECT_EQ(screen_height_from_header("screen height:  8 rows"), 8);
  EXPECT_EQ(screen_height_from_header("screen height: 2x"), 2);
  EXPECT_EQ(screen_height_from_header("screen height: "), 0);   // 15 bytes
  EXPECT_EQ(screen_height_from_header("screen height: 7"), 7);  // byte 17 absent
}

TEST(Catalogue, HashEntryLines) {
  std::optional<CatalogueEntry> entry = parse_entry_line("#0001 eigo1.dat");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->label, "0001");
  EXPECT_EQ(entry->file_field, "eigo1.dat");
  EXPECT_EQ(entry->title, "eigo1.dat");
  EXPECT_EQ(entry->expected_line_count, 0);

  // The f's fill bytes 7 to 54 and the t's bytes 55 to 78, so "beyond" starts at byte 79 and is
  // cut from the title.
  std::string long_line = "#0002 " + std::string(48, 'f') + std::string(24, 't') + "beyond";
  entry = parse_entry_line(long_line);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->file_field, std::string(48, 'f'));
  EXPECT_EQ(entry->title, std::string(48, 'f') + std::string(24, 't'));
}

TEST(Catalogue, LEntryLinesCarryAnExpectedLineCount) {
  struct Case {
    const char* line;
    int expected_line_count;
  };
  // The count stands in bytes 2 to 5, where a leading blank is allowed and text without digits
  // gives 0.
  for (const Case& c : {Case{"L1000  0001 a.dat", 1000}, Case{"L 850  0001 a.dat", 850},
                        Case{"Labcd  0001 a.dat", 0}, Case{"l0042  0001 a.dat", 42}}) {
    std::optional<CatalogueEntry> entry = parse_entry_line(c.line);
    ASSERT_TRUE(entry) << c.line;
    EXPECT_EQ(entry->expected_line_count, c.expected_line_count) << c.line;
    EXPECT_EQ(entry->label, "0001") << c.line;
  }
  // A 30-byte line: the title is bytes 13 to 30 and then the six blanks, always inserted.
  std::optional<CatalogueEntry> entry = parse_entry_line("L0100  ABCD " + std::string(18, 'n'));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->title, std::string(18, 'n') + "      ");
  EXPECT_EQ(entry->file_field, std::string(18, 'n'));
  // Bytes 55 to 78 follow the six blanks.
  entry = parse_entry_line("L0100  ABCD " + std::string(42, 'n') + std::string(30, 's'));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->title, std::string(42, 'n') + "      " + std::string(24, 's'));
}

TEST(Catalogue, OtherLinesAreMalformed) {
  // The first byte alone selects the form, so one leading blank spoils an otherwise good line.
  for (const char* line : {"", " #0001 a.dat", "X0001 a.dat"}) {
    EXPECT_FALSE(parse_entry_line(line)) << '"' << line << '"';
  }
  EXPECT_TRUE(is_comment_line(";anything"));
  EXPECT_FALSE(is_comment_line(" ;not a comment"));
}

TEST(Catalogue, LayoutableScreenHeights) {
  // Both limits, 7 and 99, are included; 0, the result for a header without a height, is refused.
  EXPECT_FALSE(screen_height_can_be_laid_out(6));
  EXPECT_TRUE(screen_height_can_be_laid_out(7));
  EXPECT_TRUE(screen_height_can_be_laid_out(99));
  EXPECT_FALSE(screen_height_can_be_laid_out(100));
  EXPECT_FALSE(screen_height_can_be_laid_out(0));
}

}  // namespace
}  // namespace memora
