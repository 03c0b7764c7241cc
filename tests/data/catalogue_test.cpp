/*
 * Checks how index.dat lines are read, first one line at a time and then as a sequence. The
 * catalogue functions take a single line and cut fields from it by byte position, with no
 * knowledge of its neighbours. IndexLineReader adds that knowledge: it is fed lines in file order
 * through next(), which classifies each by what came before, and at_end() tells whether the lines
 * so far reach the screen height. A reader therefore carries state, and each sequence here starts
 * with a fresh one.
 */
#include "data/catalogue.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "data/index_lines.hpp"

namespace memora {
namespace {

TEST(Catalogue, ScreenHeightComesFromBytes16And17) {
  EXPECT_EQ(screen_height_from_header("screen height: 25"), 25);
  // Byte 16 is a blank and byte 17 the digit, so a one-digit height may be padded on the left;
  // text after byte 17 is ignored.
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

  // The title overlaps the file field: both start at byte 7, but the field stops after 48 bytes
  // and the title after 72, so "beyond" is in neither.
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
  // The count sits in bytes 2 to 5: a leading blank is accepted, text without digits gives 0
  // instead of rejecting the line, and a small l works like a capital.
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
  // The inserted blanks belong to the title alone; the file field must stay free of them.
  EXPECT_EQ(entry->file_field, std::string(18, 'n'));
  // Bytes 55 to 78 follow the six blanks.
  entry = parse_entry_line("L0100  ABCD " + std::string(42, 'n') + std::string(30, 's'));
  ASSERT_TRUE(entry);
  // 42 + 6 + 24 makes 72 bytes, the same title width as a # line; the last six of the 30 s are
  // dropped.
  EXPECT_EQ(entry->title, std::string(42, 'n') + "      " + std::string(24, 's'));
}

TEST(Catalogue, OtherLinesAreMalformed) {
  // The kind is decided by the very first byte, so a leading blank spoils an otherwise good entry.
  for (const char* line : {"", " #0001 a.dat", "X0001 a.dat"}) {
    EXPECT_FALSE(parse_entry_line(line)) << '"' << line << '"';
  }
  EXPECT_TRUE(is_comment_line(";anything"));
  EXPECT_FALSE(is_comment_line(" ;not a comment"));
}

TEST(Catalogue, LayoutableScreenHeights) {
  EXPECT_FALSE(screen_height_can_be_laid_out(6));
  EXPECT_TRUE(screen_height_can_be_laid_out(7));
  EXPECT_TRUE(screen_height_can_be_laid_out(99));
  EXPECT_FALSE(screen_height_can_be_laid_out(100));
  // 0 is also what a header too short to hold a height yields.
  EXPECT_FALSE(screen_height_can_be_laid_out(0));
}

// Each line's kind and fault by its place: comments anywhere, the two header lines after any
// comments, and then entries; an empty or unknown line only counts as a fault after the headers.
TEST(IndexLines, KindsAndFaultsByPlace) {
  struct Case {
    const char* line;
    IndexLineKind kind;
    IndexFault fault;
  };
  const std::vector<Case> cases = {
      {";comment before the title", IndexLineKind::comment, IndexFault::none},
      {"", IndexLineKind::title, IndexFault::none},  // an empty title is a title
      {";between the header lines", IndexLineKind::comment, IndexFault::none},
      {"Screen height: 24", IndexLineKind::screen_height, IndexFault::none},
      {"#0001 a.dat", IndexLineKind::entry, IndexFault::none},
      {"L0012  0002 b.dat", IndexLineKind::entry, IndexFault::none},
      {";", IndexLineKind::comment, IndexFault::none},
      {"", IndexLineKind::not_an_entry, IndexFault::empty_line_among_entries},
      {"x.dat", IndexLineKind::not_an_entry, IndexFault::entry_of_no_kind},
      {"#0003 c.dat", IndexLineKind::entry, IndexFault::none},
  };
  IndexLineReader reader;
  int number = 0;
  for (const Case& c : cases) {
    IndexLine read = reader.next(c.line);
    // Comments and faulty lines are counted too: the first entry here is number 5, after two
    // comments and two headers.
    EXPECT_EQ(read.number, ++number);
    EXPECT_EQ(read.kind, c.kind) << c.line;
    EXPECT_EQ(read.fault, c.fault) << c.line;
    EXPECT_EQ(read.entry.has_value(), c.kind == IndexLineKind::entry) << c.line;
    if (read.entry) {
      EXPECT_EQ(read.entry->line_number, number);
    }
  }
  // Faults of single lines do not carry over to the end, which only depends on both headers having
  // been read.
  EXPECT_EQ(reader.at_end(), IndexFault::none);
}

TEST(IndexLines, ScreenHeightAndEarlyEnd) {
  for (int height : {6, 7, 99}) {
    IndexLineReader reader;
    reader.next("title");
    // Asking at_end() early does not disturb the reader; the next line is still taken as the
    // screen height.
    EXPECT_EQ(reader.at_end(), IndexFault::ends_before_screen_height);
    std::string digits = height < 10 ? " " + std::to_string(height) : std::to_string(height);
    IndexLine read = reader.next("Screen height: " + digits);
    EXPECT_EQ(read.screen_height, height);
    EXPECT_EQ(read.fault == IndexFault::screen_height_cannot_be_laid_out,
              !screen_height_can_be_laid_out(height));
    // A height of 6 is reported with its own line, and the header still counts as present.
    EXPECT_EQ(reader.at_end(), IndexFault::none);
  }
  // An entry-like line in a header's place is a header.
  IndexLineReader reader;
  EXPECT_EQ(reader.next("#0001 a.dat").kind, IndexLineKind::title);
  EXPECT_EQ(reader.next("#0002 b.dat").kind, IndexLineKind::screen_height);
  EXPECT_EQ(reader.next("#0003 c.dat").kind, IndexLineKind::entry);
}

}  // namespace
}  // namespace memora
