#include "screens/program.hpp"

namespace memora {

namespace {

// Lines of the output file break after this many bytes.
constexpr int kOutputFileLineWidth = 120;

}  // namespace

Program::Program(ByteSink& console, Keyboard& keyboard_in)
    : keyboard(keyboard_in),
      out(console),
      keys(keyboard_in),
      output(out),
      conversion(input, output, table) {
  out.set_line_width(OutputLayer::Device::output_file, kOutputFileLineWidth);
}

KeyReader::Result Program::read_key() {
  using Unrecognised = KeyReader::Unrecognised;
  const bool takes_keys_beside_conversion =
      screen == Screen::question_list || screen == Screen::viewer;
  if (!takes_keys_beside_conversion) return keys.read_key(Unrecognised::give_up_on_a_key);
  return keys.read_key(loading == LoadingPhase::none ? Unrecognised::ignore
                                                     : Unrecognised::give_up);
}

bool Program::wait_and_take_key() {
  if (!keyboard.wait_for_key()) return false;
  keyboard.take_byte();
  return true;
}

}  // namespace memora
