// A DATA line longer than a piece is converted a piece at a time: the work files, the line numbers
// and every field of the question table come out as when each line is taken whole, and no call
// moves more than one piece of the DATA file.

#include <gtest/gtest.h>

#include "data/conversion.hpp"
#include "data/list_file.hpp"
#include "support/scenario.hpp"
#include "textfile/numbers.hpp"

namespace memora::testing {
namespace {

using namespace std::string_literals;

// What a conversion leaves: its files and its table.
struct Result {
  std::vector<std::string> work_files;
  std::vector<std::string> questions;  // every field of each entry
  std::vector<int> line_counts;
  long lines_read = 0;
  int question_count = 0;
};

// A conversion of deck.dat, holding data, started in a fresh directory with pieces of piece_bytes.
struct StartedConversion {
  StartedConversion(const std::string& data, std::size_t piece_bytes)
      : conversion(input, output, table, piece_bytes) {
    s.write_bytes("deck.dat", data);
    CatalogueEntry entry;
    entry.file_field = "deck.dat";
    conversion.start(choose_data_file(entry), lock);
  }

  Scenario s;
  InputFile input;
  OutputFile output;
  WorkFileLock lock;
  QuestionTable table;
  Conversion conversion;
};

// How a test drives the conversion: a call for each line or piece, or runs of lines with a
// decision after each whole line (one in three stops the run).
enum class Calls { each_line, runs };

// Converts data with pieces of piece_bytes, checking after each call, and in runs after each
// line, that it read at most one piece (and a line end) further into the DATA file.
Result convert(const std::string& data, std::size_t piece_bytes, Calls calls = Calls::each_line) {
  StartedConversion started(data, piece_bytes);
  Scenario& s = started.s;
  InputFile& input = started.input;
  QuestionTable& table = started.table;
  Conversion& conversion = started.conversion;
  std::uint64_t furthest = 0;
  const auto check_position = [&] {
    if (input.position() > furthest) {
      EXPECT_LE(input.position() - furthest, piece_bytes + 2) << "pieces of " << piece_bytes;
      furthest = input.position();
    }
  };
  long decisions = 0;
  const auto go_on = [&] {
    check_position();
    ++decisions;
    EXPECT_EQ(conversion.progress().lines_read, decisions) << "asked once after each whole line";
    return decisions % 3 != 0;
  };
  for (;;) {
    const Conversion::Converted converted =
        calls == Calls::runs ? conversion.convert_lines(go_on) : conversion.convert_line();
    if (converted == Conversion::Converted::data_ended) break;
    check_position();
  }
  conversion.finish();

  Result result;
  for (int k = 1; k <= table.work_file_count; ++k) {
    result.work_files.push_back(s.read_bytes("temp/DECK." + three_digits(k)));
    result.line_counts.push_back(table.work_file_line_count(k));
  }
  std::string list_line;
  for (int q = 1; q <= conversion.progress().questions_begun; ++q) {
    const Question& question = table.entry(q);
    result.questions.push_back(std::to_string(question.work_file) + "|" +
                               std::to_string(question.question_start) + "|" +
                               std::to_string(question.answer_start) + "|" +
                               std::string(question.number) + "|" + std::string(question.summary) +
                               "|" + std::string(list_file_question_line(question, list_line)));
  }
  result.lines_read = conversion.progress().lines_read;
  result.question_count = table.question_count;
  return result;
}

std::string lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// Shift-JIS text of n bytes, with a control byte now and then.
std::string text(std::size_t n, char seed) {
  std::string bytes;
  while (bytes.size() < n) {
    bytes += seed;
    bytes += "\x88\x9f\x82\xa0";
    if (bytes.size() % 37 == 0) bytes += '\t';
    if (bytes.size() % 53 == 0) bytes += '\b';
  }
  bytes.resize(n);
  return bytes;
}

TEST(ConversionPieces, LongLinesComeOutAsWhenTakenWhole) {
  std::vector<std::string> short_lines;
  for (int i = 0; i < 398; ++i) short_lines.push_back("line " + std::to_string(i));
  struct Case {
    const char* name;
    std::string data;
  };
  const Case cases[] = {
      {"a long line in every place",
       lines({text(300, 'p'), "Q#0001" + text(250, 'n') + "#", text(500, 'q'), "short",
              "A#" + text(200, 'm') + "#", text(700, 'a'), "Q#0002#", "A#0002#", text(130, 'b')})},
      {"a summary that begins with a long line, and one that ends with it",
       lines({"Q#0001#", text(95, 's'), "A#0001#", "Q#0002#", "one", text(400, 't'), "A#0002#"})},
      {"a long question marker at a full work file starts the next one",
       lines({"Q#0001#"}) + lines(short_lines) +
           lines({"A#0001#", "Q#0002" + text(150, 'x') + "#", "A#0002#", "answer"})},
      {"a long line that starts like a marker but does not end like one",
       lines({"Q#0001#"}) + lines(short_lines) +
           lines({"A#0001#", "Q#0002" + text(150, 'x'), "A#0003" + text(150, 'y'), "text"})},
      {"lines of exactly 120 and 240 bytes are followed by an empty one",
       lines({"Q#0001#", text(120, 'e'), "A#0001#", text(240, 'f'), text(119, 'g')})},
      {"a long last line without a line end is not converted",
       lines({"Q#0001#", "A#0001#"}) + text(300, 'z')},
      {"a NUL in a long line ends the DATA file", lines({"Q#0001#", "A#0001#"}) + text(200, 'z') +
                                                      "\0"s + text(10, 'z') + "\r\nnever read\r\n"},
      {"line ends of every kind", "Q#0001#\r" + text(150, 'c') + "\n" + text(150, 'd') +
                                      "\r\nA#0001#\n\n" + text(121, 'e') + "\r"},
  };
  for (const Case& c : cases) {
    const Result whole = convert(c.data, Conversion::kPieceBytes);
    ASSERT_FALSE(whole.work_files.empty()) << c.name;
    for (std::size_t piece_bytes : {1, 2, 5, 90, 91, 119, 120, 121}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece_bytes));
      for (const Calls calls : {Calls::each_line, Calls::runs}) {
        const Result pieces = convert(c.data, piece_bytes, calls);
        EXPECT_EQ(pieces.work_files, whole.work_files);
        EXPECT_EQ(pieces.questions, whole.questions);
        EXPECT_EQ(pieces.line_counts, whole.line_counts);
        EXPECT_EQ(pieces.lines_read, whole.lines_read);
        EXPECT_EQ(pieces.question_count, whole.question_count);
      }
    }
  }
}

TEST(ConversionPieces, ALongLineTakesACallForEachPieceAndIsCountedWhenWhole) {
  StartedConversion started(lines({"Q#0001#", std::string(1000, 'q'), "A#0001#"}), 100);
  Conversion& conversion = started.conversion;
  ASSERT_EQ(conversion.convert_line(), Conversion::Converted::line);
  // Eleven calls read the long line to its end (ten pieces, then its line end), and eleven copy
  // it, the last of which completes the line.
  int pieces = 0;
  Conversion::Converted converted;
  while ((converted = conversion.convert_line()) == Conversion::Converted::piece) {
    ++pieces;
    EXPECT_EQ(conversion.progress().lines_read, 1) << "the line counts once it is whole";
  }
  EXPECT_EQ(converted, Conversion::Converted::line);
  EXPECT_EQ(pieces, 21);
  EXPECT_EQ(conversion.progress().lines_read, 2);
  EXPECT_EQ(conversion.progress().lines_in_work_file, 10)
      << "the marker, and 1000 bytes make nine lines";
}

}  // namespace
}  // namespace memora::testing
