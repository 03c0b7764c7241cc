#include "data/list_file.hpp"

#include <array>

#include "textfile/numbers.hpp"
#include "textfile/texts.hpp"

namespace memora {

namespace {

constexpr std::size_t kSummaryBytes = 90;
constexpr std::size_t kLineBytes = 100;
constexpr std::size_t kCommaSearchBytes = 60;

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
  // Built in place: one line per question of a conversion, so no temporary texts.
  std::string line;
  line.reserve(kLineBytes + 32);
  line += three_digits(work_file);
  line += ',';
  line += number_to_text(question_start);
  line += ',';
  line += number_to_text(answer_start);
  line += ',';
  line += question_number;
  line += ',';
  line += summary.substr(0, kSummaryBytes);
  if (line.size() > kLineBytes) line.resize(kLineBytes);
  return line;
}

std::string list_file_line_count_line(int work_file, int line_count) {
  std::string count = line_count < 1000 ? three_digits(line_count) : std::to_string(line_count);
  return "F" + count + texts().line_count_before_number + number_to_text(work_file) +
         texts().line_count_after_number;
}

std::optional<Question> parse_list_file_question_line(std::string_view line) {
  std::array<std::size_t, 4> commas{};
  std::size_t found = 0;
  for (std::size_t i = 0; i < line.size() && i < kCommaSearchBytes && found < 4; ++i) {
    if (line[i] == ',') commas[found++] = i;
  }
  if (found < 4) return std::nullopt;
  auto field = [&](std::size_t from, std::size_t to) { return line.substr(from, to - from); };
  Question question;
  question.work_file = text_to_number(field(0, commas[0]));
  question.question_start = text_to_number(field(commas[0] + 1, commas[1]));
  question.answer_start = text_to_number(field(commas[1] + 1, commas[2]));
  question.number = field(commas[2] + 1, commas[3]);
  question.summary = line.substr(commas[3] + 1);
  return question;
}

bool is_line_count_line(std::string_view line) {
  return !line.empty() && line.front() == 'F';
}

int parse_line_count(std::string_view line) {
  const std::string_view count = line.substr(1);
  const int value = text_to_number(count);
  // Counts are written without a sign, and a work file holding one long question can pass 32,767
  // lines; read as a 16-bit number such a count comes back negative, and the question's answer
  // would be cut. Without a sign it is taken as the unsigned count it was written as.
  const std::size_t first = count.find_first_not_of(' ');
  const bool signed_text =
      first != std::string_view::npos && (count[first] == '-' || count[first] == '+');
  return value < 0 && !signed_text ? value + 65536 : value;
}

}  // namespace memora
