#include "data/list_file.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "textfile/numbers.hpp"
#include "textfile/texts.hpp"

namespace memora {

namespace {

constexpr std::size_t kSummaryBytes = 90;
constexpr std::size_t kLineBytes = 100;
constexpr std::size_t kCommaSearchBytes = 60;
// A question number is its marker's bytes 3 to 6; one of fewer bytes is the rest of a marker line,
// which ends in "#".
constexpr std::size_t kQuestionNumberBytes = 4;

// Whether a question number and a summary could have been written by a conversion: the summary is
// empty or begins with the blank put before each collected line, and a number of fewer than four
// bytes is empty or ends in its marker's closing "#".
bool written_by_a_conversion(std::string_view number, std::string_view summary) {
  const bool number_fits = number.size() == kQuestionNumberBytes || number.empty() ||
                           (number.size() < kQuestionNumberBytes && number.back() == '#');
  return number_fits && (summary.empty() || summary.front() == ' ');
}

// The question number and summary in what follows a question line's third comma. The number ends
// at the next comma; but a number can hold a comma itself (Q#1,2#), and then that split gives a
// number and a summary no conversion writes, while the four bytes after the third comma, followed
// by a comma and a summary, do. So the one list file reads back the numbers it was written with.
// comma is where the next comma stands in rest.
std::pair<std::string_view, std::string_view> number_and_summary(std::string_view rest,
                                                                 std::size_t comma) {
  const std::string_view number = rest.substr(0, comma);
  const std::string_view summary = rest.substr(comma + 1);
  if (written_by_a_conversion(number, summary) || rest.size() <= kQuestionNumberBytes ||
      rest[kQuestionNumberBytes] != ',') {
    return {number, summary};
  }
  const std::string_view whole_number = rest.substr(0, kQuestionNumberBytes);
  const std::string_view its_summary = rest.substr(kQuestionNumberBytes + 1);
  if (!written_by_a_conversion(whole_number, its_summary)) return {number, summary};
  return {whole_number, its_summary};
}

// The questions of a list file whose lines have all been read once: a block's records are made
// from its lines again, from the line of the block's first question on.
class ListFileQuestions : public QuestionSource {
 public:
  ListFileQuestions(MappedLines lines, std::vector<const char*> block_starts)
      : lines_(std::move(lines)), block_starts_(std::move(block_starts)) {}

  void make(int first, std::size_t count, Question* records) const override {
    const char* start =
        block_starts_[static_cast<std::size_t>(first - 1) / QuestionTable::kQuestionsPerBlock];
    const std::string_view rest = lines_.bytes();
    MappedLines lines(lines_.storage(), rest.substr(static_cast<std::size_t>(start - rest.data())));
    // The lines read as they did when they were checked, unless the file was written over in
    // place since (by hand: a conversion writes a new file and renames it). Then a line that no
    // longer reads leaves its record empty, and opening that question rejects the list file.
    for (std::size_t made = 0; made < count;) {
      const std::optional<std::string_view> line = lines.next_line();
      if (!line) break;
      if (is_line_count_line(*line)) continue;
      if (const std::optional<Question> question = parse_list_file_question_line(*line)) {
        records[made] = *question;
      }
      ++made;
    }
  }

