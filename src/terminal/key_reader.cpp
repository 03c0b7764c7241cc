/*
 * Takes keys until one is named, the caller's policy gives up or the input ends; the one free
 * retry is remembered between calls.
 */
#include "terminal/key_reader.hpp"

namespace memora {

KeyReader::Result KeyReader::read_key(Unrecognised unrecognised) {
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
    } else if (unrecognised == Unrecognised::ignore) {
      wait_again = true;
    } else if (unrecognised == Unrecognised::give_up_on_a_key && !key && !keyboard_.key_waiting()) {
      // An extended key's NUL also reads as nothing, but its waiting scan code makes this give up.
      wait_again = true;
    }
    if (!wait_again) return {Outcome::gave_up};
    if (!keyboard_.wait_for_key()) return {Outcome::input_ended};
  }
}

}  // namespace memora
