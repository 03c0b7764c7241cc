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
};

// The key byte text of a key: nothing when no key was waiting and also for a NUL byte (the first
// byte of an extended key), otherwise the byte taken.
inline std::optional<unsigned char> take_key(Keyboard& keyboard) {
  std::optional<unsigned char> byte = keyboard.take_byte();
  if (byte == 0) return std::nullopt;
  return byte;
}

}  // namespace memora
