#include "screens/program.hpp"

#include "screens/screen_facts.hpp"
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