 private:
  MappedLines lines_;                      // all the lines after the header
  std::vector<const char*> block_starts_;  // the line of questions 1, 1025, 2049, ...
};

}  // namespace

std::string list_file_header(std::string_view data_file_name) {
  return texts().list_header_before_name + std::string(data_file_name) +
         texts().list_header_after_name;
}

std::string list_file_temporary_name(std::string_view list_file_name) {
  return std::string(list_file_name) + ".new";
}

std::string list_file_question_line(int work_file, int question_start, int answer_start,
                                    std::string_view question_number, std::string_view summary) {
  std::string line;
  append_list_file_question_line(line, work_file, question_start, answer_start, question_number,
                                 summary);
  return line;
}

namespace {

// The line's bytes written at `at`, returning their end: never more than kLineBytes of them.
char* write_question_line(char* at, int work_file, int question_start, int answer_start,
                          std::string_view question_number, std::string_view summary) {
  // The numbers fit the line whatever they are; what follows them counts only as far as the
  // line's 100 bytes.
  static_assert(3 + 2 * kMostNumberTextBytes + 3 <= kLineBytes);
  char* const line_end = at + kLineBytes;
  at = write_three_digits(at, work_file);
  *at++ = ',';
  at = write_number_text(at, question_start);
  *at++ = ',';
  at = write_number_text(at, answer_start);
  *at++ = ',';
  const auto room = static_cast<std::size_t>(line_end - at);
  const std::size_t taken = question_number.copy(at, room);
  at += taken;
  if (taken < room) {
    *at++ = ',';
    at += summary.substr(0, kSummaryBytes).copy(at, room - taken - 1);
  }
  return at;
}

}  // namespace

static_assert(kListFileQuestionLineBytes == kLineBytes);

void append_list_file_question_line(std::string& line, int work_file, int question_start,
                                    int answer_start, std::string_view question_number,
                                    std::string_view summary) {
  std::array<char, kLineBytes> bytes;
  line.append(bytes.data(), write_question_line(bytes.data(), work_file, question_start,
                                                answer_start, question_number, summary));
}

std::string_view list_file_question_line(const Question& question, std::string& line) {
  line.clear();
  append_list_file_question_line(line, question.work_file, question.question_start,
                                 question.answer_start, question.number, question.summary);
  return line;
}

char* write_list_file_question_line(char* at, const Question& question) {
  return write_question_line(at, question.work_file, question.question_start, question.answer_start,
                             question.number, question.summary);
}

std::string list_file_line_count_line(int work_file, int line_count) {
  std::string count = line_count < 1000 ? three_digits(line_count) : std::to_string(line_count);
  return "F" + count + texts().line_count_before_number + number_to_text(work_file) +
         texts().line_count_after_number;
}

namespace {

// A number field as a conversion writes it: line counts and line numbers without a sign. A work
// file holding one long question can pass 32,767 lines; read as a 16-bit number such a count or
// line number comes back negative, and the question would open at no line of its work file, or
// its answer be cut. Without a sign it is taken as the unsigned number it was written as; a sign
// keeps the 16-bit reading.
int unsigned_field(std::string_view text) {
  const int value = text_to_number(text);
  const std::size_t first = text.find_first_not_of(' ');
  const bool signed_text =
      first != std::string_view::npos && (text[first] == '-' || text[first] == '+');
  return value < 0 && !signed_text ? value + 65536 : value;
}

}  // namespace

std::optional<QuestionLineFields> read_question_line_fields(std::string_view line) {
  const std::size_t head = std::min(line.size(), kCommaSearchBytes);
  const char* bytes = line.data();
  // The three number fields, read as the commas ending them are found: in the form a conversion
  // writes them (blanks, at most four digits, the comma) inline, in any other by unsigned_field.
  std::array<int, 3> values{};
  std::size_t from = 0;
  for (int& value : values) {
    std::size_t at = from;
    while (at < head && bytes[at] == ' ') ++at;
    const std::size_t digits = at;
    int read = 0;
    for (; at < head && at - digits < 4; ++at) {
      // One comparison tells a digit: its distance from '0', unsigned, is below 10.
      const unsigned digit = static_cast<unsigned char>(bytes[at]) - unsigned{'0'};
      if (digit >= 10) break;
      read = read * 10 + static_cast<int>(digit);
    }
    if (at == head || bytes[at] != ',') {
      const void* comma = std::memchr(bytes + at, ',', head - at);
      if (comma == nullptr) return std::nullopt;
      at = static_cast<std::size_t>(static_cast<const char*>(comma) - bytes);
      read = unsigned_field(line.substr(from, at - from));
    }
    value = read;
    from = at + 1;
  }
  // The question number is a few bytes: a loop finds its comma sooner than a call would.
  std::size_t fourth = from;
  while (fourth < head && bytes[fourth] != ',') ++fourth;
  if (fourth >= head) return std::nullopt;
  return QuestionLineFields{values[0], values[1], values[2], from, fourth};
}

Question question_of_line(std::string_view line, const QuestionLineFields& fields) {
  Question question;
  question.work_file = fields.work_file;
  question.question_start = fields.question_start;
  question.answer_start = fields.answer_start;
  const auto [number, summary] = number_and_summary(line.substr(fields.number_start),
                                                    fields.fourth_comma - fields.number_start);
  question.number = number;
  question.summary = summary;
  return question;
}

std::optional<Question> parse_list_file_question_line(std::string_view line) {
  const std::optional<QuestionLineFields> fields = read_question_line_fields(line);
  if (!fields) return std::nullopt;
  return question_of_line(line, *fields);
}

std::string listed_question_number(std::string_view question_number) {
  return std::string(
      parse_list_file_question_line(list_file_question_line(1, 1, 1, question_number, ""))->number);
}

bool is_line_count_line(std::string_view line) {
  return !line.empty() && line.front() == 'F';
}

int parse_line_count(std::string_view line) {
  return unsigned_field(line.substr(1));
}

// Flattened: the check of each line's fields is made in the loop over the lines, not called.
[[gnu::flatten]] bool read_list_file_lines(const MappedLines& lines, QuestionTable& table) {
  MappedLines rest = lines;
  ListFileTally tally;
  std::vector<const char*> block_starts;
  const bool whole = take_list_file_lines(
      [&] { return rest.next_line(); }, tally,
      [&](int q, const QuestionLineFields&, std::string_view line) {
        if (static_cast<std::size_t>(q - 1) % QuestionTable::kQuestionsPerBlock == 0) {
          block_starts.push_back(line.data());
        }
      },
      [&](int k, int count) { table.set_work_file_line_count(k, count); });
  if (!whole || !tally.work_files_counted()) return false;
  table.defer(std::make_unique<ListFileQuestions>(lines, std::move(block_starts)),
              static_cast<std::size_t>(tally.question_lines));
  table.question_count = tally.question_lines;
  table.work_file_count = tally.line_count_lines;
  return true;
}

}  // namespace memora
