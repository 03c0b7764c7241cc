#pragma once

#include <ostream>
#include <string>

#include "review/parameter_file.hpp"
#include "review/study_day.hpp"
#include "study/optimizer/review_histories.hpp"

namespace memora::study {

// --optimize: fits the parameters to every review of the log (reviews of cards no longer in the
// collection too), judges a fit to four cards in five on the fifth held out, against the
// defaults, prints the figures and the parameters fitted to every card, and writes them to
// parameter_path with a comment of the time, the review count and the figures. The fit keeps w17
// and w18 within the ceiling of the settings' same-day relearning steps. Too few reviews: says
// so and writes nothing. Failure when the file cannot be written.
void optimize(std::ostream& out, const ReviewHistories& histories,
              std::size_t same_day_relearning_steps, Milliseconds now,
              const std::string& parameter_path);

// Two lines for --stats: the log loss and RMSE(bins) of the parameters in use over the whole
// log, and of the defaults.
void write_fit_judgement(std::ostream& out, const ReviewHistories& histories,
                         const ParametersInUse& in_use);

}  // namespace memora::study
