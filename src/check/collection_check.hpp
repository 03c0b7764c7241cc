#pragma once

#include "check/diagnostics.hpp"

namespace memora::check {

// What a check read, for the summary memora-check --verbose ends with.
struct CheckedCollection {
  int data_files = 0;  // DATA files read (each once, however many entries name it)
  long questions = 0;  // question marker lines in them
};

// Checks the collection in the working directory, changing nothing: index.dat, every DATA file
// it lists, and the temp directory the program writes its work files and list files to.
CheckedCollection check_collection(Diagnostics& diagnostics);

}  // namespace memora::check
