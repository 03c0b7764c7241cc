#include "data/question_table.hpp"

#include <stdexcept>

namespace memora {

Question& QuestionTable::entry(int q) {
  if (q < 1) throw std::out_of_range("question entries are numbered from 1");
  auto index = static_cast<std::size_t>(q - 1);
  if (index >= entries_.size()) entries_.resize(index + 1);
  return entries_[index];
}

int QuestionTable::work_file_line_count(int k) const {
  auto index = static_cast<std::size_t>(k - 1);
  return k >= 1 && index < line_counts_.size() ? line_counts_[index] : 0;
}

void QuestionTable::set_work_file_line_count(int k, int count) {
  auto index = static_cast<std::size_t>(k - 1);
  if (index >= line_counts_.size()) line_counts_.resize(index + 1);
  line_counts_[index] = count;
}

void QuestionTable::empty() {
  entries_.clear();
  line_counts_.clear();
  question_count = 0;
  work_file_count = 0;
}

}  // namespace memora
