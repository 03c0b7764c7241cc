#pragma once

#include <filesystem>
#include <string>

namespace memora {

// Where the sample collection lies: installed beside the program (share/memora/examples under
// the prefix the program is installed in), else, for a program run from its build folder, the
// examples/ of the source tree it was built from. Empty when neither holds index.dat.
std::filesystem::path find_sample_collection();

// Copies the files of the sample collection into directory, made when missing, with an empty
// temp/ beside them, so that memora can run there: a copy the user may write, where the
// installed samples may not be. A directory that already holds index.dat is a collection
// already and is left as it is, so that the same command brings the user back to the copy. No
// file there is ever replaced; index.dat is copied last, so that a copy cut short is completed
// by the next. Gives what went wrong, or "" when the collection is ready.
std::string copy_sample_collection(const std::filesystem::path& samples,
                                   const std::filesystem::path& directory);

}  // namespace memora
