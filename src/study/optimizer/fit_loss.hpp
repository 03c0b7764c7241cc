#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "review/parameter_bounds.hpp"
#include "study/optimizer/dual.hpp"
#include "study/optimizer/review_histories.hpp"

namespace memora::study {

// The weight of each item in the fit, by review: 0.25 + 0.75 (i / n)^3 for the i-th of the n
// items of the chosen cards in time order, so that recent reviews count most (a learner's memory
// changes over the years); 0 for the reviews that are not items or not chosen.
std::vector<float> recency_weights(const ReviewHistories& histories,
                                   const std::vector<std::uint32_t>& cards);

// The sum over the cards' items of weight times the cross-entropy of the model's prediction and
// the outcome (recalled: grade 2 or more). With a gradient, the loss's derivative by each
// parameter is added to it.
double weighted_log_loss(const ReviewHistories& histories, std::span<const std::uint32_t> cards,
                         const std::vector<float>& weights, const ParameterList& w,
                         ParameterList* gradient);

// How well a set of parameters predicts the cards' items: the mean cross-entropy (log loss), and
// RMSE(bins): the items grouped by elapsed days, reviews before and lapses before, the root of the
// size-weighted mean of the squared gap between mean prediction and recall rate in each group.
struct FitJudgement {
  long items = 0;
  double log_loss = 0;
  double rmse_bins = 0;
};
FitJudgement judge_fit(const ReviewHistories& histories, const std::vector<std::uint32_t>& cards,
                       const ParameterList& w);

}  // namespace memora::study
