#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace memora::study {

// Writes a file that memora-study makes for other programs (the review log's export): into a new
// file beside the path, renamed over it when complete, so that a failed or cut-short export
// leaves the file that was there. A symbolic link at the path is written through. Refuses, with
// Failure and before anything is written, a path that names one of `kept` (the review log,
// index.dat, the DATA files) or the file one of them is: those are never written over. Failure
// too when the file cannot be written; the new file is then removed.
void write_export_file(const std::string& path, const std::vector<std::string>& kept,
                       const std::function<void(std::ostream&)>& write);

}  // namespace memora::study
