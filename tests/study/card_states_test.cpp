#include "study/card_states.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <numeric>
#include <random>

#include "study_fixture.hpp"

namespace memora::study {
namespace {

using testing::CollectionFolder;

constexpr Milliseconds kStart = 1767225600000;  // 2026-01-01
constexpr Milliseconds kHour = 3600000;

// A collection of `count` cards in one deck, with ids 1, 2, ...; no DATA file is read.
Collection cards(std::size_t count) {
  Collection collection;
  collection.decks.push_back({"deck.dat", "", ""});
  for (std::size_t i = 0; i < count; ++i) {
    collection.cards.push_back({CardId(i + 1), 0, std::uint32_t(i + 1), 0});
  }
  return collection;
}

// Builds a log line by line and computes alongside, the plain way, what reading it must give:
// each card's reviews kept in a list, an undo taking the list's last one off, the state computed
// from the list afresh.
class LogAndModel {
 public:
  explicit LogAndModel(std::size_t card_count) : states_(card_count) {}

  // A review whose stored state is the one computed, unless `stored_wrong`.
  void review(CardId card, Grade grade, Milliseconds time, bool stored_wrong = false) {
    CardState& state = states_[card - 1];
    Scheduled outcome = scheduler_.outcomes(state, card, time, scheduler_.calendar().day_of(time),
                                            nullptr)[static_cast<std::size_t>(grade) - 1];
    kept_[card].push_back({++line_number_, grade, time, outcome.due_day, outcome.due_time});
    state = outcome.state;
    LogEntry entry;
    entry.time = time;
    entry.card = card;
    entry.data_file_name = "deck.dat";
    entry.grade = static_cast<int>(grade);
    entry.difficulty = state.difficulty + (stored_wrong ? 1 : 0);
    entry.stability = state.stability;
    entry.due_day = outcome.due_day;
    entry.has_due_time = true;
    entry.due_time = outcome.due_time;
    entry.parameters_digest = scheduler_.digest();
    log_ += log_line(entry);
  }

  void undo(CardId card, Milliseconds time) {
    ++line_number_;
    LogEntry entry;
    entry.kind = LogEntry::Kind::undo;
    entry.time = time;
    entry.card = card;
    entry.data_file_name = "deck.dat";
    log_ += log_line(entry);
    std::vector<Kept>& kept = kept_[card];
    if (kept.empty()) return;
    cancelled_.push_back(kept.back().line_number);
    kept.pop_back();
    states_[card - 1] = recompute(kept);
  }

  const std::string& log() const { return log_; }
  const Scheduler& scheduler() const { return scheduler_; }

  const std::vector<CardState>& states() const { return states_; }

  std::vector<long> cancelled_lines() const {
    std::vector<long> lines = cancelled_;
    std::sort(lines.begin(), lines.end());
    return lines;
  }

 private:
  struct Kept {
    long line_number;
    Grade grade;
    Milliseconds time;
    long due_day;
    Milliseconds due_time;
  };

  CardState recompute(const std::vector<Kept>& kept) const {
    CardState state;
    for (const Kept& review : kept) {
      scheduler_.replay(state, review.grade, review.time, scheduler_.calendar().day_of(review.time),
                        true, review.due_day, review.due_time);
    }
    return state;
  }

