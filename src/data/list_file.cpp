#include "data/list_file.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "textfile/line_parts.hpp"
#include "textfile/mapped_reads.hpp"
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
// A question line whose answer start line follows two blanks or more gives its question number's
// length: the blanks after the first two, one for each byte (four at most). A conversion writes
// one blank there, and the two blanks or more only where the line would read back otherwise.
constexpr std::size_t kBlanksBeforeGivenLength = 2;
// The blanks a conversion's line takes before its answer start line, beside the one it always has.
constexpr std::size_t kMostExtraBlanks = kBlanksBeforeGivenLength - 1 + kQuestionNumberBytes;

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

// Where the line of a question lies: the lines of the questions after it follow it.
struct QuestionLine {
  int question = 0;
  const char* line = nullptr;
};

// The lines of the first questions, copied while the file's lines are checked, by a helper where
// the lines are read on several threads: the question list shows them first, and its first frame
// then waits for neither the copy nor its fresh memory.
struct EarlyCopy {
  // Room for the lines of a block of questions as a conversion writes them (1,024 lines of at most
  // 100 bytes and a CR LF), made by the reading's own thread: below the size malloc maps apart.
  static constexpr std::size_t kRoom = 112 * 1024;
  std::unique_ptr<char[]> room;
  const char* from = nullptr;  // in the mapping: the first question's line
  std::size_t size = 0;
  std::size_t questions = 0;  // question lines copied: a block's, or all there are
};

// Copies the lines of the first block of questions, when they fit the room. Reads bytes, under
// the caller's read_mapped_bytes.
void copy_first_lines(std::string_view bytes, EarlyCopy& copy) {
  MappedLines rest({}, bytes);
  std::size_t questions = 0;
  const char* from = nullptr;
  const char* end = nullptr;
  while (questions < QuestionTable::kQuestionsPerBlock) {
    const std::optional<std::string_view> line = rest.next_line();
    if (!line) break;
    end = rest.bytes().data();
    if (is_line_count_line(*line)) continue;
    if (from == nullptr) from = line->data();
    ++questions;
  }
  if (from == nullptr || static_cast<std::size_t>(end - from) > EarlyCopy::kRoom) return;
  copy.size = static_cast<std::size_t>(end - from);
  std::memcpy(copy.room.get(), from, copy.size);
  copy.from = from;
  copy.questions = questions;
}

// The questions of a list file whose lines have all been read once: a block's records are made
// from its lines again, from the line of the block's first question on, or from a known line
// before it, whose questions are passed over. The block's lines are copied first, and its records
// are views of the copy: another program may cut the mapped file short while its questions are
// shown, and a page gone from the mapping is then read only here, under read_mapped_bytes, never
// when a record is drawn.
class ListFileQuestions : public QuestionSource {
 public:
  // lines_known: in order, the first question's among them.
  ListFileQuestions(MappedLines lines, std::vector<QuestionLine> lines_known, EarlyCopy early)
      : lines_(std::move(lines)), known_(std::move(lines_known)), early_(std::move(early)) {}

  bool make(int first, std::size_t count, Question* records) const override {
    const auto by_question = [](const QuestionLine& known, int q) { return known.question < q; };
    // The last known line at or before the block's first question, and the first known line
    // after the block.
    const auto from = std::lower_bound(known_.begin(), known_.end(), first + 1, by_question) - 1;
    const auto after =
        std::lower_bound(from, known_.end(), first + static_cast<int>(count), by_question);
    std::string_view copied;
    if (first == 1 && early_.questions >= count && early_.from == from->line) {
      copied = std::string_view(early_.room.get(), early_.size);
      copies_.push_back(std::move(early_.room));
      early_ = {};
    } else {
      const std::string_view all = lines_.bytes();
      const char* start = from->line;
      const char* end = after != known_.end() ? after->line : all.data() + all.size();
      const auto size = static_cast<std::size_t>(end - start);
      copies_.push_back(std::make_unique_for_overwrite<char[]>(size));
      char* copy = copies_.back().get();
      if (!read_mapped_bytes(all, [&] { std::memcpy(copy, start, size); })) return false;
      copied = std::string_view(copy, size);
    }
    MappedLines lines({}, copied);
    // The lines read as they did when they were checked, unless the file was written over in
    // place since (by hand: a conversion writes a new file and renames it). Then a line that no
    // longer reads leaves its record empty, and opening that question rejects the list file.
    for (int passed = first - from->question; passed > 0;) {
      const std::optional<std::string_view> line = lines.next_line();
      if (!line) break;
      if (!is_line_count_line(*line)) --passed;
    }
    for (std::size_t made = 0; made < count;) {
      const std::optional<std::string_view> line = lines.next_line();
      if (!line) break;
      if (is_line_count_line(*line)) continue;
      if (const std::optional<Question> question = parse_list_file_question_line(*line)) {
        records[made] = *question;
      }
      ++made;
    }
    return true;
  }

