#pragma once

#include <chrono>
#include <optional>

#include "terminal/key_decoder.hpp"
#include "terminal/keyboard.hpp"

namespace memora {

// The keyboard of an interactive terminal: its bytes are decoded into key bytes (KeyDecoder).
// key_waiting() is cheap enough to be asked after every converted line: it looks at the terminal
// at most once a millisecond and otherwise only reads the clock. wait_for_key() blocks in poll and
// gives up (false) when the input has ended (hang-up, end of file) or termination is requested.
class TerminalKeyboard : public Keyboard {
 public:
  TerminalKeyboard(int input, bool utf8_input, KeyboardHost& host)
      : input_(input), decoder_(utf8_input), host_(host) {}

  bool key_waiting() override;
  std::optional<unsigned char> take_byte() override;
  bool wait_for_key() override;

  // The terminal can send nothing more.
  bool ended() const { return ended_; }

 private:
  // Reads what the terminal has sent, waiting up to timeout_ms (-1: without limit) and letting
  // the signals of a session interrupt the wait.
  void look(int timeout_ms);
  int milliseconds_to_deadline() const;

  int input_;
  KeyDecoder decoder_;
  KeyboardHost& host_;
  KeyDecoder::Clock::time_point last_look_{};
  bool ended_ = false;
};

}  // namespace memora
