// Fuzzes the console model, both with raw bytes and with the calls the screens make through the
// output layer (clear, locate anywhere, print, line end): the cursor stays on the grid and every
// row keeps its 80 cells. Printed text, control bytes and all, only ever fills cells: a print
// moves the cursor by at most its bytes and clears nothing.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "terminal/output_layer.hpp"
#include "terminal/screen_model.hpp"

namespace memora::fuzzing {
namespace {

// Prints text and checks that it did what text can: its bytes in the cells from the cursor on,
// in its row (automatic line breaks aside), every other row as it was.
void check_print(OutputLayer& out, const ScreenModel& screen, std::string_view text) {
  const int row = screen.cursor_row();
  const int column = screen.cursor_column();
  std::vector<std::string> before;
  for (int r = 0; r < ScreenModel::kRows; ++r) before.emplace_back(screen.row_bytes(r));
  int breaks = out.print(text);
  if (breaks > 0) return;
  for (int r = 0; r < ScreenModel::kRows; ++r) {
    if (r != row) require(screen.row_bytes(r) == before[static_cast<std::size_t>(r)], "other row");
  }
  // Bytes past the last column all land on it: only the last of them stays there.
  auto room = static_cast<std::size_t>(screen.columns() - column);
  std::size_t exact = text.size() < room ? text.size() : room - 1;
  std::string_view cells = screen.row_bytes(row).substr(static_cast<std::size_t>(column));
  require(cells.substr(0, exact) == text.substr(0, exact), "the text's bytes in its cells");
  require(screen.cursor_row() == row, "a print moved the cursor to another row");
}

// Plays input as output-layer calls: an operation byte, then its operands.
void play_calls(OutputLayer& out, const ScreenModel& screen, const std::uint8_t* data,
                std::size_t size) {
  std::size_t i = 0;
  auto next = [&]() -> std::uint8_t { return i < size ? data[i++] : 0; };
  while (i < size) {
    switch (next() % 4) {
      case 0:
        out.clear_screen();
        break;
      case 1: {
        int row = next() % 120;
        int column = next() % 90;
        out.locate(row, column);
        break;
      }
      case 2: {
        std::size_t length = std::min<std::size_t>(next() % 200, size - i);
        std::string_view text(reinterpret_cast<const char*>(data + i), length);
        check_print(out, screen, text);
        i += length;
        break;
      }
      default:
        out.new_line();
        break;
    }
  }
}

void check(const ScreenModel& screen) {
  require(screen.cursor_row() >= 0 && screen.cursor_row() < ScreenModel::kRows, "cursor row");
  require(screen.cursor_column() >= 0 && screen.cursor_column() < screen.columns(),
          "cursor column");
  for (int r = 0; r < ScreenModel::kRows; ++r) {
    require(screen.row_bytes(r).size() == static_cast<std::size_t>(screen.columns()), "row width");
    screen.row_text(r);
  }
}

}  // namespace
}  // namespace memora::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace memora;
  if (size == 0) return 0;
  ScreenModel screen;
  if (data[0] % 2 == 0) {
    screen.write(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  } else {
    OutputLayer out(screen);
    fuzzing::play_calls(out, screen, data + 1, size - 1);
  }
  fuzzing::check(screen);
  return 0;
}
