/*
 * Feeds scripted keys to the program through one byte buffer, pending_, which next_ walks without
 * ever erasing. Events move into that buffer strictly from the front of the queue, so one whose
 * turn has not come holds back those behind it. A snapshot is kept just for waits that find the
 * buffer used up.
 */
#include "support/scripted_keyboard.hpp"

namespace memora::testing {

void ScriptedKeyboard::release_reached_events() {
  while (!events_.empty() && events_.front().kind == Event::after_lines && lines_read_ &&
         lines_read_() >= events_.front().lines) {
    pending_ += events_.front().bytes;
    events_.pop_front();
  }
}

bool ScriptedKeyboard::key_waiting() {
  release_reached_events();
  return next_ < pending_.size();
}

std::optional<unsigned char> ScriptedKeyboard::take_byte() {
  if (!key_waiting()) return std::nullopt;
  return static_cast<unsigned char>(pending_[next_++]);
}

bool ScriptedKeyboard::wait_for_key() {
  int marker = 0;
  // The address of a local stands for the current stack depth; the lowest and highest seen give
  // stack_spread().
  auto here = reinterpret_cast<std::uintptr_t>(&marker);
  if (deepest_ == 0 || here < deepest_) deepest_ = here;
  if (here > shallowest_) shallowest_ = here;
  ++waits_;
  // Runs before the buffer is tested, so keys the watcher types ahead serve this same wait.
  if (on_wait_) on_wait_(waits_);
  if (key_waiting()) return true;
  if (keep_snapshots_) {
    std::vector<std::string> rows;
    for (int r = 0; r < ScreenModel::kRows; ++r) rows.push_back(screen_.row_text(r));
    snapshots_.push_back(std::move(rows));
  }
  // A front event still short of its line count also ends the keyboard here, because no more lines
  // are read during a wait.
  if (events_.empty() || events_.front().kind != Event::at_wait) return false;
  pending_ += events_.front().bytes;
  events_.pop_front();
  return true;
}

}  // namespace memora::testing
