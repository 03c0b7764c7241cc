#include "screens/program.hpp"

namespace memora {

Program::Program(ByteSink& console, Keyboard& keyboard_in)
    : keyboard(keyboard_in), out(console), keys(keyboard_in), conversion(input, output, table) {}

KeyReader::Result Program::read_key() {
  return keys.read_key({screen_state, loading != LoadingPhase::none});
}

bool Program::wait_and_take_key() {
  if (!keyboard.wait_for_key()) return false;
  keyboard.take_byte();
  return true;
}

}  // namespace memora
