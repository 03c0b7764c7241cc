#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "terminal/keyboard.hpp"
#include "terminal/screen_model.hpp"

namespace memora::testing {

// A keyboard that follows a script. Keys are typed ahead (waiting from the start), typed when the
// program next waits for a key, or typed once the conversion has read a number of DATA lines.
// When the program waits and the script has nothing for that wait, the keyboard has ended.
class ScriptedKeyboard : public Keyboard {
 public:
  explicit ScriptedKeyboard(const ScreenModel& screen) : screen_(screen) {}

  void type_ahead(const std::string& bytes) { pending_ += bytes; }
  void type_at_wait(const std::string& bytes) { events_.push_back({Event::at_wait, 0, bytes}); }
  void type_after_lines(long lines, const std::string& bytes) {
    events_.push_back({Event::after_lines, lines, bytes});
  }
  // Called at every wait for a key with the wait's number (from 1), to watch the program.
  void on_wait(std::function<void(int)> watcher) { on_wait_ = std::move(watcher); }
  // How many DATA lines the conversion has read so far; set once the program exists.
  void watch_lines(std::function<long()> lines_read) { lines_read_ = std::move(lines_read); }

  bool key_waiting() override;
  std::optional<unsigned char> take_byte() override;
  bool wait_for_key() override;
  // After a test that finds no key, the next `tests` are answered ahead, as a stream keyboard
  // answers them once it has found its stream idle; 0, every test looks, unless set.
  void answer_tests_ahead(int tests) { tests_ahead_ = tests; }
  int take_tests_answered_ahead() override { return tests_ahead_; }

  // The screen as it was at each wait for a key, as rows of text.
  const std::vector<std::vector<std::string>>& screens_at_waits() const { return snapshots_; }
  void keep_screens_at_waits(bool keep) { keep_snapshots_ = keep; }
  int waits() const { return waits_; }
  // How far apart the deepest and shallowest stack were over all waits, in bytes.
  std::uintptr_t stack_spread() const { return deepest_ == 0 ? 0 : shallowest_ - deepest_; }
  // Key bytes the program has taken so far.
  std::size_t keys_taken() const { return next_; }
  bool script_finished() const { return events_.empty() && next_ == pending_.size(); }

 private:
  struct Event {
    enum Kind { at_wait, after_lines } kind;
    long lines;
    std::string bytes;
  };
  void release_reached_events();

  const ScreenModel& screen_;
  std::function<long()> lines_read_;
  std::function<void(int)> on_wait_;
  std::deque<Event> events_;
  std::string pending_;
  std::size_t next_ = 0;
  std::vector<std::vector<std::string>> snapshots_;
  bool keep_snapshots_ = true;
  int waits_ = 0;
  int tests_ahead_ = 0;
  std::uintptr_t deepest_ = 0;
  std::uintptr_t shallowest_ = 0;
};

}  // namespace memora::testing
