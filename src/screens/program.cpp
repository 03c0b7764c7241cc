#include "screens/program.hpp"

#include "textfile/work_file_width.hpp"

namespace memora {

Program::Program(ByteSink& console, Keyboard& keyboard_in)
    : keyboard(keyboard_in),
      out(console),
      keys(keyboard_in),
      output(out),
      conversion(input, output, table) {
  out.set_line_width(OutputLayer::Device::output_file, kWorkFileLineWidth);
}

KeyReader::Result Program::read_key() {
  return keys.read_key({screen_state, loading != LoadingPhase::none});
}

bool Program::wait_and_take_key() {
  if (!keyboard.wait_for_key()) return false;
  keyboard.take_byte();
  return true;
}

}  // namespace memora
