#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "check/line_scan.hpp"
#include "encoding/cp932.hpp"

namespace memora::bench {

namespace {

// The lines of the largest data set's DATA file.
const std::vector<std::string>& data_lines() {
  static const std::vector<std::string> lines = [] {
    std::ifstream file(largest_data_set_directory() / kDataFileName, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(file), {});
    std::vector<std::string> result;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos;
         at = end + 2) {
      result.push_back(text.substr(at, end - at));
    }
    return result;
  }();
  return lines;
}

void set_byte_rate(benchmark::State& state, std::size_t bytes_per_iteration) {
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes_per_iteration) *
                          static_cast<std::int64_t>(state.iterations()));
}

// The double-byte characters of the data set, as lead and trail pairs.
std::vector<std::pair<unsigned char, unsigned char>> data_pairs() {
  std::vector<std::pair<unsigned char, unsigned char>> pairs;
  for (const std::string& line : data_lines()) {
    for (std::size_t i = 0; i + 1 < line.size(); i += cp932_character_length(line, i)) {
      if (cp932_character_length(line, i) == 2) {
        pairs.emplace_back(static_cast<unsigned char>(line[i]),
                           static_cast<unsigned char>(line[i + 1]));
      }
    }
  }
  return pairs;
}

// memora-check's CP932 test of one double-byte character as it was: a conversion each.
void BM_Cp932PairByConverter(benchmark::State& state) {
  const auto pairs = data_pairs();
  for (auto _ : state) {
    std::size_t valid = 0;
    for (auto [lead, trail] : pairs) {
      const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      valid += decode_cp932_character(std::string_view(bytes, 2)) ? 1 : 0;
    }
    benchmark::DoNotOptimize(valid);
  }
  state.counters["pairs"] = static_cast<double>(pairs.size());
  set_byte_rate(state, 2 * pairs.size());
}
BENCHMARK(BM_Cp932PairByConverter)->Unit(benchmark::kMillisecond);

// The same test through the table of valid pairs.
void BM_Cp932PairByTable(benchmark::State& state) {
  const auto pairs = data_pairs();
  for (auto _ : state) {
    std::size_t valid = 0;
    for (auto [lead, trail] : pairs) valid += is_cp932_pair(lead, trail) ? 1 : 0;
    benchmark::DoNotOptimize(valid);
  }
  state.counters["pairs"] = static_cast<double>(pairs.size());
  set_byte_rate(state, 2 * pairs.size());
}
BENCHMARK(BM_Cp932PairByTable)->Unit(benchmark::kMillisecond);

// Every line of the DATA file through memora-check's line scanner: the CP932 test, the marker
// rule, control bytes and widths.
void BM_CheckLineScan(benchmark::State& state) {
  const std::vector<std::string>& lines = data_lines();
  std::size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size();
  check::LineScanner scanner;
  for (auto _ : state) {
    std::size_t invalid = 0;
    for (const std::string& line : lines) {
      scanner.begin(false);
      scanner.add(line);
      invalid += scanner.finish(line).first_non_cp932 ? 1 : 0;
    }
    benchmark::DoNotOptimize(invalid);
  }
  set_byte_rate(state, bytes);
}
BENCHMARK(BM_CheckLineScan)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace memora::bench
