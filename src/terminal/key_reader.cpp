#include "terminal/key_reader.hpp"

namespace memora {

KeyReader::Result KeyReader::read_key(Context context) {
  for (;;) {
    std::optional<unsigned char> key = take_key(keyboard_);
    if (std::optional<KeyName> name = look_up_key(key)) {
      retry_flag_ = false;
      return {Outcome::key, *name};
    }
    bool wait_again = false;
    if (!retry_flag_) {
      retry_flag_ = true;
      wait_again = true;
    } else if (context.screen_state >= 2 && !context.loading) {
      // No screen to hand the key to: it is ignored and the reader waits on.
      wait_again = true;
    } else if (context.screen_state <= 1 && !key && !keyboard_.key_waiting()) {
      // Nothing was taken and nothing is waiting: giving up now would only print the screen's
      // reaction again and again until a key comes, so wait for that key instead.
      wait_again = true;
    }
    if (!wait_again) return {Outcome::gave_up};
    if (!keyboard_.wait_for_key()) return {Outcome::input_ended};
  }
}

}  // namespace memora
