#pragma once

#include <string>
#include <string_view>

#include "terminal/byte_sink.hpp"
#include "terminal/output_layer.hpp"

namespace memora {

// The program's single output file. Its lines pass through the output layer as device 4, whose
// width of 120 breaks longer lines; every line ends in CR LF. Only files directly in TEMP are ever
// created: the program writes nowhere else.
class OutputFile : private ByteSink {
 public:
  explicit OutputFile(OutputLayer& layer) : layer_(layer) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // A file still open is written out and closed, so no way out of the program loses its lines.
  ~OutputFile();

  // Normalises name and creates the file, emptying one of that name. Failure 'F' when it cannot
  // be created or lies outside TEMP.
  void create(std::string_view name);
  // Writes text and a line end; returns how many lines that made in the file (more than one when
  // the output layer broke the text at its width).
  int write_line(std::string_view text);
  // Writes text without a line end, after what the line holds so far, so that a line too long to
  // hold goes out in pieces and is broken at the width just as if written whole. Returns the
  // lines that completed; end_line ends the last.
  int write_part(std::string_view text);
  void end_line();
  // Writes what is buffered and closes the file; Failure 'F' when that fails.
  void close();
  bool is_open() const { return descriptor_ >= 0; }
  const std::string& name() const { return name_; }

 private:
  void write(std::string_view bytes) override;
  void flush();

  OutputLayer& layer_;
  int descriptor_ = -1;
  std::string name_;
  std::string buffer_;
};

}  // namespace memora
