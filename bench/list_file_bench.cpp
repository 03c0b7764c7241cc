#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "data/list_file.hpp"
#include "screens/steps.hpp"

namespace memora::bench {

namespace {

void write_whole_list_file(Program& p) {
  // As the start of a conversion does: the new list file then takes a name no file holds, and
  // renaming it never replaces a file (which ext4 would make wait for the new file's data).
  p.output.remove(p.chosen.list_file_name);
  p.loading = LoadingPhase::listing;
  p.screen = Screen::question_list;
  if (write_list_file(p) != Step::key_wait) {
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

// The list file's question lines split into their fields, without the file.
void BM_ParseListFileQuestionLines(benchmark::State& state) {
  Program& p = converted_program();
  std::vector<std::string> lines;
  std::string line;
  for (int q = 1; q <= p.table.question_count; ++q) {
    lines.emplace_back(list_file_question_line(p.table.entry(q), line));
  }
  for (auto _ : state) {
    for (const std::string& question_line : lines) {
      std::optional<Question> question = parse_list_file_question_line(question_line);
      benchmark::DoNotOptimize(question);
    }
  }
  state.counters["lines_per_second"] = benchmark::Counter(
      static_cast<double>(lines.size()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseListFileQuestionLines)->Unit(benchmark::kMicrosecond);

// The lines after the header of a list file as large as the 350,000-line conversion's: 50,000
// question lines, a line-count line after every 58. The question lines are of 95 bytes, or, as a
// conversion's summaries make them, of 25 to 95 bytes varying from line to line.
MappedLines large_list_file_lines(bool varied = false) {
  const auto make = [](bool lengths_vary) {
    auto text = std::make_shared<std::string>();
    int work_file = 1;
    for (int q = 1; q <= 50'000; ++q) {
      const std::string summary(lengths_vary ? 20 + q * 37 % 71 : 90, 'x');
      *text += list_file_question_line(work_file, 2 + q % 58 * 7, 5 + q % 58 * 7, "0001",
                                       " " + summary) +
               "\r\n";
      if (q % 58 == 0 || q == 50'000) *text += list_file_line_count_line(work_file++, 410) + "\r\n";
    }
    return text;
  };
  static const std::shared_ptr<const std::string> fixed = make(false);
  static const std::shared_ptr<const std::string> varying = make(true);
  const std::shared_ptr<const std::string>& bytes = varied ? varying : fixed;
  return MappedLines(std::shared_ptr<const char>(bytes, bytes->data()), *bytes);
}

// The reading of a reuse on that list file on one thread: every line checked, the records
// deferred.
void BM_ReadLargeListFileLines(benchmark::State& state) {
  const MappedLines lines = large_list_file_lines(state.range(0) != 0);
  QuestionTable table;
  for (auto _ : state) {
    table.empty();
    if (!read_list_file_lines(lines, table, {1, 0})) throw std::logic_error("rejected");
  }
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(table.question_count + table.work_file_count) *
                             static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
// /0 lines of one length, /1 of lengths that vary.
BENCHMARK(BM_ReadLargeListFileLines)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same in the parts a reuse reads it in on this machine, helpers making their start each
// time (the file's bytes in memory: no page of it is mapped by the reading).
void BM_ReadLargeListFileLinesInParts(benchmark::State& state) {
  const MappedLines lines = large_list_file_lines(state.range(0) != 0);
  QuestionTable table;
  for (auto _ : state) {
    table.empty();
    if (!read_list_file_lines(lines, table)) throw std::logic_error("rejected");
  }
  state.counters["parts"] = static_cast<double>(line_parts_for(lines.bytes().size()).count);
}
BENCHMARK(BM_ReadLargeListFileLinesInParts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same list file's lines found and nothing more: the part of the reading that is the line
// ends' (CR LF), against BM_ReadLargeListFileLines.
void BM_FindLargeListFileLines(benchmark::State& state) {
  const MappedLines lines = large_list_file_lines(state.range(0) != 0);
  for (auto _ : state) {
    MappedLines rest = lines;
    std::size_t bytes = 0;
    while (const std::optional<std::string_view> line = rest.next_line()) bytes += line->size();
    benchmark::DoNotOptimize(bytes);
  }
}
// /0 lines of one length, /1 of lengths that vary as a conversion's do.
BENCHMARK(BM_FindLargeListFileLines)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace memora::bench
