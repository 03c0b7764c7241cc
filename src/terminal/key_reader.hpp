#pragma once

#include "terminal/key_names.hpp"
#include "terminal/keyboard.hpp"

namespace memora {

// Reads one key and names it. An unrecognised key makes the reader wait for a further key once;
// when that is unrecognised too, it gives up and the active screen handles the invalid input.
class KeyReader {
 public:
  enum class Outcome {
    key,          // name holds the key name
    gave_up,      // the active screen's invalid-input handling runs instead
    input_ended,  // no key can ever come: the keyboard has gone
  };
  struct Result {
    Outcome outcome;
    KeyName name = KeyName::enter;
  };

  // Where the reader is called from decides how it gives up.
  struct Context {
    int screen_state;  // 0 selection, 1 reuse prompt, 2 question list, 3 viewer
    bool loading;      // a conversion is running (reading or listing)
  };

  explicit KeyReader(Keyboard& keyboard) : keyboard_(keyboard) {}

  Result read_key(Context context);
  bool retry_flag() const { return retry_flag_; }

 private:
  Keyboard& keyboard_;
  bool retry_flag_ = false;
};

}  // namespace memora
