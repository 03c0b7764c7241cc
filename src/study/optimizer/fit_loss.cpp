/*
 * Replays each card's reviews through the FSRS model and scores every prediction against what
 * happened. One template walks a card and hands each prediction to a callback before the review
 * changes the memory, so no prediction sees its own outcome. The loss used for fitting runs that
 * walk on plain doubles, or on Dual numbers when a gradient is wanted. The judgement runs it on
 * doubles without recency weights. Weights are indexed by review, not by card, so they must come
 * from the same histories as the cards being scored.
 */
#include "study/optimizer/fit_loss.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "review/fsrs_model.hpp"

namespace memora::study {

namespace {

// Predictions are kept off 0 and 1, where one surprise would cost an infinite loss.
constexpr double kLowestPrediction = 1e-4;
constexpr double kHighestPrediction = 1 - 1e-4;

// The prediction must lie strictly between 0 and 1, so callers clamp or range-check it first.
double cross_entropy(double prediction, bool recalled) {
  return recalled ? -std::log(prediction) : -std::log(1.0 - prediction);
}

// Runs the model over one card's reviews, calling item(review index, prediction, elapsed days)
// for each predicted review before the review is applied.
template <typename T, typename Item>
void run_card(const ReviewHistories& histories, const ReviewHistories::CardReviews& card,
              const ModelTerms<T>& terms, Item item) {
  const auto& reviews = histories.reviews;
  // Reads the first review unconditionally, so a card needs at least one. That review only sets
  // the memory and is never predicted.
  ModelMemory<T> memory = model_first_review(terms, reviews[card.first].grade);
  for (std::size_t at = card.first + 1; at < card.first + card.count; ++at) {
    long elapsed = reviews[at].day - reviews[at - 1].day;
    // A same-day review updates the memory but yields no item. The recall of 1.0 is a placeholder,
    // since the model's same-day branch doesn't read it.
    if (elapsed <= 0) {
      memory = model_next_review(terms, memory, reviews[at].grade, 0, T(1.0));
      continue;
    }
    T recall = model_retrievability(terms, double(elapsed), memory.stability);
    item(at, recall, elapsed);
    memory = model_next_review(terms, memory, reviews[at].grade, elapsed, recall);
  }
}

// Reviews before and lapses before grouped by powers of two, elapsed days by half powers.
std::uint32_t bin_of(long elapsed_days, long reviews_before, long lapses_before) {
  // The + 1 keeps a count of 0 valid: 0 falls in bin 0, 1 and 2 in bin 1, 3 to 6 in bin 2.
  auto log2_bin = [](double x) { return static_cast<std::uint32_t>(std::floor(std::log2(x + 1))); };
  // Needs at least 1 elapsed day, which run_card ensures. For example, 10 days after 5 reviews and
  // 1 lapse gives 6, 2 and 1, packed as 6 << 16 | 2 << 8 | 1.
  auto days = static_cast<std::uint32_t>(std::floor(2 * std::log2(double(elapsed_days))));
  return days << 16 | std::min(log2_bin(double(reviews_before)), 255u) << 8 |
         std::min(log2_bin(double(lapses_before)), 255u);
}

}  // namespace

std::vector<float> recency_weights(const ReviewHistories& histories,
                                   const std::vector<std::uint32_t>& cards) {
  struct Timed {
    Milliseconds time;
    std::uint32_t review;
  };
  std::vector<Timed> items;
  for (std::uint32_t card : cards) {
    const auto& c = histories.cards[card];
    for (std::size_t at = c.first + 1; at < c.first + c.count; ++at) {
      if (histories.is_item(c.first, at)) {
        items.push_back({histories.reviews[at].time, static_cast<std::uint32_t>(at)});
      }
    }
  }
  // Ties in time are broken by review index, so the ranks, and with them the weights, don't depend
  // on how the sort orders equals.
  std::sort(items.begin(), items.end(), [](const Timed& a, const Timed& b) {
    return a.time != b.time ? a.time < b.time : a.review < b.review;
  });
  std::vector<float> weights(histories.reviews.size(), 0.0f);
  double n = double(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The shares run from 1/n to 1: with four items the second has share 0.5 and weight 0.25 +
    // 0.75 * 0.125 = 0.34375, the last exactly 1.
    double share = double(i + 1) / n;
    weights[items[i].review] = static_cast<float>(0.25 + 0.75 * share * share * share);
  }
  return weights;
}

double weighted_log_loss(const ReviewHistories& histories, std::span<const std::uint32_t> cards,
                         const std::vector<float>& weights, const ParameterList& w,
                         ParameterList* gradient) {
  double loss = 0;
  if (!gradient) {
    ModelTerms<double> terms = model_terms(w);
    for (std::uint32_t card : cards) {
      run_card(histories, histories.cards[card], terms, [&](std::size_t at, double recall, long) {
        double p = std::clamp(recall, kLowestPrediction, kHighestPrediction);
        loss += weights[at] * cross_entropy(p, histories.reviews[at].grade > 1);
      });
    }
    return loss;
  }
  std::array<Dual, kParameterCount> variables;
  for (std::size_t i = 0; i < kParameterCount; ++i) variables[i] = Dual::variable(w[i], i);
  ModelTerms<Dual> terms = model_terms(variables);
  for (std::uint32_t card : cards) {
    run_card(
        histories, histories.cards[card], terms, [&](std::size_t at, const Dual& recall, long) {
          bool recalled = histories.reviews[at].grade > 1;
          double weight = weights[at];
          double p = recall.value;
          // Outside the range the clamped prediction is a constant, so the item adds to the loss
          // but nothing to the gradient.
          if (p < kLowestPrediction || p > kHighestPrediction) {
            loss += weight *
                    cross_entropy(std::clamp(p, kLowestPrediction, kHighestPrediction), recalled);
            return;
          }
          loss += weight * cross_entropy(p, recalled);
          // The derivative of the cross-entropy by p: at p = 0.8 and weight 1 it is -1.25 if
          // recalled, 5 if not. Multiplying by recall.d carries it to each parameter.
          double slope = weight * (recalled ? -1.0 / p : 1.0 / (1.0 - p));
          // Adds to what the gradient already holds, so the caller must zero it before a new sum.
          for (std::size_t i = 0; i < kParameterCount; ++i) (*gradient)[i] += slope * recall.d[i];
        });
  }
  return loss;
}

FitJudgement judge_fit(const ReviewHistories& histories, const std::vector<std::uint32_t>& cards,
                       const ParameterList& w) {
  struct Bin {
    long count = 0;
    double predicted = 0;
    double recalled = 0;
  };
  std::map<std::uint32_t, Bin> bins;
  FitJudgement judgement;
  double loss = 0;
  ModelTerms<double> terms = model_terms(w);
  for (std::uint32_t card : cards) {
    const auto& c = histories.cards[card];
    long lapses = 0;  // Again on a later day than the review before, so far
    run_card(histories, c, terms, [&](std::size_t at, double recall, long elapsed) {
      bool recalled = histories.reviews[at].grade > 1;
      double p = std::clamp(recall, kLowestPrediction, kHighestPrediction);
      loss += cross_entropy(p, recalled);
      ++judgement.items;
      Bin& bin = bins[bin_of(elapsed, long(at - c.first), lapses)];
      ++bin.count;
      bin.predicted += p;
      bin.recalled += recalled;
      // Counted only after the item is binned, so its own outcome doesn't influence its group.
      if (!recalled) ++lapses;
    });
  }
  // Without items the zero defaults stand, and the divisions by the item count are avoided.
  if (judgement.items == 0) return judgement;
  double squares = 0;
  for (const auto& [key, bin] : bins) {
    // Four items with predictions summing to 3.6 and 3 recalls have a gap of 0.15 and add 0.0225 *
    // 4 = 0.09.
    double gap = (bin.predicted - bin.recalled) / double(bin.count);
    squares += gap * gap * double(bin.count);
  }
  judgement.log_loss = loss / double(judgement.items);
  judgement.rmse_bins = std::sqrt(squares / double(judgement.items));
  return judgement;
}

}  // namespace memora::study
