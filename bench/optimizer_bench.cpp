// The optimizer's half of the comparison with the published optimizer (compare_optimizer in
// scripts/bench):
//   simulate DIR REVIEWS SEED  a simulated learner's year: DIR/memora-study.log in a collection
//                              of no DATA file (an empty DIR/index.dat, so that memora-study
//                              --optimize takes DIR), its true parameters in DIR/true.params,
//                              and DIR/cards.txt, each card's reviews as
//                              "held_out grade,elapsed_days ..." for the other half
//   fit DIR                    fits to every card's reviews and prints the milliseconds of the
//                              fit alone; fits to the cards not held out into DIR/ours.params
//   judge DIR FILE...          the held-out log loss and RMSE(bins) of each file's parameters
// Both halves are judged here, by the evaluation code memora-study uses.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "review/parameter_file.hpp"
#include "study/optimizer/fit_loss.hpp"
#include "study/optimizer/optimizer.hpp"
#include "study/optimizer/review_histories.hpp"
#include "study/simulated_learner.hpp"

namespace {

using namespace memora::study;

ReviewHistories read_histories(const std::string& directory) {
  std::vector<std::string> warnings;
  ReviewHistories histories =
      read_review_histories(directory + "/memora-study.log", StudyCalendar(4), warnings);
  for (const std::string& warning : warnings) std::cerr << warning << "\n";
  return histories;
}

// The last line of numbers of a file, whatever their bounds: the other optimizer's parameters
// are judged as it gave them.
ParameterList numbers_of(const std::string& path) {
  std::ifstream in(path);
  std::string line, numbers;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') numbers = line;
  }
  std::istringstream words(numbers);
  ParameterList w{};
  for (double& value : w) {
    if (!(words >> value)) throw std::runtime_error(path + ": not 21 numbers");
  }
  return w;
}

int simulate(const std::string& directory, long reviews, std::uint64_t seed) {
  ParameterList truth = testing::simulated_learner_parameters(seed);
  ReviewHistories histories = testing::simulate_learner(truth, reviews, seed);
  testing::write_simulated_log(histories, directory + "/memora-study.log");
  std::ofstream(directory + "/index.dat").flush();
  write_parameter_file(directory + "/true.params",
                       parameter_file_text(truth, "the simulated learner's own parameters"));
  std::ofstream cards(directory + "/cards.txt");
  for (const auto& card : histories.cards) {
    cards << (is_held_out(card.id) ? 1 : 0);
    for (std::size_t at = card.first; at < card.first + card.count; ++at) {
      long elapsed =
          at == card.first ? 0 : histories.reviews[at].day - histories.reviews[at - 1].day;
      cards << ' ' << int(histories.reviews[at].grade) << ',' << elapsed;
    }
    cards << '\n';
  }
  return cards ? 0 : 1;
}

int fit(const std::string& directory) {
  ReviewHistories histories = read_histories(directory);
  auto start = std::chrono::steady_clock::now();
  FittedParameters every = fit_parameters(histories, all_cards(histories), 1);
  auto end = std::chrono::steady_clock::now();
  FittedParameters kept = fit_parameters(histories, held_out_cards(histories, false), 1);
  write_parameter_file(directory + "/ours.params",
                       parameter_file_text(kept.w, "fitted to the cards not held out"));
  std::printf("%.3f %ld\n", std::chrono::duration<double, std::milli>(end - start).count(),
              every.items);
  return 0;
}

int judge(const std::string& directory, int count, char** files) {
  ReviewHistories histories = read_histories(directory);
  std::vector<std::uint32_t> held_out = held_out_cards(histories, true);
  for (int i = 0; i < count; ++i) {
    FitJudgement judgement = judge_fit(histories, held_out, numbers_of(files[i]));
    std::printf("%.6f %.6f %ld\n", judgement.log_loss, judgement.rmse_bins, judgement.items);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 2 ? argv[1] : "";
  if (command == "simulate" && argc == 5) {
    return simulate(argv[2], std::stol(argv[3]), std::stoull(argv[4]));
  }
  if (command == "fit" && argc == 3) return fit(argv[2]);
  if (command == "judge" && argc >= 4) return judge(argv[2], argc - 3, argv + 3);
  std::cerr << "usage: memora_optimizer_bench simulate DIR REVIEWS SEED | fit DIR |"
               " judge DIR FILE...\n";
  return 64;
}
