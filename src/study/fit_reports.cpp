/*
 * Turns fits and their judgements into tab-separated report lines. The optimizing run fits twice:
 * a trial on part of the cards, which is only judged, beside the defaults, on the cards left out
 * of it, and then a fit on every card, whose parameters are printed and written. The line that
 * names the written file comes after the write, so a write that throws never reports success. The
 * other report fits nothing and judges two parameter lists over the whole log.
 */
#include "study/fit_reports.hpp"

#include <cstdio>

#include "study/optimizer/optimizer.hpp"
#include "textfile/numbers.hpp"

namespace memora::study {

namespace {

// Rounds to the given decimals: 0.34567 with 4 gives 0.3457. snprintf cuts text longer than 63
// characters instead of overrunning the buffer.
std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string figures(const FitJudgement& judgement) {
  // With nothing judged there is no figure to show; two dashes keep both columns in place.
  if (judgement.items == 0) return "-\t-";
  return fixed(judgement.log_loss, 4) + "\t" + fixed(judgement.rmse_bins, 4);
}

std::string numbers(const ParameterList& w) {
  std::string text;
  for (double value : w) {
    if (!text.empty()) text += ' ';
    text += fixed(value, 4);
  }
  return text;
}

}  // namespace

void optimize(std::ostream& out, const ReviewHistories& histories,
              std::size_t same_day_relearning_steps, Milliseconds now,
              const std::string& parameter_path) {
  std::vector<std::uint32_t> every = all_cards(histories);
  long items = histories.item_count(every);
  out << "reviews\t" << histories.reviews.size() << " of "
      << counted(long(histories.cards.size()), "card") << ", " << items
      << " of them a day or more after the card's review before\n";
  // Returns before any fit, so an existing parameter file stays untouched; a count equal to the
  // minimum goes on.
  if (items < kFewestItemsToFit) {
    out << "too few reviews to fit: " << kFewestItemsToFit
        << " a day or more after the card's review before are needed; the parameters stay as"
           " they are\n";
    return;
  }
  std::vector<std::uint32_t> held_out = held_out_cards(histories, true);
  std::vector<std::uint32_t> kept = held_out_cards(histories, false);
  ParameterList defaults = default_parameter_list();
  FittedParameters trial = fit_parameters(histories, kept, same_day_relearning_steps);
  FitJudgement default_judgement = judge_fit(histories, held_out, defaults);
  FitJudgement fitted_judgement = judge_fit(histories, held_out, trial.w);
  out << "held out\t" << counted(long(held_out.size()), "card") << " (one in five), "
      << counted(default_judgement.items, "review") << " judged\n";
  out << "\tlog loss\tRMSE(bins)\n";
  out << "defaults\t" << figures(default_judgement) << "\n";
  out << "fitted\t" << figures(fitted_judgement) << "\n";
  // Skipped when no held-out review was judged. The warning changes only the output: the fit to
  // every card below still runs and is written.
  if (default_judgement.items > 0 && fitted_judgement.log_loss > default_judgement.log_loss) {
    out << "the fit predicts the held-out cards less well than the defaults (too few reviews or a"
           " learner like the median one); --default-parameters schedules with the defaults\n";
  }

  // This fit uses the held-out cards too, so the figures printed above, and those put in the
  // file's comment below, are the trial's and not its own.
  FittedParameters fit = fit_parameters(histories, every, same_day_relearning_steps);
  if (fit.extent == FittedParameters::Extent::first_stabilities) {
    out << "fewer than " << kFewestItemsToFitAll
        << " reviews a day or more after the card's review before: only the first stabilities"
           " (w0 to w3) were fitted\n";
  }
  out << "parameters\t" << numbers(fit.w) << "\n";
  std::string comment = "memora-study parameters fitted " + utc_time_text(now) + " to " +
                        counted(long(histories.reviews.size()), "review") + " of " +
                        counted(long(histories.cards.size()), "card");
  if (default_judgement.items > 0) {
    comment += "; held out: log loss " + fixed(fitted_judgement.log_loss, 4) + " (defaults " +
               fixed(default_judgement.log_loss, 4) + "), RMSE(bins) " +
               fixed(fitted_judgement.rmse_bins, 4) + " (defaults " +
               fixed(default_judgement.rmse_bins, 4) + ")";
  }
  write_parameter_file(parameter_path, parameter_file_text(fit.w, comment));
  out << "wrote\t" << parameter_path << "\n";
}

void write_fit_judgement(std::ostream& out, const ReviewHistories& histories,
                         const ParametersInUse& in_use) {
  std::vector<std::uint32_t> every = all_cards(histories);
  // Nothing is held out here: parameters fitted to this log are judged on the very reviews they
  // were fitted to.
  FitJudgement used = judge_fit(histories, every, in_use.w);
  FitJudgement defaults = judge_fit(histories, every, default_parameter_list());
  out << "fit of the parameters in use (" << in_use.source << "), log loss and RMSE(bins)\t"
      << figures(used) << "\tover " << counted(used.items, "review") << "\n";
  out << "fit of the defaults, log loss and RMSE(bins)\t" << figures(defaults) << "\n";
}

}  // namespace memora::study
