/*
 * Runs the whole collection check on small collections written to disk and compares what it
 * reports. A test writes index.dat and its DATA files through the scenario, then calls findings()
 * for the full messages or locations() for file, line and severity alone. Both start a new check
 * at each call, so a test can change a file and ask again. The comparisons are of whole lists, so
 * an extra finding, a lost one or a changed order fails the test. Most rules are tables of cases
 * run by a parameterised fixture, and the limits are tried on both sides.
 */
#include "check/collection_check.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "check/check_output.hpp"
#include "support/scenario.hpp"

namespace memora::check {
namespace {

using memora::testing::Scenario;
using memora::testing::sjis;

// Each finding as "file:line: error: message", as the command prints it for a UTF-8 locale.
std::vector<std::string> findings() {
  // A new collector for each call: findings of an earlier call in the same test would otherwise be
  // counted again.
  Diagnostics diagnostics;
  check_collection(diagnostics);
  std::vector<std::string> lines;
  // shown() is the list as the user gets it, cut off for a file with very many findings and with a
  // note in their place, so its size can differ from errors().
  for (const Diagnostic& d : diagnostics.shown()) {
    lines.push_back(shown_diagnostic(d, "", TerminalCharset::utf8));
  }
  return lines;
}

// The "file:line: severity" part of each finding.
std::vector<std::string> locations() {
  std::vector<std::string> result;
  for (const std::string& finding : findings()) {
    // The second ": " ends the severity. In "a.dat:12: error: m" the colon before 12 has no blank
    // after it and does not count, so the cut leaves "a.dat:12: error"; a finding without a line,
    // "temp/: error: m", is cut to "temp/: error" in the same way.
    std::size_t severity_end = finding.find(": ", finding.find(": ") + 2);
    result.push_back(finding.substr(0, severity_end));
  }
  return result;
}

using Locations = std::vector<std::string>;

// A collection with one DATA file a.dat, listed on line 3 of index.dat.
class CheckTest : public ::testing::Test {
 protected:
  // Two header lines come before the entries, so entry n of an index written this way stands on
  // line n + 2. A test that needs other entries writes the index again.
  void SetUp() override { scenario_.write_index(25, {"#0001 a.dat  sample"}); }
  // Element n of lines, counted from 0, is line n + 1 of a.dat, which is how the expected line
  // numbers are found. A second call in a test replaces the file.
  void data(const std::vector<std::string>& lines) { scenario_.write_data("a.dat", lines); }

