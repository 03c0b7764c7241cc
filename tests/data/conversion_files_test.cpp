// The work files and the list file a conversion leaves, byte for byte, for DATA files of every
// shape the format allows. Each DATA file is converted by the whole program (chosen on the
// selection screen, "N" on the reuse prompt) until the question list waits for a key.

#include <gtest/gtest.h>

#include "data/decks.hpp"
#include "support/text_difference.hpp"

namespace memora::testing {
namespace {

using decks::Lines;
using decks::operator+=;

struct Case {
  const char* name;
  Lines data;
  std::vector<Lines> work_files;  // the lines of work files 1, 2, ...
  Lines list_lines;               // the question lines of the list file
  std::vector<int> line_counts;   // its line-count lines
};

std::string text_of(std::size_t bytes, char fill) {
  return std::string(bytes, fill);
}

void expect_converted(const Case& c) {
  SCOPED_TRACE(c.name);
  Scenario s;
  decks::convert_deck(s, 25, c.data);
  s.run();
  ASSERT_EQ(s.program().screen, Screen::question_list) << "the question list waits for a key";
  for (std::size_t k = 1; k <= c.work_files.size(); ++k) {
    EXPECT_SAME_TEXT(s.read_bytes(decks::work_file(static_cast<int>(k))),
                     decks::file_bytes(c.work_files[k - 1]))
        << "work file " << k;
  }
  EXPECT_FALSE(s.exists(decks::work_file(static_cast<int>(c.work_files.size()) + 1)));
  EXPECT_SAME_TEXT(s.read_bytes("temp/DECK.TMP"),
                   decks::as_converted(decks::list_file(c.list_lines, c.line_counts)));
}

TEST(ConversionFiles, SmallDataFilesGiveOneWorkFileAndTheirListFile) {
  const std::string forty = text_of(40, 'x');
  const std::string fifty = text_of(50, 'y');
  const Lines one_page = {"Q#0001#",      "What is one?", "A#0001#", "One.", "Q#0002#",
                          "What is two?", "And why?",     "A#0002#", "Two.", "Because."};
  const Lines preamble = {
      "Collected questions", "", "  edition 2", "Q#0012#", "Twelve?", "A#0012#", "Yes."};
  const Lines without_text = {"Q#0001#", "A#0001#", "only an answer"};
  const Lines answer_then_question = {"Q#0001#", "q1", "A#0001#", "Q#0002#", "q2", "A#0002#", "a2"};
  // Question 1 has no answer marker: its text begins the summary of question 2, and its list
  // line gives answer start line 0. So does that of the last question, which also has none.
  const Lines without_answer_marker = {"Q#0001#", "text one",   "Q#0002#", "text two",
                                       "A#0002#", "answer two", "Q#0003#", "text three"};
  const Lines bare_markers = {"Q#", "bare question", "A#", "bare answer"};
  // A blank after the closing "#", a lower-case letter or another last byte makes a text line.
  const Lines near_markers = {"Q#0001# ", "q#0002#",      "Q#0001#", "Q#0003#x",
                              "A#0001# ", "a#0001#",      "A#0001#", "answer",
                              "Q#12#",    "short number", "A#12#"};
  const Lines blank_between = {"Q#0001#", "a", "", "b", "A#0001#"};
  const std::string a40 = text_of(40, 'a'), b40 = text_of(40, 'b'), c40 = text_of(40, 'c'),
                    d40 = text_of(40, 'd');
  const Lines forty_byte_lines = {"Q#0001#", a40, b40,       c40,       "A#0001#",  //
                                  "Q#0002#", a40, "A#0002#",                        //
                                  "Q#0003#", a40, b40,       "A#0003#",             //
                                  "Q#0004#", a40, b40,       c40,       d40,       "A#0004#"};
  const Lines answer_marker_in_preamble = {"A#0000#", "Q#0001#", fifty, fifty, "A#0001#"};

  const Case cases[] = {
      {"empty DATA file", {}, {{}}, {}, {0}},
      {"one page",
       one_page,
       {one_page},
       {"001, 2, 4,0001, What is one?", "001, 6, 9,0002, What is two? And why?"},
       {10}},
      {"preamble lines go to work file 1 and into no summary",
       preamble,
       {preamble},
       {"001, 5, 7,0012, Twelve?"},
       {7}},
      {"a question without question text", without_text, {without_text}, {"001, 2, 3,0001,"}, {3}},
      {"an answer marker directly before the next question",
       answer_then_question,
       {answer_then_question},
       {"001, 2, 4,0001, q1", "001, 5, 7,0002, q2"},
       {7}},
      {"questions without answer marker",
       without_answer_marker,
       {without_answer_marker},
       {"001, 2, 0,0001, text one", "001, 4, 6,0002, text one text two",
        "001, 8, 0,0003, text three"},
       {8}},
      {"Q# and A# alone are marker lines",
       bare_markers,
       {bare_markers},
       {"001, 2, 4,, bare question"},
       {4}},
      {"near markers are text lines; a short number keeps its #",
       near_markers,
       {near_markers},
       {"001, 4, 8,0001, Q#0003#x A#0001#  a#0001#", "001, 10, 12,12#, short number"},
       {11}},
      {"an empty text line gives two blanks in the summary",
       blank_between,
       {blank_between},
       {"001, 2, 6,0001, a  b"},
       {5}},
      // Fields 1 to 4 take 15 bytes in question 1, so 85 bytes of its 123-byte summary remain.
      {"summaries of 123, 41, 82 and 123 bytes: 90 of them in the list line, cut to 100 bytes",
       forty_byte_lines,
       {forty_byte_lines},
       {"001, 2, 6,0001, " + a40 + " " + b40 + " cc", "001, 7, 9,0002, " + a40,
        "001, 10, 13,0003, " + a40 + " " + b40, "001, 14, 19,0004, " + a40 + " " + b40 + " "},
       {18}},
      {"an answer marker in the preamble changes no question",
       answer_marker_in_preamble,
       {answer_marker_in_preamble},
       {"001, 3, 6,0001, " + fifty + " " + text_of(33, 'y')},
       {5}},
  };
  for (const Case& c : cases) expect_converted(c);
}

TEST(ConversionFiles, EveryLineEndBecomesCrLfAndAnUnfinishedLastLineIsDropped) {
  Scenario s;
  decks::write_deck(s, 25, {});
  s.write_bytes("deck.dat", "Q#0001#\nfirst\rA#0001#\r\n\n\rlast without line end");
  s.keys().type_ahead("1N");
  s.run();
  const Lines lines = {"Q#0001#", "first", "A#0001#", "", ""};
  EXPECT_SAME_TEXT(s.read_bytes(decks::work_file(1)), decks::file_bytes(lines));
  EXPECT_SAME_TEXT(s.read_bytes("temp/DECK.TMP"),
                   decks::as_converted(decks::list_file({"001, 2, 4,0001, first"}, {5})));
}

TEST(ConversionFiles, WorkFilesSplitAtTheFirstQuestionAfter400Lines) {
  // Question 1 takes lines 1 to 400, so the marker at line 401 begins work file 2.
  Lines at_401 = decks::question(1, 1, 397);
  at_401 += decks::question(2);
  // Question 1 takes lines 1 to 399: the marker at line 400 stays in work file 1, and the next
  // question marker (line 404, 403 lines written) begins work file 2.
  Lines at_400 = decks::question(1, 1, 396);
  at_400 += decks::question(2);
  at_400 += decks::question(3);
  // A question in progress at line 400 runs on: work file 1 gets all 450 of its lines.
  Lines running_on = decks::question(1, 10, 438);
  running_on += decks::question(2);

  const Case cases[] = {
      {"marker at DATA line 401",
       at_401,
       {decks::slice(at_401, 1, 400), decks::slice(at_401, 401, 404)},
       {"001, 2, 4,0001, question 1", "002, 2, 4,0002, question 2"},
       {400, 4}},
      {"marker at DATA line 400",
       at_400,
       {decks::slice(at_400, 1, 403), decks::slice(at_400, 404, 407)},
       {"001, 2, 4,0001, question 1", "001, 401, 403,0002, question 2",
        "002, 2, 4,0003, question 3"},
       {403, 4}},
      {"a long question is never split",
       running_on,
       {decks::slice(running_on, 1, 450), decks::slice(running_on, 451, 454)},
       {std::string(
            "001, 2, 13,0001, question 1 question 1.2 question 1.3 question 1.4 question 1.5 "
            "question 1.6 question 1.7 question 1.8")
            .substr(0, 100),
        "002, 2, 4,0002, question 2"},
       {450, 4}},
  };
  for (const Case& c : cases) expect_converted(c);
}

TEST(ConversionFiles, LongDataLinesAreBrokenAndLineNumbersCountTheWorkFileLines) {
  const std::string long_question = text_of(130, 'q');
  const std::string exactly_120 = text_of(120, 'a');
  const std::string long_answer = text_of(250, 'b');
  const Lines data = {"Q#0001#", long_question, "A#0001#", exactly_120, long_answer,
                      "Q#0002#", "short",       "A#0002#", "end"};
  // 130 bytes take two lines of the work file; 120 bytes a full line and an empty one; 250 bytes
  // three lines.
  const Lines work_file = {"Q#0001#",
                           text_of(120, 'q'),
                           text_of(10, 'q'),
                           "A#0001#",
                           exactly_120,
                           "",
                           text_of(120, 'b'),
                           text_of(120, 'b'),
                           text_of(10, 'b'),
                           "Q#0002#",
                           "short",
                           "A#0002#",
                           "end"};
  expect_converted({"DATA lines of 120 bytes and more",
                    data,
                    {work_file},
                    {"001, 2, 5,0001, " + text_of(84, 'q'), "001, 11, 13,0002, short"},
                    {13}});
}

TEST(ConversionFiles, AWorkFileOf1000LinesOrMoreGetsItsFullCount) {
  Lines data = decks::question(1, 1, 1100);
  data += decks::question(2);
  expect_converted({"1103 lines in work file 1",
                    data,
                    {decks::slice(data, 1, 1103), decks::slice(data, 1104, 1107)},
                    {"001, 2, 4,0001, question 1", "002, 2, 4,0002, question 2"},
                    {1103, 4}});
}

TEST(ConversionFiles, MoreThan32767DataLinesConvert) {
  // 100 questions of 400 lines: 40,000 DATA lines in 100 work files.
  const Lines data = decks::questions(1, 100, 1, 397);
  Lines list_lines;
  std::vector<int> counts;
  for (int n = 1; n <= 100; ++n) {
    list_lines.push_back(decks::four_digits(n).substr(1) + ", 2, 4," + decks::four_digits(n) +
                         ", question " + std::to_string(n));
    counts.push_back(400);
  }
  std::vector<Lines> work_files;
  for (std::size_t k = 1; k <= 100; ++k) {
    work_files.push_back(decks::slice(data, 400 * (k - 1) + 1, 400 * k));
  }
  expect_converted({"40,000 lines", data, work_files, list_lines, counts});
}

}  // namespace
}  // namespace memora::testing
