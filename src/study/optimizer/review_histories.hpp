#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "review/card_id.hpp"
#include "review/study_day.hpp"

namespace memora::study {

// Every card's reviews as the optimizer sees them: grade and study day, in the order the log
// holds them, undone reviews left out. Each card's reviews are held once, one after another, and
// a prediction (an item) is a review on a later study day than the card's review before: the
// model is run over the card's reviews once, and each item is predicted on the way.
struct ReviewHistories {
  struct Review {
    Milliseconds time;
    std::int32_t day;
    std::int8_t grade;  // 1..4
  };
  struct CardReviews {
    CardId id;
    std::uint32_t first;  // in reviews
    std::uint32_t count;
  };
  std::vector<CardReviews> cards;  // sorted by id
  std::vector<Review> reviews;     // each card's together

  // Whether review `at` of a card whose reviews begin at `first` is predicted.
  bool is_item(std::size_t first, std::size_t at) const {
    return at > first && reviews[at].day > reviews[at - 1].day;
  }
  long item_count(const std::vector<std::uint32_t>& chosen_cards) const;
};

// Every review of the log, of cards in the collection or not, undo lines applied: an undo takes
// back the card's latest review not yet taken back. Malformed lines are reported in warnings.
ReviewHistories read_review_histories(const std::string& log_path, const StudyCalendar& calendar,
                                      std::vector<std::string>& warnings);

// The same of the logs of several devices: each log's undo lines applied to its own reviews, and
// each card's reviews of all the logs merged by time (each log's in time order, the earlier log
// first on equal times), a review that two logs hold alike (same time and grade) counting once.
// One log is read as above.
ReviewHistories read_review_histories(const std::vector<std::string>& log_paths,
                                      const StudyCalendar& calendar,
                                      std::vector<std::string>& warnings);

// The cards of the histories in order, all of them.
std::vector<std::uint32_t> all_cards(const ReviewHistories& histories);

// Whether a card is held out for judging a fit: one card in five, chosen by a hash of its id, so
// that the same cards are held out on every run and a card's reviews stay together.
bool is_held_out(CardId id);

// The cards held out, or those that are not.
std::vector<std::uint32_t> held_out_cards(const ReviewHistories& histories, bool held_out);

}  // namespace memora::study
