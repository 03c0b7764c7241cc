// Fuzzes the reuse of an earlier conversion: the list file's lines through the question-line and
// line-count parsers, and the whole program reading the list file (or rejecting it and converting
// the DATA file instead) and then browsing the questions it gives with fuzzed keys, so that the
// viewer meets whatever numbers a damaged list file holds; and the reading that defers the
// questions' records against the line-by-line one.

#include <memory>

#include "data/list_file.hpp"
#include "fuzz_support.hpp"
#include "textfile/failure.hpp"
#include "textfile/texts.hpp"

namespace memora::fuzzing {
namespace {

const std::string kIndex = "MEMORA\r\nscreen height: 25\r\n#0001 deck.dat\r\n";
const std::string kDeck =
    "Q#0001#\r\nfirst question\r\nA#\r\nfirst answer\r\n"
    "Q#0002#\r\nsecond question\r\nA#\r\nsecond answer\r\nmore answer\r\n";

void check_lines(const std::string& file) {
  std::vector<std::string> lines = delivered_lines(file);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    try {
      if (is_line_count_line(line)) {
        parse_line_count(line);  // every digit after the "F": a big count fails with 'I'
        continue;
      }
      std::optional<Question> question = parse_list_file_question_line(line);
      if (!question) continue;
      // A number holds a comma only as the four bytes of a marker's number, followed by no
      // summary or one that begins with its blank (the split a conversion writes for such a
      // number), or where the line gives the number's length, which is at most four bytes.
      const bool length_given = read_question_line_fields(line)->number_length_given;
      require(question->number.find(',') == std::string::npos ||
                  (length_given && question->number.size() <= 4) ||
                  (question->number.size() == 4 &&
                   (question->summary.empty() || question->summary.starts_with(' '))),
              "question number holds a comma where no conversion writes one");
      require(line.size() >= question->summary.size() &&
                  line.compare(line.size() - question->summary.size(), std::string::npos,
                               question->summary) == 0,
              "the summary is not the rest of the line");
    } catch (const memora::Failure& failure) {
      require(failure.code() == 'I', "a line failed otherwise than with a big number");
    }
  }
}

// The reading that defers the questions' records gives the table the line-by-line one gives.
void check_deferred_reading(const std::string& file) {
  const auto bytes = std::make_shared<const std::string>(file);
  MappedLines after_header(std::shared_ptr<const char>(bytes, bytes->data()), *bytes);
  if (!after_header.next_line()) return;
  auto outcome = [](auto read) -> int {
    try {
      return read() ? 1 : 0;
    } catch (const memora::Failure& failure) {
      return failure.code();
    }
  };
  QuestionTable one_by_one;
  MappedLines lines = after_header;
  const int expected =
      outcome([&] { return read_list_file_lines([&] { return lines.next_line(); }, one_by_one); });
  QuestionTable deferred;
  require(outcome([&] { return read_list_file_lines(after_header, deferred); }) == expected,
          "the deferred reading ends otherwise");
  // The same in small parts, on helper threads where there are processors for them.
  QuestionTable in_parts;
  require(outcome([&] {
            return read_list_file_lines(after_header, in_parts, {9, 2});
          }) == expected,
          "the reading in parts ends otherwise");
  if (expected != 1) return;
  require(deferred.question_count == one_by_one.question_count &&
              deferred.work_file_count == one_by_one.work_file_count,
          "the deferred reading counts otherwise");
  require(in_parts.question_count == one_by_one.question_count &&
              in_parts.work_file_count == one_by_one.work_file_count,
          "the reading in parts counts otherwise");
  for (int q = deferred.question_count; q >= 1; --q) {
    const Question& b = one_by_one.entry(q);
    for (const QuestionTable* table : {&deferred, &in_parts}) {
      const Question& a = table->entry(q);
      require(a.work_file == b.work_file && a.question_start == b.question_start &&
                  a.answer_start == b.answer_start && a.number == b.number &&
                  a.summary == b.summary,
              "a deferred entry differs");
    }
  }
  for (int k = 1; k <= one_by_one.work_file_count; ++k) {
    require(in_parts.work_file_line_count(k) == one_by_one.work_file_line_count(k) &&
                deferred.work_file_line_count(k) == one_by_one.work_file_line_count(k),
            "a work file's line count differs");
  }
}

}  // namespace
}  // namespace memora::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace memora::fuzzing;
  KeysAndFile input = split_keys_and_file(data, size);
  check_lines(input.file);
  check_deferred_reading(input.file);
  memora::testing::Scenario s;
  s.keys().keep_screens_at_waits(false);
  s.write_bytes("index.dat", kIndex);
  s.write_bytes("deck.dat", kDeck);
  s.write_bytes("temp/DECK.001", kDeck);
  // A reuse reads on only after a header that names deck.dat: a file that does not begin like a
  // header gets one (of the earlier form, which the date rule takes) in place of its first line,
  // so that its other lines are read; one that does is read as it is.
  std::string list_file = input.file;
  const std::string& header_start = memora::texts().list_header_before_name;
  if (list_file.compare(0, header_start.size(), header_start) != 0) {
    const std::size_t line_end = list_file.find_first_of("\r\n");
    list_file.replace(0, line_end == std::string::npos ? list_file.size() : line_end,
                      header_start + "deck.dat" + memora::texts().list_header_after_name);
  }
  s.write_bytes("temp/DECK.TMP", list_file);
  s.keys().type_ahead("1Y");
  s.keys().type_at_wait(input.keys);
  memora::ProgramOutcome outcome = s.run();
  require(outcome.exit_status >= 0 && outcome.exit_status <= 2, "unexpected exit status");
  require_only_inputs_outside_temp(s, {{"index.dat", kIndex}, {"deck.dat", kDeck}});
  return 0;
}
