#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "data_set.hpp"
#include "screens/program.hpp"
#include "terminal/byte_sink.hpp"
#include "terminal/keyboard.hpp"

namespace memora::bench {

// A console that keeps nothing but the count of bytes sent to it.
class CountingSink : public ByteSink {
 public:
  void write(std::string_view bytes) override { bytes_ += bytes.size(); }
  std::size_t bytes() const { return bytes_; }

 private:
  std::size_t bytes_ = 0;
};

// A keyboard nobody types on: the key test always finds nothing.
class IdleKeyboard : public Keyboard {
 public:
  bool key_waiting() override { return false; }
  std::optional<unsigned char> take_byte() override { return std::nullopt; }
  bool wait_for_key() override { return false; }
};

// The working directory of every benchmark: a fresh directory holding the largest data set, made
// on first use and removed when the process ends.
const std::filesystem::path& largest_data_set_directory();

// A second fresh directory holding the largest data set, for a benchmark that runs the whole
// program anew: converted_program() keeps the first one's work files locked for its conversion.
// It does not become the working directory: see InDirectory.
const std::filesystem::path& own_largest_data_set_directory();

// The length of the long line of the benchmarks: long enough that the pieces dominate.
inline constexpr std::size_t kBenchLongLineBytes = 32 * 1024 * 1024;

// A fresh directory holding the long-line data set of kBenchLongLineBytes, made on first use and
// removed when the process ends. It does not become the working directory: see InDirectory.
const std::filesystem::path& long_line_data_set_directory();

// Makes a directory the working directory while it lives, and then the one before it again.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& directory);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// Removes every file of directory/temp, so that a conversion starts as the first one of its DATA
// file does: emptying the work files of an earlier one costs the file system more than writing
// them.
void remove_work_files(const std::filesystem::path& directory);

// A program on a counting console and an idle keyboard, with the largest data set's DATA file
// chosen, run in largest_data_set_directory().
struct BenchProgram {
  BenchProgram();

  CountingSink console;
  IdleKeyboard keyboard;
  Program program;
};

// Converts the chosen DATA file to its end, as the program does while the question list is
// shown: the loading indicator is updated and the keyboard tested after every line.
void convert_whole_file(Program& p);

// A program whose conversion of the largest data set has ended, so its question table is full;
// the same one for every benchmark of the process.
Program& converted_program();

}  // namespace memora::bench
