#include <gtest/gtest.h>

#include "data/decks.hpp"
#include "screens/viewer_fixture.hpp"
#include "support/text_difference.hpp"

namespace memora::testing {
namespace {

const std::string kListHeader =
    "?????????????????? 問題を選択して、Enter/Space を押して下さい。?????????????????";

// 45 questions over two work files, one with commas in its text and one whose summary is longer
// than the list file keeps.
std::vector<std::string> mixed_deck() {
  std::vector<std::string> lines = uniform_deck(45);
  lines[1] = "甲, 乙, 丙";
  for (std::size_t i = 11; i <= 13; ++i) lines[i] = "あいうえおかきくけこさしすせそたちつてと";
  return lines;
}

// Keys for the question list: questions 1, 2 and 44 opened, each answer shown, back to the list.
const std::vector<std::string> kBrowsing = {"\r", "\r", "J",  "N",  "\r", "\r", "J",
                                            "M",  "M",  "\r", "\r", "\t", "N",  "J"};

// A conversion, then a new run that reuses its files: the same question list, the same questions.
TEST(ListReuse, ReusedFilesShowWhatTheConversionShowed) {
  std::map<std::string, std::string> files;
  std::vector<std::vector<std::string>> converted_screens;
  QuestionTable converted;
  {
    Scenario s;
    s.write_index(25, {kDeckEntry});
    s.write_data("deck.dat", mixed_deck());
    type_at_waits(s.keys(), {"1", "N"});
    type_at_waits(s.keys(), kBrowsing);
    s.run();
    files = files_of(s);
    converted_screens = s.keys().screens_at_waits();
    converted = s.program().table;
  }
  ASSERT_EQ(files.count("temp/DECK.TMP"), 1u);
  Scenario s;
  for (const auto& [name, bytes] : files) s.write_bytes(name, bytes);
  std::filesystem::remove(s.directory() / "deck.dat");  // the DATA file is not needed
  type_at_waits(s.keys(), {"1", "Y"});
  type_at_waits(s.keys(), kBrowsing);
  s.run();
  EXPECT_TRUE(s.program().reuse);
  EXPECT_EQ(s.program().loading, LoadingPhase::none);
  const auto& reused_screens = s.keys().screens_at_waits();
  ASSERT_EQ(reused_screens.size(), converted_screens.size());
  for (std::size_t n = 2; n < reused_screens.size(); ++n) {
    EXPECT_EQ(reused_screens[n], converted_screens[n]) << "wait " << n;
  }
  EXPECT_EQ(reused_screens[2][0], kListHeader);
  EXPECT_EQ(reused_screens[12][1], "問題 44-1");
  const QuestionTable& reused = s.program().table;
  ASSERT_EQ(reused.question_count, 45);
  for (int q = 1; q <= 45; ++q) {
    SCOPED_TRACE(q);
    EXPECT_EQ(reused.entry(q).work_file, converted.entry(q).work_file);
    EXPECT_EQ(reused.entry(q).question_start, converted.entry(q).question_start);
    EXPECT_EQ(reused.entry(q).answer_start, converted.entry(q).answer_start);
    EXPECT_EQ(reused.entry(q).number, converted.entry(q).number);
  }
  EXPECT_EQ(reused.entry(1).summary, converted.entry(1).summary);
  EXPECT_EQ(reused.entry(1).summary.rfind(sjis(" 甲, 乙, 丙 "), 0), 0u);
  EXPECT_EQ(reused.entry(2).summary, converted.entry(2).summary.substr(0, 83));
  EXPECT_EQ(reused.work_file_line_count(1), 400);
  EXPECT_EQ(reused.work_file_line_count(2), 50);
}

struct RejectedFile {
  const char* name;
  std::optional<std::string> list_file;  // nothing: there is no list file
};

void PrintTo(const RejectedFile& c, std::ostream* os) {
  *os << c.name;
}

class ListRejection : public ::testing::TestWithParam<RejectedFile> {};

// Every unusable list file shows the rejection screen; a key then starts a fresh conversion,
// whose list file replaces the rejected one.
TEST_P(ListRejection, LeadsToAFreshConversion) {
  Scenario s;
  write_deck(s, 25, deck_lines({{1, 1}, {2, 2}, {3, 3}}));
  if (GetParam().list_file) s.write_bytes("temp/DECK.TMP", *GetParam().list_file);
  type_at_waits(s.keys(), {"1", "Y", "x"});
  s.run();
  EXPECT_SAME_TEXT(s.rows_at_wait(2, 5), kRejection + "\n");
  EXPECT_EQ(row_at_wait(s, 3, 0), kListHeader);
  EXPECT_EQ(row_at_wait(s, 3, 3),
            "?#  0003  #?  問題 3-1 問題 3-2 問題 3-3" + std::string(39, ' ') + "?");
  EXPECT_FALSE(s.program().reuse);
  EXPECT_EQ(s.program().failure_handler, FailureHandler::error_screen);
  EXPECT_EQ(s.program().table.question_count, 3);
  const std::string list = s.read_bytes("temp/DECK.TMP");
  EXPECT_NE(list.find(sjis("\r\n001, 12, 16,0003, 問題 3-1 問題 3-2 問題 3-3\r\n")),
            std::string::npos);
}

const std::string kHeader = sjis(kListFileHeader) + "\r\n";
const std::string kField4Of50 = "0001" + std::string(46, 'n');

INSTANTIATE_TEST_SUITE_P(
    , ListRejection,
    ::testing::Values(
        RejectedFile{"no_list_file", std::nullopt}, RejectedFile{"empty_file", ""},
        RejectedFile{"header_without_line_end", "header"},
        RejectedFile{"fourth_comma_at_byte_61", kHeader + "001, 2, 4," + kField4Of50 + ", s\r\n"},
        RejectedFile{"number_above_65535", kHeader + "001, 65536, 4,0001, s\r\n"},
        RejectedFile{"empty_question_line", kHeader + "001, 2, 4,0001, s\r\n\r\nF010\r\n"},
        RejectedFile{"lower_case_f_line", kHeader + "001, 2, 4,0001, s\r\nf010\r\n"},
        RejectedFile{"bad_line_after_good_ones",
                     kHeader + "001, 2, 4,0001, a\r\n001, 5, 7,0002, b\r\nno commas\r\n"},
        // Question lines that name a work file the list file gives no line count for, or none.
        RejectedFile{"work_file_beyond_the_line_counts",
                     kHeader + "001, 2, 4,0001, a\r\n002, 2, 4,0002, b\r\nF010\r\n"},
        RejectedFile{"no_line_count_lines", kHeader + "001, 2, 4,0001, s\r\n"},
        RejectedFile{"work_file_0", kHeader + "000, 2, 4,0001, s\r\nF010\r\n"},
        RejectedFile{"work_file_without_digits", kHeader + "abc, 2, 4,0001, s\r\nF010\r\n"},
        RejectedFile{"negative_work_file", kHeader + "-995, 2, 4,0001, s\r\nF010\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A conversion of a DATA file with a question lacking its answer marker gives that question the
// answer start line 0 in the list file; choosing its files later reuses them.
TEST(ListReuse, ListFileOfAQuestionWithoutAnswerMarker) {
  Scenario s;
  write_deck(s, 25, deck_lines({{1, 1}, {2, 0, false}, {1, 1}}));
  // Converted, back to the DATA file selection, the same DATA file with its files reused.
  type_at_waits(s.keys(), {"1", "N", "F", "1", "Y", "x"});
  s.run();
  EXPECT_EQ(row_at_wait(s, 5, 0), kListHeader);
  EXPECT_EQ(s.read_bytes("temp/DECK.TMP").find("\r\n\r\n"), std::string::npos);
  EXPECT_TRUE(s.program().reuse);
  EXPECT_EQ(s.program().table.question_count, 3);
  EXPECT_EQ(s.program().table.entry(2).answer_start, 0);
}

// A question of more than 32,767 lines puts its answer marker past line 32,767 of its work file.
// The list file gives that line without a sign, and a reuse reads it back as written, not as the
// negative 16-bit number of the same bits, so that the answer opens.
TEST(ListReuse, AnAnswerBeyondLine32767OpensFromTheListFile) {
  Scenario s;
  write_deck(s, 25, deck_lines({{33'000, 2}, {1, 1}}));
  type_at_waits(s.keys(), {"1", "N", "F", "1", "Y", "\r", "\r"});
  s.run();
  EXPECT_TRUE(s.program().reuse);
  EXPECT_EQ(s.program().table.entry(1).answer_start, 33'003);
  EXPECT_EQ(s.program().table.work_file_line_count(1), 33'004);
  EXPECT_EQ(s.program().screen, Screen::viewer);
  ASSERT_EQ(s.program().viewer.answer_lines.size(), 2u);
  EXPECT_EQ(s.row(9), "解答 1-1");
  EXPECT_EQ(s.row(10), "解答 1-2");
}

std::string list_file(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A list file of its header alone: no questions, and nothing to open.
TEST(ListReuse, HeaderAloneGivesNoQuestions) {
  Scenario s;
  write_deck(s, 25, {});
  s.write_bytes("temp/DECK.TMP", list_file({sjis(kListFileHeader)}));
  type_at_waits(s.keys(), {"1", "Y", "\r"});
  s.run();
  EXPECT_EQ(s.program().table.question_count, 0);
  EXPECT_EQ(s.program().screen, Screen::question_list);
  EXPECT_SAME_TEXT(s.rows_at_wait(3, 4), s.rows_at_wait(2, 4));
  EXPECT_EQ(row_at_wait(s, 2, 0), kListHeader);
  EXPECT_EQ(row_at_wait(s, 2, 1), std::string(80, '?'));
}

// Question lines and line-count lines are numbered each in their own order, and a list file with
// more of them than any earlier one simply fills a larger table.
TEST(ListReuse, ManyQuestionsWithLineCountsInBetween) {
  Scenario s;
  write_deck(s, 25, {});
  std::vector<std::string> lines = {sjis(kListFileHeader)};
  for (int q = 1; q <= 800; ++q) {
    std::string n = std::to_string(q);
    lines.push_back("00" + std::to_string(1 + (q - 1) / 100) + ", 2, 4," +
                    std::to_string(10000 + q).substr(1) + ", summary " + n);
    if (q % 100 == 0) lines.push_back("F" + std::to_string(100 + q / 100));
  }
  s.write_bytes("temp/DECK.TMP", list_file(lines));
  // Work file 8 holds the 108 lines its line-count line gives.
  std::string work_file_8 = "Q#0800#\r\nquestion text\r\nA#\r\n";
  for (int line = 1; line <= 105; ++line) work_file_8 += "answer " + std::to_string(line) + "\r\n";
  s.write_bytes("temp/DECK.008", work_file_8);
  // The last page, the last question opened with its answer.
  type_at_waits(s.keys(), {"1", "Y"});
  type_at_waits(s.keys(), std::vector<std::string>(40, "M"));
  type_at_waits(s.keys(), {"\r", "\r"});
  s.run();
  const QuestionTable& table = s.program().table;
  EXPECT_EQ(table.question_count, 800);
  EXPECT_EQ(table.entry(800).work_file, 8);
  EXPECT_EQ(table.entry(800).number, "0800");
  EXPECT_EQ(table.entry(800).summary, " summary 800");
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(table.work_file_line_count(k), 100 + k) << k;
  EXPECT_EQ(row_at_wait(s, 2, 21), "?#  0021  #?  summary 21" + std::string(55, ' ') + "?");
  EXPECT_EQ(s.row(1), "question text");
  EXPECT_EQ(s.row(9), "answer 1");
  EXPECT_EQ(s.row(10), "answer 2");
}

// A list file cut short names a work file it gives no line count for. It is rejected and the DATA
// file converted again, rather than showing answers cut off.
TEST(ListReuse, AListFileCutShortIsRejected) {
  Scenario s;
  write_deck(s, 25, deck_lines({{1, 2}, {1, 2}, {1, 2}}));
  type_at_waits(s.keys(), {"1", "N"});
  s.run();
  const std::string whole = s.read_bytes("temp/DECK.TMP");
  // Cut after the second question line: no line-count line is left.
  std::size_t cut = whole.find("\r\n", whole.find("\r\n", whole.find("\r\n") + 2) + 2) + 2;
  s.write_bytes("temp/DECK.TMP", whole.substr(0, cut));

  Scenario again;
  for (const auto& [name, bytes] : files_of(s)) again.write_bytes(name, bytes);
  type_at_waits(again.keys(), {"1", "Y", "x"});
  again.run();
  EXPECT_EQ(again.rows_at_wait(2, 5), kRejection + "\n");
  EXPECT_FALSE(again.program().reuse);
  EXPECT_EQ(again.program().table.question_count, 3);
  // The DATA file was copied into the second directory: the same lines, another file.
  EXPECT_EQ(decks::without_data_file_record(again.read_bytes("temp/DECK.TMP")),
            decks::without_data_file_record(whole));
}

}  // namespace
}  // namespace memora::testing
