/*
 * Exercises index.dat as an object that is made fresh or parsed from bytes, changed in memory by
 * put_entry and set_screen_height, and read back through bytes(). The tests mostly compare whole
 * byte strings, so padding, CRLF line ends and CP932 titles all count. The last ones cover
 * incomplete files, which are completed, and malformed ones, which are refused.
 */
#include "import/collection/index_file.hpp"

#include <gtest/gtest.h>

#include "data/catalogue.hpp"
#include "encoding/cp932.hpp"

namespace memora::import {
namespace {

// The last line gets its CRLF too, and an empty string gives an empty line, which the refusal test
// relies on.
std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(IndexFile, FreshOneHasTitleAndScreenHeight) {
  IndexFile index = IndexFile::fresh(kDefaultScreenHeight);
  EXPECT_EQ(index.bytes(), "MEMORA collection\r\nScreen height: 24\r\n");
  EXPECT_EQ(screen_height_from_header("Screen height: 24"), 24);
  // A height of one digit is padded to two columns, so the line keeps its length.
  index.set_screen_height(7);
  EXPECT_EQ(index.bytes(), "MEMORA collection\r\nScreen height:  7\r\n");
  EXPECT_EQ(index.screen_height(), 7);
}

TEST(IndexFile, EntriesAreAddedWithTheNextLabelAndLinedUp) {
  IndexFile index = IndexFile::fresh(24);
  EXPECT_EQ(index.put_entry("words.dat", "Words").label, "0001");
  PutEntry second = index.put_entry("a-rather-long-name.dat", utf8_to_cp932("単語"));
  EXPECT_TRUE(second.added);
  EXPECT_EQ(second.label, "0002");
  // File names are padded to 12 columns and followed by a space: the 9 bytes of words.dat get 4
  // spaces, while a longer name gets just one.
  EXPECT_EQ(index.bytes(),
            crlf({"MEMORA collection", "Screen height: 24", "#0001 words.dat    Words",
                  "#0002 a-rather-long-name.dat " + utf8_to_cp932("単語")}));
  std::optional<CatalogueEntry> entry = parse_entry_line("#0001 words.dat    Words");
  EXPECT_EQ(entry->file_field.substr(0, 9), "words.dat");
}

TEST(IndexFile, ReplacingAnEntryKeepsItsLabelAndEveryOtherByte) {
  std::string original =
      crlf({"; my collection", "Title", "; height", "Screen height: 25 rows",
            "#0007 other.dat  Other", "L0012  0042 WORDS.DAT  Old title", "; end"});
  IndexFile index = IndexFile::from_bytes(original);
  // The name matches WORDS.DAT whatever its case. The entry keeps label 0042 and its place, but
  // its line is rewritten in the "#" form.
  PutEntry entry = index.put_entry("words.dat", "New title");
  EXPECT_FALSE(entry.added);
  EXPECT_EQ(entry.label, "0042");
  EXPECT_EQ(index.bytes(),
            crlf({"; my collection", "Title", "; height", "Screen height: 25 rows",
                  "#0007 other.dat  Other", "#0042 words.dat    New title", "; end"}));
  // Numbering goes on from 0042, although the file has only two entries.
  EXPECT_EQ(index.put_entry("more.dat", "").label, "0043");
  index.set_screen_height(30);
  EXPECT_EQ(index.screen_height(), 30);
  EXPECT_NE(index.bytes().find("Screen height: 30 rows\r\n"), std::string::npos);
}

TEST(IndexFile, TitleEndsByByte78NeverInsideACharacter) {
  IndexFile index = IndexFile::fresh(24);
  std::string title;
  for (int i = 0; i < 40; ++i) title += utf8_to_cp932("語");
  index.put_entry("w.dat", title);
  std::string line = index.bytes().substr(index.bytes().rfind("#0001"));
  line.resize(line.size() - 2);
  // "#0001 " and 13 bytes of file name leave 59 bytes: 29 characters.
  EXPECT_EQ(line.size(), 6u + 13u + 58u);
  // Each of the 29 characters kept takes two bytes in CP932 but three in UTF-8.
  EXPECT_EQ(cp932_to_utf8(line.substr(19)), std::string(cp932_to_utf8(title)).substr(0, 29 * 3));
}

TEST(IndexFile, MissingHeaderLinesAndLineEndsAreSupplied) {
  EXPECT_EQ(IndexFile::from_bytes("").bytes(), "MEMORA collection\r\nScreen height: 24\r\n");
  // A line that begins with a semicolon is not taken for the title, so both header lines are added
  // after it.
  EXPECT_EQ(IndexFile::from_bytes("; only\n").bytes(),
            "; only\r\nMEMORA collection\r\nScreen height: 24\r\n");
  EXPECT_EQ(IndexFile::from_bytes("My title").bytes(), "My title\r\nScreen height: 24\r\n");
  // "h: 24" already serves as the height line, whatever its wording, so only the line ends change.
  EXPECT_EQ(IndexFile::from_bytes("t\nh: 24\n#0001 a.dat").bytes(),
            "t\r\nh: 24\r\n#0001 a.dat\r\n");
}

TEST(IndexFile, ListsWhatMemoraNamesWorkFilesAfter) {
  IndexFile index = IndexFile::from_bytes(
      crlf({"t", "Screen height: 24", "#0001 Vocab.old.dat x", "L0001  0002 sub/kanji.dat",
            "#0003  no-name", "#0004 .hidden.dat"}));
  // The base name drops the folder, stops at the first dot and is in capitals, while data_file
  // keeps the entry's own spelling. The last two entries yield nothing.
  std::vector<ListedFile> listed = index.listed_files();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].data_file, "Vocab.old.dat");
  EXPECT_EQ(listed[0].base_name, "VOCAB");
  EXPECT_EQ(listed[1].base_name, "KANJI");
}

TEST(IndexFile, WhatMemoraRefusesIsRefusedWithItsLine) {
  struct Case {
    std::string bytes;
    const char* message;
  };
  // The NUL case passes its length, 13, because a string built from the bare literal would end at
  // the NUL.
  for (const Case& c : std::vector<Case>{
           {crlf({"t", "Screen height: 24", "#0001 a.dat x", ""}) + "#0002 b.dat y\r\n",
            "index.dat:4: an empty line"},
           {crlf({"t", "Screen height: 24", "bad line"}), "index.dat:3: a line that begins"},
           {crlf({"t", "Screen height: 24", std::string("#0001 a.dat\0x", 13)}),
            "index.dat:3: a NUL byte"}}) {
    try {
      IndexFile::from_bytes(c.bytes);
      ADD_FAILURE() << "accepted " << c.message;
    } catch (const std::runtime_error& error) {
      // rfind from position 0 tests for a prefix, so the rest of the message may vary.
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
    }
  }
}

}  // namespace
}  // namespace memora::import
