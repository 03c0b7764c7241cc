// The optimizer: its model against the scheduler's, the loss's gradient against finite
// differences, the bounds, the first stabilities and a whole fit on simulated learners, and the
// same parameters from the same reviews.
#include "study/optimizer/optimizer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <thread>

#include "review/fsrs.hpp"
#include "review/fsrs_model.hpp"
#include "review/parameter_bounds.hpp"
#include "review/review_log.hpp"
#include "review/scheduler.hpp"
#include "study/card_states.hpp"
#include "study/collection.hpp"
#include "study/simulated_learner.hpp"
#include "study_fixture.hpp"

namespace memora::study {
namespace {

using testing::simulate_learner;
using testing::simulated_learner_parameters;

// The optimizer's model over a card's reviews, D and S after each, as the scheduler computes them.
TEST(FittedModelTest, AgreesWithTheScheduler) {
  for (std::uint64_t seed : {1, 2, 3}) {
    ParameterList w = seed == 1 ? default_parameter_list() : simulated_learner_parameters(seed);
    ReviewHistories histories = simulate_learner(w, 3000, seed);
    FsrsParameters parameters;
    parameters.w = w;
    Fsrs fsrs(parameters);
    ModelTerms<double> terms = model_terms(w);
    std::array<Dual, kParameterCount> dual_w;
    for (std::size_t i = 0; i < kParameterCount; ++i) dual_w[i] = Dual::variable(w[i], i);
    ModelTerms<Dual> dual_terms = model_terms(dual_w);
    for (const auto& card : histories.cards) {
      const auto& reviews = histories.reviews;
      std::optional<Memory> expected;
      ModelMemory<double> memory{};
      ModelMemory<Dual> dual{};
      for (std::size_t at = card.first; at < card.first + card.count; ++at) {
        int grade = reviews[at].grade;
        long elapsed = at == card.first ? 0 : reviews[at].day - reviews[at - 1].day;
        expected = fsrs.review(expected, static_cast<Grade>(grade), elapsed);
        if (at == card.first) {
          memory = model_first_review(terms, grade);
          dual = model_first_review(dual_terms, grade);
        } else {
          double recall = model_retrievability(terms, double(elapsed), memory.stability);
          Dual dual_recall = model_retrievability(dual_terms, double(elapsed), dual.stability);
          ASSERT_NEAR(recall, fsrs.retrievability(double(elapsed), memory.stability), 1e-12);
          memory = model_next_review(terms, memory, grade, elapsed, recall);
          dual = model_next_review(dual_terms, dual, grade, elapsed, dual_recall);
        }
        ASSERT_NEAR(memory.difficulty, expected->difficulty, 1e-9 * expected->difficulty);
        ASSERT_NEAR(memory.stability, expected->stability, 1e-9 * expected->stability);
        ASSERT_NEAR(dual.stability.value, expected->stability, 1e-9 * expected->stability);
      }
    }
  }
}

// Each derivative of the weighted loss against a central difference, at the defaults and at a
// learner far from them, over histories with same-day reviews, lapses and long intervals.
TEST(FitLossTest, GradientMatchesFiniteDifferences) {
  for (std::uint64_t seed : {0, 7}) {
    ParameterList w = seed == 0 ? default_parameter_list() : simulated_learner_parameters(seed);
    ReviewHistories histories =
        simulate_learner(simulated_learner_parameters(seed + 100), 4000, seed);
    std::vector<std::uint32_t> cards = all_cards(histories);
    std::vector<float> weights = recency_weights(histories, cards);
    ParameterList gradient{};
    double loss = weighted_log_loss(histories, cards, weights, w, &gradient);
    EXPECT_NEAR(loss, weighted_log_loss(histories, cards, weights, w, nullptr), 1e-9 * loss);
    for (std::size_t i = 0; i < kParameterCount; ++i) {
      double h = 1e-6 * std::max(1.0, std::fabs(w[i]));
      ParameterList up = w, down = w;
      up[i] += h;
      down[i] -= h;
      double numeric = (weighted_log_loss(histories, cards, weights, up, nullptr) -
                        weighted_log_loss(histories, cards, weights, down, nullptr)) /
                       (2 * h);
      EXPECT_NEAR(gradient[i], numeric, 1e-4 * std::max(1.0, std::fabs(numeric)))
          << "w" << i << " of learner " << seed;
    }
  }
}

TEST(FitLossTest, RecencyWeightsGrowWithTime) {
  ReviewHistories histories = simulate_learner(default_parameter_list(), 2000, 3);
  std::vector<float> weights = recency_weights(histories, all_cards(histories));
  float earliest = 1, latest = 0;
  Milliseconds earliest_time = INT64_MAX, latest_time = 0;
  long items = 0;
  for (const auto& card : histories.cards) {
    for (std::size_t at = card.first; at < card.first + card.count; ++at) {
      if (!histories.is_item(card.first, at)) {
        EXPECT_EQ(weights[at], 0.0f);
        continue;
      }
      ++items;
      Milliseconds time = histories.reviews[at].time;
      if (time < earliest_time) earliest_time = time, earliest = weights[at];
      if (time > latest_time) latest_time = time, latest = weights[at];
    }
  }
  EXPECT_GT(items, 500);
  EXPECT_NEAR(earliest, 0.25, 0.001);
  EXPECT_FLOAT_EQ(latest, 1.0f);
}

// A learner who forgets nothing, or everything, pulls the parameters to their bounds; they stay
// there.
TEST(OptimizerTest, KeepsEveryParameterWithinItsBounds) {
  for (int grade : {1, 4}) {
    ReviewHistories histories = simulate_learner(default_parameter_list(), 3000, 5);
    for (std::size_t card = 0; card < histories.cards.size(); ++card) {
      const auto& c = histories.cards[card];
      for (std::size_t at = c.first + 1; at < c.first + c.count; ++at) {
        if (histories.is_item(c.first, at)) histories.reviews[at].grade = std::int8_t(grade);
      }
    }
    FittedParameters fit = fit_parameters(histories, all_cards(histories), 1);
    ASSERT_EQ(fit.extent, FittedParameters::Extent::all);
    bool any_at_a_bound = false;
    for (std::size_t i = 0; i < kParameterCount; ++i) {
      EXPECT_GE(fit.w[i], kParameterBounds[i].low) << "w" << i;
      EXPECT_LE(fit.w[i], kParameterBounds[i].high) << "w" << i;
      any_at_a_bound |= fit.w[i] == kParameterBounds[i].low || fit.w[i] == kParameterBounds[i].high;
    }
    EXPECT_TRUE(any_at_a_bound) << "grade " << grade;
    for (std::size_t g = 1; g < 4; ++g) EXPECT_LE(fit.w[g - 1], fit.w[g]);
  }
}

// One relearning step or none leaves w17 and w18 up to 2; more lower them, the more the steps,
// down to 0.01 where the lapse alone leaves more than the stability before.
TEST(OptimizerTest, SameDayCeilingFollowsTheRelearningSteps) {
  ParameterList w = default_parameter_list();
  struct Case {
    std::size_t steps;
    double ceiling;
  };
  for (const Case& c :
       std::vector<Case>{{0, 2}, {1, 2}, {2, 0.6004593}, {3, 0.4902730}, {10, 0.2685336}}) {
    EXPECT_NEAR(same_day_ceiling(w, c.steps), c.ceiling, 1e-7) << c.steps << " steps";
  }
  ParameterList gentle = w, harsh = w;
  gentle[11] = 0.05, gentle[13] = 0.05, gentle[14] = 0;  // leaves little: the highest ceiling
  harsh[11] = 3, harsh[13] = 0.9;                        // leaves more than S was
  EXPECT_EQ(same_day_ceiling(gentle, 2),
            std::sqrt(-(std::log(0.05) + std::log(std::pow(2.0, 0.05) - 1)) / 2));
  EXPECT_EQ(same_day_ceiling(gentle, 1), 2);
  EXPECT_EQ(same_day_ceiling(harsh, 2), 0.01);

  // The steps a lapsed card goes through on its day: up to the first of a day or more.
  EXPECT_EQ(same_day_steps({}), 0u);
  EXPECT_EQ(same_day_steps({10}), 1u);
  EXPECT_EQ(same_day_steps({10, 60, 720}), 3u);
  EXPECT_EQ(same_day_steps({10, 1440, 5}), 1u);
  EXPECT_EQ(same_day_steps({2880}), 0u);
}

// The fit keeps w17 and w18 under the ceiling of its relearning steps, which holds them lower
// than one step does.
TEST(OptimizerTest, RelearningStepsBoundTheSameDayParameters) {
  ReviewHistories histories = simulate_learner(simulated_learner_parameters(4), 5000, 4);
  FittedParameters one = fit_parameters(histories, all_cards(histories), 1);
  FittedParameters ten = fit_parameters(histories, all_cards(histories), 10);
  ASSERT_EQ(ten.extent, FittedParameters::Extent::all);
  EXPECT_LE(ten.w[17], same_day_ceiling(ten.w, 10));
  EXPECT_LE(ten.w[18], same_day_ceiling(ten.w, 10));
  EXPECT_GT(one.w[17], same_day_ceiling(one.w, 10));
}

TEST(OptimizerTest, RecoversTheFirstStabilitiesOfASimulatedLearner) {
  ParameterList truth = default_parameter_list();
  truth[0] = 0.6, truth[1] = 3.0, truth[2] = 9.0, truth[3] = 30.0;
  ReviewHistories histories = simulate_learner(truth, 60000, 11, false);
  std::array<double, 4> fitted = fit_first_stabilities(histories, all_cards(histories));
  for (std::size_t g = 0; g < 4; ++g) {
    EXPECT_NEAR(std::log(fitted[g]), std::log(truth[g]), 0.15) << "grade " << g + 1;
  }
}

// With no second review of a grade, its first stability stays the default, unless it would then
// fall below a lower grade's.
TEST(OptimizerTest, FirstStabilitiesWithoutEvidenceStayNearTheDefaults) {
  ReviewHistories histories;
  std::array<double, 4> fitted = fit_first_stabilities(histories, {});
  ParameterList defaults = default_parameter_list();
  for (std::size_t g = 0; g < 4; ++g) EXPECT_DOUBLE_EQ(fitted[g], defaults[g]);
}

TEST(OptimizerTest, FewReviewsKeepTheDefaultsOrFitOnlyTheFirstStabilities) {
  ReviewHistories histories = simulate_learner(default_parameter_list(), 5000, 9);
  std::vector<std::uint32_t> cards = all_cards(histories);
  // Cards in turn until the items reach each threshold.
  std::vector<std::uint32_t> few;
  for (long wanted : {kFewestItemsToFit - 1, kFewestItemsToFitAll - 1, kFewestItemsToFitAll}) {
    few.clear();
    for (std::uint32_t card : cards) {
      if (histories.item_count(few) >= wanted) break;
      std::vector<std::uint32_t> more = few;
      more.push_back(card);
      if (histories.item_count(more) <= wanted) few = more;
    }
    ASSERT_EQ(histories.item_count(few), wanted);
    FittedParameters fit = fit_parameters(histories, few, 1);
    ParameterList defaults = default_parameter_list();
    if (wanted < kFewestItemsToFit) {
      EXPECT_EQ(fit.extent, FittedParameters::Extent::defaults);
      EXPECT_EQ(fit.w, defaults);
    } else if (wanted < kFewestItemsToFitAll) {
      EXPECT_EQ(fit.extent, FittedParameters::Extent::first_stabilities);
      EXPECT_TRUE(std::equal(fit.w.begin() + 4, fit.w.end(), defaults.begin() + 4));
    } else {
      EXPECT_EQ(fit.extent, FittedParameters::Extent::all);
    }
  }
}

// Fitted on four cards in five, judged on the fifth: better than the defaults for learners unlike
// them, and close to the true parameters.
TEST(OptimizerTest, FitBeatsTheDefaultsOnHeldOutCards) {
  for (std::uint64_t seed : {21, 22}) {
    ParameterList truth = simulated_learner_parameters(seed);
    ReviewHistories histories = simulate_learner(truth, 30000, seed);
    FittedParameters fit = fit_parameters(histories, held_out_cards(histories, false), 1);
    std::vector<std::uint32_t> judged = held_out_cards(histories, true);
    FitJudgement fitted = judge_fit(histories, judged, fit.w);
    FitJudgement defaults = judge_fit(histories, judged, default_parameter_list());
    FitJudgement true_fit = judge_fit(histories, judged, truth);
    EXPECT_LT(fitted.log_loss, defaults.log_loss) << "learner " << seed;
    EXPECT_LT(fitted.log_loss, true_fit.log_loss + 0.005) << "learner " << seed;
    EXPECT_LT(fitted.rmse_bins, defaults.rmse_bins) << "learner " << seed;
  }
}

TEST(OptimizerTest, SameReviewsGiveTheSameParameters) {
  ReviewHistories histories = simulate_learner(simulated_learner_parameters(4), 8000, 4);
  FittedParameters first = fit_parameters(histories, all_cards(histories), 1);
  FittedParameters second = fit_parameters(histories, all_cards(histories), 1);
  EXPECT_EQ(first.w, second.w);  // bit for bit
  EXPECT_NE(first.w, default_parameter_list());
  // Fits running at once on other threads share nothing and give the same.
  std::array<FittedParameters, 3> concurrent;
  std::vector<std::thread> threads;
  for (FittedParameters& fit : concurrent) {
    threads.emplace_back([&] { fit = fit_parameters(histories, all_cards(histories), 1); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const FittedParameters& fit : concurrent) EXPECT_EQ(fit.w, first.w);
}

// The fit reads the log as the scheduler does, whichever order the cards' lines interleave in:
// the cards are taken by id, each card's lines in the log's order.
TEST(OptimizerTest, TheLogsOrderOfCardsDoesNotChangeTheFit) {
  testing::CollectionFolder folder;
  ReviewHistories simulated = simulate_learner(simulated_learner_parameters(8), 6000, 8);
  testing::write_simulated_log(simulated, "by_time.log");
  std::string by_card = log_header();
  for (const auto& card : simulated.cards) {
    for (std::size_t at = card.first; at < card.first + card.count; ++at) {
      LogEntry entry;
      entry.time = simulated.reviews[at].time;
      entry.card = card.id;
      entry.data_file_name = "simulated.dat";
      entry.grade = simulated.reviews[at].grade;
      by_card += log_line(entry);
    }
  }
  folder.write("by_card.log", by_card);
  std::vector<std::string> warnings;
  StudyCalendar calendar;
  ReviewHistories first = read_review_histories("by_time.log", calendar, warnings);
  ReviewHistories second = read_review_histories("by_card.log", calendar, warnings);
  EXPECT_TRUE(warnings.empty());
  ASSERT_EQ(first.reviews.size(), simulated.reviews.size());
  EXPECT_EQ(fit_parameters(first, all_cards(first), 1).w,
            fit_parameters(second, all_cards(second), 1).w);
}

// Every card of the log counts, in the collection or not; an undo takes back the card's latest
// review still standing, an undo with none left is ignored, and a card with no review left is
// no card.
TEST(ReviewHistoriesTest, ReadsEveryCardOfTheLogWithUndoApplied) {
  testing::CollectionFolder folder;
  const Milliseconds day = 86400000, start = 1767258000000;  // 2026-01-01T09:00Z
  auto review = [&](CardId card, long on_day, int grade) {
    LogEntry entry;
    entry.time = start + on_day * day;
    entry.card = card;
    entry.data_file_name = "gone.dat";
    entry.grade = grade;
    return log_line(entry);
  };
  auto undo = [&](CardId card, long on_day) {
    LogEntry entry;
    entry.kind = LogEntry::Kind::undo;
    entry.time = start + on_day * day;
    entry.card = card;
    entry.data_file_name = "gone.dat";
    return log_line(entry);
  };
  folder.write("memora-study.log", log_header() + review(2, 0, 4) + review(1, 0, 3) +
                                       review(3, 0, 3) + undo(2, 0) + "not a line\n" + undo(2, 0) +
                                       review(1, 2, 1) + undo(3, 0) + review(2, 1, 2) + undo(1, 2) +
                                       review(1, 3, 2));
  std::vector<std::string> warnings;
  ReviewHistories histories = read_review_histories("memora-study.log", StudyCalendar(), warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(":8: not a review line"), std::string::npos) << warnings[0];
  ASSERT_EQ(histories.cards.size(), 2u);
  EXPECT_EQ(histories.cards[0].id, 1u);
  ASSERT_EQ(histories.cards[0].count, 2u);
  EXPECT_EQ(histories.reviews[0].grade, 3);
  EXPECT_EQ(histories.reviews[1].grade, 2);
  EXPECT_EQ(histories.reviews[1].day - histories.reviews[0].day, 3);
  EXPECT_EQ(histories.cards[1].id, 2u);
  ASSERT_EQ(histories.cards[1].count, 1u);
  EXPECT_EQ(histories.reviews[2].grade, 2);
  EXPECT_EQ(histories.item_count(all_cards(histories)), 1);
}

// A suspension, burial or unsuspension is no review, and an undo that cancels one of them leaves
// the card's reviews as they were.
TEST(ReviewHistoriesTest, ActionsAreNoReviewsAndTheirUndoKeepsTheReviews) {
  testing::CollectionFolder folder;
  const Milliseconds day = 86400000, start = 1767258000000;  // 2026-01-01T09:00Z
  auto line = [&](LogEntry::Kind kind, long on_day, int grade) {
    LogEntry entry;
    entry.kind = kind;
    entry.time = start + on_day * day;
    entry.card = 7;
    entry.data_file_name = "deck.dat";
    entry.grade = grade;
    return log_line(entry);
  };
  using Kind = LogEntry::Kind;
  folder.write("memora-study.log",
               log_header() + line(Kind::review, 0, 3) + line(Kind::suspend, 0, 0) +
                   line(Kind::undo, 0, 0) + line(Kind::review, 2, 4) + line(Kind::bury, 2, 0) +
                   line(Kind::unsuspend, 3, 0) + line(Kind::undo, 3, 0) + line(Kind::undo, 3, 0));
  std::vector<std::string> warnings;
  ReviewHistories histories = read_review_histories("memora-study.log", StudyCalendar(), warnings);
  EXPECT_TRUE(warnings.empty());
  ASSERT_EQ(histories.cards.size(), 1u);
  ASSERT_EQ(histories.cards[0].count, 2u);
  EXPECT_EQ(histories.reviews[0].grade, 3);
  EXPECT_EQ(histories.reviews[1].grade, 4);
}

// The fit and the scheduler read the same log alike: a random log of reviews in format 1 and 2,
// some dated before the line above, suspensions, burials and unsuspensions, and undos that follow
// their line at once or reach back thousands of lines, several in a row or with nothing left to
// cancel. The model run over each
// card's reviews as the fit holds them gives the state the scheduler computed from the log.
TEST(ReviewHistoriesTest, SeesTheReviewsTheSchedulerSees) {
  constexpr std::size_t kCards = 40;
  testing::CollectionFolder folder;
  Collection collection;
  collection.decks.push_back({"deck.dat", "", ""});
  for (std::size_t i = 0; i < kCards; ++i) {
    collection.cards.push_back({CardId(1000 + 7 * i), 0, std::uint32_t(i + 1), 0});
  }
  std::mt19937_64 random(33);
  const Milliseconds hour = 3600000, start = 1767258000000;  // 2026-01-01T09:00Z
  std::string log = log_header();
  Milliseconds time = start;
  for (int line = 0; line < 6000; ++line) {
    time += Milliseconds(random() % (30 * hour));
    if (random() % 50 == 0) time -= 60 * hour;  // a clock set back: a day earlier than the last
    LogEntry entry;
    entry.time = time;
    // Two cards take most lines, so that their undos reach back past many others' lines.
    std::size_t card = random() % 3 == 0 ? random() % 2 : random() % kCards;
    entry.card = collection.cards[card].id;
    entry.data_file_name = "deck.dat";
    std::uint64_t kind = random() % 20;
    if (kind < 3) {
      entry.kind = LogEntry::Kind::undo;
    } else if (kind < 5) {
      entry.kind = kind == 3 ? LogEntry::Kind::suspend
                             : (random() % 2 ? LogEntry::Kind::bury : LogEntry::Kind::unsuspend);
    } else {
      entry.grade = 1 + int(random() % 4);
      entry.due_day = 20500;
      entry.has_due_time = random() % 2 == 0;
      entry.due_time = time + Milliseconds(random() % (48 * hour));
    }
    log += log_line(entry);
    if (line % 700 == 699) {  // a run of undos of one card, up to hundreds of its lines back
      for (std::uint64_t undo = random() % 300; undo > 0; --undo) {
        entry.kind = LogEntry::Kind::undo;
        log += log_line(entry);
      }
    }
  }
  folder.write("memora-study.log", log);
  StudyCalendar calendar;
  Scheduler scheduler(FsrsParameters{}, SchedulerSettings{}, calendar);
  CardIndex index(collection.cards);
  History history =
      read_history(collection, index, scheduler, "memora-study.log", calendar.day_of(time));
  std::vector<std::string> warnings;
  ReviewHistories histories = read_review_histories("memora-study.log", calendar, warnings);
  ASSERT_TRUE(warnings.empty());  // the scheduler's warn of the stored states, which are none
  Fsrs fsrs;
  std::size_t reviewed = 0;
  for (std::size_t card = 0; card < kCards; ++card) {
    SCOPED_TRACE("card " + std::to_string(card));
    const CardState& state = history.states[card];
    auto found = std::find_if(histories.cards.begin(), histories.cards.end(),
                              [&](const auto& c) { return c.id == collection.cards[card].id; });
    if (found == histories.cards.end()) {
      EXPECT_EQ(state.reviews, 0);
      continue;
    }
    ++reviewed;
    std::optional<Memory> memory;
    for (std::size_t at = found->first; at < found->first + found->count; ++at) {
      const auto& review = histories.reviews[at];
      long elapsed = at == found->first ? 0 : review.day - histories.reviews[at - 1].day;
      memory = fsrs.review(memory, static_cast<Grade>(review.grade), elapsed);
    }
    EXPECT_EQ(state.reviews, found->count);
    EXPECT_EQ(state.last_day, histories.reviews[found->first + found->count - 1].day);
    EXPECT_EQ(state.difficulty, memory->difficulty);
    EXPECT_EQ(state.stability, memory->stability);
  }
  EXPECT_EQ(reviewed, histories.cards.size());
  EXPECT_GT(reviewed, kCards / 2);
}

TEST(ReviewHistoriesTest, HeldOutCardsAreAboutOneInFive) {
  ReviewHistories histories = simulate_learner(default_parameter_list(), 20000, 6);
  double share = double(held_out_cards(histories, true).size()) / double(histories.cards.size());
  EXPECT_NEAR(share, 0.2, 0.03);
  EXPECT_EQ(held_out_cards(histories, true).size() + held_out_cards(histories, false).size(),
            histories.cards.size());
}

}  // namespace
}  // namespace memora::study
