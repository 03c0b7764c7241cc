#pragma once

#include <memory>
#include <string>

#include "check/diagnostics.hpp"
#include "check/line_scan.hpp"

namespace memora::check {

class StructureWalk;

// Checks the question structure of a DATA file and the limits of the work files and list file
// that a conversion of it would write: every question marker line needs one answer marker line
// before the next question, an answer marker line needs a question, and the file must fit in at
// most 999 work files of fewer than 1000 lines each. Fed line by line.
class DataStructureCheck {
 public:
  DataStructureCheck(const std::string& file, Diagnostics& diagnostics);
  ~DataStructureCheck();
  DataStructureCheck(const DataStructureCheck&) = delete;
  DataStructureCheck& operator=(const DataStructureCheck&) = delete;

  void line(long n, const ScannedLine& line);
  void end();

 private:
  std::unique_ptr<StructureWalk> walk_;
};

}  // namespace memora::check
