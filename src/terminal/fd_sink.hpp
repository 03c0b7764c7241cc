#pragma once

#include <string>
#include <string_view>

#include "terminal/byte_sink.hpp"
#include "terminal/keyboard.hpp"

namespace memora {

// The console as a plain byte stream on a file descriptor (standard output when it is not a
// terminal). Bytes are collected and written in large pieces, and always before the program
// blocks waiting for a key (as the host of a stream keyboard), so whoever reads the stream sees
// every screen the program waits on.
class FdSink : public ByteSink, public KeyboardHost {
 public:
  explicit FdSink(int descriptor) : descriptor_(descriptor) {}
  FdSink(const FdSink&) = delete;
  FdSink& operator=(const FdSink&) = delete;
  ~FdSink() override { flush(); }

  void write(std::string_view bytes) override;
  // Writes what is collected. A reader that has gone away loses the rest, and so does one that
  // has stopped reading once termination is requested; the program goes on.
  void flush();
  void keyboard_idle(bool about_to_block) override {
    if (about_to_block) flush();
  }

 private:
  int descriptor_;
  std::string buffer_;
};

}  // namespace memora
