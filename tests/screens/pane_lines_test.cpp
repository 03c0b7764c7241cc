#include "screens/pane_lines.hpp"

#include <gtest/gtest.h>

namespace memora {
namespace {

using Lines = std::vector<std::string>;

// Lines of every length, empty ones among them, and more than 64 so that a line is found from a
// kept start other than the first.
Lines sample_lines() {
  Lines lines;
  for (int i = 0; i < 200; ++i) {
    lines.push_back(i % 7 == 0 ? "" : std::string(static_cast<std::size_t>(i % 130), 'a' + i % 26));
  }
  lines[100] = "\t\x1b[2J\x88\x9f\x82\xa0";
  return lines;
}

TEST(PaneLines, GivesBackEveryLineAddedWholeOrInPieces) {
  const Lines lines = sample_lines();
  for (std::size_t piece : {1, 3, 1000}) {
    PaneLines pane;
    for (const std::string& line : lines) {
      pane.add_line(std::string_view(line).substr(0, piece));
      for (std::size_t at = piece; at < line.size(); at += piece) {
        pane.extend_last_line(std::string_view(line).substr(at, piece));
      }
    }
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
  // Down to 65 lines (a kept start of its own), 64, an empty last line (line 64 is ""), and one.
  for (std::size_t keep : {65, 64, 63, 1, 0}) {
    PaneLines pane;
    for (std::size_t n = 0; n <= keep; ++n) pane.add_line(lines[n]);
    pane.drop_last_line();
    Lines expected(lines.begin(), lines.begin() + static_cast<long>(keep));
    EXPECT_TRUE(pane == expected) << keep << " lines kept";
    // The line before it is the last one now, and can be extended and taken back too.
    pane.add_line("new");
    pane.extend_last_line(" line");
    expected.push_back("new line");
    EXPECT_TRUE(pane == expected) << keep << " lines kept, then one added";
    pane.drop_last_line();
    if (keep > 0) pane.drop_last_line();
    expected.resize(keep > 0 ? keep - 1 : 0);
    EXPECT_TRUE(pane == expected) << keep << " lines kept, then two taken back";
  }
}

}  // namespace
}  // namespace memora
