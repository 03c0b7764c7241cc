#pragma once

#include <vector>

#include "check/diagnostics.hpp"
#include "data/chosen_data_file.hpp"

namespace memora::check {

// A DATA file as an entry line of index.dat names it.
struct ListedDataFile {
  long index_line = 0;  // the entry line, from 1
  ChosenDataFile chosen;
};

// The name the diagnostics about index.dat carry.
inline constexpr const char* kIndexFileName = "index.dat";

// Checks index.dat of the working directory as the program reads it: its two header lines, a
// screen height the screens can lay out, entry lines of the two kinds only. Gives the DATA files
// its entries name, also when the program would refuse the file, so that they are checked too.
std::vector<ListedDataFile> check_index(Diagnostics& diagnostics);

}  // namespace memora::check