  Scheduler scheduler_{FsrsParameters{}, SchedulerSettings{}, StudyCalendar{}};
  std::vector<CardState> states_;  // each card's, from its kept reviews
  std::map<CardId, std::vector<Kept>> kept_;
  std::vector<long> cancelled_;
  std::string log_ = log_header();
  long line_number_ = 3;  // the header's lines
};

void expect_same_states(const std::vector<CardState>& read, const std::vector<CardState>& model) {
  ASSERT_EQ(read.size(), model.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE("card " + std::to_string(i + 1));
    EXPECT_EQ(read[i].reviews, model[i].reviews);
    EXPECT_EQ(read[i].difficulty, model[i].difficulty);
    EXPECT_EQ(read[i].stability, model[i].stability);
    EXPECT_EQ(read[i].last_review, model[i].last_review);
    EXPECT_EQ(read[i].first_day, model[i].first_day);
    EXPECT_EQ(read[i].phase, model[i].phase);
    EXPECT_EQ(read[i].step, model[i].step);
    EXPECT_EQ(read[i].lapses, model[i].lapses);
    EXPECT_EQ(read[i].due, model[i].due);
  }
}

// Undos right after their grade, several in a row, with nothing left to cancel, and ones that
// reach back thousands of lines: every state is the one its kept reviews give.
TEST(History, UndoneReviewsAreLeftOutHoweverFarBackTheyAre) {
  constexpr std::size_t kCards = 60;
  Collection collection = cards(kCards);
  CardIndex index(collection.cards);
  LogAndModel model(kCards);
  std::mt19937 random(7);
  Milliseconds time = kStart;
  // Cards 51 to 60 are reviewed at the start only, and undone thousands of lines later.
  for (CardId card = 51; card <= 60; ++card) {
    for (int i = 0; i < 3; ++i) model.review(card, Grade::good, time += kHour);
  }
  for (int i = 0; i < 6000; ++i) {
    time += kHour / 4;
    CardId card = 1 + random() % 50;
    switch (random() % 10) {
      case 0:
        model.undo(card, time);
        break;
      case 1:  // a run of undos, one more than the card may have
        for (int j = 0; j < 4; ++j) model.undo(card, time);
        break;
      default:
        model.review(card, static_cast<Grade>(1 + random() % 4), time);
    }
    if (i % 1000 == 999) model.undo(51 + CardId(i / 1000), time);
  }
  model.undo(60, time);
  model.undo(60, time);
  model.review(60, Grade::easy, time += kHour);

  CollectionFolder folder;
  folder.write("log", model.log());
  History history = read_history(collection, index, model.scheduler(), "log", 0);
  expect_same_states(history.states, model.states());
  EXPECT_EQ(history.cancelled_lines, model.cancelled_lines());
  EXPECT_TRUE(history.warnings.empty()) << history.warnings.front();
}

// A line whose stored state is wrong is counted once, whether or not its card is undone later,
// and the lines named are the first ones in the log.
TEST(History, AStoredStateThatDiffersIsReportedOnce) {
  Collection collection = cards(3);
  CardIndex index(collection.cards);
  for (bool far_back : {false, true}) {
    SCOPED_TRACE(far_back ? "the undo reaches far back" : "the undo follows its grade");
    LogAndModel model(3);
    Milliseconds time = kStart;
    model.review(1, Grade::good, time, true);              // line 4
    model.review(1, Grade::hard, time += 2 * 24 * kHour);  // line 5
    model.review(2, Grade::good, time += kHour, true);     // line 6
    for (int i = 0; far_back && i < 3000; ++i) model.review(3, Grade::good, time += kHour);
    model.undo(1, time += kHour);  // line 5 undone; line 4 stays
    model.review(1, Grade::easy, time += kHour, true);

    CollectionFolder folder;
    folder.write("log", model.log());
    History history = read_history(collection, index, model.scheduler(), "log", 0);
    expect_same_states(history.states, model.states());
    ASSERT_EQ(history.warnings.size(), 1u);
    EXPECT_NE(history.warnings[0].find(": 3 review line(s) store"), std::string::npos)
        << history.warnings[0];
    EXPECT_NE(history.warnings[0].find("(line 4, 6, "), std::string::npos) << history.warnings[0];
  }
}

// Suspend, bury and unsuspend lines set the card's flags; an undo takes back the latest action of
// either kind; a burial lasts for its own study day only.
TEST(History, ActionsSetCardsAsideAndUndoTakesThemBack) {
  Collection collection = cards(4);
  CardIndex index(collection.cards);
  Scheduler scheduler(FsrsParameters{}, SchedulerSettings{}, StudyCalendar(0));
  auto line = [](Milliseconds time, CardId card, const char* action) {
    return std::to_string(time) + "\t" + card_id_text(card) + "\tdeck.dat\t" + action + "\n";
  };
  const Milliseconds day = 24 * kHour;
  std::string log = log_header() + line(kStart, 1, "suspend") +  // card 1: suspended
                    line(kStart, 2, "suspend") + line(kStart, 2, "unsuspend") +  // 2: free again
                    line(kStart, 3, "bury") +                                    // 3: yesterday's
                    line(kStart + day, 4, "bury") + line(kStart + day, 4, "suspend") +
                    line(kStart + day, 4, "undo");  // 4: the suspension undone, still buried
  CollectionFolder folder;
  folder.write("log", log);
  long today = StudyCalendar(0).day_of(kStart + day);
  History history = read_history(collection, index, scheduler, "log", today);
  EXPECT_TRUE(history.warnings.empty()) << history.warnings.front();
  EXPECT_TRUE(history.states[0].suspended());
  EXPECT_FALSE(history.states[1].suspended());
  EXPECT_FALSE(history.states[2].buried());
  EXPECT_TRUE(history.states[3].buried());
  EXPECT_FALSE(history.states[3].suspended());
  EXPECT_TRUE(history.states[0].is_new());
  EXPECT_EQ(history.cancelled_lines, (std::vector<long>{9}));  // the suspension
}

// An undo that reaches past the recent lines to an unsuspension suspends the card again, though
// the card looked new and free when the undo came.
TEST(History, AnUndoFarBackCancelsAnActionOfANewCard) {
  Collection collection = cards(2);
  CardIndex index(collection.cards);
  Scheduler scheduler(FsrsParameters{}, SchedulerSettings{}, StudyCalendar(0));
  auto line = [](CardId card, const char* action) {
    return std::to_string(kStart) + "\t" + card_id_text(card) + "\tdeck.dat\t" + action + "\n";
  };
  std::string log = log_header() + line(1, "suspend") + line(1, "unsuspend");
  for (int i = 0; i < 3000; ++i) log += line(2, i % 2 ? "unsuspend" : "suspend");
  log += line(1, "undo") + line(2, "undo") + line(2, "undo");
  CollectionFolder folder;
  folder.write("log", log);
  History history = read_history(collection, index, scheduler, "log", 0);
  EXPECT_TRUE(history.states[0].suspended());
  EXPECT_FALSE(history.states[1].suspended());
  EXPECT_EQ(history.cancelled_lines, (std::vector<long>{5, 3004, 3005}));
}

// A format-1 log goes on in format 2: its old lines are replayed as they were scheduled (no
// steps, the model's interval) and checked as the default weights' lines; a line computed with
// other weights is not checked against these.
TEST(History, FormatOneLinesAndOtherWeightsLines) {
  Collection collection = cards(2);
  CardIndex index(collection.cards);
  Scheduler scheduler(FsrsParameters{}, SchedulerSettings{}, StudyCalendar(0));
  std::string log =
      "# memora-study review log, format 1\n"
      "1767225600000\t0000000000000001\tdeck.dat\t3\t1000\t2.118104\t2.306500\t2026-01-03\n"
      "1767225600000\t0000000000000002\tdeck.dat\t3\t1000\t9.000000\t2.306500\t2026-01-03\t"
      "1767225660000\t00000000\n"
      "1767398400000\t0000000000000001\tdeck.dat\t1\t1000\t7.000000\t0.500000\t2026-01-03\t"
      "1767399000000\t" +
      [] {
        char digest[16];
        std::snprintf(digest, sizeof digest, "%08x", parameters_digest(FsrsParameters{}));
        return std::string(digest);
      }() +
      "\n";
  CollectionFolder folder;
  folder.write("log", log);
  History history = read_history(collection, index, scheduler, "log", 0);
  const CardState& first = history.states[0];
  EXPECT_EQ(first.reviews, 2);
  EXPECT_EQ(first.lapses, 1);  // Again on a card in review
  EXPECT_EQ(first.phase, Phase::relearning);
  EXPECT_EQ(first.due, 1767399000000);  // the line's due time
  // Format 2: Good on a new card is its second learning step, due at the line's time.
  EXPECT_EQ(history.states[1].phase, Phase::learning);
  EXPECT_EQ(history.states[1].step, 1);
  EXPECT_EQ(history.states[1].due, 1767225660000);
  // Only the last line, of the weights in use, stores a state that differs.
  ASSERT_EQ(history.warnings.size(), 1u);
  EXPECT_NE(history.warnings[0].find(": 1 review line(s) store"), std::string::npos)
      << history.warnings[0];
  EXPECT_NE(history.warnings[0].find("(line 4)"), std::string::npos) << history.warnings[0];
}

// The day's new cards count every card of the log, also those of DATA files not chosen: a card
// first reviewed today counts, one reviewed before does not, an undone first review does not.
TEST(History, CardsOutsideTheChosenOnesCountForTheDaysNewCards) {
  Collection chosen = cards(1);
  CardIndex index(chosen.cards);
  Scheduler scheduler(FsrsParameters{}, SchedulerSettings{}, StudyCalendar(0));
  const Milliseconds day = 24 * kHour;
  auto review = [](Milliseconds time, CardId card) {
    return std::to_string(time) + "\t" + card_id_text(card) +
           "\tother.dat\t3\t0\t2.118104\t2.306500\t2026-01-03\n";
  };
  std::string log = log_header() + review(kStart, 7) + review(kStart + day, 7) +  // seen before
                    review(kStart + day, 8) + review(kStart + day, 8) +           // new today
                    review(kStart + day, 9) + std::to_string(kStart + day) +
                    "\t0000000000000009\tother.dat\tundo\n" +  // undone
                    review(kStart + day, 1);                   // a chosen card: in its state
  CollectionFolder folder;
  folder.write("log", log);
  History history =
      read_history(chosen, index, scheduler, "log", StudyCalendar(0).day_of(kStart + day));
  EXPECT_EQ(history.other_cards_introduced_today, 1);
}

}  // namespace
}  // namespace memora::study

