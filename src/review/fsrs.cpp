/*
 * Puts the model's formulas behind the scheduler's calls: the constructor works out what depends
 * on the parameters alone, and the later calls reuse it. No card's state is kept here, so the
 * caller carries each Memory from one grade to the next.
 */
#include "review/fsrs.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace memora::study {

std::uint32_t parameters_digest(const FsrsParameters& parameters) {
  // FNV-1a over the weights' bit patterns, folded to 32 bits.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (double weight : parameters.w) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &weight, sizeof bits);
    for (int byte = 0; byte < 8; ++byte) {
      // Shifting takes the low byte first on any machine, so the digest does not depend on byte
      // order.
      hash ^= (bits >> (8 * byte)) & 0xFF;
      hash *= 0x100000001b3ull;
    }
  }
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

Fsrs::Fsrs(const FsrsParameters& parameters)
    : parameters_(parameters),
      terms_(model_terms(parameters.w)),
      interval_factor_(std::pow(parameters.desired_retention, -1.0 / parameters.w[20]) - 1.0) {}

double Fsrs::retrievability(double elapsed_days, double stability) const {
  return model_retrievability(terms_, std::max(elapsed_days, 0.0), stability);
}

int Fsrs::interval(double stability) const {
  // At a retention of 0.9 both factors are equal and the interval is the rounded stability: 2.3065
  // gives 2, while 0.212 gives 0 and is raised to 1.
  double days = stability / terms_.factor * interval_factor_;
  double rounded = std::floor(days + 0.5);
  return static_cast<int>(std::clamp(rounded, 1.0, double(parameters_.maximum_interval)));
}

Memory Fsrs::review(const std::optional<Memory>& before, Grade grade, long elapsed_days) const {
  int g = static_cast<int>(grade);
  if (!before) {
    ModelMemory<double> first = model_first_review(terms_, g);
    return {first.difficulty, first.stability};
  }
  // A state read from elsewhere is brought into the model's bounds before use.
  ModelMemory<double> old{std::clamp(before->difficulty, kMinimumDifficulty, kMaximumDifficulty),
                          std::clamp(before->stability, kMinimumStability, kMaximumStability)};
  // The same-day branch of model_next_review never reads recall, so 1.0 only fills the argument.
  double recall =
      elapsed_days > 0 ? model_retrievability(terms_, double(elapsed_days), old.stability) : 1.0;
  ModelMemory<double> after = model_next_review(terms_, old, g, elapsed_days, recall);
  return {after.difficulty, after.stability};
}

}  // namespace memora::study
