// The rules of what a source line reads as by itself, which memora-import reads by and
// memora-check warns by.
#include "cards/markdown_lines.hpp"

#include <gtest/gtest.h>

#include <string>

namespace memora::cards {
namespace {

struct LineCase {
  const char32_t* line;
  bool reads_as_card;
};

class ReadsAsCard : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadsAsCard, ByTheLineAlone) {
  EXPECT_EQ(reads_as_card(GetParam().line), GetParam().reads_as_card);
}

// The cases stand on both sides of each limit: three blanks before "#" but not four, a blank after
// it (full-width too), a colon of either width, and "::" with text on both sides, but not ":::",
// nor "::" inside code or a cloze.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadsAsCard,
    ::testing::Values(LineCase{U"## 山", true}, LineCase{U"   # three blanks", true},
                      LineCase{U"    # four blanks", false}, LineCase{U"####### seven", false},
                      LineCase{U"#tag", false}, LineCase{U"#\u3000全角の空白", true},
                      LineCase{U"Q: cat", true}, LineCase{U"answer：猫", true},
                      LineCase{U"**Q:** cat", true}, LineCase{U"Quiz: cat", false},
                      LineCase{U"猫::cat", true}, LineCase{U"x:::y", false},
                      LineCase{U"::cat", false}, LineCase{U"`x::y` in code", false},
                      LineCase{U"{{c1::東京}} is a cloze", false},
                      LineCase{U"notes: see below", false}, LineCase{U"", false}));

// A reader puts each character shown where the character it comes from stands.
TEST(MarkdownLines, TheCharactersShownKeepWhereTheyCameFrom) {
  // The file name's letters stand at 12 to 18 and each keeps its own place. "[画像 " is not in the
  // source, so its four characters take the place of the "!" at 4, and "]" that of the ")" at 19.
  std::u32string line = U"*a* ![](img/cat.png)";
  std::u32string codes;
  std::vector<std::size_t> from;
  for (const ShownChar& c : markdown_inline(line)) {
    codes += c.code;
    from.push_back(c.from);
  }
  EXPECT_EQ(codes, U"a [画像 cat.png]");
  std::vector<std::size_t> expected = {1, 3, 4, 4, 4, 4, 12, 13, 14, 15, 16, 17, 18, 19};
  EXPECT_EQ(from, expected);

  // begin and end are a half-open range, 5 to 10, around 山 と 川: the closing "##" and the blanks
  // beside it are left out.
  std::optional<MarkdownHeading> heading = markdown_heading(U"  ## 山 と 川 ##  ");
  ASSERT_TRUE(heading);
  EXPECT_EQ(heading->level, 2);
  EXPECT_EQ(heading->begin, 5u);
  EXPECT_EQ(heading->end, 10u);
  // Both blanks after the colon are skipped, so 猫 comes from index 4, and the blank behind it is
  // dropped.
  std::optional<QuestionAnswerLine> qa = question_answer_line(U"A:  猫 ");
  ASSERT_TRUE(qa);
  EXPECT_FALSE(qa->question);
  ASSERT_EQ(qa->text.size(), 1u);
  EXPECT_EQ(qa->text[0].code, U'猫');
  EXPECT_EQ(qa->text[0].from, 4u);
}

}  // namespace
}  // namespace memora::cards
