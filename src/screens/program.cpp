/*
 * Sets up the state of a run and reads keys for its steps.
 */
#include "screens/program.hpp"

#include "screens/screen_facts.hpp"

namespace memora {

// The conversion works with this Program's own input, output and table, which must stay declared
// before it to be constructed first.
Program::Program(ByteSink& console, Keyboard& keyboard_in)
    : keyboard(keyboard_in), out(console), keys(keyboard_in), conversion(input, output, table) {}

KeyReader::Result Program::read_key() {
  const ScreenKeys& screen_keys = keys_of(*this);
  return keys.read_key(loading == LoadingPhase::none ? screen_keys.unrecognised
                                                     : screen_keys.unrecognised_converting);
}

bool Program::wait_and_take_key() {
  if (!keyboard.wait_for_key()) return false;
  keyboard.take_byte();
  return true;
}

}  // namespace memora
