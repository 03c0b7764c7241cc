#include "data/list_file.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>

#include "textfile/failure.hpp"
#include "textfile/numbers.hpp"
#include "textfile/texts.hpp"

namespace memora {
namespace {

char failure_code(std::string_view line) {
  try {
    parse_list_file_question_line(line);
  } catch (const Failure& failure) {
    return failure.code();
  }
  return 0;
}

TEST(ListFileQuestionLine, FieldsAreSplitAtTheFirstFourCommas) {
  std::optional<Question> q = parse_list_file_question_line("003, 2, 5,0012, a, b,, c");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->work_file, 3);
  EXPECT_EQ(q->question_start, 2);
  EXPECT_EQ(q->answer_start, 5);
  EXPECT_EQ(q->number, "0012");
  EXPECT_EQ(q->summary, " a, b,, c");

  // Field 4 is kept as it stands, blanks and all; a first field without digits gives 0.
  q = parse_list_file_question_line("abc,7,8, 12#,");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->work_file, 0);
  EXPECT_EQ(q->question_start, 7);
  EXPECT_EQ(q->answer_start, 8);
  EXPECT_EQ(q->number, " 12#");
  EXPECT_EQ(q->summary, "");
}

TEST(ListFileQuestionLine, TheFourthCommaMustBeAmongTheFirstSixtyBytes) {
  // "001, 2, 5," takes bytes 1 to 10; field 4 then ends at byte 59 or 60.
  const std::string head = "001, 2, 5,";
  EXPECT_TRUE(parse_list_file_question_line(head + std::string(49, 'n') + ", rest"));
  EXPECT_FALSE(parse_list_file_question_line(head + std::string(50, 'n') + ", rest"));
  EXPECT_FALSE(parse_list_file_question_line(head + std::string(50, 'n') + ","));
  EXPECT_FALSE(parse_list_file_question_line(""));
  EXPECT_FALSE(parse_list_file_question_line("001, 2, 5"));
  EXPECT_FALSE(parse_list_file_question_line("f412    x"));
}

TEST(ListFileQuestionLine, NumbersAboveSixteenBitsAreFailures) {
  EXPECT_EQ(failure_code("65536, 2, 5,0001, s"), 'I');
  EXPECT_EQ(failure_code("001, 70000, 5,0001, s"), 'I');
  EXPECT_EQ(failure_code("001, 2, 99999,0001, s"), 'I');
  // The question number and the summary are texts, never numbers.
  EXPECT_EQ(failure_code("001, 2, 5,99999, 99999"), 0);
  EXPECT_EQ(failure_code("001, 2, 65535,0001, s"), 0);
}

// A line number a conversion writes reads back as written, also past 32,767 (an answer marker
// deep in one long question); a sign keeps the 16-bit reading.
TEST(ListFileQuestionLine, LineNumbersReadBackUnsigned) {
  for (int line : {1, 9999, 10'000, 32'767, 32'768, 34'045, 65'535}) {
    std::optional<Question> q =
        parse_list_file_question_line(list_file_question_line(1, line, line, "0001", " s"));
    ASSERT_TRUE(q) << line;
    EXPECT_EQ(q->question_start, line);
    EXPECT_EQ(q->answer_start, line);
  }
  std::optional<Question> q = parse_list_file_question_line("001,-5, -32768,0001, s");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->question_start, -5);
  EXPECT_EQ(q->answer_start, -32768);
}

