#include <benchmark/benchmark.h>

#include <stdexcept>

#include "bench_support.hpp"
#include "screens/steps.hpp"

namespace memora::bench {

namespace {

// The viewer opening the longest question: its work file read up to the question's last line.
void BM_OpenLargestQuestion(benchmark::State& state) {
  Program& p = converted_program();
  p.loading = LoadingPhase::none;
  p.question_to_open = largest_question(kLargestDataSet);
  for (auto _ : state) {
    if (open_question(p) != Step::show_viewer_cleared) throw std::logic_error("not opened");
  }
  state.counters["question_lines"] = static_cast<double>(p.viewer.question_line_count());
  state.counters["answer_lines"] = static_cast<double>(p.viewer.answer_line_count());
}
BENCHMARK(BM_OpenLargestQuestion)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace memora::bench
