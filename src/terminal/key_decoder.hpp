#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace memora {

// Turns the bytes a terminal sends for its keys into the single key bytes of the PC-9801 keyboard
// the program was made for: arrows become 0x0C, 0x0A, 0x0B and 0x08, Page Down and Page Up become
// → and ←, Backspace (0x7F) becomes 0x08. Every other escape sequence, an Alt chord and a
// multi-byte UTF-8 character each become one unrecognised key byte. A lone Esc is told from the
// start of a sequence by time: it counts as Esc once no further byte has come for the timeout.
// The decoder never reads a clock: the caller passes the time of each byte, which keeps the
// timeout testable to the millisecond.
class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;

  // How long after an Esc (or an unfinished sequence) the decoder waits for the next byte.
  static constexpr std::chrono::milliseconds kEscapeTimeout{50};
  // The key byte a key unknown to the program becomes. Ctrl-A sends it too, and the key table
  // knows neither; NUL is avoided because it announces an extended key.
  static constexpr unsigned char kUnrecognisedKey = 0x01;
  // The key bytes of the cursor keys, the console's own cursor control codes; Page Down gives
  // kRight, Page Up and Backspace give kLeft.
  static constexpr unsigned char kRight = 0x0C;
  static constexpr unsigned char kDown = 0x0A;
  static constexpr unsigned char kUp = 0x0B;
  static constexpr unsigned char kLeft = 0x08;
  static constexpr unsigned char kEsc = 0x1B;

  // utf8_input: the terminal sends UTF-8, so a character of several bytes is one key. When it
  // sends Shift-JIS, every byte is a key byte of its own, as on the original keyboard.
  explicit KeyDecoder(bool utf8_input = true) : utf8_input_(utf8_input) {}

  void feed(unsigned char byte, Clock::time_point now);
  // Settles a pending Esc or an unfinished sequence whose timeout has passed.
  void advance(Clock::time_point now);
  // The input has ended: whatever is pending is settled now.
  void finish();

  // When advance() has to be called to settle what is pending; nothing when nothing is.
  std::optional<Clock::time_point> deadline() const;
  bool has_key() const { return !keys_.empty(); }
  unsigned char take_key();

 private:
  enum class State {
    ground,
    escape,       // an Esc, perhaps the start of a sequence
    csi,          // ESC [ parameters, up to the final byte
    csi_bracket,  // ESC [ [ and one more byte (function keys of the Linux console)
    ss3,          // ESC O, up to the final byte
    mouse,        // ESC [ M and three raw bytes of an old-style mouse report
    utf8,         // continuation bytes of a UTF-8 character
  };

  void ground_byte(unsigned char byte);
  void csi_final(unsigned char final_byte);
  void ss3_final(unsigned char final_byte);
  void deliver(unsigned char key) { keys_.push_back(key); }
  void settle_pending();

  bool utf8_input_;
  State state_ = State::ground;
  std::string parameters_;
  std::size_t bytes_left_ = 0;
  Clock::time_point last_byte_{};
  std::deque<unsigned char> keys_;
};

}  // namespace memora
