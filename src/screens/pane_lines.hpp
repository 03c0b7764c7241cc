#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace memora {

// The lines of a viewer pane, held compactly: all their bytes in one buffer, each line followed by
// an LF (which no line read from a file holds), and where every 64th line begins. So a question
// takes little more than its bytes in the work file, however many lines it has; a line is found
// from the nearest start kept, a few short searches away.
class PaneLines {
 public:
  // No lines, and no memory held for them.
  void clear() { *this = PaneLines{}; }
  // A line after the others, or further bytes of the line added last, as a long line is read in
  // pieces; the line added last can be taken back.
  void add_line(std::string_view bytes);
  void extend_last_line(std::string_view bytes);
  void drop_last_line();

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Line n, from 1 to size().
  std::string_view line(std::size_t n) const;
  std::string_view back() const { return line(count_); }
  // Whether these are the lines, one by one.
  bool operator==(const std::vector<std::string>& lines) const;

 private:
  static constexpr std::size_t kLinesPerStart = 64;

  std::string bytes_;
  std::vector<std::size_t> starts_;  // where lines 1, 65, 129, ... begin in bytes_
  std::size_t last_start_ = 0;       // where the line added last begins
  std::size_t count_ = 0;
};

}  // namespace memora
