#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "question_list_frames.hpp"
#include "terminal/renderer.hpp"

namespace memora::bench {

namespace {

// What the renderer sends after ↓ on a full question list, and, as counters, how many bytes that
// is against painting the same frame whole.
void BM_FrameAfterQuestionListCursorMove(benchmark::State& state) {
  const CursorMoveFrames& frames = question_list_cursor_move();
  const std::optional<Frame> shown = frames.before;
  std::string sent;
  for (auto _ : state) {
    sent = frame_difference(shown, frames.after, TerminalCharset::utf8);
    benchmark::DoNotOptimize(sent.data());
  }
  const std::string full = frame_difference(std::nullopt, frames.after, TerminalCharset::utf8);
  state.counters["bytes_sent"] = static_cast<double>(sent.size());
  state.counters["full_redraw_bytes"] = static_cast<double>(full.size());
}
BENCHMARK(BM_FrameAfterQuestionListCursorMove)->Unit(benchmark::kMicrosecond);

// What the renderer sends for the ↓ that scrolls the list by a row, on a terminal with a scroll
// region and on one without, and, as a counter, painting the same frame whole.
void BM_FrameAfterQuestionListScroll(benchmark::State& state) {
  const CursorMoveFrames& frames = question_list_scroll();
  const std::optional<Frame> shown = frames.before;
  std::string sent;
  for (auto _ : state) {
    sent = frame_difference(shown, frames.after, TerminalCharset::utf8, ScrollRegion::available);
    benchmark::DoNotOptimize(sent.data());
  }
  state.counters["bytes_sent"] = static_cast<double>(sent.size());
  state.counters["bytes_without_scroll_region"] =
      static_cast<double>(frame_difference(shown, frames.after, TerminalCharset::utf8).size());
  state.counters["full_redraw_bytes"] = static_cast<double>(
      frame_difference(std::nullopt, frames.after, TerminalCharset::utf8).size());
}
BENCHMARK(BM_FrameAfterQuestionListScroll)->Unit(benchmark::kMicrosecond);

// The same frame painted whole, as after a resize or a resume.
void BM_FullRedrawOfQuestionList(benchmark::State& state) {
  const CursorMoveFrames& frames = question_list_cursor_move();
  for (auto _ : state) {
    std::string sent = frame_difference(std::nullopt, frames.after, TerminalCharset::utf8);
    benchmark::DoNotOptimize(sent.data());
  }
}
BENCHMARK(BM_FullRedrawOfQuestionList)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace memora::bench
