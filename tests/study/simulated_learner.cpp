/*
 * Generates made-up review histories by letting an FSRS model with given parameters play both
 * scheduler and learner. Parameters are drawn around the defaults from a seed. The simulation then
 * walks day by day, reviewing due cards before adding new ones, and draws each recall with the
 * probability that the model itself predicts. The result is grouped by card, and the log writer
 * flattens it back into one sequence in time order.
 */
#include "study/simulated_learner.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <random>

#include "review/fsrs.hpp"
#include "review/parameter_bounds.hpp"
#include "review/review_log.hpp"
#include "study/optimizer/optimizer.hpp"

namespace memora::study::testing {

namespace {

constexpr Milliseconds kFirstDayTime = 1767258000000;  // 2026-01-01T09:00:00Z
// Must stay the day that contains kFirstDayTime: 1767258000000 / 86400000 rounds down to 20454.
constexpr long kFirstDay = 20454;                      // 2026-01-01 in days from 1970
constexpr Milliseconds kDay = 86400000;

// Uniform in [0, 1) from the generator's bits, the same on every standard library.
double uniform(std::mt19937_64& random) {
  // Keeps the top 53 of 64 bits, as many as a double holds exactly, so the largest result is 1 -
  // 2^-53 and never rounds to 1.
  return double(random() >> 11) * 0x1.0p-53;
}

struct SimulatedCard {
  CardId id;
  std::optional<Memory> memory;
  long last_day = 0;
  long due_day = 0;
  std::vector<ReviewHistories::Review> reviews;
};

}  // namespace

ParameterList simulated_learner_parameters(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  ParameterList w = default_parameter_list();
  for (std::size_t i = 0; i < kParameterCount; ++i) {
    // Box-Muller from two uniforms, so that the numbers do not depend on the library.
    double u = uniform(random), v = uniform(random);
    // u may be 0 but never 1, so the log of 1 - u stays finite.
    double normal = std::sqrt(-2 * std::log(1 - u)) * std::cos(2 * 3.141592653589793 * v);
    // Scaling by an exponential keeps the default's sign before the clamp: normal = 1 multiplies
    // by about 1.42, -1 by about 0.70.
    w[i] = std::clamp(w[i] * std::exp(0.35 * normal), kParameterBounds[i].low,
                      kParameterBounds[i].high);
  }
  // The first four are the initial stabilities for Again to Easy, so a better first grade must not
  // start lower.
  std::sort(w.begin(), w.begin() + 4);
  return w;
}

ReviewHistories simulate_learner(const ParameterList& parameters, long reviews, std::uint64_t seed,
                                 bool same_day_reviews) {
  FsrsParameters fsrs_parameters;
  fsrs_parameters.w = parameters;
  Fsrs fsrs(fsrs_parameters);
  // The mask gives a different stream from the one that draws parameters when both get the same
  // seed.
  std::mt19937_64 random(seed ^ 0x5851f42d4c957f2dULL);
  std::vector<SimulatedCard> cards;
  long new_a_day = std::max(1L, reviews / 1500);
  long made = 0;
  auto review = [&](SimulatedCard& card, long day, int grade, long index) {
    // Elapsed days are taken before last_day moves on; a new card has last_day = day, hence 0.
    card.memory = fsrs.review(card.memory, static_cast<Grade>(grade), day - card.last_day);
    card.last_day = day;
    card.due_day = day + fsrs.interval(card.memory->stability);
    card.reviews.push_back({kFirstDayTime + day * kDay + index * 10000,
                            static_cast<std::int32_t>(kFirstDay + day),
                            static_cast<std::int8_t>(grade)});
    ++made;
  };
  auto recall_grade = [&] {
    double u = uniform(random);
    return u < 0.15 ? 2 : u < 0.9 ? 3 : 4;
  };
  // At least one new card a day guarantees progress, and the inner checks on made stop at exactly
  // the requested count, even mid-day.
  for (long day = 0; made < reviews; ++day) {
    long index = 0;
    for (SimulatedCard& card : cards) {
      if (made >= reviews) break;
      if (card.due_day > day) continue;
      // The memory is set here, since every card is reviewed as soon as it is added.
      double recall = fsrs.retrievability(double(day - card.last_day), card.memory->stability);
      if (uniform(random) < recall) {
        review(card, day, recall_grade(), index++);
      } else {
        review(card, day, 1, index++);
        if (same_day_reviews && made < reviews) {
          review(card, day, uniform(random) < 0.85 ? 3 : 1, index++);
        }
      }
    }
    // Adding after the loop over cards keeps its references valid while the vector grows.
    for (long i = 0; i < new_a_day && made < reviews; ++i) {
      cards.push_back({random(), std::nullopt, day, day, {}});
      double u = uniform(random);
      int grade = u < 0.25 ? 1 : u < 0.35 ? 2 : u < 0.9 ? 3 : 4;
      review(cards.back(), day, grade, index++);
      if (same_day_reviews && grade <= 2 && made < reviews) review(cards.back(), day, 3, index++);
    }
  }
  std::sort(cards.begin(), cards.end(),
            [](const SimulatedCard& a, const SimulatedCard& b) { return a.id < b.id; });
  ReviewHistories histories;
  for (const SimulatedCard& card : cards) {
    // The offset is read before this card's reviews are appended: counts of 3 and 2 give first = 0
    // and 3.
    histories.cards.push_back({card.id, static_cast<std::uint32_t>(histories.reviews.size()),
                               static_cast<std::uint32_t>(card.reviews.size())});
    histories.reviews.insert(histories.reviews.end(), card.reviews.begin(), card.reviews.end());
  }
  return histories;
}

void write_simulated_log(const ReviewHistories& histories, const std::string& path) {
  struct Line {
    Milliseconds time;
    CardId card;
    int grade;
  };
  std::vector<Line> lines;
  for (const auto& card : histories.cards) {
    for (std::size_t at = card.first; at < card.first + card.count; ++at) {
      lines.push_back({histories.reviews[at].time, card.id, histories.reviews[at].grade});
    }
  }
  std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    // The card id breaks ties, so equal times still come out in a fixed order.
    return a.time != b.time ? a.time < b.time : a.card < b.card;
  });
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << log_header();
  for (const Line& line : lines) {
    LogEntry entry;
    entry.time = line.time;
    entry.card = line.card;
    entry.data_file_name = "simulated.dat";
    entry.grade = line.grade;
    entry.answer_time = 3000;
    out << log_line(entry);
  }
}

}  // namespace memora::study::testing
