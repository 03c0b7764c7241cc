#include "review/fsrs.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace memora::study {

namespace {

constexpr double kMinimumStability = 0.001;
constexpr double kMaximumStability = 36500;
constexpr double kMinimumDifficulty = 1;
constexpr double kMaximumDifficulty = 10;

double clamp_stability(double stability) {
  return std::clamp(stability, kMinimumStability, kMaximumStability);
}

double clamp_difficulty(double difficulty) {
  return std::clamp(difficulty, kMinimumDifficulty, kMaximumDifficulty);
}

int grade_value(Grade grade) {
  return static_cast<int>(grade);
}

std::size_t grade_index(Grade grade) {
  return static_cast<std::size_t>(grade_value(grade) - 1);
}

}  // namespace

std::uint32_t parameters_digest(const FsrsParameters& parameters) {
  // FNV-1a over the weights' bit patterns, folded to 32 bits.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (double weight : parameters.w) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &weight, sizeof bits);
    for (int byte = 0; byte < 8; ++byte) {
      hash ^= (bits >> (8 * byte)) & 0xFF;
      hash *= 0x100000001b3ull;
    }
  }
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

Fsrs::Fsrs(const FsrsParameters& parameters)
    : parameters_(parameters), factor_(std::pow(0.9, -1.0 / parameters.w[20]) - 1.0) {
  const auto& w = parameters_.w;
  interval_factor_ = std::pow(parameters_.desired_retention, -1.0 / w[20]) - 1.0;
  for (int g = 1; g <= 4; ++g) {
    auto at = static_cast<std::size_t>(g - 1);
    // D0(G) unclamped: the mean reversion aims at D0(Easy) as it is, below 1 with the defaults.
    initial_difficulty_[at] = w[4] - std::exp(w[5] * (g - 1)) + 1.0;
    same_day_scale_[at] = std::exp(w[17] * (g - 3 + w[18]));
  }
  recall_scale_ = std::exp(w[8]);
  lapse_divisor_ = std::exp(w[17] * w[18]);
}

double Fsrs::retrievability(double elapsed_days, double stability) const {
  double decay = parameters_.w[20];
  return std::pow(1.0 + factor_ * std::max(elapsed_days, 0.0) / stability, -decay);
}

int Fsrs::interval(double stability) const {
  double days = stability / factor_ * interval_factor_;
  double rounded = std::floor(days + 0.5);
  return static_cast<int>(std::clamp(rounded, 1.0, double(parameters_.maximum_interval)));
}

double Fsrs::next_difficulty(double difficulty, Grade grade) const {
  const auto& w = parameters_.w;
  double delta = -w[6] * (grade_value(grade) - 3);
  double damped = difficulty + delta * (10.0 - difficulty) / 9.0;
  double reverted = w[7] * initial_difficulty_[grade_index(Grade::easy)] + (1.0 - w[7]) * damped;
  return clamp_difficulty(reverted);
}

double Fsrs::stability_after_recall(const Memory& memory, double recall, Grade grade) const {
  const auto& w = parameters_.w;
  double hard_penalty = grade == Grade::hard ? w[15] : 1.0;
  double easy_bonus = grade == Grade::easy ? w[16] : 1.0;
  return memory.stability *
         (1.0 + recall_scale_ * (11.0 - memory.difficulty) * std::pow(memory.stability, -w[9]) *
                    (std::exp(w[10] * (1.0 - recall)) - 1.0) * hard_penalty * easy_bonus);
}

double Fsrs::stability_after_lapse(const Memory& memory, double recall) const {
  const auto& w = parameters_.w;
  double lapse = w[11] * std::pow(memory.difficulty, -w[12]) *
                 (std::pow(memory.stability + 1.0, w[13]) - 1.0) * std::exp(w[14] * (1.0 - recall));
  return std::min(lapse, memory.stability / lapse_divisor_);
}

double Fsrs::stability_same_day(double stability, Grade grade) const {
  const auto& w = parameters_.w;
  double increase = same_day_scale_[grade_index(grade)] * std::pow(stability, -w[19]);
  if (grade != Grade::again) increase = std::max(increase, 1.0);
  return stability * increase;
}

Memory Fsrs::review(const std::optional<Memory>& before, Grade grade, long elapsed_days) const {
  if (!before) {
    return {clamp_difficulty(initial_difficulty_[grade_index(grade)]),
            clamp_stability(parameters_.w[grade_index(grade)])};
  }
  // A state read from elsewhere is brought into the model's bounds before use.
  Memory old{clamp_difficulty(before->difficulty), clamp_stability(before->stability)};
  double stability;
  if (elapsed_days <= 0) {
    stability = stability_same_day(old.stability, grade);
  } else {
    double recall = retrievability(double(elapsed_days), old.stability);
    stability = grade == Grade::again ? stability_after_lapse(old, recall)
                                      : stability_after_recall(old, recall, grade);
  }
  return {next_difficulty(old.difficulty, grade), clamp_stability(stability)};
}

}  // namespace memora::study
