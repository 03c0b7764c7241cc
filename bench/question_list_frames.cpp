#include "question_list_frames.hpp"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.hpp"
#include "screens/run_program.hpp"
#include "terminal/keyboard.hpp"
#include "terminal/screen_model.hpp"

namespace memora::bench {

namespace {

constexpr WindowSize kWindow{25, 80};

// Types one key of its script at each wait, as a person does (nothing is typed while the program
// works), and keeps the frame the terminal session would present before each wait.
class FrameRecordingKeyboard : public Keyboard {
 public:
  FrameRecordingKeyboard(const ScreenModel& screen, std::string keys)
      : screen_(screen), keys_(std::move(keys)) {}

  bool key_waiting() override { return typed_; }
  std::optional<unsigned char> take_byte() override {
    if (!typed_) return std::nullopt;
    typed_ = false;
    return static_cast<unsigned char>(keys_[next_++]);
  }
  bool wait_for_key() override {
    if (typed_) return true;
    frames_.push_back(frame_of(screen_, kWindow));
    if (next_ == keys_.size()) return false;
    typed_ = true;
    return true;
  }

  const std::vector<Frame>& frames() const { return frames_; }

 private:
  const ScreenModel& screen_;
  std::string keys_;
  std::size_t next_ = 0;
  bool typed_ = false;
  std::vector<Frame> frames_;
};

// Entry 1, a new conversion, then `moves` times ↓ (the cursor key's byte) on the question list:
// the frames at the last two waits.
CursorMoveFrames record_cursor_moves(int moves) {
  InDirectory in_its_directory(own_largest_data_set_directory());
  ScreenModel screen;
  FrameRecordingKeyboard keyboard(screen,
                                  "1N" + std::string(static_cast<std::size_t>(moves), '\x0a'));
  const ProgramOutcome outcome = run_program(screen, keyboard);
  const std::vector<Frame>& frames = keyboard.frames();
  // The waits: file selection, reuse prompt, question list, question list after each ↓.
  const auto waits = static_cast<std::size_t>(3 + moves);
  if (outcome.exit_status != 2 || frames.size() != waits ||
      frames[waits - 2] == frames[waits - 1]) {
    throw std::logic_error("the program did not reach the question list and move its cursor");
  }
  return {frames[waits - 2], frames[waits - 1]};
}

}  // namespace

const CursorMoveFrames& question_list_cursor_move() {
  static const CursorMoveFrames frames = record_cursor_moves(1);
  return frames;
}

const CursorMoveFrames& question_list_scroll() {
  // A page of the list holds the screen's height less 4 questions; the cursor starts on the first.
  static const CursorMoveFrames frames = record_cursor_moves(kScreenHeight - 4);
  return frames;
}

}  // namespace memora::bench
