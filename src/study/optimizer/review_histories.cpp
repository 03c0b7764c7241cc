#include "study/optimizer/review_histories.hpp"

#include <algorithm>

#include "review/review_log.hpp"

namespace memora::study {

namespace {

// One line of the log as read: a review (grade 1 to 4), an undo (kUndo) or a suspension, burial
// or unsuspension (kAction), which an undo may cancel instead of a review.
constexpr std::int8_t kUndo = 0;
constexpr std::int8_t kAction = -1;

struct LoggedLine {
  CardId id;
  Milliseconds time;
  std::int32_t day;
  std::int8_t grade;
};

}  // namespace

long ReviewHistories::item_count(const std::vector<std::uint32_t>& chosen_cards) const {
  long items = 0;
  for (std::uint32_t card : chosen_cards) {
    const CardReviews& c = cards[card];
    for (std::size_t at = c.first + 1; at < c.first + c.count; ++at) items += is_item(c.first, at);
  }
  return items;
}

ReviewHistories read_review_histories(const std::string& log_path, const StudyCalendar& calendar,
                                      std::vector<std::string>& warnings) {
  std::vector<LoggedLine> lines;
  read_log(
      log_path,
      [&](long, const LogEntry& entry) {
        std::int8_t grade = kAction;
        if (entry.kind == LogEntry::Kind::review) grade = static_cast<std::int8_t>(entry.grade);
        if (entry.kind == LogEntry::Kind::undo) grade = kUndo;
        std::int32_t day = grade > 0 ? static_cast<std::int32_t>(calendar.day_of(entry.time)) : 0;
        lines.push_back({entry.card, entry.time, day, grade});
      },
      warnings);
  // Each card's lines together, in the log's order: an undo then cancels the review or action
  // before it that is still standing, as it does when the scheduler reads the log.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const LoggedLine& a, const LoggedLine& b) { return a.id < b.id; });
  ReviewHistories histories;
  histories.reviews.reserve(lines.size());
  std::vector<std::int8_t> standing;
  for (std::size_t begin = 0; begin < lines.size();) {
    std::size_t end = begin;
    auto first = static_cast<std::uint32_t>(histories.reviews.size());
    standing.clear();  // the card's reviews and actions not undone, as grades
    for (; end < lines.size() && lines[end].id == lines[begin].id; ++end) {
      const LoggedLine& line = lines[end];
      if (line.grade != kUndo) {
        standing.push_back(line.grade);
        if (line.grade > 0) histories.reviews.push_back({line.time, line.day, line.grade});
      } else if (!standing.empty()) {
        if (standing.back() > 0) histories.reviews.pop_back();
        standing.pop_back();
      }
    }
    auto count = static_cast<std::uint32_t>(histories.reviews.size() - first);
    if (count > 0) histories.cards.push_back({lines[begin].id, first, count});
    begin = end;
  }
  return histories;
}

ReviewHistories read_review_histories(const std::vector<std::string>& log_paths,
                                      const StudyCalendar& calendar,
                                      std::vector<std::string>& warnings) {
  if (log_paths.size() == 1) return read_review_histories(log_paths.front(), calendar, warnings);
  std::vector<ReviewHistories> logs;
  std::vector<CardId> ids;
  for (const std::string& path : log_paths) {
    logs.push_back(read_review_histories(path, calendar, warnings));
    for (const ReviewHistories::CardReviews& card : logs.back().cards) ids.push_back(card.id);
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  struct Met {
    ReviewHistories::Review review;
    std::size_t log;
    std::vector<std::size_t> stands_for;  // the other logs whose like review this one is
  };
  ReviewHistories merged;
  std::vector<std::size_t> next(logs.size(), 0);  // each log's cards are sorted by id too
  std::vector<Met> card_reviews;
  for (CardId id : ids) {
    card_reviews.clear();
    for (std::size_t log = 0; log < logs.size(); ++log) {
      const ReviewHistories& from = logs[log];
      if (next[log] == from.cards.size() || from.cards[next[log]].id != id) continue;
      const ReviewHistories::CardReviews& card = from.cards[next[log]++];
      for (std::uint32_t at = card.first; at < card.first + card.count; ++at) {
        card_reviews.push_back({from.reviews[at], log, {}});
      }
    }
    std::stable_sort(card_reviews.begin(), card_reviews.end(),
                     [](const Met& a, const Met& b) { return a.review.time < b.review.time; });
    auto first = static_cast<std::uint32_t>(merged.reviews.size());
    std::size_t time_begins = 0;  // in card_reviews: the first kept review of the current time
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < card_reviews.size(); ++i) {
      Met& review = card_reviews[i];
      if (!kept.empty() && card_reviews[kept.back()].review.time != review.review.time) {
        time_begins = kept.size();
      }
      bool copy = false;
      for (std::size_t k = time_begins; k < kept.size() && !copy; ++k) {
        Met& earlier = card_reviews[kept[k]];
        if (earlier.review.grade != review.review.grade || earlier.log == review.log ||
            std::count(earlier.stands_for.begin(), earlier.stands_for.end(), review.log) > 0) {
          continue;
        }
        earlier.stands_for.push_back(review.log);
        copy = true;
      }
      if (copy) continue;
      kept.push_back(i);
      merged.reviews.push_back(review.review);
    }
    merged.cards.push_back({id, first, static_cast<std::uint32_t>(merged.reviews.size() - first)});
  }
  return merged;
}

std::vector<std::uint32_t> all_cards(const ReviewHistories& histories) {
  std::vector<std::uint32_t> cards(histories.cards.size());
  for (std::size_t i = 0; i < cards.size(); ++i) cards[i] = static_cast<std::uint32_t>(i);
  return cards;
}

bool is_held_out(CardId id) {
  // The splitmix64 finalizer over the id with a constant of its own, so that the choice does not
  // follow the bits the id table uses.
  std::uint64_t z = id ^ 0x6a09e667f3bcc909ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  return z % 5 == 0;
}

std::vector<std::uint32_t> held_out_cards(const ReviewHistories& histories, bool held_out) {
  std::vector<std::uint32_t> cards;
  for (std::size_t i = 0; i < histories.cards.size(); ++i) {
    if (is_held_out(histories.cards[i].id) == held_out)
      cards.push_back(static_cast<std::uint32_t>(i));
  }
  return cards;
}

}  // namespace memora::study
