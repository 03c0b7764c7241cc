#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "study/optimizer/dual.hpp"

namespace memora::study {

// FSRS-6 written once for any number type: double to judge a set of parameters, Dual to get the
// gradient of the loss by every parameter. It is the scheduler's model (review/fsrs.cpp) step by
// step, bounds included; the tests hold the two to the same figures. A clamp or a min picks one
// side, so the derivative is that side's (zero where a bound holds).
template <typename T>
struct ModelTerms {
  std::array<T, kParameterCount> w;
  T factor;                             // 0.9^(-1/decay) - 1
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

namespace model_detail {

inline constexpr double kMinimumStability = 0.001;
inline constexpr double kMaximumStability = 36500;

template <typename T>
T clamped(const T& x, double low, double high) {
  if (value_of(x) < low) return T(low);
  if (value_of(x) > high) return T(high);
  return x;
}

inline double exp_of(double x) {
  return std::exp(x);
}
inline Dual exp_of(const Dual& x) {
  return exp(x);
}
inline double pow_of(double base, double exponent) {
  return std::pow(base, exponent);
}
inline Dual pow_of(const Dual& base, const Dual& exponent) {
  return pow(base, exponent);
}

}  // namespace model_detail

template <typename T>
ModelTerms<T> model_terms(const std::array<T, kParameterCount>& w) {
  using namespace model_detail;
  ModelTerms<T> terms{w, T(), T(), T(), {}, {}};
  // 0.9^(-1/decay) as e^(-ln 0.9 / decay), so that the decay's derivative is carried.
  terms.factor = exp_of(T(-std::log(0.9)) / w[20]) - 1.0;
  terms.recall_scale = exp_of(w[8]);
  terms.lapse_divisor = exp_of(w[17] * w[18]);
  for (int g = 1; g <= 4; ++g) {
    auto at = static_cast<std::size_t>(g - 1);
    terms.initial_difficulty[at] = w[4] - exp_of(w[5] * double(g - 1)) + 1.0;
    terms.same_day_scale[at] = exp_of(w[17] * (w[18] + double(g - 3)));
  }
  return terms;
}

// R(t, S): the probability of recall t days after a review that left S.
template <typename T>
T model_retrievability(const ModelTerms<T>& terms, double elapsed_days, const T& stability) {
  return model_detail::pow_of(1.0 + terms.factor * elapsed_days / stability, -terms.w[20]);
}

// A new card's first review, graded 1..4.
template <typename T>
ModelMemory<T> model_first_review(const ModelTerms<T>& terms, int grade) {
  using namespace model_detail;
  auto at = static_cast<std::size_t>(grade - 1);
  return {clamped(terms.initial_difficulty[at], 1.0, 10.0),
          clamped(terms.w[at], kMinimumStability, kMaximumStability)};
}

// A later review, `elapsed_days` (whole study days, 0 for the same day) after the one before;
// `recall` is R(elapsed_days, S) when elapsed_days > 0, which the caller has for its prediction.
template <typename T>
ModelMemory<T> model_next_review(const ModelTerms<T>& terms, const ModelMemory<T>& old, int grade,
                                 long elapsed_days, const T& recall) {
  using namespace model_detail;
  const auto& w = terms.w;
  T stability;
  if (elapsed_days <= 0) {
    T increase =
        terms.same_day_scale[static_cast<std::size_t>(grade - 1)] * pow_of(old.stability, -w[19]);
    if (grade >= 2 && value_of(increase) < 1.0) increase = T(1.0);
    stability = old.stability * increase;
  } else if (grade == 1) {
    T lapse = w[11] * pow_of(old.difficulty, -w[12]) * (pow_of(old.stability + 1.0, w[13]) - 1.0) *
              exp_of(w[14] * (1.0 - recall));
    T ceiling = old.stability / terms.lapse_divisor;
    stability = value_of(lapse) < value_of(ceiling) ? lapse : ceiling;
  } else {
    T growth = terms.recall_scale * (11.0 - old.difficulty) * pow_of(old.stability, -w[9]) *
               (exp_of(w[10] * (1.0 - recall)) - 1.0);
    if (grade == 2) growth = growth * w[15];
    if (grade == 4) growth = growth * w[16];
    stability = old.stability * (growth + 1.0);
  }
  T delta = -w[6] * double(grade - 3);
  T damped = old.difficulty + delta * (10.0 - old.difficulty) / 9.0;
  T reverted = w[7] * terms.initial_difficulty[3] + (1.0 - w[7]) * damped;
  return {clamped(reverted, 1.0, 10.0), clamped(stability, kMinimumStability, kMaximumStability)};
}

}  // namespace memora::study
