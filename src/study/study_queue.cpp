/*
 * Keeps a session's cards in three lists of card indices: due, new and in their learning steps.
 * The constructor fills them once from the states; next only reads them, so it can name the same
 * card again until the caller removes it. The states themselves stay with the caller, who passes
 * them in and must change the lists whenever a card's state changes.
 */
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
    auto card = static_cast<std::uint32_t>(i);
    if (state.suspended() || state.buried()) continue;
    // Cards in their steps are taken out first because due is in another unit for them: a time in
    // milliseconds, where a card in review has a day number. Comparing it with today would be
    // meaningless.
    if (state.in_steps()) {
      learning_.push_back(card);
    } else if (state.is_new()) {
      if (new_cards_allowed > 0) {
        fresh_.push_back(card);
        --new_cards_allowed;
      }
    } else if (state.due <= today) {
      due.push_back({fsrs.retrievability(double(today - state.last_day), state.stability), card});
    }
  }
  // Cards of equal retrievability keep their file order.
  std::stable_sort(due.begin(), due.end(),
                   [](const Due& a, const Due& b) { return a.retrievability < b.retrievability; });
  for (const Due& card : due) due_.push_back(card.card);
}

std::optional<StudyQueue::Entry> StudyQueue::next(const std::vector<CardState>& states,
                                                  Milliseconds now) const {
  std::optional<std::uint32_t> first_step;  // the card whose step ends first, in queue order
  for (std::uint32_t card : learning_) {
    if (!first_step || states[card].due < states[*first_step].due) first_step = card;
  }
  if (first_step && states[*first_step].due <= now) return Entry{*first_step, Kind::learning};
  if (!due_.empty()) return Entry{due_.front(), Kind::due};
  if (!fresh_.empty()) return Entry{fresh_.front(), Kind::fresh};
  // With nothing due or new left, a step ending 15 minutes from now is shown at once, while one
  // ending in 25 minutes gives no card.
  if (first_step && states[*first_step].due <= now + kLearnAhead) {
    return Entry{*first_step, Kind::learning};
  }
  return std::nullopt;
}

void StudyQueue::remove(Entry entry) {
  // A card not in the list is no error; put_back relies on this when it clears all three lists.
  auto drop = [&](auto& cards) {
    auto found = std::find(cards.begin(), cards.end(), entry.card);
    if (found != cards.end()) cards.erase(found);
  };
  switch (entry.kind) {
    case Kind::due:
      drop(due_);
      break;
    case Kind::fresh:
      drop(fresh_);
      break;
    case Kind::learning:
      drop(learning_);
      break;
  }
}

void StudyQueue::add_learning(std::uint32_t card) {
  if (std::find(learning_.begin(), learning_.end(), card) == learning_.end()) {
    learning_.push_back(card);
  }
}

void StudyQueue::put_back(Entry entry) {
  // Out of every list first: a leech's suspension and the grade before it are undone one after
  // the other, and the card must come back once.
  for (Kind kind : {Kind::due, Kind::fresh, Kind::learning}) remove({entry.card, kind});
  switch (entry.kind) {
    case Kind::due:
      due_.push_front(entry.card);
      break;
    case Kind::fresh:
      fresh_.push_front(entry.card);
      break;
    case Kind::learning:
      // The place in this list matters only between equal step times, as next picks the step that
      // ends first.
      learning_.push_back(entry.card);
      break;
  }
}

StudyQueue::Counts StudyQueue::counts() const {
  return {static_cast<long>(due_.size()), static_cast<long>(fresh_.size()),
          static_cast<long>(learning_.size())};
}

std::optional<Milliseconds> StudyQueue::next_step_end(const std::vector<CardState>& states) const {
  std::optional<Milliseconds> first;
  for (std::uint32_t card : learning_) {
    if (!first || states[card].due < *first) first = states[card].due;
  }
  return first;
}

long cards_introduced_on(const std::vector<CardState>& states, long day) {
  // Suspended and buried cards count too, so putting a new card aside after its first review does
  // not free a place under the day's limit.
  return std::count_if(states.begin(), states.end(), [day](const CardState& state) {
    return !state.is_new() && state.first_day == day;
  });
}

}  // namespace memora::study
