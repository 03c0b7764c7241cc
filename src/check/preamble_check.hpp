#pragma once

#include <string>

#include "check/diagnostics.hpp"
#include "check/line_scan.hpp"

namespace memora::check {

// Warns of text before a DATA file's first question that reads as a card of one of memora-import's
// styles (a Markdown heading, a "Q:" line, a "question::answer" line): MEMORA never shows a
// preamble, so such a card is lost to the learner. A DATA file memora-import wrote (its first line
// its source record) is left alone: the import named what it left out. Fed the preamble's lines.
class PreambleCheck {
 public:
  PreambleCheck(const std::string& file, Diagnostics& diagnostics)
      : file_(file), diagnostics_(diagnostics) {}

  void line(long n, const ScannedLine& line);
  // Reports what was found, once the preamble has ended.
  void end();

 private:
  const std::string& file_;
  Diagnostics& diagnostics_;
  bool imported_ = false;
  bool ended_ = false;
  long first_ = 0;  // the first line that reads as a card
  long count_ = 0;
};

}  // namespace memora::check
