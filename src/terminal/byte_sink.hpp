#pragma once

#include <string_view>

namespace memora {

// Where the bytes of one output device go: the console (the terminal, a screen model, standard
// output) or the write buffer of the output file.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

}  // namespace memora
