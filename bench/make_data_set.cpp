// Writes index.dat, bench.dat and temp/ into a directory, for timing the whole program on them:
// a DATA file of LINES lines and QUESTIONS questions, or one question of a single line of BYTES.
#include <cstdlib>
#include <iostream>
#include <string>

#include "data_set.hpp"

int main(int argc, char** argv) {
  const bool long_line = argc == 4 && std::string(argv[2]) == "--long-line";
  if (argc != 4) {
    std::cerr << "usage: memora_make_data_set DIRECTORY LINES QUESTIONS\n"
                 "       memora_make_data_set DIRECTORY --long-line BYTES\n";
    return 64;
  }
  try {
    if (long_line) {
      memora::bench::write_long_line_data_set(argv[1], std::strtoull(argv[3], nullptr, 10));
    } else {
      memora::bench::DataSetShape shape{std::atoi(argv[2]), std::atoi(argv[3])};
      memora::bench::write_data_set(argv[1], shape);
    }
  } catch (const std::exception& error) {
    std::cerr << "memora_make_data_set: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