 private:
  MappedLines lines_;                                    // all the lines after the header
  std::vector<QuestionLine> known_;                      // of questions 1, 1025, 2049, ... and more
  mutable EarlyCopy early_;                              // until the first block is made
  mutable std::vector<std::unique_ptr<char[]>> copies_;  // the lines of each block made
};

// What one part of a mapped list file's lines holds, read on whichever thread took it: its
// question lines and line-count lines are counted from 1 within the part.
struct PartReading {
  ListFileTally tally;
  bool whole = false;                     // no question line without its four commas
  bool to_its_end = false;                // no NUL ended the lines inside the part
  bool lost = false;                      // the file was cut short under the reading
  std::exception_ptr failure;             // a number above 65535
  std::vector<QuestionLine> block_lines;  // of the part's questions 1, 1025, 2049, ...
  std::vector<int> line_counts;
};

// Flattened: the check of each line's fields is made in the loop over the lines, not called.
[[gnu::flatten]] void read_part(std::string_view bytes, PartReading& reading) noexcept {
  MappedLines rest({}, bytes);
  const char* unread = bytes.data();
  try {
    reading.whole = take_list_file_lines(
        [&] {
          unread = rest.bytes().data();
          return rest.next_line();
        },
        reading.tally,
        [&](int q, const QuestionLineFields&, std::string_view line) {
          if (static_cast<std::size_t>(q - 1) % QuestionTable::kQuestionsPerBlock == 0) {
            reading.block_lines.push_back({q, line.data()});
          }
        },
        [&](int, int count) { reading.line_counts.push_back(count); });
    reading.to_its_end = unread == bytes.data() + bytes.size();
  } catch (...) {
    reading.failure = std::current_exception();
  }
}

}  // namespace

