#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_support.hpp"
#include "data/conversion.hpp"
#include "data/question_table.hpp"
#include "terminal/output_layer.hpp"
#include "textfile/input_file.hpp"
#include "textfile/output_file.hpp"

namespace memora::bench {

namespace {

// Each conversion starts from an empty temp/.
void empty_temp_directory(benchmark::State& state) {
  state.PauseTiming();
  remove_work_files(largest_data_set_directory());
  state.ResumeTiming();
}

void set_data_counters(benchmark::State& state, long lines) {
  const auto data_bytes = std::filesystem::file_size(largest_data_set_directory() / kDataFileName);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data_bytes));
  state.counters["lines_per_second"] = benchmark::Counter(
      static_cast<double>(lines * state.iterations()), benchmark::Counter::kIsRate);
}

// The conversion alone: each DATA line read, classified, copied to its work file.
void BM_Conversion(benchmark::State& state) {
  BenchProgram bench;
  CountingSink console;
  OutputLayer out(console);
  out.set_line_width(OutputLayer::Device::output_file, 120);
  InputFile input;
  OutputFile output(out);
  QuestionTable table;
  Conversion conversion(input, output, table);
  WorkFileLock lock;
  for (auto _ : state) {
    empty_temp_directory(state);
    conversion.start(bench.program.chosen, lock);
    while (conversion.convert_line() != Conversion::Converted::data_ended) {
    }
    conversion.finish();
  }
  set_data_counters(state, conversion.progress().lines_read);
}
BENCHMARK(BM_Conversion)->Unit(benchmark::kMillisecond);

// The conversion as the program runs it behind the question list: after every line the loading
// indicator is updated and the keyboard tested.
void BM_ConversionBehindQuestionList(benchmark::State& state) {
  BenchProgram bench;
  for (auto _ : state) {
    empty_temp_directory(state);
    convert_whole_file(bench.program);
  }
  set_data_counters(state, bench.program.conversion.progress().lines_read);
}
BENCHMARK(BM_ConversionBehindQuestionList)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace memora::bench