// The three number fields read as text_to_number reads each field before its comma, unsigned
// where no sign is written, for lines of every form: a conversion's (blanks, digits, commas), and
// others with signs, letters, control bytes, five digits or more, long runs of blanks, and fields
// too short or past byte 60.
TEST(ListFileQuestionLine, NumberFieldsReadAsTextToNumberReadsThem) {
  constexpr std::size_t kCommaSearch = 60;
  std::mt19937 random(22);
  const std::string conversion_bytes = "    0123456789,,,";
  const std::string other_bytes = "  0123456789,,-+x\t#9";
  int accepted = 0;
  for (int round = 0; round < 200'000; ++round) {
    const std::string& alphabet = round % 2 == 0 ? conversion_bytes : other_bytes;
    std::string line(random() % 40, ' ');
    for (char& byte : line) byte = alphabet[random() % alphabet.size()];
    if (round % 3 == 0) line = std::string(random() % 60, ' ') + line;
    // What the line gives read field by field: a field that fails fails the line at once.
    const std::string_view head = std::string_view(line).substr(0, kCommaSearch);
    std::array<int, 3> expected{};
    char expected_failure = 0;
    bool fields = true;
    std::size_t from = 0;
    for (int& value : expected) {
      const std::size_t comma = head.find(',', from);
      fields = comma != std::string_view::npos;
      if (!fields) break;
      try {
        const std::string_view field = head.substr(from, comma - from);
        value = text_to_number(field);
        const std::size_t first = field.find_first_not_of(' ');
        if (value < 0 && field[first] != '-' && field[first] != '+') value += 65536;
      } catch (const Failure& failure) {
        expected_failure = failure.code();
        break;
      }
      from = comma + 1;
    }
    if (expected_failure != 0) {
      EXPECT_EQ(failure_code(line), expected_failure) << line;
      continue;
    }
    fields = fields && head.find(',', from) != std::string_view::npos;
    const std::optional<Question> read = parse_list_file_question_line(line);
    ASSERT_EQ(read.has_value(), fields) << line;
    if (!read) continue;
    ++accepted;
    EXPECT_EQ(read->work_file, expected[0]) << line;
    EXPECT_EQ(read->question_start, expected[1]) << line;
    EXPECT_EQ(read->answer_start, expected[2]) << line;
  }
  EXPECT_GT(accepted, 10'000);
}

TEST(ListFileQuestionLine, ReadsBackWhatTheConversionWrites) {
  const std::string summary = " 甲, 乙" + std::string(100, 's');
  const std::string line = list_file_question_line(12, 401, 65, "0042", summary);
  std::optional<Question> q = parse_list_file_question_line(line);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->work_file, 12);
  EXPECT_EQ(q->question_start, 401);
  EXPECT_EQ(q->answer_start, 65);
  EXPECT_EQ(q->number, "0042");
  // The line holds 100 bytes, 18 of them before the summary.
  EXPECT_EQ(q->summary, summary.substr(0, 82));
}

// Every question number a marker line can give (four bytes, or fewer ending in its "#", or none)
// reads back with its summary as written, commas and blanks in it or not: `Q#a#, x#` among them,
// which a split at the fourth comma alone reads as "a#" with ", " in its summary.
TEST(ListFileQuestionLine, EveryQuestionNumberReadsBackAsWritten) {
  const std::string bytes = ", #a";
  std::vector<std::string> numbers = {"", "#"};
  for (char a : bytes) {
    numbers.push_back(std::string{a, '#'});
    for (char b : bytes) {
      numbers.push_back(std::string{a, b, '#'});
      for (char c : bytes) {
        for (char d : bytes) numbers.push_back(std::string{a, b, c, d});
      }
    }
  }
  for (const std::string& number : numbers) {
    for (const std::string summary : {"", " x", " , y", " ab, c", " #, d"}) {
      const std::string line = list_file_question_line(1, 2, 4, number, summary);
      std::optional<Question> q = parse_list_file_question_line(line);
      ASSERT_TRUE(q) << line;
      EXPECT_EQ(q->number, number) << line;
      EXPECT_EQ(q->summary, summary) << line;
      EXPECT_EQ(q->answer_start, 4) << line;
    }
  }
}

