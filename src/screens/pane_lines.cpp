#include "screens/pane_lines.hpp"

#include <algorithm>
#include <cstring>

namespace memora {

namespace {

constexpr char kLineEnd = '\n';
constexpr std::size_t kLinesPerStart = 64;
// Blocks grow with what is held, from the smallest to the largest; a longer line gets a block of
// its own.
constexpr std::size_t kSmallestBlock = 4 * 1024;
constexpr std::size_t kLargestBlock = 1024 * 1024;

}  // namespace

void PaneLines::add_block(std::size_t bytes) {
  Block block;
  block.capacity = std::max(bytes, std::clamp(held_, kSmallestBlock, kLargestBlock));
  block.bytes = std::make_unique_for_overwrite<char[]>(block.capacity);
  blocks_.push_back(std::move(block));
}

void PaneLines::add_line(std::string_view bytes) {
  const std::size_t needed = bytes.size() + 1;
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < needed) {
    add_block(needed);
  }
  Block& block = blocks_.back();
  last_ = {blocks_.size() - 1, block.used};
  if (count_ % kLinesPerStart == 0) starts_.push_back(last_);
  ++count_;
  std::memcpy(block.bytes.get() + block.used, bytes.data(), bytes.size());
  block.used += needed;
  block.bytes[block.used - 1] = kLineEnd;
  held_ += needed;
}

void PaneLines::extend_last_line(std::string_view bytes) {
  if (bytes.empty()) return;
  Block* block = &blocks_[last_.block];
  if (block->capacity - block->used < bytes.size()) {
    // The line moves to a block of its own, twice as large as it needs, so that a line of many
    // pieces is copied a few times only.
    const std::size_t line_bytes = block->used - last_.offset;
    add_block(2 * (line_bytes + bytes.size()));
    block = &blocks_[last_.block];
    Block& moved = blocks_.back();
    std::memcpy(moved.bytes.get(), block->bytes.get() + last_.offset, line_bytes);
    moved.used = line_bytes;
    block->used = last_.offset;
    last_ = {blocks_.size() - 1, 0};
    if ((count_ - 1) % kLinesPerStart == 0) starts_.back() = last_;
    block = &moved;
  }
  // The bytes go over the line's LF, and the LF after them.
  std::memcpy(block->bytes.get() + block->used - 1, bytes.data(), bytes.size());
  block->used += bytes.size();
  block->bytes[block->used - 1] = kLineEnd;
  held_ += bytes.size();
}

void PaneLines::drop_last_line() {
  Block& block = blocks_[last_.block];
  held_ -= block.used - last_.offset;
  block.used = last_.offset;
  --count_;
  if (count_ % kLinesPerStart == 0) starts_.pop_back();
  if (count_ == 0) {
    last_ = {};
    return;
  }
  // The line before it ends right in front of it, or last in a block before.
  Place end = last_;
  while (end.offset == 0) {
    --end.block;
    end.offset = blocks_[end.block].used;
  }
  const std::string_view before(blocks_[end.block].bytes.get(), end.offset - 1);
  const std::size_t previous_end = before.rfind(kLineEnd);
  last_ = {end.block, previous_end == std::string_view::npos ? 0 : previous_end + 1};
}

PaneLines::Place PaneLines::next_line(Place at) const {
  while (at.offset == blocks_[at.block].used) {
    ++at.block;
    at.offset = 0;
  }
  return at;
}

std::string_view PaneLines::line(std::size_t n) const {
  const std::size_t index = n - 1;
  Place at = starts_[index / kLinesPerStart];
  for (std::size_t skip = index % kLinesPerStart; skip > 0; --skip) {
    const Block& block = blocks_[at.block];
    const void* end = std::memchr(block.bytes.get() + at.offset, kLineEnd, block.used - at.offset);
    at.offset = static_cast<std::size_t>(static_cast<const char*>(end) - block.bytes.get()) + 1;
    at = next_line(at);
  }
  const Block& block = blocks_[at.block];
  const char* start = block.bytes.get() + at.offset;
  const void* end = std::memchr(start, kLineEnd, block.used - at.offset);
  return std::string_view(start, static_cast<std::size_t>(static_cast<const char*>(end) - start));
}

bool PaneLines::operator==(const std::vector<std::string>& lines) const {
  if (lines.size() != count_) return false;
  for (std::size_t n = 1; n <= count_; ++n) {
    if (line(n) != lines[n - 1]) return false;
  }
  return true;
}

}  // namespace memora
