#pragma once

#include "terminal/key_names.hpp"
#include "terminal/keyboard.hpp"

namespace memora {

// Reads one key and names it. An unrecognised key makes the reader wait for a further key once;
// what happens when that is unrecognised too is the caller's choice (Unrecognised).
class KeyReader {
 public:
  enum class Outcome {
    key,          // name holds the key name
    gave_up,      // the caller's invalid-input handling runs instead
    input_ended,  // no key can ever come: the keyboard has gone
  };
  struct Result {
    Outcome outcome;
    KeyName name = KeyName::enter;
  };

  // What the reader does with a key that stays unrecognised after it has waited for a further
  // one, chosen by what the caller can do with invalid input.
  enum class Unrecognised {
    give_up,  // the caller reacts to the invalid input
    // Likewise, except when nothing was taken and nothing is waiting: giving up then would only
    // make the caller print its reaction again and again until a key comes, so the reader waits
    // for that key instead.
    give_up_on_a_key,
    ignore,  // the key is dropped and the reader waits on
  };

  explicit KeyReader(Keyboard& keyboard) : keyboard_(keyboard) {}

  Result read_key(Unrecognised unrecognised);

 private:
  Keyboard& keyboard_;
  // Set when an unrecognised key made the reader wait for a further one; cleared only when a key
  // is named, so that after giving up the next unrecognised key gives up at once.
  bool retry_flag_ = false;
};

}  // namespace memora
