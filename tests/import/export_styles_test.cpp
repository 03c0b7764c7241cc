// Each kind of file people keep their cards in, from tests/import/fixtures/exports, imported as
// a learner expects to study it, with memora-check silent on the result.

#include <gtest/gtest.h>

#include "check/collection_check.hpp"
#include "encoding/cp932.hpp"
#include "import/collection/collection_import.hpp"
#include "import_fixture.hpp"
#include "support/scenario.hpp"

namespace memora::import {
namespace {

using Lines = std::vector<std::string>;

// file names both the fixture and the copy that is imported, so the importer sees the real
// extension.
struct ExportCase {
  const char* file;
  std::size_t questions;
  Lines first_card;       // from its question marker line to the next one
  const char* note = "";  // a part of the summary's note on the columns
};

// The DATA file's lines, decoded, without their CR LF line ends.
Lines data_lines(const memora::testing::Scenario& s, const std::string& name) {
  Lines lines;
  std::string bytes = s.read_bytes(name);
  std::size_t start = 0;
  // Only lines closed by CR LF are collected; start moves past both bytes each time.
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(cp932_to_utf8(bytes.substr(start, end - start)));
  }
  return lines;
}

class ExportStyles : public ::testing::TestWithParam<ExportCase> {};

// The source file lies in a folder of its own, so that the collection holds only what the import
// wrote when memora-check looks at it.
TEST_P(ExportStyles, ImportAsALearnerExpects) {
  const ExportCase& c = GetParam();
  testing::Folder sources;
  memora::testing::Scenario collection;  // the working directory memora-check looks at
  sources.write(c.file, testing::fixture(std::string("exports/") + c.file));
  ImportOptions options;
  options.directory = collection.directory();
  FileOutcome outcome = import_files({{(sources / c.file).string(), {}}}, options)[0];
  // The streamed message is evaluated only when the assertion fails, so findings[0] is not touched
  // for an imported file.
  ASSERT_TRUE(outcome.imported()) << c.file << ": " << outcome.findings[0].message;
  EXPECT_EQ(outcome.questions, static_cast<int>(c.questions)) << c.file;
  Lines lines = data_lines(collection, outcome.data_file);
  // The card is the range from its marker up to the next marker. In a deck of one question, such
  // as ruby-export.txt, the second search gives end(), and the card has to match everything up to
  // the end of the file.
  auto first = std::find(lines.begin(), lines.end(), "Q#0001#");
  auto second = std::find(lines.begin(), lines.end(), "Q#0002#");
  EXPECT_EQ(Lines(first, second), c.first_card) << c.file;
  std::string notes;
  for (const std::string& note : outcome.notes) notes += note + "; ";
  // Cases that leave note out pass whatever the notes say, since an empty string is found at
  // position 0 of any string.
  EXPECT_NE(notes.find(c.note), std::string::npos) << c.file << ": " << notes;

  check::Diagnostics diagnostics;
  // Each diagnostic becomes a failure with its own text, whatever its severity.
  check::check_collection(diagnostics);
  for (const check::Diagnostic& d : diagnostics.all()) ADD_FAILURE() << format_diagnostic(d, "");
}

// With several answer columns, the first stands bare and later ones carry their column name: in
// jlpt-n5.csv the reading is "たべる" alone, then comes "Meaning: to eat". Only the first card is
// compared line by line; the rest of a file is covered by its question count and by memora-check.
INSTANTIATE_TEST_SUITE_P(
    Files, ExportStyles,
    ::testing::Values(
        ExportCase{"jlpt-n5.csv",
                   2,
                   {"Q#0001#", "食べる", "A#", "たべる", "Meaning: to eat"},
                   "question \"Expression\", answer \"Reading\", \"Meaning\"; left out \"Tags\""},
        ExportCase{"vocabulary.tsv",
                   2,
                   {"Q#0001#", "学校", "A#", "がっこう", "意味: school",
                    "例文: 学校(がっこう)に行(い)く。"}},
        ExportCase{
            "numbered.csv", 3, {"Q#0001#", "犬", "A#", "dog"}, "left out column 1 (row numbers)"},
        ExportCase{"numbered-semicolon.csv", 2, {"Q#0001#", "apple", "A#", "りんご"}},
        ExportCase{"cloze-export.txt",
                   3,
                   {"Q#0001#", "[...]は日本の首都です。", "A#", "【東京】は日本の首都です。",
                    "[画像 tokyo.jpg]"}},
        ExportCase{"ruby-export.txt", 1, {"Q#0001#", "漢字(かんじ)", "A#", "kanji"}},
        ExportCase{"pipes.txt", 2, {"Q#0001#", "dog", "A#", "犬"}},
        ExportCase{"pipe-table.txt", 2, {"Q#0001#", "水", "A#", "water"}},
        ExportCase{"terms.txt", 3, {"Q#0001#", "bonjour", "A#", "hello"}},
        ExportCase{"really-tabs.csv", 3, {"Q#0001#", "palabra", "A#", "meaning, with a comma"}},
        ExportCase{"escaped-newlines.csv", 2, {"Q#0001#", "q1", "A#", "line one", "line two"}},
        ExportCase{"question-answer.md", 2, {"Q#0001#", "What is 水?", "A#", "water (みず)"}},
        ExportCase{"inline.md", 2, {"Q#0001#", "水", "A#", "water"}},
        ExportCase{
            "question-mark.md", 2, {"Q#0001#", "What is the capital of Japan?", "A#", "Tokyo"}},
        ExportCase{"blocks.md", 2, {"Q#0001#", "Front one", "more front", "A#", "Back one"}},
        ExportCase{"table.md", 2, {"Q#0001#", "見る", "A#", "みる", "意味: to see"}}));

TEST(ExportStyles, ClozeNumbersAndAPictureOnlyQuestionWithItsWarning) {
  testing::Folder sources;
  testing::Folder collection;
  sources.write("c.txt", testing::fixture("exports/cloze-export.txt"));
  ImportOptions options;
  options.directory = collection.path();
  FileOutcome outcome = import_files({{(sources / "c.txt").string(), {}}}, options)[0];
  ASSERT_TRUE(outcome.imported());
  Lines lines = collection.read_lines(outcome.data_file);
  auto second = std::find(lines.begin(), lines.end(), "Q#0002#");
  ASSERT_NE(second, lines.end());
  // Runs to the end of the file, so anything written after the third card fails too.
  EXPECT_EQ(Lines(second, lines.end()),
            (Lines{"Q#0002#", "東京は[国]の首都です。", "A#", "東京は【日本】の首都です。",
                   "[画像 tokyo.jpg]", "Q#0003#", "[画像 fuji.png]", "A#", "富士山"}));
  ASSERT_FALSE(outcome.warnings.empty());
  EXPECT_EQ(outcome.warnings[0].message,
            "2 pictures cannot be shown in MEMORA; each stands as [画像 NAME]");
}

TEST(ExportStyles, ColumnsChosenByNameOrNumber) {
  testing::Folder sources;
  testing::Folder collection;
  sources.write("n5.csv", testing::fixture("exports/jlpt-n5.csv"));
  ImportOptions options;
  options.directory = collection.path();
  // The order chosen here is the order on the card: the first column is the question, the others
  // form the answer. "meaning" finds the column "Meaning" in spite of its case, and "1" counts
  // from one, giving "Expression".
  options.delimited.columns = {"meaning", "1", "Reading"};
  FileOutcome outcome = import_files({{(sources / "n5.csv").string(), {}}}, options)[0];
  ASSERT_TRUE(outcome.imported()) << outcome.findings[0].message;
  Lines lines = collection.read_lines(outcome.data_file);
  auto first = std::find(lines.begin(), lines.end(), "Q#0001#");
  // Makes sure that first + 5 below stays within the lines.
  ASSERT_GE(lines.end() - first, 5);
  EXPECT_EQ(Lines(first, first + 5),
            (Lines{"Q#0001#", "to eat", "A#", "食べる", "Reading: たべる"}));
  // One unknown name refuses the whole file, although "Meaning" exists.
  options.delimited.columns = {"Meaning", "Example"};
  FileOutcome missing = import_files({{(sources / "n5.csv").string(), {}}}, options)[0];
  ASSERT_FALSE(missing.imported());
  EXPECT_EQ(missing.findings[0].message,
            "--columns: the file has no column \"Example\" (it has 4 columns, named in its first "
            "row)");
}

TEST(ExportStyles, MarkdownWithoutCardsNamesTheStyles) {
  testing::Folder sources;
  testing::Folder collection;
  sources.write("notes.md", "just some text\nwith no card\n");
  ImportOptions options;
  options.directory = collection.path();
  FileOutcome outcome = import_files({{(sources / "notes.md").string(), {}}}, options)[0];
  ASSERT_FALSE(outcome.imported());
  // Only this part of the message is fixed, so its other wording can change without breaking the
  // test.
  EXPECT_NE(outcome.findings[0].message.find("\"Q:\" and \"A:\" lines"), std::string::npos);
}

}  // namespace
}  // namespace memora::import
