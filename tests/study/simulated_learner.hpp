#pragma once

#include <cstdint>
#include <string>

#include "study/optimizer/fit_loss.hpp"
#include "study/optimizer/review_histories.hpp"

namespace memora::study::testing {

// A learner whose memory follows FSRS-6 with known parameters: FSRS-6's defaults, each moved by
// a random factor (e^N(0, 0.35)) into its bounds, drawn from the seed.
ParameterList simulated_learner_parameters(std::uint64_t seed);

// About `reviews` reviews of a learner with these parameters over a year: new cards each day,
// every card reviewed on the day it falls due (retention 0.9), recalled with the model's
// probability R(t, S); a recall is graded Hard, Good or Easy, a lapse Again and then relearned
// once the same day, as is a new card first graded Again or Hard. Days are study days counted
// from 2026-01-01; each review is at 09:00 UTC that day plus ten seconds a review. The cards' ids
// are drawn from the seed. Without same-day reviews nothing is relearned on the day.
ReviewHistories simulate_learner(const ParameterList& parameters, long reviews, std::uint64_t seed,
                                 bool same_day_reviews = true);

// The histories as a review log (format 1) at path, reviews of one day after another.
void write_simulated_log(const ReviewHistories& histories, const std::string& path);

}  // namespace memora::study::testing
