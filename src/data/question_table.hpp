#pragma once

#include <string>
#include <vector>

namespace memora {

// Where one question lies in its work file, and what the question list shows of it.
struct Question {
  int work_file = 0;
  int question_start = 0;  // the line after the question marker line
  int answer_start = 0;    // the line after the answer marker line; 0 while none has been read
  std::string number;      // from the question marker line, shown in the list
  std::string
      summary;  // the first question text lines, each after one blank (a conversion keeps 91 bytes)
  std::string list_line;  // the question's line of the list file; set by the conversion
};

// Every question of the current DATA file, and the line count of each work file. Both grow as a
// conversion or a list file needs.
class QuestionTable {
 public:
  // Entry q, from 1; the table grows to hold it.
  Question& entry(int q);
  const Question& entry(int q) const { return entries_.at(static_cast<std::size_t>(q - 1)); }
  // The line count of work file k, from 1; 0 for one never recorded.
  int work_file_line_count(int k) const;
  void set_work_file_line_count(int k, int count);

  // The questions the screens may show: entries 1 to question_count.
  int question_count = 0;
  int work_file_count = 0;

  // Going back to the DATA file selection: no questions, no texts.
  void empty();

 private:
  std::vector<Question> entries_;
  std::vector<int> line_counts_;
};

}  // namespace memora
