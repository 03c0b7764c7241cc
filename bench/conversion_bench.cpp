#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_support.hpp"
#include "data/conversion.hpp"
#include "data/question_table.hpp"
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

// The conversion alone: each DATA line read, classified, copied to its work file, in the one loop
// the program runs them in, with nothing decided between lines.
void BM_Conversion(benchmark::State& state) {
  BenchProgram bench;
  InputFile input;
  OutputFile output;
  QuestionTable table;
  Conversion conversion(input, output, table);
  WorkFileLock lock;
  for (auto _ : state) {
    empty_temp_directory(state);
    conversion.start(bench.program.chosen, lock);
    while (conversion.convert_lines([] { return true; }) != Conversion::Converted::data_ended) {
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

// The line path alone: every line of the DATA file taken from the input block and written, broken
// at the work files' width, into one file of temp/, with no question table and no screen.
void BM_LinePath(benchmark::State& state) {
  BenchProgram bench;
  InputFile input;
  OutputFile output;
  std::string storage;
  long lines = 0;
  for (auto _ : state) {
    lines = 0;
    input.open(bench.program.chosen.data_file_name);
    output.create("temp\\LINES.001");
    while (const std::optional<std::string_view> line = input.read_line(storage)) {
      output.write_line(*line);
      ++lines;
    }
    output.close();
  }
  set_data_counters(state, lines);
}
BENCHMARK(BM_LinePath)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace memora::bench
