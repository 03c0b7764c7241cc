#pragma once

#include <optional>
#include <string>
#include <utility>

#include "terminal/keyboard.hpp"

namespace memora {

// The keyboard as a plain byte stream (standard input when it is not a terminal): every byte is
// one key byte, with no decoding. Keys from a file are all typed ahead, which makes a run with
// `memora < keys` repeatable. The host brings the console up to date before each wait, and
// whenever the stream is asked for keys.
class StreamKeyboard : public Keyboard {
 public:
  StreamKeyboard(int descriptor, KeyboardHost& host) : descriptor_(descriptor), host_(host) {}

  bool key_waiting() override;
  std::optional<unsigned char> take_byte() override;
  bool wait_for_key() override;
  int take_tests_answered_ahead() override { return std::exchange(tests_before_asking_, 0); }

 private:
  // Reads what the stream has, waiting up to timeout_ms (-1: without limit) or until a signal
  // comes.
  void read_available(int timeout_ms);
  // Whether a byte is waiting, asking the stream when none has been read yet.
  bool read_waiting();

  int descriptor_;
  KeyboardHost& host_;
  std::string pending_;
  std::size_t next_ = 0;
  bool ended_ = false;
  // Key tests still answered without asking the stream, after it was found idle.
  int tests_before_asking_ = 0;
};

}  // namespace memora
