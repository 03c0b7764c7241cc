#include "screens/pane_lines.hpp"

namespace memora {

namespace {

constexpr char kLineEnd = '\n';

}  // namespace

void PaneLines::add_line(std::string_view bytes) {
  if (count_ % kLinesPerStart == 0) starts_.push_back(bytes_.size());
  ++count_;
  last_start_ = bytes_.size();
  bytes_ += bytes;
  bytes_ += kLineEnd;
}

void PaneLines::extend_last_line(std::string_view bytes) {
  if (bytes.empty()) return;
  bytes_.pop_back();
  bytes_ += bytes;
  bytes_ += kLineEnd;
}

void PaneLines::drop_last_line() {
  bytes_.resize(last_start_);
  --count_;
  if (count_ % kLinesPerStart == 0) starts_.pop_back();
  // The line before it begins after the line end in front of its own, or at the start.
  last_start_ = bytes_.size() < 2 ? 0 : bytes_.rfind(kLineEnd, bytes_.size() - 2) + 1;
}

std::string_view PaneLines::line(std::size_t n) const {
  const std::size_t index = n - 1;
  std::size_t start = starts_[index / kLinesPerStart];
  for (std::size_t skip = index % kLinesPerStart; skip > 0; --skip) {
    start = bytes_.find(kLineEnd, start) + 1;
  }
  return std::string_view(bytes_).substr(start, bytes_.find(kLineEnd, start) - start);
}

bool PaneLines::operator==(const std::vector<std::string>& lines) const {
  if (lines.size() != count_) return false;
  for (std::size_t n = 1; n <= count_; ++n) {
    if (line(n) != lines[n - 1]) return false;
  }
  return true;
}

}  // namespace memora
