#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "study/optimizer/fit_loss.hpp"
#include "study/optimizer/review_histories.hpp"

namespace memora::study {

// FSRS-6's default parameters as a list.
ParameterList default_parameter_list();

// The first stabilities S0 of Again, Hard, Good and Easy fitted to the cards' second reviews:
// for each first grade, the S whose forgetting curve (with the default decay) best predicts
// whether the second review, a day or more later, was recalled, held toward the default by a
// prior worth some twenty reviews, then made non-decreasing with the grade.
std::array<double, 4> fit_first_stabilities(const ReviewHistories& histories,
                                            const std::vector<std::uint32_t>& cards);

// Fewer items than these keep the defaults, or fit only the first stabilities.
inline constexpr long kFewestItemsToFit = 8;
inline constexpr long kFewestItemsToFitAll = 64;

struct FittedParameters {
  enum class Extent { defaults, first_stabilities, all };
  Extent extent = Extent::defaults;
  ParameterList w{};
  long items = 0;
};

// The 21 parameters fitted to the cards' reviews: first stabilities as above, then every
// parameter by Adam (learning rate 0.04 annealed on a cosine, 5 epochs of mini-batches of about
// 512 items, the cards shuffled by a generator of fixed seed) on the recency-weighted
// cross-entropy plus an L2 penalty toward the starting point, each parameter clamped into its
// bounds after every step, w17 and w18 below the ceiling of the learner's same-day relearning
// steps (same_day_ceiling). One thread, a fixed order of sums: the same reviews give the same
// parameters, bit for bit.
FittedParameters fit_parameters(const ReviewHistories& histories,
                                const std::vector<std::uint32_t>& cards,
                                std::size_t relearning_steps);

}  // namespace memora::study
