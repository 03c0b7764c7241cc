#include "study/study_queue.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace memora::study {
namespace {

CardState reviewed(double stability, long last_day, long first_day, long due) {
  CardState state;
  state.difficulty = 5;
  state.stability = stability;
  state.last_day = static_cast<std::int32_t>(last_day);
  state.first_day = static_cast<std::int32_t>(first_day);
  state.reviews = 1;
  state.phase = Phase::review;
  state.due = due;
  return state;
}

CardState in_steps(Milliseconds step_end) {
  CardState state = reviewed(1, 100, 100, step_end);
  state.phase = Phase::learning;
  return state;
}

// The cards in the order they are shown at `now`, each taken away as it is shown.
std::vector<std::uint32_t> order(StudyQueue queue, const std::vector<CardState>& states,
                                 Milliseconds now = 0) {
  std::vector<std::uint32_t> cards;
  while (std::optional<StudyQueue::Entry> entry = queue.next(states, now)) {
    cards.push_back(entry->card);
    queue.remove(*entry);
  }
  return cards;
}

TEST(StudyQueue, DueCardsLowestRetrievabilityFirstThenNewCardsInFileOrder) {
  Fsrs fsrs;
  const long today = 100;
  std::vector<CardState> states = {
      CardState{},                // 0 new
      reviewed(10, 90, 50, 100),  // 1 due, R(10, 10) = 0.9
      reviewed(2, 90, 50, 92),    // 2 due, far overdue: lowest R
      reviewed(50, 90, 50, 140),  // 3 not due
      CardState{},                // 4 new
      reviewed(5, 95, 50, 100),   // 5 due, R(5, 5) = 0.9, as card 1: file order
      CardState{},                // 6 new
  };
  EXPECT_EQ(order(StudyQueue(states, fsrs, today, 20), states),
            (std::vector<std::uint32_t>{2, 1, 5, 0, 4, 6}));
  EXPECT_EQ(order(StudyQueue(states, fsrs, today, 2), states),
            (std::vector<std::uint32_t>{2, 1, 5, 0, 4}));
  StudyQueue::Counts counts = StudyQueue(states, fsrs, today, 2).counts();
  EXPECT_EQ(counts.due, 3);
  EXPECT_EQ(counts.fresh, 2);
  // Suspended and buried cards are left out, new or due.
  states[0].flags = CardState::kSuspended;
  states[2].flags = CardState::kBuried;
  EXPECT_EQ(order(StudyQueue(states, fsrs, today, 20), states),
            (std::vector<std::uint32_t>{1, 5, 4, 6}));
}

TEST(StudyQueue, TheNewCardLimitCountsTheDaysEarlierSessions) {
  std::vector<CardState> states = {reviewed(2, 100, 100, 102), reviewed(2, 100, 99, 102),
                                   reviewed(2, 100, 100, 102), CardState{}};
  EXPECT_EQ(cards_introduced_on(states, 100), 2);
  EXPECT_EQ(cards_introduced_on(states, 101), 0);
}

// A card in its steps comes first once its step has ended; otherwise it waits for the others,
// and is then shown at once when its step ends within 20 minutes, not when later.
TEST(StudyQueue, CardsInTheirStepsComeBackWhenTheirTimeHasCome) {
  Fsrs fsrs;
  constexpr Milliseconds kMinute = 60000;
  const Milliseconds now = 1000 * kMinute;
  std::vector<CardState> states = {
      CardState{},                   // 0 new
      in_steps(now + 30 * kMinute),  // 1 in 30 minutes: not today's session
      in_steps(now + 5 * kMinute),   // 2 in 5 minutes: after the others
      in_steps(now - kMinute),       // 3 its time has come: first
      reviewed(10, 90, 50, 100),     // 4 due
      in_steps(now + 19 * kMinute),  // 5 within 20 minutes, after card 2
  };
  StudyQueue queue(states, fsrs, 100, 20);
  EXPECT_EQ(queue.counts().learning, 4);
  EXPECT_EQ(order(queue, states, now), (std::vector<std::uint32_t>{3, 4, 0, 2, 5}));
  EXPECT_EQ(queue.next_step_end(states), now - kMinute);
  // Later, card 1's time has come before the due card.
  EXPECT_EQ(order(queue, states, now + 31 * kMinute),
            (std::vector<std::uint32_t>{3, 2, 5, 1, 4, 0}));
  // A card put back after an undo is first of its kind.
  queue.remove({4, StudyQueue::Kind::due});
  queue.put_back({4, StudyQueue::Kind::due});
  queue.remove({0, StudyQueue::Kind::fresh});
  queue.add_learning(0);
  queue.put_back({0, StudyQueue::Kind::fresh});  // out of the steps, new again
  EXPECT_EQ(queue.counts().learning, 4);
  EXPECT_EQ(queue.counts().fresh, 1);
}

TEST(StudyDay, BeginsAtTheDayStartHourInLocalTime) {
  std::string previous = std::getenv("TZ") ? std::getenv("TZ") : "";
  setenv("TZ", "JST-9", 1);
  tzset();
  StudyCalendar calendar(4);
  // 2026-03-10 03:59 and 04:00 in Tokyo (UTC+9) are one study day apart; 23:30 and 03:30 the
  // next morning are the same.
  Milliseconds at_0359 = *parse_iso8601("2026-03-10T03:59:59+09:00");
  Milliseconds at_0400 = *parse_iso8601("2026-03-10T04:00:00+09:00");
  EXPECT_EQ(calendar.day_of(at_0400) - calendar.day_of(at_0359), 1);
  EXPECT_EQ(civil_date_text(calendar.day_of(at_0359)), "2026-03-09");
  EXPECT_EQ(calendar.day_of(*parse_iso8601("2026-03-09T23:30")),
            calendar.day_of(*parse_iso8601("2026-03-10 03:30")));
  EXPECT_EQ(StudyCalendar(0).day_of(at_0359), days_from_civil(2026, 3, 10));
  EXPECT_EQ(utc_time_text(at_0400), "2026-03-09T19:00:00Z");
  for (const char* not_a_time :
       {"2026-3-10", "2026-03-10T25:00", "2026-02-29", "2026-04-31", "2026-03-10T24:30",
        "2026-03-10T09:00+24:00", "2026-03-10T09:00+09:60", "2026-11-31"}) {
    EXPECT_FALSE(parse_iso8601(not_a_time)) << not_a_time;
  }
  EXPECT_EQ(*parse_iso8601("2028-02-29T00:00Z"), days_from_civil(2028, 2, 29) * 86400000L);
  EXPECT_EQ(*parse_iso8601("2026-03-10T24:00Z"), days_from_civil(2026, 3, 11) * 86400000L);
  // Each day is the local date of (time - 4 h), asked in any order, in a zone whose offset is
  // no whole quarter hour (UTC+0:07, as local mean times were) and in one with daylight saving
  // (Central Europe, 2026-03-29: 02:00 CET becomes 03:00 CEST). Asked one after the other, as a
  // reading of the log asks them.
  struct Zone {
    const char* tz;
    std::vector<std::pair<const char*, const char*>> times;  // UTC time, study day
  };
  for (const Zone& zone : std::vector<Zone>{
           {"ODD-00:07",
            {{"2026-03-10T03:52:59Z", "2026-03-09"},
             {"2026-03-10T03:53:00Z", "2026-03-10"},
             {"2026-03-10T03:46:00Z", "2026-03-09"},
             {"2026-03-11T03:52:00Z", "2026-03-10"}}},
           {"CET-1CEST,M3.5.0,M10.5.0/3",
            {{"2026-03-29T02:59:59Z", "2026-03-28"},  // the day of the change begins at 05:00
             {"2026-03-29T03:00:00Z", "2026-03-29"},  // CEST: (t - 4 h) is then 00:00 CET
             {"2026-03-28T02:59:59Z", "2026-03-27"},
             {"2026-03-28T03:00:00Z", "2026-03-28"},
             {"2026-03-30T01:59:59Z", "2026-03-29"},
             {"2026-03-30T02:00:00Z", "2026-03-30"}}},
       }) {
    setenv("TZ", zone.tz, 1);
    tzset();
    StudyCalendar in_zone(4);
    for (const auto& [time, day] : zone.times) {
      EXPECT_EQ(civil_date_text(in_zone.day_of(*parse_iso8601(time))), day) << zone.tz << time;
    }
  }
  if (previous.empty()) {
    unsetenv("TZ");
  } else {
    setenv("TZ", previous.c_str(), 1);
  }
  tzset();
}

}  // namespace
}  // namespace memora::study
