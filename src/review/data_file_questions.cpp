#include "review/data_file_questions.hpp"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/data_line.hpp"
#include "textfile/input_file.hpp"

namespace memora::study {

void for_each_data_file_question(const std::string& path, const std::string& data_file_name,
                                 const std::function<void(const DataFileQuestion&)>& question) {
  InputFile file;
  file.open(path);
  std::unordered_map<std::uint64_t, int> occurrences;  // text hash -> questions with that text
  std::vector<std::string> lines;
  bool in_question_text = false;
  std::uint32_t number = 0;
  std::uint64_t marker_position = 0;

  auto finish_question = [&] {
    if (number == 0) return;
    int occurrence = ++occurrences[question_text_hash(lines)];
    question({card_id(data_file_name, lines, occurrence), number, marker_position,
              static_cast<std::uint32_t>(occurrence)});
    lines.clear();
  };

  std::string storage;  // a line's bytes where the block read does not hold it whole
  for (;;) {
    std::uint64_t position = file.position();
    // A view: only the lines of a question's text are copied.
    std::optional<std::string_view> line = file.read_line(storage);
    if (!line) break;
    switch (classify_data_line(*line)) {
      case DataLineKind::question_marker:
        finish_question();
        ++number;
        marker_position = position;
        in_question_text = true;
        break;
      case DataLineKind::answer_marker:
        in_question_text = false;
        break;
      case DataLineKind::text:
        if (in_question_text) lines.emplace_back(*line);
        break;
    }
  }
  finish_question();
}

}  // namespace memora::study
