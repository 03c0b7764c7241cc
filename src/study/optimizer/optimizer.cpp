#include "study/optimizer/optimizer.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <span>

#include "review/fsrs.hpp"
#include "review/fsrs_model.hpp"
#include "review/parameter_bounds.hpp"

namespace memora::study {

namespace {

constexpr double kLearningRate = 0.04;
constexpr int kEpochs = 5;
constexpr long kBatchItems = 512;
constexpr double kPenaltyWeight = 1.0;
// How far each parameter commonly lies from the defaults among learners: the L2 penalty measures
// a parameter's move in these units, so a move is cheap where learners differ widely.
constexpr ParameterList kParameterSpread = {0.6,  1.0,  2.0,  5.0,  0.57, 0.28, 0.6,
                                            0.12, 0.39, 0.18, 0.33, 0.3,  0.09, 0.16,
                                            0.57, 0.25, 1.03, 0.31, 0.32, 0.14, 0.27};
// The pull of the default first stability, worth about as much as this many second reviews.
constexpr double kFirstStabilityPrior = 20;
constexpr std::uint64_t kShuffleSeed = 0x243f6a8885a308d3ULL;

// splitmix64: small, fast, and the same numbers on every machine.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

void clamp_into_bounds(ParameterList& w, std::size_t relearning_steps) {
  for (std::size_t i = 0; i < kParameterCount; ++i) {
    w[i] = std::clamp(w[i], kParameterBounds[i].low, kParameterBounds[i].high);
  }
  // From w11, w13 and w14 within their bounds.
  double ceiling = same_day_ceiling(w, relearning_steps);
  w[17] = std::min(w[17], ceiling);
  w[18] = std::min(w[18], ceiling);
}

// The second reviews of cards, by first grade and elapsed days: how many, how many recalled.
struct Outcomes {
  double count = 0;
  double recalled = 0;
};

// The cross-entropy of the forgetting curve of stability e^log_s (with the decay of `terms`)
// against the outcomes, plus the prior's pull toward the default.
double first_stability_loss(const std::map<long, Outcomes>& outcomes, double log_s,
                            double default_log_s, const ModelTerms<double>& terms) {
  double s = std::exp(log_s);
  double loss = kFirstStabilityPrior * 0.025 * (log_s - default_log_s) * (log_s - default_log_s);
  for (const auto& [days, o] : outcomes) {
    double r = std::clamp(model_retrievability(terms, double(days), s), 1e-4, 1 - 1e-4);
    loss -= o.recalled * std::log(r) + (o.count - o.recalled) * std::log(1.0 - r);
  }
  return loss;
}

// The log of the best stability: a grid over the whole range, then golden sections around its
// best point.
double best_log_stability(const std::map<long, Outcomes>& outcomes, double default_log_s,
                          const ModelTerms<double>& terms) {
  const double low = std::log(kParameterBounds[0].low), high = std::log(kParameterBounds[0].high);
  constexpr int kGrid = 240;
  double step = (high - low) / kGrid;
  auto loss = [&](double x) { return first_stability_loss(outcomes, x, default_log_s, terms); };
  int best = 0;
  double best_loss = loss(low);
  for (int i = 1; i <= kGrid; ++i) {
    double l = loss(low + step * i);
    if (l < best_loss) best_loss = l, best = i;
  }
  double a = std::max(low, low + step * (best - 1)), b = std::min(high, low + step * (best + 1));
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  double c = b - ratio * (b - a), d = a + ratio * (b - a);
  double lc = loss(c), ld = loss(d);
  for (int i = 0; i < 60; ++i) {
    if (lc < ld) {
      b = d, d = c, ld = lc, c = b - ratio * (b - a), lc = loss(c);
    } else {
      a = c, c = d, lc = ld, d = a + ratio * (b - a), ld = loss(d);
    }
  }
  return (a + b) / 2;
}

// Weighted pooling of adjacent violators: the closest non-decreasing sequence.
void make_non_decreasing(std::array<double, 4>& values, const std::array<double, 4>& weights) {
  struct Block {
    double value, weight;
    int size;
  };
  std::vector<Block> blocks;
  for (std::size_t i = 0; i < values.size(); ++i) {
    blocks.push_back({values[i], weights[i], 1});
    while (blocks.size() > 1 && blocks[blocks.size() - 2].value > blocks.back().value) {
      Block top = blocks.back();
      blocks.pop_back();
      Block& below = blocks.back();
      double weight = below.weight + top.weight;
      below.value = (below.value * below.weight + top.value * top.weight) / weight;
      below.weight = weight;
      below.size += top.size;
    }
  }
  std::size_t at = 0;
  for (const Block& block : blocks) {
    for (int i = 0; i < block.size; ++i) values[at++] = block.value;
  }
}

}  // namespace

ParameterList default_parameter_list() {
  return FsrsParameters{}.w;
}

std::array<double, 4> fit_first_stabilities(const ReviewHistories& histories,
                                            const std::vector<std::uint32_t>& cards) {
  std::array<std::map<long, Outcomes>, 4> outcomes;
  for (std::uint32_t card : cards) {
    const auto& c = histories.cards[card];
    if (c.count < 2 || !histories.is_item(c.first, c.first + 1)) continue;
    const auto& first = histories.reviews[c.first];
    const auto& second = histories.reviews[c.first + 1];
    Outcomes& o = outcomes[std::size_t(first.grade - 1)][second.day - first.day];
    o.count += 1;
    o.recalled += second.grade > 1;
  }
  ParameterList defaults = default_parameter_list();
  ModelTerms<double> terms = model_terms(defaults);
  std::array<double, 4> log_s{}, weights{};
  for (std::size_t g = 0; g < 4; ++g) {
    double default_log_s = std::log(defaults[g]);
    double count = 0;
    for (const auto& entry : outcomes[g]) count += entry.second.count;
    log_s[g] = count == 0 ? default_log_s : best_log_stability(outcomes[g], default_log_s, terms);
    weights[g] = count + kFirstStabilityPrior;
  }
  make_non_decreasing(log_s, weights);
  std::array<double, 4> stabilities;
  for (std::size_t g = 0; g < 4; ++g) {
    stabilities[g] =
        std::clamp(std::exp(log_s[g]), kParameterBounds[g].low, kParameterBounds[g].high);
  }
  return stabilities;
}

FittedParameters fit_parameters(const ReviewHistories& histories,
                                const std::vector<std::uint32_t>& cards,
                                std::size_t relearning_steps) {
  FittedParameters fit;
  fit.w = default_parameter_list();
  fit.items = histories.item_count(cards);
  if (fit.items < kFewestItemsToFit) return fit;
  std::array<double, 4> first = fit_first_stabilities(histories, cards);
  std::copy(first.begin(), first.end(), fit.w.begin());
  fit.extent = FittedParameters::Extent::first_stabilities;
  if (fit.items < kFewestItemsToFitAll) return fit;
  fit.extent = FittedParameters::Extent::all;

  const ParameterList start = fit.w;
  std::vector<float> weights = recency_weights(histories, cards);
  std::vector<std::uint32_t> order = cards;
  std::vector<std::uint32_t> items_of(histories.cards.size(), 0);
  for (std::uint32_t card : cards) {
    items_of[card] = static_cast<std::uint32_t>(histories.item_count({card}));
  }
  // The batches of an epoch: consecutive runs of the shuffled cards of about kBatchItems items.
  long batches_an_epoch = std::max(1L, (fit.items + kBatchItems - 1) / kBatchItems);
  double total_steps = double(batches_an_epoch * kEpochs);
  Generator generator(kShuffleSeed);
  ParameterList m{}, v{};
  double beta1_power = 1, beta2_power = 1;
  long step = 0;
  for (int epoch = 0; epoch < kEpochs; ++epoch) {
    for (std::size_t i = order.size(); i > 1; --i) {
      std::swap(order[i - 1], order[generator.next() % i]);
    }
    for (std::size_t begin = 0; begin < order.size();) {
      std::size_t end = begin;
      long batch_items = 0;
      while (end < order.size() && batch_items < kBatchItems) batch_items += items_of[order[end++]];
      std::span<const std::uint32_t> batch(order.data() + begin, end - begin);
      begin = end;
      if (batch_items == 0) continue;
      ParameterList gradient{};
      weighted_log_loss(histories, batch, weights, fit.w, &gradient);
      // The penalty is spread over the batches by their share of the items.
      double share = kPenaltyWeight * double(batch_items) / double(fit.items);
      for (std::size_t p = 0; p < kParameterCount; ++p) {
        double spread = kParameterSpread[p];
        gradient[p] += share * 2.0 * (fit.w[p] - start[p]) / (spread * spread);
      }
      double rate =
          kLearningRate * 0.5 * (1.0 + std::cos(std::numbers::pi * double(step) / total_steps));
      ++step;
      beta1_power *= 0.9;
      beta2_power *= 0.999;
      for (std::size_t p = 0; p < kParameterCount; ++p) {
        m[p] = 0.9 * m[p] + 0.1 * gradient[p];
        v[p] = 0.999 * v[p] + 0.001 * gradient[p] * gradient[p];
        double m_hat = m[p] / (1.0 - beta1_power), v_hat = v[p] / (1.0 - beta2_power);
        fit.w[p] -= rate * m_hat / (std::sqrt(v_hat) + 1e-8);
      }
      clamp_into_bounds(fit.w, relearning_steps);
    }
  }
  return fit;
}

}  // namespace memora::study
