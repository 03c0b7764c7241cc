#pragma once

#include <string_view>

namespace memora {

// Where the console's bytes go: the terminal (through a screen model and the renderer), a screen
// model, or standard output.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // The device's own commands and line ends (ESC [2J, ESC [r;cH, CR LF), and anything else the
  // program sends as it is.
  virtual void write(std::string_view bytes) = 0;
  // Text: the collection's and the program's characters, where every byte is a character to show
  // and none a command, whatever it holds. A byte stream carries it unchanged, as write does; a
  // screen shows a control byte in it as a placeholder of its own cell.
  virtual void write_text(std::string_view text) { write(text); }
};

}  // namespace memora
