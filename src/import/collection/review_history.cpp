#include "import/collection/review_history.hpp"

#include <algorithm>
#include <unordered_set>

#include "data/data_line.hpp"
#include "encoding/cp932.hpp"
#include "review/log_location.hpp"
#include "review/review_log.hpp"
#include "textfile/numbers.hpp"

namespace memora::import {

namespace fs = std::filesystem;

namespace {

// A question of a DATA file: its card id and its first line (CP932).
struct Question {
  study::CardId id = 0;
  std::string first_line;
};

// The questions of a DATA file's bytes as memora-study reads them: CR, LF and CR LF end a line,
// NUL the file; a question marker line starts a question and an answer marker line ends its text.
std::vector<Question> questions_of(std::string_view name, std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  std::vector<Question> questions;
  std::unordered_map<std::uint64_t, int> occurrences;
  std::vector<std::string> question;
  bool open = false;
  bool in_text = false;
  auto finish = [&] {
    if (!open) return;
    int occurrence = ++occurrences[study::question_text_hash(question)];
    questions.push_back({study::card_id(name, question, occurrence),
                         question.empty() ? std::string() : question.front()});
    question.clear();
  };
  while (!bytes.empty()) {
    std::size_t end = bytes.find_first_of("\r\n");
    std::string_view line = bytes.substr(0, end);
    std::size_t taken = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end != std::string_view::npos && bytes[end] == '\r' && taken < bytes.size() &&
        bytes[taken] == '\n')
      ++taken;
    bytes.remove_prefix(taken);
    switch (classify_data_line(line)) {
      case DataLineKind::question_marker:
        finish();
        open = true;
        in_text = true;
        break;
      case DataLineKind::answer_marker:
        in_text = false;
        break;
      case DataLineKind::text:
        if (in_text) question.emplace_back(line);
        break;
    }
  }
  finish();
  return questions;
}

}  // namespace

StudiedCards::StudiedCards(fs::path collection) : collection_(std::move(collection)) {}

bool StudiedCards::none() {
  if (!reviews_) read();
  return reviews_->empty();
}

bool StudiedCards::contains(study::CardId card) {
  if (!reviews_) read();
  auto found = reviews_->find(card);
  return found != reviews_->end() && found->second > 0;
}

void StudiedCards::read() {
  reviews_.emplace();
  std::vector<std::string> warnings;  // a malformed line is the study program's to report
  for (const std::string& log : study::collection_log_paths(collection_.string())) {
    // Each card's lines in this log that no undo took back, 'r' a review and 'a' an action
    // (suspend, bury, unsuspend): an undo takes back the latest of either.
    std::unordered_map<study::CardId, std::string> lines;
    study::read_log(
        log,
        [&](long, const study::LogEntry& entry) {
          std::string& kinds = lines[entry.card];
          if (entry.kind == study::LogEntry::Kind::undo) {
            if (!kinds.empty()) kinds.pop_back();
          } else {
            kinds += entry.kind == study::LogEntry::Kind::review ? 'r' : 'a';
          }
        },
        warnings);
    for (const auto& [card, kinds] : lines) {
      long reviews = std::count(kinds.begin(), kinds.end(), 'r');
      if (reviews > 0) (*reviews_)[card] += reviews;
    }
  }
}

LostHistory lost_history(std::string_view old_name, std::string_view old_bytes,
                         std::string_view new_name, std::string_view new_bytes,
                         StudiedCards& studied) {
  LostHistory lost;
  if (studied.none()) return lost;
  std::vector<Question> old_studied = questions_of(old_name, old_bytes);
  std::erase_if(old_studied,
                [&](const Question& question) { return !studied.contains(question.id); });
  if (old_studied.empty()) return lost;
  std::unordered_set<study::CardId> kept;
  for (const Question& question : questions_of(new_name, new_bytes)) kept.insert(question.id);
  lost.studied = static_cast<int>(old_studied.size());
  for (const Question& question : old_studied) {
    if (!kept.count(question.id)) lost.lost.push_back(cp932_to_utf8(question.first_line));
  }
  return lost;
}

std::string lost_history_note(const LostHistory& lost) {
  constexpr std::size_t kNamed = 5;
  std::string note = counted(static_cast<int>(lost.lost.size()), "studied card") + " of " +
                     std::to_string(lost.studied) +
                     (lost.lost.size() == 1 ? " gets a new id" : " get new ids") +
                     " (the question changed), and the history stays with the old text: ";
  for (std::size_t i = 0; i < lost.lost.size() && i < kNamed; ++i) {
    if (i > 0) note += ", ";
    note += "\"" + lost.lost[i] + "\"";
  }
  if (lost.lost.size() > kNamed)
    note += " and " + std::to_string(lost.lost.size() - kNamed) + " more";
  return note;
}

}  // namespace memora::import
