#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace memora {

// The lines of a viewer pane, held compactly: their bytes in blocks of up to 1 MiB, each line
// followed by an LF (which no line read from a file holds) and never split between two blocks,
// and where every 64th line begins. So a question takes little more than its bytes in the work
// file, however many lines it has; no block is ever copied to grow, so adding a line takes the
// same short time at any size; and a line is found from the nearest start kept, a few short
// searches away.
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
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t used = 0;
    std::size_t capacity = 0;
  };
  // A byte of a block.
  struct Place {
    std::size_t block = 0;
    std::size_t offset = 0;
  };

  // A block after the others with room for at least bytes.
  void add_block(std::size_t bytes);
  // From the end of a line's LF to where the next line begins, past blocks it has left empty.
  Place next_line(Place after_line_end) const;

  std::vector<Block> blocks_;
  std::vector<Place> starts_;  // where lines 1, 65, 129, ... begin
  Place last_;                 // where the line added last begins; its block is the last one used
  std::size_t count_ = 0;
  std::size_t held_ = 0;  // bytes in all blocks
};

}  // namespace memora
