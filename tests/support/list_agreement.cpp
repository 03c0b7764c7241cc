#include "support/list_agreement.hpp"

#include <map>
#include <optional>
#include <vector>

#include "data/conversion.hpp"
#include "data/list_file.hpp"
#include "support/workspace.hpp"
#include "textfile/failure.hpp"
#include "textfile/numbers.hpp"
#include "textfile/work_file_width.hpp"

namespace memora::testing {

namespace {

namespace fs = std::filesystem;

// Whether a work-file line is a piece the output file broke off a longer line, so that the next
// work-file line continues the same DATA line.
bool broken_off(const std::string& line) {
  return is_broken_off(work_file_column_after(line, 0));
}

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The entries of temp by their names in capitals; where two differ in case only, the one spelt
// in capitals, as the program would find it.
std::map<std::string, fs::path> entries_ignoring_case(const fs::path& temp) {
  std::map<std::string, fs::path> entries;
  for (const auto& entry : fs::directory_iterator(temp)) {
    std::string name = entry.path().filename().string();
    auto [place, added] = entries.emplace(upper(name), entry.path());
    if (!added && name == upper(name)) place->second = entry.path();
  }
  return entries;
}

struct ListFile {
  std::vector<std::string> lines;  // what the questions' texts are views of
  QuestionTable table;
};

// The list file as a reuse reads it, or nothing when a reuse rejects it.
std::optional<ListFile> read_as_reused(const std::string& bytes) {
  ListFile list;
  list.lines = delivered_lines(bytes);
  if (list.lines.empty()) return std::nullopt;
  std::size_t next = 1;  // after the header
  auto next_line = [&]() -> std::optional<std::string_view> {
    if (next >= list.lines.size()) return std::nullopt;
    return std::string_view(list.lines[next++]);
  };
  try {
    if (!read_list_file_lines(next_line, list.table)) return std::nullopt;
  } catch (const Failure&) {
    return std::nullopt;
  }
  return list;
}

std::string disagreement(const ListFile& list, const std::string& base,
                         const std::map<std::string, fs::path>& entries) {
  std::map<int, std::vector<std::string>> work_files;
  auto work_file = [&](int k) -> const std::vector<std::string>* {
    auto known = work_files.find(k);
    if (known != work_files.end()) return &known->second;
    auto entry = entries.find(base + "." + three_digits(k));
    if (entry == entries.end()) return nullptr;
    return &(work_files[k] = delivered_lines(read_file(entry->second)));
  };
  for (int k = 1; k <= list.table.work_file_count; ++k) {
    const std::vector<std::string>* lines = work_file(k);
    int count = list.table.work_file_line_count(k);
    if (lines && static_cast<int>(lines->size()) != count) {
      return "work file " + std::to_string(k) + " has " + std::to_string(lines->size()) +
             " lines, its line-count line says " + std::to_string(count);
    }
  }
  for (int q = 1; q <= list.table.question_count; ++q) {
    const Question& question = list.table.entry(q);
    std::string where =
        "question line " + std::to_string(q) + " (" + std::string(question.number) + ")";
    const std::vector<std::string>* lines = work_file(question.work_file);
    if (!lines) return where + ": work file " + std::to_string(question.work_file) + " missing";
    // The DATA line whose last work-file line is n: the broken-off pieces right before n are
    // its earlier parts.
    auto line = [&](int n) -> std::optional<std::string> {
      if (n < 1 || n > static_cast<int>(lines->size())) return std::nullopt;
      int first = n;
      while (first > 1 && broken_off((*lines)[static_cast<std::size_t>(first - 2)])) --first;
      std::string joined;
      for (int i = first; i <= n; ++i) joined += (*lines)[static_cast<std::size_t>(i - 1)];
      return joined;
    };
    std::optional<std::string> marker = line(question.question_start - 1);
    if (!marker || classify_data_line(*marker) != DataLineKind::question_marker ||
        question_number_of(*marker) != question.number) {
      return where + ": line " + std::to_string(question.question_start - 1) + " of work file " +
             std::to_string(question.work_file) + " is not its question marker";
    }
    if (question.answer_start == 0) continue;
    std::optional<std::string> answer = line(question.answer_start - 1);
    if (!answer || classify_data_line(*answer) != DataLineKind::answer_marker) {
      return where + ": line " + std::to_string(question.answer_start - 1) + " of work file " +
             std::to_string(question.work_file) + " is not an answer marker";
    }
  }
  return {};
}

}  // namespace

std::string list_file_disagreement(const fs::path& temp) {
  const std::map<std::string, fs::path> entries = entries_ignoring_case(temp);
  for (const auto& [name, path] : entries) {
    // A list file's name is its base name (which never holds a ".") and ".TMP".
    std::size_t dot = name.find('.');
    if (dot == std::string::npos || name.substr(dot) != ".TMP") continue;
    std::optional<ListFile> list = read_as_reused(read_file(path));
    if (!list) continue;
    std::string what = disagreement(*list, name.substr(0, dot), entries);
    if (!what.empty()) return path.filename().string() + ": " + what;
  }
  return {};
}

}  // namespace memora::testing