namespace memora::study {
namespace {

// A log's lines written from a list: a review (card, hours after kStart, grade, answer time) or,
// with grade 0, an undo.
struct Line {
  CardId card;
  int hours;
  int grade;
  Milliseconds answer = 1000;
};

std::string log_of(const std::vector<Line>& lines) {
  std::string log = log_header();
  for (const Line& line : lines) {
    LogEntry entry;
    entry.kind = line.grade == 0 ? LogEntry::Kind::undo : LogEntry::Kind::review;
    entry.time = kStart + line.hours * kHour;
    entry.card = line.card;
    entry.data_file_name = "deck.dat";
    entry.grade = line.grade;
    entry.answer_time = line.answer;
    log += log_line(entry);
  }
  return log;
}

// The history of the logs, each written to a file of its own, the first the own one.
History history_of(const Collection& collection, const std::vector<std::string>& logs) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    paths.push_back("memora-study.d" + std::to_string(i) + ".log");
    std::ofstream(paths.back(), std::ios::binary) << logs[i];
  }
  CardIndex index(collection.cards);
  Scheduler scheduler(FsrsParameters{}, SchedulerSettings{}, StudyCalendar{});
  return read_history(collection, index, scheduler, paths, 0, 0, true);
}

// What the devices' logs give is what one log of all their reviews in time order gives: each
// log's undo lines cancel that log's reviews only, reviews two logs hold alike count once (as
// many times as the log holding most of them has), two devices' reviews of one card in one hour
// both count, and a log whose times go back is merged by time all the same.
TEST(History, TheLogsOfSeveralDevicesAreMergedByTime) {
  CollectionFolder folder;
  Collection collection = cards(3);
  struct Case {
    const char* what;
    std::vector<std::vector<Line>> devices;
    std::vector<Line> one_log;
  };
  for (const Case& c : std::vector<Case>{
           {"an undo cancels its own log's review, not a later one of another device",
            {{{1, 0, 3}, {1, 2, 0}}, {{1, 1, 4}}},
            {{1, 1, 4}}},
           {"one card in one hour on two devices, and others",
            {{{1, 0, 3}, {2, 0, 1}, {1, 30, 3}}, {{1, 0, 2, 700}, {3, 1, 4}, {2, 29, 3}}},
            {{1, 0, 3}, {2, 0, 1}, {1, 0, 2, 700}, {3, 1, 4}, {2, 29, 3}, {1, 30, 3}}},
           {"a sync tool's copy, and a review twice in one log",
            {{{1, 0, 3}, {1, 0, 3}, {2, 5, 1}},
             {{1, 0, 3}, {2, 5, 1}},
             {{1, 0, 3}, {1, 0, 3}, {1, 0, 3}, {2, 5, 2}}},
            {{1, 0, 3}, {1, 0, 3}, {1, 0, 3}, {2, 5, 1}, {2, 5, 2}}},
           {"times that go back",
            {{{1, 40, 3}, {1, 10, 1}}, {{1, 20, 4}, {2, 3, 3}}},
            {{2, 3, 3}, {1, 10, 1}, {1, 20, 4}, {1, 40, 3}}},
           {"an old single log beside an empty own one",
            {{}, {{1, 0, 3}, {1, 1, 0}, {2, 1, 4}}},
            {{1, 0, 3}, {1, 1, 0}, {2, 1, 4}}},
       }) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> logs;
    for (const std::vector<Line>& device : c.devices) logs.push_back(log_of(device));
    History merged = history_of(collection, logs);
    History one = history_of(collection, {log_of(c.one_log)});
    expect_same_states(merged.states, one.states);
    if (merged.merged) {
      EXPECT_EQ(merged.kept_reviews.size(),
                std::accumulate(one.states.begin(), one.states.end(), std::size_t{0},
                                [](std::size_t n, const CardState& s) { return n + s.reviews; }));
    }
  }
}

}  // namespace
}  // namespace memora::study
