#include "terminal/output_layer.hpp"

#include <string>

namespace memora {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

OutputLayer::OutputLayer(ByteSink& console) {
  console_.sink = &console;
}

int OutputLayer::column(Device device) const {
  return state(device).column;
}

void OutputLayer::clear_screen() {
  console_.sink->write("\x1b[2J");
  console_.column = 0;
}

void OutputLayer::locate(int row, int column) {
  // Decimal without leading zeros: ESC [ 1 ; 1 H for the top-left corner.
  std::string sequence = "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  console_.sink->write(sequence);
  console_.column = column;
}

int OutputLayer::print(std::string_view text) {
  DeviceState& device = state(selected_);
  int breaks = 0;
  // Runs of bytes that need no line break are written in one piece; the counter rules are applied
  // byte by byte.
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20) {
      if (++device.column >= device.width) {
        device.sink->write(text.substr(run_start, i + 1 - run_start));
        device.sink->write(kLineEnd);
        device.column = 0;
        run_start = i + 1;
        ++breaks;
      }
    } else if (byte == '\r') {
      device.column = 0;
    } else if (byte == '\b') {
      if (--device.column < 0) device.column = 0;
    }
  }
  if (run_start < text.size()) device.sink->write(text.substr(run_start));
  return breaks;
}

void OutputLayer::new_line() {
  DeviceState& device = state(selected_);
  device.sink->write(kLineEnd);
  device.column = 0;
}

}  // namespace memora
