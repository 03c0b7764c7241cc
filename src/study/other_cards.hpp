#pragma once

#include <unordered_map>

#include "review/card_id.hpp"
#include "review/review_log.hpp"

namespace memora::study {

// The cards of the log outside the chosen ones, for the day's count of new cards: on a day, those
// with a review that day (not undone) and none before. Kept for every day at once, so that what
// a reading leaves holds on any day: a card is introduced on the day of its first review alone,
// so each card's first day and its reviews that day, less the undo lines of that day (never
// below none), are all it takes.
class OtherCards {
 public:
  struct First {
    long day = 0;
    long reviews = 0;
  };

  void add(CardId card, LogEntry::Kind kind, long day) {
    if (kind == LogEntry::Kind::review) {
      auto [found, added] = first_.try_emplace(card, First{day, 1});
      if (added) return;
      if (day < found->second.day) {
        found->second = {day, 1};
      } else if (day == found->second.day) {
        ++found->second.reviews;
      }
    } else if (kind == LogEntry::Kind::undo) {
      // An undo on an earlier day than the first review finds none of that day to take back.
      auto found = first_.find(card);
      if (found != first_.end() && found->second.day == day && found->second.reviews > 0) {
        --found->second.reviews;
      }
    }
  }
  long introduced_on(long day) const {
    long count = 0;
    for (const auto& [card, first] : first_) count += first.day == day && first.reviews > 0;
    return count;
  }
  const std::unordered_map<CardId, First>& cards() const { return first_; }
  void set(CardId card, First first) { first_[card] = first; }

 private:
  std::unordered_map<CardId, First> first_;
};

}  // namespace memora::study
