#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "terminal/fd_sink.hpp"
#include "terminal/stream_keyboard.hpp"

namespace memora::bench {

namespace {

// The key test made after every DATA line, on a keyboard stream nobody types on: a pipe whose
// writer stays open, so every test has to ask the system.
void BM_KeyTestOnOpenStream(benchmark::State& state) {
  int ends[2];
  if (::pipe(ends) != 0) throw std::runtime_error("no pipe");
  FdSink console(-1);
  StreamKeyboard keyboard(ends[0], console);
  for (auto _ : state) benchmark::DoNotOptimize(keyboard.key_waiting());
  ::close(ends[0]);
  ::close(ends[1]);
}
BENCHMARK(BM_KeyTestOnOpenStream);

// The same test once the stream has ended, as with keys typed ahead from a file.
void BM_KeyTestOnEndedStream(benchmark::State& state) {
  int empty = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  FdSink console(-1);
  StreamKeyboard keyboard(empty, console);
  for (auto _ : state) benchmark::DoNotOptimize(keyboard.key_waiting());
  ::close(empty);
}
BENCHMARK(BM_KeyTestOnEndedStream);

}  // namespace

}  // namespace memora::bench
