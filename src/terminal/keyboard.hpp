#pragma once

#include <optional>

namespace memora {

// The keyboard as the program sees it: single key bytes, taken without waiting and without echo.
// An extended key of a DOS/V keyboard arrives as a NUL byte followed by its scan code.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // True when a key byte is waiting to be taken; never waits, never takes it.
  virtual bool key_waiting() = 0;
  // Takes one waiting key byte, or gives nothing when none is waiting.
  virtual std::optional<unsigned char> take_byte() = 0;
  // Blocks until a key byte is waiting. False when none can ever come (the input has ended).
  virtual bool wait_for_key() = 0;
  // How many further key_waiting() calls, right after one that found no key, would answer false
  // from what has been read, without looking: a caller that tests after every converted line
  // counts them off itself instead of calling. The keyboard then goes on as if asked that many
  // times. 0 (every test asks) unless a keyboard answers tests ahead.
  virtual int take_tests_answered_ahead() { return 0; }
};

// What a keyboard lets run while the program looks for keys: the console is brought up to date
// there (a plain stream flushed, a terminal's frame presented), and a terminal session acts on
// window and job-control signals.
class KeyboardHost {
 public:
  virtual ~KeyboardHost() = default;
  // Called now and then from key_waiting(), with about_to_block false (the terminal keyboard:
  // at most about once a millisecond), and before every blocking wait with about_to_block true.
  virtual void keyboard_idle(bool about_to_block) = 0;
};

// The key byte text of a key: nothing when no key was waiting and also for a NUL byte (the first
// byte of an extended key), otherwise the byte taken.
inline std::optional<unsigned char> take_key(Keyboard& keyboard) {
  std::optional<unsigned char> byte = keyboard.take_byte();
  if (byte == 0) return std::nullopt;
  return byte;
}

}  // namespace memora
