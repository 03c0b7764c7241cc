#include "study/study_queue.hpp"

#include <algorithm>

namespace memora::study {

StudyQueue::StudyQueue(const std::vector<CardState>& states, const Fsrs& fsrs, long today,
                       long new_cards_allowed) {
  struct Due {
    double retrievability;
    std::uint32_t card;
  };
  std::vector<Due> due;
  for (std::size_t i = 0; i < states.size(); ++i) {
    const CardState& state = states[i];
    if (state.is_new() || due_day(state, fsrs) > today) continue;
    due.push_back({fsrs.retrievability(double(today - state.last_day), state.stability),
                   static_cast<std::uint32_t>(i)});
  }
  std::stable_sort(due.begin(), due.end(),
                   [](const Due& a, const Due& b) { return a.retrievability < b.retrievability; });
  for (const Due& card : due) order_.push_back({card.card, Kind::due});
  for (std::size_t i = 0; i < states.size() && new_cards_allowed > 0; ++i) {
    if (!states[i].is_new()) continue;
    order_.push_back({static_cast<std::uint32_t>(i), Kind::fresh});
    --new_cards_allowed;
  }
}

std::optional<StudyQueue::Entry> StudyQueue::current() const {
  if (order_.empty()) return std::nullopt;
  return order_.front();
}

void StudyQueue::graded(Grade grade) {
  if (order_.empty()) return;
  Entry entry = order_.front();
  order_.pop_front();
  if (grade != Grade::again) return;
  std::size_t at = std::min(kAgainGap, order_.size());
  order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(at), {entry.card, Kind::again});
}

void StudyQueue::skipped() {
  if (!order_.empty()) order_.pop_front();
}

void StudyQueue::undone(Entry entry) {
  auto again = std::find_if(order_.begin(), order_.end(),
                            [&](const Entry& queued) { return queued.card == entry.card; });
  if (again != order_.end()) order_.erase(again);
  order_.push_front(entry);
}

StudyQueue::Counts StudyQueue::counts() const {
  Counts counts;
  for (const Entry& entry : order_) {
    switch (entry.kind) {
      case Kind::due:
        ++counts.due;
        break;
      case Kind::fresh:
        ++counts.fresh;
        break;
      case Kind::again:
        ++counts.again;
        break;
    }
  }
  return counts;
}

long cards_introduced_on(const std::vector<CardState>& states, long day) {
  return std::count_if(states.begin(), states.end(), [day](const CardState& state) {
    return !state.is_new() && state.first_day == day;
  });
}

}  // namespace memora::study
