#include <benchmark/benchmark.h>

#include <stdexcept>

#include "bench_support.hpp"
#include "screens/steps.hpp"

namespace memora::bench {

namespace {

void write_whole_list_file(Program& p) {
  // As the start of a conversion does: the new list file then takes a name no file holds, and
  // renaming it never replaces a file (which ext4 would make wait for the new file's data).
  p.output.remove(p.chosen.list_file_name);
  p.loading = LoadingPhase::listing;
  p.screen = Screen::question_list;
  if (write_list_file(p) != Step::question_list_key_wait) {
    throw std::logic_error("the list file was not written whole");
  }
}

void set_line_counter(benchmark::State& state, const Program& p) {
  const int lines = 1 + p.table.question_count + p.table.work_file_count;
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void BM_WriteListFile(benchmark::State& state) {
  Program& p = converted_program();
  for (auto _ : state) write_whole_list_file(p);
  set_line_counter(state, p);
}
BENCHMARK(BM_WriteListFile)->Unit(benchmark::kMicrosecond);

void BM_ReadListFile(benchmark::State& state) {
  Program& p = converted_program();
  write_whole_list_file(p);
  for (auto _ : state) {
    if (read_list_file(p) != Step::show_question_list) {
      throw std::logic_error("the list file was rejected");
    }
  }
  set_line_counter(state, p);
}
BENCHMARK(BM_ReadListFile)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace memora::bench
