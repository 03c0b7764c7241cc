#include "import/data_file_text.hpp"

#include <cstdio>

#include "data/work_file_limits.hpp"
#include "import/findings.hpp"
#include "import/line_wrap.hpp"

namespace memora::import {

namespace {

// Question numbers have four digits.
constexpr int kMostQuestions = 9999;

void append_wrapped(const std::vector<SourceText>& text, TextEncoder& encoder,
                    std::vector<std::string>& lines) {
  for (const SourceText& line : text) {
    for (std::string& piece : wrap_line(encoder.encode(line))) lines.push_back(std::move(piece));
  }
}

// Refuses a deck whose work files the conversion could not number or record. question_starts
// holds the index of each question marker line among lines.
void check_work_files(const std::vector<std::size_t>& question_starts, std::size_t line_count) {
  int work_files = 1;
  std::size_t in_work_file = question_starts.empty() ? line_count : question_starts.front();
  for (std::size_t q = 0; q < question_starts.size(); ++q) {
    std::size_t end = q + 1 < question_starts.size() ? question_starts[q + 1] : line_count;
    std::size_t length = end - question_starts[q];
    if (length > kMostWorkFileLines) {
      throw FileRefused({0, 0}, "question " + std::to_string(q + 1) + " takes " +
                                    std::to_string(length) +
                                    " lines in the DATA file; MEMORA's work files hold at most " +
                                    std::to_string(kMostWorkFileLines));
    }
    if (in_work_file >= kWorkFileSplitLines) {
      in_work_file = 0;
      if (++work_files > kMostWorkFiles) {
        throw FileRefused({0, 0}, "the DATA file would need more than " +
                                      std::to_string(kMostWorkFiles) +
                                      " work files; split the file");
      }
    }
    in_work_file += length;
  }
}

}  // namespace

std::string question_marker(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "Q#%04d#", n);
  return text;
}

std::vector<std::string> data_file_lines(const Deck& deck, TextEncoder& encoder) {
  if (deck.cards.empty()) throw FileRefused({0, 0}, "the file holds no question");
  if (deck.cards.size() > static_cast<std::size_t>(kMostQuestions)) {
    throw FileRefused({0, 0}, "the file holds " + std::to_string(deck.cards.size()) +
                                  " questions; a DATA file numbers at most " +
                                  std::to_string(kMostQuestions) + ", so split it");
  }
  std::vector<std::string> lines;
  append_wrapped(deck.preamble, encoder, lines);
  std::vector<std::size_t> question_starts;
  int number = 0;
  for (const Card& card : deck.cards) {
    question_starts.push_back(lines.size());
    lines.push_back(question_marker(++number));
    append_wrapped(card.question, encoder, lines);
    lines.push_back("A#");
    append_wrapped(card.answer, encoder, lines);
  }
  encoder.throw_if_refused();
  check_work_files(question_starts, lines.size());
  return lines;
}

}  // namespace memora::import
