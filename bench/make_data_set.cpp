// Writes index.dat, bench.dat and temp/ into a directory, for timing the whole program on them.
#include <cstdlib>
#include <iostream>
#include <string>

#include "data_set.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: memora_make_data_set DIRECTORY LINES QUESTIONS\n";
    return 64;
  }
  memora::bench::DataSetShape shape{std::atoi(argv[2]), std::atoi(argv[3])};
  try {
    memora::bench::write_data_set(argv[1], shape);
  } catch (const std::exception& error) {
    std::cerr << "memora_make_data_set: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
