#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>

#include "bench_support.hpp"
#include "screens/steps.hpp"

namespace memora::bench {

namespace {

void set_long_line_bytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBenchLongLineBytes));
}

// The conversion of a DATA file of one long line: read to its end in pieces, then read again and
// copied, each piece a call of its own, as the program runs it behind the question list.
void BM_ConversionOfALongLine(benchmark::State& state) {
  BenchProgram bench;
  InDirectory here(long_line_data_set_directory());
  for (auto _ : state) {
    state.PauseTiming();
    remove_work_files(long_line_data_set_directory());
    state.ResumeTiming();
    convert_whole_file(bench.program);
  }
  set_long_line_bytes(state);
}
BENCHMARK(BM_ConversionOfALongLine)->Unit(benchmark::kMillisecond);

// The viewer opening the question the long line makes: its work-file lines of 120 bytes read
// into the question pane.
void BM_OpenLongLineQuestion(benchmark::State& state) {
  BenchProgram bench;
  InDirectory here(long_line_data_set_directory());
  remove_work_files(long_line_data_set_directory());
  Program& p = bench.program;
  convert_whole_file(p);
  p.loading = LoadingPhase::none;
  p.question_to_open = 1;
  for (auto _ : state) {
    if (open_question(p) != Step::show_viewer_cleared) throw std::logic_error("not opened");
  }
  set_long_line_bytes(state);
  state.counters["question_lines"] = static_cast<double>(p.viewer.question_line_count());
}
BENCHMARK(BM_OpenLongLineQuestion)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace memora::bench
