#pragma once

#include <unordered_map>
#include <unordered_set>

#include "review/card_id.hpp"
#include "review/review_log.hpp"

namespace memora::study {

// The cards of the log outside the chosen ones, for the day's count of new cards: those with a
// review today and none before.
class OtherCards {
 public:
  void add(CardId card, LogEntry::Kind kind, long day, long today) {
    if (kind == LogEntry::Kind::review && day < today) {
      reviewed_before_.insert(card);
    } else if (kind == LogEntry::Kind::review && day == today) {
      ++reviews_today_[card];
    } else if (kind == LogEntry::Kind::undo && day == today) {
      auto found = reviews_today_.find(card);
      if (found != reviews_today_.end() && found->second > 0) --found->second;
    }
  }
  long introduced_today() const {
    long count = 0;
    for (const auto& [card, reviews] : reviews_today_) {
      if (reviews > 0 && !reviewed_before_.count(card)) ++count;
    }
    return count;
  }

 private:
  std::unordered_set<CardId> reviewed_before_;
  std::unordered_map<CardId, long> reviews_today_;
};

}  // namespace memora::study