namespace {

constexpr std::string_view kSizeWord = " size=";
constexpr std::string_view kModifiedWord = " modified=";
constexpr std::string_view kChangedWord = " changed=";

void append_time(std::string& text, const timespec& time) {
  text += std::to_string(time.tv_sec);
  const std::string nanoseconds = std::to_string(time.tv_nsec);
  text += '.';
  text.append(9 - std::min<std::size_t>(9, nanoseconds.size()), '0');
  text += nanoseconds;
}

// Reads a whole number from the front of text, taking it off; nothing when none stands there.
std::optional<long long> take_number(std::string_view& text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

bool take_word(std::string_view& text, std::string_view word) {
  if (!text.starts_with(word)) return false;
  text.remove_prefix(word.size());
  return true;
}

// "S.NNNNNNNNN" from the front of text.
std::optional<timespec> take_time(std::string_view& text) {
  const std::optional<long long> seconds = take_number(text);
  if (!seconds || !take_word(text, ".") || text.size() < 9) return std::nullopt;
  std::string_view digits = text.substr(0, 9);
  const std::optional<long long> nanoseconds = take_number(digits);
  if (!nanoseconds || !digits.empty() || *nanoseconds < 0) return std::nullopt;
  text.remove_prefix(9);
  return timespec{static_cast<time_t>(*seconds), static_cast<long>(*nanoseconds)};
}

std::optional<DataFileRecord> read_data_file_record(std::string_view text) {
  std::optional<long long> size;
  std::optional<timespec> modified;
  std::optional<timespec> changed;
  if (!take_word(text, kSizeWord) || !(size = take_number(text)) ||
      !take_word(text, kModifiedWord) || !(modified = take_time(text)) ||
      !take_word(text, kChangedWord) || !(changed = take_time(text)) || !text.empty()) {
    return std::nullopt;
  }
  return DataFileRecord{*size, *modified, *changed};
}

}  // namespace

std::string list_file_header(std::string_view data_file_name, const FileIdentity& data_file) {
  std::string header = texts().list_header_before_name + std::string(data_file_name) +
                       texts().list_header_after_name;
  header += kSizeWord;
  header += std::to_string(data_file.size);
  header += kModifiedWord;
  append_time(header, data_file.modified);
  header += kChangedWord;
  append_time(header, data_file.changed);
  return header;
}

std::optional<ListFileHeader> read_list_file_header(std::string_view line) {
  const std::string& before = texts().list_header_before_name;
  const std::string& after = texts().list_header_after_name;
  if (!line.starts_with(before)) return std::nullopt;
  line.remove_prefix(before.size());
  // A DATA file name ends at its first blank (it is the file field up to one): what follows the
  // name's closing text is the record of the DATA file, or nothing in an earlier header.
  const std::size_t blank = line.find(' ');
  const std::string_view named = line.substr(0, blank);
  if (!named.ends_with(after)) return std::nullopt;
  ListFileHeader header{named.substr(0, named.size() - after.size()), std::nullopt};
  if (blank == std::string_view::npos) return header;
  header.data_file = read_data_file_record(line.substr(blank));
  if (!header.data_file) return std::nullopt;
  return header;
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
// extra_blanks go before the answer start line; number_at is set to where the question number
// begins.
char* write_question_fields(char* at, int work_file, int question_start, int answer_start,
                            std::string_view question_number, std::string_view summary,
                            std::size_t extra_blanks, char*& number_at) {
  // The numbers fit the line whatever they are; what follows them counts only as far as the
  // line's 100 bytes.
  static_assert(3 + 2 * kMostNumberTextBytes + kMostExtraBlanks + 3 <= kLineBytes);
  char* const line_end = at + kLineBytes;
  at = write_three_digits(at, work_file);
  *at++ = ',';
  at = write_number_text(at, question_start);
  *at++ = ',';
  at = std::fill_n(at, extra_blanks, ' ');
  at = write_number_text(at, answer_start);
  *at++ = ',';
  number_at = at;
  const auto room = static_cast<std::size_t>(line_end - at);
  const std::size_t taken = question_number.copy(at, room);
  at += taken;
  if (taken < room) {
    *at++ = ',';
    at += summary.substr(0, kSummaryBytes).copy(at, room - taken - 1);
  }
  return at;
}

// Whether the question number written from number_start on, up to end, reads back whole from the
// line as it stands. Almost every number holds no comma and ends at a split a conversion makes,
// which is found at once.
bool reads_back_as_written(const char* number_start, const char* end,
                           std::string_view question_number) {
  const std::string_view rest(number_start, static_cast<std::size_t>(end - number_start));
  if (rest.size() <= question_number.size()) return true;
  const std::string_view summary = rest.substr(question_number.size() + 1);
  if (question_number.find(',') == std::string_view::npos &&
      written_by_a_conversion(question_number, summary)) {
    return true;
  }
  return number_and_summary(rest, rest.find(',')).first == question_number;
}

// A question line, written so that its reader gives back the question number it was written
// with: where the line would split otherwise (a number holding a comma, `Q#a#, x#`), the blanks
// before the answer start line give the number's length (kBlanksBeforeGivenLength and one for
// each byte). Every reader reads the start line's value as before.
char* write_question_line(char* at, int work_file, int question_start, int answer_start,
                          std::string_view question_number, std::string_view summary) {
  char* number_at = nullptr;
  char* const end = write_question_fields(at, work_file, question_start, answer_start,
                                          question_number, summary, 0, number_at);
  if (reads_back_as_written(number_at, end, question_number) || answer_start < 0 ||
      question_number.size() > kQuestionNumberBytes) {
    return end;
  }
  return write_question_fields(at, work_file, question_start, answer_start, question_number,
                               summary, kBlanksBeforeGivenLength - 1 + question_number.size(),
                               number_at);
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
  std::size_t answer_start_blanks = 0;
  for (int& value : values) {
    std::size_t at = from;
    while (at < head && bytes[at] == ' ') ++at;
    answer_start_blanks = at - from;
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
  // A line that gives its question number's length ends the number there, at a comma.
  if (answer_start_blanks >= kBlanksBeforeGivenLength &&
      answer_start_blanks - kBlanksBeforeGivenLength <= kQuestionNumberBytes) {
    const std::size_t end = from + answer_start_blanks - kBlanksBeforeGivenLength;
    if (end < head && bytes[end] == ',') {
      return QuestionLineFields{values[0], values[1], values[2], from, end, true};
    }
  }
  // The question number is a few bytes: a loop finds its comma sooner than a call would.
  std::size_t fourth = from;
  while (fourth < head && bytes[fourth] != ',') ++fourth;
  if (fourth >= head) return std::nullopt;
  return QuestionLineFields{values[0], values[1], values[2], from, fourth, false};
}

Question question_of_line(std::string_view line, const QuestionLineFields& fields) {
  Question question;
  question.work_file = fields.work_file;
  question.question_start = fields.question_start;
  question.answer_start = fields.answer_start;
  const std::string_view rest = line.substr(fields.number_start);
  const std::size_t comma = fields.fourth_comma - fields.number_start;
  if (fields.number_length_given) {
    question.number = rest.substr(0, comma);
    question.summary = rest.substr(comma + 1);
    return question;
  }
  const auto [number, summary] = number_and_summary(rest, comma);
  question.number = number;
  question.summary = summary;
  return question;
}

std::optional<Question> parse_list_file_question_line(std::string_view line) {
  const std::optional<QuestionLineFields> fields = read_question_line_fields(line);
  if (!fields) return std::nullopt;
  return question_of_line(line, *fields);
}

bool is_line_count_line(std::string_view line) {
  return !line.empty() && line.front() == 'F';
}

int parse_line_count(std::string_view line) {
  return unsigned_field(line.substr(1));
}

bool read_list_file_lines(const MappedLines& lines, QuestionTable& table) {
  return read_list_file_lines(lines, table, line_parts_for(lines.bytes().size()));
}

bool read_list_file_lines(const MappedLines& lines, QuestionTable& table, EarlyHelpers& helpers) {
  return read_list_file_lines(lines, table, line_parts_for(lines.bytes().size()), &helpers);
}

bool read_list_file_lines(const MappedLines& lines, QuestionTable& table, LineParts parts,
                          EarlyHelpers* helpers) {
  const std::string_view bytes = lines.bytes();
  std::vector<PartReading> readings(parts.count);
  if (parts.count > 1) {
    // Room made here for the lines a part of question lines keeps, so that a helper allocates
    // nothing: a question line takes 5 bytes at least, its four commas and a line end.
    const std::size_t most_questions = bytes.size() / parts.count / 5;
    for (PartReading& reading : readings) {
      reading.block_lines.reserve(most_questions / QuestionTable::kQuestionsPerBlock + 2);
    }
  }
  // Where helpers read, the first of them copies the first block's lines before it takes a part.
  EarlyCopy early;
  const std::size_t early_parts = parts.helpers > 0 && parts.count > 1 ? 1 : 0;
  if (early_parts > 0) early.room = std::make_unique_for_overwrite<char[]>(EarlyCopy::kRoom);
  auto read = [&](std::size_t i) {
    if (i < early_parts) {
      copy_first_lines(bytes, early);
    } else {
      read_part(line_part(bytes, i - early_parts, parts.count), readings[i - early_parts]);
    }
  };
  // A file cut short by another program while it is read is no list file to reuse.
  auto lost = [&](std::size_t i) {
    if (i < early_parts) {
      early.questions = 0;
    } else {
      readings[i - early_parts].lost = true;
    }
  };
  read_in_parts(bytes, {parts.count + early_parts, parts.helpers}, read, lost, helpers);
  // The parts in file order, as one reading from the start: it stops at the first part that
  // fails, and at a NUL.
  ListFileTally tally;
  std::vector<QuestionLine> block_lines;
  for (PartReading& part : readings) {
    if (part.lost) return false;
    if (part.failure) std::rethrow_exception(part.failure);
    if (!part.whole) return false;
    for (const QuestionLine& known : part.block_lines) {
      block_lines.push_back({tally.question_lines + known.question, known.line});
    }
    for (const int count : part.line_counts) {
      table.set_work_file_line_count(++tally.line_count_lines, count);
    }
    tally.question_lines += part.tally.question_lines;
    tally.lowest_work_file = std::min(tally.lowest_work_file, part.tally.lowest_work_file);
    tally.highest_work_file = std::max(tally.highest_work_file, part.tally.highest_work_file);
    if (!part.to_its_end) break;
  }
  if (!tally.work_files_counted()) return false;
  table.defer(std::make_unique<ListFileQuestions>(lines, std::move(block_lines), std::move(early)),
              static_cast<std::size_t>(tally.question_lines));
  table.question_count = tally.question_lines;
  table.work_file_count = tally.line_count_lines;
  return true;
}

}  // namespace memora
