#pragma once

#include <string_view>

#include "terminal/byte_sink.hpp"

namespace memora {

// The output layer every screen and the output file print through. It keeps a column counter and a
// line width per device and sends CR LF on its own as soon as a line reaches the width, which is
// what all screen layouts are built around. Widths and columns count bytes, never characters.
class OutputLayer {
 public:
  enum class Device { console = 0, output_file = 4 };

  explicit OutputLayer(ByteSink& console);

  void select(Device device) { selected_ = device; }
  Device selected() const { return selected_; }
  void attach_output_file(ByteSink* file_sink) { file_.sink = file_sink; }
  void set_line_width(Device device, int width) { state(device).width = width; }
  int column(Device device) const;

  // ESC [2J; the console leaves the cursor at row 0, column 0.
  void clear_screen();
  // ESC [ row+1 ; column+1 H, rows and columns counted from 0.
  void locate(int row, int column);
  // Sends text to the selected device byte by byte, breaking the line at the device's width.
  // Returns how many automatic line breaks it sent. The text goes out as text (write_text), never
  // as commands, whatever control bytes it holds; the line breaks as the layer's own line ends.
  int print(std::string_view text);
  // CR LF on the selected device.
  void new_line();
  // print followed by new_line, the statement every screen is drawn with.
  void print_line(std::string_view text) {
    print(text);
    new_line();
  }
  // locate followed by print_line.
  void print_at(int row, int column, std::string_view text) {
    locate(row, column);
    print_line(text);
  }

 private:
  struct DeviceState {
    ByteSink* sink = nullptr;
    int column = 0;
    int width = 80;
  };
  DeviceState& state(Device device) { return device == Device::console ? console_ : file_; }
  const DeviceState& state(Device device) const {
    return device == Device::console ? console_ : file_;
  }

  DeviceState console_;
  DeviceState file_;
  Device selected_ = Device::console;
};

}  // namespace memora
