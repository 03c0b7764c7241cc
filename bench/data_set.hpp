#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace memora::bench {

// How large a generated DATA file is.
struct DataSetShape {
  int lines = 0;
  int questions = 0;
};

// The largest DATA file the program takes (lines read is a 16-bit count) with as many questions
// as the question table holds.
inline constexpr DataSetShape kLargestDataSet{32767, 699};
// A DATA file of a few lines: the base line for memory use.
inline constexpr DataSetShape kSmallDataSet{10, 2};

// The name index.dat gives the generated DATA file, and its place as entry 1.
inline constexpr const char* kDataFileName = "bench.dat";
inline constexpr int kScreenHeight = 25;

// A DATA file of exactly shape.lines lines (CR LF) and shape.questions questions: a short preamble,
// then questions of one to three question text lines and the rest answer text, lines of 20 to 110
// bytes mixing ASCII and double-byte characters. One question, largest_question(shape), is about
// six times as long as the others. The same shape always gives the same bytes.
std::string generate_data_file(DataSetShape shape);

// The question number (entry, from 1) of the longest question of generate_data_file(shape).
int largest_question(DataSetShape shape);

// index.dat (screen height 25, entry 1 naming bench.dat, further entries to fill the selection
// screen), bench.dat and an empty temp/ in directory, which must exist.
void write_data_set(const std::filesystem::path& directory, DataSetShape shape);

// index.dat (as above) and a bench.dat of one question whose text is a single line of line_bytes
// bytes, ASCII and double-byte characters (the figures take 200 MB), followed by its answer
// marker and one line of answer; and an empty temp/.
void write_long_line_data_set(const std::filesystem::path& directory, std::size_t line_bytes);

}  // namespace memora::bench