// A number read back as it always was is written as it always was; one that would be split
// elsewhere gives its length in the blanks before its answer start line. A list file written
// before reads as it did.
TEST(ListFileQuestionLine, OnlyANumberThatWouldBeSplitElsewhereGivesItsLength) {
  struct Case {
    std::string number, summary, line;
  };
  const std::vector<Case> cases = {
      {"0012", " a, b", "001, 2, 4,0012, a, b"},
      {",000", " text", "001, 2, 4,,000, text"},  // read whole without a length (Q#,0005#)
      {"1,2#", " text", "001, 2, 4,1,2#, text"},
      {"a#, ", " x", "001, 2,      4,a#, , x"},  // Q#a#, x#: four bytes
      {", ab", " x", "001, 2,      4,, ab, x"},
      {"1,#", " x", "001, 2,     4,1,#, x"},  // Q#1,#: three bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list_file_question_line(1, 2, 4, c.number, c.summary), c.line);
  }
  struct Old {
    std::string line, number, summary;
  };
  for (const Old& old :
       {Old{"001, 2, 4,a#, , x", "a#", " , x"}, Old{"001, 2, 4,, ab, x", "", " ab, x"},
        Old{"001, 2,  4,0012, x", "0012", " x"}}) {
    std::optional<Question> q = parse_list_file_question_line(old.line);
    ASSERT_TRUE(q) << old.line;
    EXPECT_EQ(q->number, old.number) << old.line;
    EXPECT_EQ(q->summary, old.summary) << old.line;
  }
}

// The header names the DATA file and records its size and times after the name; a header of the
// earlier form names it alone, and anything else is no header of a list file.
TEST(ListFileHeader, RecordsTheDataFileAndReadsBothForms) {
  FileIdentity data;
  data.size = 5988;
  data.modified = {1798987098, 7};
  data.changed = {-3, 123456789};
  const std::string before = texts().list_header_before_name;
  const std::string header = list_file_header("a)b.dat", data);
  EXPECT_EQ(header,
            before + "a)b.dat) size=5988 modified=1798987098.000000007 changed=-3.123456789");
  std::optional<ListFileHeader> read = read_list_file_header(header);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->data_file_name, "a)b.dat");
  ASSERT_TRUE(read->data_file);
  EXPECT_EQ(read->data_file->size, 5988);
  EXPECT_EQ(read->data_file->modified.tv_sec, 1798987098);
  EXPECT_EQ(read->data_file->modified.tv_nsec, 7);
  EXPECT_EQ(read->data_file->changed.tv_sec, -3);
  EXPECT_EQ(read->data_file->changed.tv_nsec, 123456789);

  const std::string earlier = before + "deck.dat)";
  read = read_list_file_header(earlier);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->data_file_name, "deck.dat");
  EXPECT_FALSE(read->data_file);

  for (const std::string& other :
       {std::string("header"), before + "deck.dat", before + "deck.dat) size=1",
        before + "deck.dat) size=1 modified=2.000000003 changed=4.5",
        before + "deck.dat) size=1 modified=2.000000003 changed=4.000000005 more"}) {
    EXPECT_FALSE(read_list_file_header(other)) << other;
  }
}

TEST(ListFileLineCountLine, CountsAreTheDigitsAfterTheF) {
  // Whatever count the conversion writes reads back whole, four digits or more, up to 65,535: a
  // count above 32,767 (one question of that many lines) is no negative 16-bit number here.
  for (int count : {0, 7, 412, 999, 1000, 9999, 10'000, 12'345, 32'767, 32'768, 35'839, 65'535}) {
    const std::string written = list_file_line_count_line(3, count);
    ASSERT_TRUE(is_line_count_line(written)) << count;
    EXPECT_EQ(parse_line_count(written), count) << written;
  }
  EXPECT_EQ(list_file_line_count_line(1, 412).substr(0, 5), "F412 ");
  EXPECT_TRUE(is_line_count_line("F"));
  EXPECT_EQ(parse_line_count("F"), 0);
  EXPECT_EQ(parse_line_count("F007"), 7);
  EXPECT_EQ(parse_line_count("F 12"), 12);
  EXPECT_EQ(parse_line_count("F10050    x"), 10050);
  EXPECT_EQ(parse_line_count("F-5"), -5);  // a sign keeps the 16-bit reading
  try {
    parse_line_count("F99999");
    ADD_FAILURE() << "a count above 65535 was read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), 'I');
  }
  EXPECT_FALSE(is_line_count_line("f412    x"));
  EXPECT_FALSE(is_line_count_line(""));
  EXPECT_FALSE(is_line_count_line(" F412"));
}

}  // namespace
}  // namespace memora