  // GoogleTest builds a new fixture object for each test, so each starts with a scenario of its
  // own.
  Scenario scenario_;
};

// The examples must stay free of warnings too, not just of errors: a change that adds a rule may
// need a change to them.
TEST(SampleCollection, HasNothingToReport) {
  std::filesystem::path previous = std::filesystem::current_path();
  // check_collection takes no directory and looks in the current one. That belongs to the whole
  // process, so it is put back before the result is compared, and the tests that follow do not
  // start among the examples.
  std::filesystem::current_path(MEMORA_EXAMPLES_DIR);
  std::vector<std::string> found = findings();
  std::filesystem::current_path(previous);
  EXPECT_EQ(found, std::vector<std::string>{});
}

// A question with no text and an answer with no text are both allowed: question 0002 is two marker
// lines and nothing else. Text before the first question is allowed as well.
TEST_F(CheckTest, SoundCollectionHasNothingToReport) {
  data({"preamble", "Q#0001#", "question", "A#", "answer", "Q#0002#", "A#"});
  EXPECT_EQ(locations(), Locations{});
}

// Lines of a.dat and the findings they must give, in order; an empty list means that the file is
// sound. what is printed when the case fails.
struct DataCase {
  const char* what;
  std::vector<std::string> lines;
  Locations expected;
};

// Several tables below run through this one test body, each under its own prefix, so a failing
// case is named by its table and its number there.
class DataFileCases : public CheckTest, public ::testing::WithParamInterface<DataCase> {};

// The order counts: a finding about the file as a whole, such as "a.dat: warning" for one without
// questions, is expected before those that have a line.
TEST_P(DataFileCases, ReportsAtTheLineAtFault) {
  data(GetParam().lines);
  EXPECT_EQ(locations(), GetParam().expected) << GetParam().what;
}

// Two widths meet here. The viewer shows 80 bytes, so 81 is the first width warned of, and a
// work-file line breaks at 120; at 119 and at 120 there is still one warning for the line. Widths
// are bytes in CP932, so the number 一二 is four bytes and passes, while 12 is two and 00003 five. A
// line with several control bytes also gets one warning, and a missing answer is reported at its
// question's marker line, not where the answer was expected.
INSTANTIATE_TEST_SUITE_P(
    Structure, DataFileCases,
    ::testing::Values(
        DataCase{"80 bytes fit the viewer", {"Q#0001#", std::string(80, 'x'), "A#"}, {}},
        DataCase{"81 bytes are wider than the viewer",
                 {"Q#0001#", "q", "A#", std::string(81, 'x')},
                 {"a.dat:4: warning"}},
        DataCase{"119 bytes fit a work-file line, not the viewer",
                 {"Q#0001#", std::string(119, 'x'), "A#"},
                 {"a.dat:2: warning"}},
        DataCase{
            "120 bytes are broken", {"Q#0001#", std::string(120, 'x'), "A#"}, {"a.dat:2: warning"}},
        DataCase{"the preamble and marker lines are never shown",
                 {std::string(81, 'x'), "\f", "Q#0001#", "A#" + std::string(100, 'x') + "#"},
                 {}},
        DataCase{"control bytes in question and answer text",
                 {"Q#0001#", "a\tb", "A#", "x\x1b[2Jy\x7f"},
                 {"a.dat:2: warning", "a.dat:4: warning"}},
        DataCase{"no answer before the next question",
                 {"Q#0001#", "q", "Q#0002#", "A#"},
                 {"a.dat:1: error"}},
        DataCase{"no answer before the end", {"Q#0001#", "A#", "Q#0002#", "q"}, {"a.dat:3: error"}},
        DataCase{"answer marker in the preamble", {"A#", "Q#0001#", "A#"}, {"a.dat:1: error"}},
        DataCase{"second answer marker", {"Q#0001#", "A#", "a", "A#x#"}, {"a.dat:4: error"}},
        DataCase{"question numbers that are not four bytes",
                 {"Q#12#", "A#", "Q#00003#", "A#", "Q#", "A#", "Q#一二#", "A#"},
                 {"a.dat:1: warning", "a.dat:3: warning", "a.dat:5: warning"}},
        DataCase{"no questions at all", {"just text"}, {"a.dat: warning"}}));

// Text before the first question that reads as a card of memora-import's styles is lost to the
// learner, unless memora-import wrote the file and named it when it did.
INSTANTIATE_TEST_SUITE_P(
    PreambleCards, DataFileCases,
    ::testing::Values(
        DataCase{"a heading, a Q: line and a question::answer line",
                 {"notes", "## 山", "mountain", "Q: cat", "猫::cat", "Q#0001#", "A#"},
                 {"a.dat:2: warning"}},
        DataCase{"prose, a hashtag and a triple colon",
                 {"notes: see below", "#tag", "x:::y", "Q#0001#", "A#"},
                 {}},
        DataCase{"cards after the first question are its text",
                 {"Q#0001#", "## 山", "A#", "Q: cat", "猫::cat"},
                 {}},
        DataCase{"the preamble of an import",
                 {"Imported by memora-import from:", "  /home/u/notes.md",
                  "Edit that file and import it again: changes made here are lost at the next one.",
                  "## 山", "Q#0001#", "A#"},
                 {}}));

TEST_F(CheckTest, PreambleThatReadsAsCardsIsOneWarning) {
  data({"## 山", "Q: cat", "Q#0001#", "A#"});
  EXPECT_EQ(findings(), std::vector<std::string>{
                            "a.dat:1: warning: text before the first question reads as a card (a "
                            "heading, a \"Q:\" line or \"question::answer\"), 2 such lines, but "
                            "MEMORA never shows it; give each card a question marker line "
                            "(Q#nnnn#) and an answer marker line (A#), or import its source with "
                            "memora-import"});
}

// A line meant as a marker line but read as text is reported where it stands, instead of the
// error about a later line that follows from it.
INSTANTIATE_TEST_SUITE_P(
    NearMissMarkers, DataFileCases,
    ::testing::Values(
        DataCase{"a blank after the closing \"#\"",
                 {"Q#0001#", "A#", "a", "Q#0002# ", "q", "A#", "a"},
                 {"a.dat:4: warning"}},
        DataCase{"a lower-case q", {"Q#0001#", "A#", "q#0002#", "A#"}, {"a.dat:3: warning"}},
        DataCase{"a lower-case a", {"Q#0001#", "q", "a#", "answer"}, {"a.dat:3: warning"}},
        DataCase{"full-width letters and #",
                 {"Ｑ＃０００１＃", "ａ＃"},
                 {"a.dat: warning", "a.dat:1: warning", "a.dat:2: warning"}},
        DataCase{"a blank before the marker",
                 {" Q#0001#", "A#"},
                 {"a.dat: warning", "a.dat:1: warning"}},
        DataCase{"no closing \"#\"", {"Q#0001", "A#"}, {"a.dat: warning", "a.dat:1: warning"}},
        DataCase{"a guessed question needs no answer",
                 {"Q#0001#", "A#", "Q#0002", "Q#0003#", "A#"},
                 {"a.dat:3: warning"}},
        DataCase{"an answer is guessed only where the question has none",
                 {"a# x#", "Q#0001#", "A#", "a#", "Q#0002#", "q", "A# "},
                 {"a.dat:7: warning"}},
        DataCase{"lines that only begin like a marker",
                 {"Q#0001#", "Q# is a language", "C#", "A#", "a#b", "q", "A#x"},
                 {}}));

TEST_F(CheckTest, WarningsSayWhatIsWrongWhereItIs) {
  data({"Q#0001#", "A#", "Q#0002# ", "A#", "q#0003#", "A#", "Ｑ＃０００４＃", "A#", "Q#12#",
        std::string(90, 'x'), "A#", "ok\tnot\x1b[2J"});
  EXPECT_EQ(findings(),
            (std::vector<std::string>{
                "a.dat:3: warning: read as a text line, not as a question marker line (Q#nnnn#): "
                "a blank after the closing \"#\"",
                "a.dat:5: warning: read as a text line, not as a question marker line (Q#nnnn#): "
                "a lower-case \"q\"",
                "a.dat:7: warning: read as a text line, not as a question marker line (Q#nnnn#): "
                "full-width characters",
                "a.dat:9: warning: question number \"12\" is 2 bytes, not 4; the question list "
                "shows \"12#\"",
                "a.dat:10: warning: line is 90 bytes wide; the viewer shows only its first 80 "
                "bytes (a full-width character takes 2)",
                "a.dat:12: warning: control byte 0x09 (tab) at column 3 (2 in the line); the "
                "viewer shows text only, so the line will not look as it does in an editor"}));
}

// A question of the given number of lines: marker, one text line, answer marker, answer lines.
std::vector<std::string> question_of(int lines) {
  // Starts from the three lines a question has here and fills up with answer lines, so
  // question_of(400) has 397 lines "a" after its answer marker. lines must be at least 3, as
  // resize would cut the markers off below that.
  std::vector<std::string> question = {"Q#0001#", "q", "A#"};
  question.resize(static_cast<std::size_t>(lines), "a");
  return question;
}

// A file with a fault on every line (a binary file) gives its first findings in line order,
// then one note of the rest; the rest still count.
TEST_F(CheckTest, FindingsOfOneFileStopAtAHundredWithANoteOfTheRest) {
  std::string bytes = "Q#0001#\r\n";
  for (int n = 0; n < 150; ++n) bytes += "\x80 not text\r\n";
  bytes += "A#\r\nanswer\r\nA#\r\n";  // a second answer marker line: line 154
  scenario_.write_bytes("a.dat", bytes);
  Diagnostics diagnostics;
  check_collection(diagnostics);
  // 150 bad bytes and the second answer marker: the count goes on after the display has stopped.
  EXPECT_EQ(diagnostics.errors(), 151);
  EXPECT_TRUE(diagnostics.has_errors());
  std::vector<std::string> found = findings();
  ASSERT_EQ(found.size(), 101u);
  EXPECT_EQ(found[0].rfind("a.dat:2: error: byte 0x80 at column 1", 0), 0u) << found[0];
  EXPECT_EQ(found[99].rfind("a.dat:101: error: ", 0), 0u) << found[99];
  EXPECT_EQ(found[100], "a.dat: note: ... and 51 more (51 errors, 0 warnings)");
}

TEST_F(CheckTest, WorkFileLineNumbersAbove65535) {
  // A reuse reads every digit of a line count, up to 65535.
  data(question_of(65535));
  // Each of these short lines takes one work-file line, so the last one has the number 65535, the
  // highest allowed; one line more is reported at itself.
  EXPECT_EQ(locations(), Locations{});
  data(question_of(65536));
  EXPECT_EQ(locations(), (Locations{"a.dat:65536: error"}));
}

// Work-file lines are counted as the conversion breaks them: a backspace takes a column back, so
// a line of 118 bytes, two backspaces and three bytes takes one work-file line, though 121 of its
// bytes take a column (its control bytes and its length are warned of where it stands).
TEST_F(CheckTest, WorkFileLinesAreCountedAsTheConversionBreaksThem) {
  std::vector<std::string> lines = question_of(65535);
  // The column goes to 118, back to 116 and on to 119, one short of the width, so there is no
  // break and the total stays at 65535. Counting 121 bytes without the backspaces would add a line
  // and give a false error. The two warnings expected are one for the control bytes and one for a
  // line wider than 80.
  lines[10] = std::string(118, 'a') + "\b\b" + "bbb";
  data(lines);
  EXPECT_EQ(locations(), (Locations{"a.dat:11: warning", "a.dat:11: warning"}));
  // A line of 120 bytes that take a column is broken once, as the conversion breaks it.
  lines[10] = std::string(120, 'a');
  data(lines);
  EXPECT_EQ(locations(), (Locations{"a.dat:11: warning", "a.dat:65535: error"}));
}

TEST_F(CheckTest, MoreThan999WorkFiles) {
  // Questions of 400 lines each: every question after the first begins a work file.
  std::vector<std::string> lines;
  // 1000 questions need 1000 work files, one more than the three digits of a name such as A.001
  // can number from 1.
  for (int q = 0; q < 1000; ++q) {
    std::vector<std::string> question = question_of(400);
    lines.insert(lines.end(), question.begin(), question.end());
  }
  data(lines);
  // The error is at the marker of the question that needs the thousandth file: 999 * 400 + 1 =
  // 399601.
  EXPECT_EQ(locations(), Locations{"a.dat:399601: error"});
  // Without the last question 999 files are enough, the most that is allowed.
  lines.resize(lines.size() - 400);
  data(lines);
  EXPECT_EQ(locations(), Locations{});
}

// Like DataCase, but with the bytes of the whole file, line ends included, for faults that a list
// of text lines cannot express.
struct BytesCase {
  const char* what;
  std::string bytes;
  Locations expected;
};

// Kept apart from DataFileCases because the file is written as raw bytes, with nothing converted
// or added.
class DataFileBytes : public CheckTest, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(DataFileBytes, ReportsWhatTheProgramCannotRead) {
  scenario_.write_bytes("a.dat", GetParam().bytes);
  EXPECT_EQ(locations(), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Encoding, DataFileBytes,
    ::testing::Values(
        BytesCase{"CP932 and half-width katakana", sjis("Q#0001#\r\n漢字ｶﾅ\r\nA#\r\n"), {}},
        BytesCase{"undefined single byte", "Q#0001#\r\nx\x80y\r\nA#\r\n", {"a.dat:2: error"}},
        BytesCase{"byte 0xFF", "Q#0001#\r\n\xFF\r\nA#\r\n", {"a.dat:2: error"}},
        BytesCase{
            "lead byte that ends the line", "Q#0001#\r\nab\x88\r\nA#\r\n", {"a.dat:2: error"}},
        BytesCase{"lead byte with an invalid second byte",
                  "Q#0001#\r\n\x88\x20\r\nA#\r\n",
                  {"a.dat:2: error"}},
        BytesCase{"a UTF-8 file is one finding, at its first such line",
                  "Q#0001#\r\n\xE6\xBC\xA2\xE5\xAD\x97\r\n\xE3\x81\x82\r\nA#\r\n",
                  {"a.dat:2: error"}},
        BytesCase{"a file that looked like UTF-8 until a later line",
                  "Q#0001#\r\n\xC3\xA0\r\nA#\r\nx\x81\r\n\xC3\xA0\r\n",
                  {"a.dat:2: error", "a.dat:4: error", "a.dat:5: error"}},
        BytesCase{"a last line without a line end", "Q#0001#\r\nA#\r\nlost", {"a.dat:3: warning"}},
        BytesCase{"a DOS end-of-file mark after the last line end", "Q#0001#\r\nA#\r\n\x1a", {}},
        BytesCase{"an end-of-file mark that ends an unfinished line",
                  "Q#0001#\r\nA#\r\nlost\x1a",
                  {"a.dat:3: warning"}},
        BytesCase{
            "more after an end-of-file mark", "Q#0001#\r\nA#\r\n\x1a\x1a", {"a.dat:3: warning"}},
        BytesCase{"a NUL byte ends the file",
                  "Q#0001#\r\nA#\r\nx\0y\r\nmore\r\n",
                  {"a.dat:3: warning"}}));

// SetUp writes the index alone, so a.dat does not exist. The finding stands at the entry in
// index.dat, the place where a wrong name can be corrected, and carries the system's reason.
TEST_F(CheckTest, MissingDataFileIsReportedAtItsEntry) {
  EXPECT_EQ(findings(), std::vector<std::string>{"index.dat:3: error: DATA file a.dat cannot be "
                                                 "read: No such file or directory"});
}

TEST_F(CheckTest, MissingTempDirectory) {
  data({"Q#0001#", "A#"});
  // remove takes an empty directory only, so this must come before anything is written into temp.
  // The finding has no line, as it is about a directory.
  std::filesystem::remove(scenario_.directory() / "temp");
  EXPECT_EQ(locations(), Locations{"temp/: error"});
}

// An entry can begin with "L" and an expected line count in place of "#". The file has three
// lines, so 3 passes and 4 is warned of at the entry, not in a.dat, whose content is sound.
TEST_F(CheckTest, ExpectedLineCountThatDiffers) {
  data({"Q#0001#", "A#", "a"});
  scenario_.write_index(25, {"L0003  0001 a.dat"});
  EXPECT_EQ(locations(), Locations{});
  scenario_.write_index(25, {"L0004  0001 a.dat"});
  EXPECT_EQ(findings(), std::vector<std::string>{"index.dat:3: warning: expected line count 4, "
                                                 "but a.dat has 3 lines; the loading indicator "
                                                 "will be off"});
}

// Two DATA files whose work files have the same names overwrite each other's, and a reuse shows
// the questions of the other: an error. One DATA file listed twice, under any spelling, is a
// warning (DataFileListedTwice).
TEST_F(CheckTest, DataFilesSharingTheirWorkFiles) {
  struct Case {
    std::vector<std::string> entries;  // UTF-8
    Locations expected;
  };
  // Work files are named after the DATA file without its directory and in capitals, so sub/A.dat
  // and a.dat collide although they are two files. The finding stands at the later entry of a
  // pair. The two Japanese names end in the same character but share no work files, so they must
  // give nothing.
  for (const Case& c : {
           Case{{"#0001 a.dat", "#0002 a.dat again", "#0003 sub/a.dat"},
                {"index.dat:4: warning", "index.dat:5: error"}},
           Case{{"#0001 sub/A.dat", "#0002 a.dat"}, {"index.dat:4: error"}},
           Case{{"#0001 a.dat", "#0002 A.DAT", "#0003 ./a.dat", "#0004 sub/../a.dat"},
                {"index.dat:4: warning", "index.dat:5: warning", "index.dat:6: warning"}},
           Case{{"#0001 予定表.dat", "#0002 時刻表.dat"}, {}},
           Case{{"#0001 a.dat", "#0002 .a.dat"}, {"index.dat:4: error"}},
       }) {
    scenario_.write_index(25, c.entries);
    // All five files exist in each case, so no entry is reported as missing; those that a case
    // does not list give no finding.
    for (const char* name : {"a.dat", "sub/a.dat", ".a.dat", "予定表.dat", "時刻表.dat"}) {
      scenario_.write_data(sjis(name), {"Q#0001#", "A#"});
    }
    // The second entry is the one printed because it differs in each case, while several begin
    // with the same first entry.
    EXPECT_EQ(locations(), c.expected) << c.entries[1];
  }
  // The full message names both files, the line of the earlier entry and the names they share,
  // which the table above does not check.
  scenario_.write_index(25, {"#0001 a.dat", "#0002 sub/a.dat"});
  EXPECT_EQ(findings(),
            std::vector<std::string>{
                "index.dat:4: error: sub/a.dat shares its work files (temp/A.001, ...) and "
                "list file temp/A.TMP with a.dat (line 3): converting one overwrites "
                "the other's, and a reuse shows the other's questions"});
}

// The file selection would show one file under two entries: names that differ only in case
// (MEMORA upper-cases them), the same name twice, or two names of one file (a link). The file is
// checked once.
TEST_F(CheckTest, DataFileListedTwice) {
  // Five entries for two files on disk: the first three open lesson.dat, and linked.dat is a
  // second name of other.dat.
  scenario_.write_index(25, {"#0001 Lesson.dat", "#0002 lesson.dat", "#0003 Lesson.dat",
                             "#0004 other.dat", "#0005 linked.dat"});
  // The missing answer is there on purpose: its error must come once, under the name listed first,
  // which shows that the file is not checked again for the other two entries.
  scenario_.write_data("lesson.dat", {"Q#0001#"});
  scenario_.write_data("other.dat", {"Q#0001#", "A#"});
  // A hard link has no spelling in common with other.dat, so it can be found only by asking
  // whether both names open the same file. Its work files have names of their own, hence a warning
  // and not an error.
  std::filesystem::create_hard_link(scenario_.directory() / "other.dat",
                                    scenario_.directory() / "linked.dat");
  EXPECT_EQ(findings(),
            (std::vector<std::string>{
                "Lesson.dat:1: error: question 0001 has no answer marker line (A#...#) before "
                "the end of the file",
                "index.dat:4: warning: lesson.dat and Lesson.dat (line 3) differ only in case, "
                "and MEMORA opens one file for both: the DATA file selection shows one file "
                "twice",
                "index.dat:5: warning: Lesson.dat is listed already (line 3): the DATA file "
                "selection shows one file twice",
                "index.dat:7: warning: linked.dat opens the same file as other.dat (line 6): the "
                "DATA file selection shows one file twice"}));
}

// A list file older than its DATA file lists the questions of an earlier version of it.
TEST_F(CheckTest, ListFileOlderThanItsDataFile) {
  data({"Q#0001#", "A#"});
  EXPECT_EQ(findings(), std::vector<std::string>{});  // never converted
  scenario_.write_bytes("temp/A.TMP", "list\r\n");
  auto data_time = std::filesystem::last_write_time(scenario_.directory() / "a.dat");
  // The times are set a second apart by hand. Files written one after the other could get equal
  // times on a coarse clock, and the test would then depend on its speed.
  std::filesystem::last_write_time(scenario_.directory() / "temp/A.TMP",
                                   data_time + std::chrono::seconds(1));
  EXPECT_EQ(findings(), std::vector<std::string>{});
  // The same list file, now a second older than a.dat: the age alone brings the warning.
  std::filesystem::last_write_time(scenario_.directory() / "temp/A.TMP",
                                   data_time - std::chrono::seconds(1));
  EXPECT_EQ(findings(), std::vector<std::string>{
                            "a.dat: warning: temp/A.TMP is older than a.dat and lists the "
                            "questions of an earlier version: answer N on the reuse prompt"});
}

// The whole text of an index.dat, headers included, so a case can leave out or spoil the header
// lines as well as the entries.
struct IndexCase {
  const char* what;
  std::string text;
  Locations expected;
};

class IndexCases : public CheckTest, public ::testing::WithParamInterface<IndexCase> {};

// a.dat is sound and present, so a finding here can come only from the index.
TEST_P(IndexCases, ReportsWhatTheProgramRefuses) {
  data({"Q#0001#", "A#"});
  scenario_.write_bytes("index.dat", GetParam().text);
  EXPECT_EQ(locations(), GetParam().expected) << GetParam().what;
}

// Comment lines are passed over wherever they stand but still count in the line numbers. Heights
// from 7 to 99 are accepted, and a missing height line is reported without a line number, as there
// is none to point at. In "#0001  a.dat" the second blank stands where the name should begin, so
// the entry has no name. In the UTF-8 case 0xE4 0xB8 passes as a CP932 pair, but the 0x80 left
// over is no character.
INSTANTIATE_TEST_SUITE_P(
    Index, IndexCases,
    ::testing::Values(
        IndexCase{
            "comments anywhere", ";c\r\nh\r\n;c\r\nscreen height: 25\r\n;c\r\n#0001 a.dat\r\n", {}},
        IndexCase{"smallest height", "h\r\nscreen height:  7\r\n", {}},
        IndexCase{"largest height", "h\r\nscreen height: 99\r\n", {}},
        IndexCase{"height 6", "h\r\nscreen height:  6\r\n", {"index.dat:2: error"}},
        IndexCase{"no height", "h\r\nshort\r\n", {"index.dat:2: error"}},
        IndexCase{"no second header line", ";c\r\nh\r\n", {"index.dat: error"}},
        IndexCase{"empty entry line", "h\r\nscreen height: 25\r\n\r\n", {"index.dat:3: error"}},
        IndexCase{"entry line of another kind",
                  "h\r\nscreen height: 25\r\n x\r\n",
                  {"index.dat:3: error"}},
        IndexCase{"entry without a file name",
                  "h\r\nscreen height: 25\r\n#0001  a.dat\r\n",
                  {"index.dat:3: error"}},
        IndexCase{"index saved as UTF-8",
                  "h\r\nscreen height: 25\r\n#0001 a.dat \xE4\xB8\x80\r\n",
                  {"index.dat:3: error"}}));

// Without an index there are no entries to follow, so this one error is the whole result.
TEST_F(CheckTest, MissingIndexFile) {
  std::filesystem::remove(scenario_.directory() / "index.dat");
  EXPECT_EQ(findings(), std::vector<std::string>{
                            "index.dat: error: cannot be read: No such file or directory"});
}

TEST(DiagnosticFormat, GnuStyle) {
  EXPECT_EQ(format_diagnostic({"a.dat", 12, Severity::error, "m"}, ""), "a.dat:12: error: m");
  EXPECT_EQ(format_diagnostic({"temp/", 0, Severity::warning, "m"}, "dir/"),
            "dir/temp/: warning: m");
}

}  // namespace
}  // namespace memora::check
