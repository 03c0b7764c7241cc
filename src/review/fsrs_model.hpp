#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace memora::study {

// FSRS-6's formulas, written once for any number type: double for the scheduler (fsrs.cpp), and
// the optimizer's Dual, a number that carries its derivatives by the 21 parameters, for the
// gradient of a fit's loss. A number type needs +, -, * and / with doubles, exp, pow and
// value_of, found by argument-dependent lookup. The double path does the same floating-point
// operations in the same order as the scheduler always has: the log's states are computed with
// them. A clamp or a min picks one side, so the derivative is that side's (0 where a bound holds).

inline constexpr std::size_t kParameterCount = 21;

inline constexpr double kMinimumStability = 0.001;
inline constexpr double kMaximumStability = 36500;
inline constexpr double kMinimumDifficulty = 1;
inline constexpr double kMaximumDifficulty = 10;

inline double value_of(double x) {
  return x;
}

// What follows from the parameters alone, worked out once: start-up applies a million reviews,
// and a fit's batch many thousand.
template <typename T>
struct ModelTerms {
  std::array<T, kParameterCount> w;
  T factor;                             // 0.9^(-1/decay) - 1, so that R(S, S) = 0.9
  T recall_scale;                       // e^w8
  T lapse_divisor;                      // e^(w17 * w18)
  std::array<T, 4> initial_difficulty;  // D0(G), unclamped
  std::array<T, 4> same_day_scale;      // e^(w17 * (G - 3 + w18))
};

template <typename T>
struct ModelMemory {
  T difficulty;
  T stability;
};

// std::clamp's choice (the low bound for a value below it, the high for one above, else the
// value) on a number type that compares by its value.
template <typename T>
T model_clamped(const T& x, double low, double high) {
  if (value_of(x) < low) return T(low);
  if (high < value_of(x)) return T(high);
  return x;
}

template <typename T>
ModelTerms<T> model_terms(const std::array<T, kParameterCount>& w) {
  using std::exp;
  using std::pow;
  ModelTerms<T> terms{w, T(), T(), T(), {}, {}};
  terms.factor = pow(T(0.9), T(-1.0) / w[20]) - 1.0;
  for (int g = 1; g <= 4; ++g) {
    auto at = static_cast<std::size_t>(g - 1);
    // D0(G) unclamped: the mean reversion aims at D0(Easy) as it is, below 1 with the defaults.
    terms.initial_difficulty[at] = w[4] - exp(w[5] * double(g - 1)) + 1.0;
    terms.same_day_scale[at] = exp(w[17] * (double(g - 3) + w[18]));
  }
  terms.recall_scale = exp(w[8]);
  terms.lapse_divisor = exp(w[17] * w[18]);
  return terms;
}

// R(t, S): the probability of recall t days after a review that left S.
template <typename T>
T model_retrievability(const ModelTerms<T>& terms, double elapsed_days, const T& stability) {
  using std::pow;
  return pow(1.0 + terms.factor * elapsed_days / stability, -terms.w[20]);
}

// A new card's first review, graded 1..4.
template <typename T>
ModelMemory<T> model_first_review(const ModelTerms<T>& terms, int grade) {
  auto at = static_cast<std::size_t>(grade - 1);
  return {model_clamped(terms.initial_difficulty[at], kMinimumDifficulty, kMaximumDifficulty),
          model_clamped(terms.w[at], kMinimumStability, kMaximumStability)};
}

// A later review graded 1..4, `elapsed_days` whole study days after the one before (0 or less
// for the same day); `recall` is R(elapsed_days, S) when elapsed_days > 0, which a fit has
// already for its prediction.
template <typename T>
ModelMemory<T> model_next_review(const ModelTerms<T>& terms, const ModelMemory<T>& old, int grade,
                                 long elapsed_days, const T& recall) {
  using std::exp;
  using std::pow;
  const auto& w = terms.w;
  T stability;
  if (elapsed_days <= 0) {
    // Hard, Good and Easy never lower S on the same day.
    T increase =
        terms.same_day_scale[static_cast<std::size_t>(grade - 1)] * pow(old.stability, -w[19]);
    if (grade >= 2 && value_of(increase) < 1.0) increase = T(1.0);
    stability = old.stability * increase;
  } else if (grade == 1) {
    T lapse = w[11] * pow(old.difficulty, -w[12]) * (pow(old.stability + 1.0, w[13]) - 1.0) *
              exp(w[14] * (1.0 - recall));
    T ceiling = old.stability / terms.lapse_divisor;
    stability = value_of(ceiling) < value_of(lapse) ? ceiling : lapse;
  } else {
    T growth = terms.recall_scale * (11.0 - old.difficulty) * pow(old.stability, -w[9]) *
               (exp(w[10] * (1.0 - recall)) - 1.0);
    if (grade == 2) growth = growth * w[15];  // the Hard penalty
    if (grade == 4) growth = growth * w[16];  // the Easy bonus
    stability = old.stability * (1.0 + growth);
  }
  T delta = -w[6] * double(grade - 3);
  T damped = old.difficulty + delta * (10.0 - old.difficulty) / 9.0;
  T reverted = w[7] * terms.initial_difficulty[3] + (1.0 - w[7]) * damped;
  return {model_clamped(reverted, kMinimumDifficulty, kMaximumDifficulty),
          model_clamped(stability, kMinimumStability, kMaximumStability)};
}

}  // namespace memora::study
