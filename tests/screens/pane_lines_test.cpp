#include "screens/pane_lines.hpp"

#include <gtest/gtest.h>

namespace memora {
namespace {

using Lines = std::vector<std::string>;

// Lines of every length, empty ones among them, more than 64 so that a line is found from a kept
// start other than the first, over several blocks: line 66 is longer than a small block, and
// line 130 longer than the largest one.
Lines sample_lines() {
  Lines lines;
  for (int i = 0; i < 200; ++i) {
    lines.push_back(i % 7 == 0 ? "" : std::string(static_cast<std::size_t>(i % 130), 'a' + i % 26));
  }
  lines[65] = std::string(5000, 'L');
  lines[100] = "\t\x1b[2J\x88\x9f\x82\xa0";
  lines[129] = std::string(3 * 1024 * 1024 + 7, 'H');
  return lines;
}

// Adds a line in pieces of the given size.
void add_in_pieces(PaneLines& pane, std::string_view line, std::size_t piece) {
  pane.add_line(line.substr(0, piece));
  for (std::size_t at = piece; at < line.size(); at += piece) {
    pane.extend_last_line(line.substr(at, piece));
  }
}

TEST(PaneLines, GivesBackEveryLineAddedWholeOrInPieces) {
  const Lines lines = sample_lines();
  for (std::size_t piece : {1, 3, 1000, 64 * 1024, 4 * 1024 * 1024}) {
    PaneLines pane;
    for (const std::string& line : lines) add_in_pieces(pane, line, piece);
    ASSERT_EQ(pane.size(), lines.size());
    for (std::size_t n = 1; n <= lines.size(); ++n) {
      ASSERT_EQ(pane.line(n), lines[n - 1]) << "line " << n << ", pieces of " << piece;
    }
    EXPECT_TRUE(pane == lines);
    EXPECT_EQ(pane.back(), lines.back());
  }
}

TEST(PaneLines, TheLineAddedLastCanBeTakenBack) {
  const Lines lines = sample_lines();
  // Taken back: a line with a kept start of its own (65, the long 66), the first of a block, the
  // line after one longer than the largest block, an empty one (64), the only one.
  for (std::size_t keep : {130, 129, 66, 65, 64, 63, 1, 0}) {
    PaneLines pane;
    for (std::size_t n = 0; n <= keep; ++n) add_in_pieces(pane, lines[n], 1000);
    pane.drop_last_line();
    Lines expected(lines.begin(), lines.begin() + static_cast<long>(keep));
    EXPECT_TRUE(pane == expected) << keep << " lines kept";
    // The line before it is the last one now, and can be extended and taken back too.
    pane.add_line("new");
    pane.extend_last_line(std::string(5000, 'x'));
    expected.push_back("new" + std::string(5000, 'x'));
    EXPECT_TRUE(pane == expected) << keep << " lines kept, then one added";
    pane.drop_last_line();
    if (keep > 0) pane.drop_last_line();
    expected.resize(keep > 0 ? keep - 1 : 0);
    EXPECT_TRUE(pane == expected) << keep << " lines kept, then two taken back";
    pane.add_line("after");
    expected.push_back("after");
    EXPECT_TRUE(pane == expected) << keep << " lines kept, two taken back, one added";
  }
}

}  // namespace
}  // namespace memora
