/*
 * Checks how Markdown becomes a deck of cards, and how inline marks are removed from a text. Cards
 * come either from headings, with the text below as the answer, or from explicit styles such as Q:
 * and A: lines, :: pairs and table rows; the tests fix which of the two wins for a mixed file.
 * What becomes no card must be named, with its lines, in the deck's last note, and a file that
 * offers no card at all is refused.
 */
#include "import/readers/markdown_reader.hpp"

#include <gtest/gtest.h>

#include "import/source/findings.hpp"
#include "import_fixture.hpp"

namespace memora::import {
namespace {

using testing::text;
using testing::utf8_lines;
using Lines = std::vector<std::string>;

TEST(MarkdownReader, OneTopHeadingTitlesTheFileAndTheNextLevelHoldsTheQuestions) {
  Deck deck = read_markdown(text(testing::fixture("notes.md")));
  EXPECT_EQ(to_utf8(*deck.title), "日本語ノート");
  EXPECT_EQ(utf8_lines(deck.preamble),
            Lines{"Notes for the course; this text before the first question is never shown."});
  ASSERT_EQ(deck.cards.size(), 3u);
  EXPECT_EQ(utf8_lines(deck.cards[0].question), Lines{"「猫」の読み方は？"});
  EXPECT_EQ(utf8_lines(deck.cards[0].answer), Lines{"ねこ (neko): cat."});
  // A code block keeps its lines, its fences go.
  EXPECT_EQ(utf8_lines(deck.cards[2].question), Lines{"What does Q# mean in MEMORA?"});
  // The blank line inside the code block stays, and Q#0001# is plain text here, not a marker.
  EXPECT_EQ(
      utf8_lines(deck.cards[2].answer),
      (Lines{"A line that begins with Q# and ends with # starts a question:", "", "Q#0001#"}));
}

TEST(MarkdownReader, TopHeadingsAreQuestionsWhenThereAreSeveral) {
  // Two top headings leave none to be the title. The deeper heading becomes an answer line without
  // its hashes, and the closing hash of the second question is dropped.
  Deck deck = read_markdown(text("# 一\none\n### detail\nmore\n# 二 #\ntwo\n"));
  EXPECT_FALSE(deck.title);
  ASSERT_EQ(deck.cards.size(), 2u);
  EXPECT_EQ(utf8_lines(deck.cards[0].answer), (Lines{"one", "detail", "more"}));
  EXPECT_EQ(utf8_lines(deck.cards[1].question), Lines{"二"});
}

TEST(MarkdownReader, HashesInFencesAndWithoutBlankAreNoHeadings) {
  // Only the first line is a heading: the others with a hash stand inside a fence, lack the blank
  // after the hash, or are indented by four blanks. They stay in the answer, hashes included.
  Deck deck = read_markdown(text("## Q\n~~~~\n# comment\n~~~~\n#hashtag\n    # indented code\n"));
  ASSERT_EQ(deck.cards.size(), 1u);
  EXPECT_EQ(utf8_lines(deck.cards[0].answer),
            (Lines{"# comment", "#hashtag", "    # indented code"}));
}

TEST(MarkdownReader, FrontMatterIsSkipped) {
  Deck deck = read_markdown(text("---\ntitle: x\n# not a heading\n---\n## Q\nA\n"));
  ASSERT_EQ(deck.cards.size(), 1u);
  // The block between the dashes yields neither a card nor preamble text, though one of its lines
  // looks like a heading.
  EXPECT_TRUE(deck.preamble.empty());
}

TEST(MarkdownReader, AStrayMarkInAnAnswerLeavesAFileOfHeadingCards) {
  // One :: and a Q: without its A: stand against three headings, so the headings make the cards
  // and a::before stays in its answer.
  Deck deck = read_markdown(text("## CSS\nsee a::before\n## Quiz\nQ: no card\n## More\ntext\n"));
  ASSERT_EQ(deck.cards.size(), 3u);
  EXPECT_EQ(utf8_lines(deck.cards[0].answer), Lines{"see a::before"});
  // As many marked cards as headings: the headings part them.
  Deck marked = read_markdown(text("## Lesson 1\nQ: 水\nA: water\n## Lesson 2\n火::fire\n"));
  // At two against two the marks win. Had the headings made the cards, the second answer would be
  // the whole line with its ::, not just fire.
  ASSERT_EQ(marked.cards.size(), 2u);
  EXPECT_EQ(utf8_lines(marked.cards[1].answer), Lines{"fire"});
}

// The style that explains the file wins; what becomes no card is named with its lines.
TEST(MarkdownReader, MixedStylesGiveEveryExplicitCardAndNameWhatIsLeftOut) {
  // The questions are the first lines of each card's question, in file order; left_out is the full
  // text of the deck's last note.
  struct Case {
    const char* markdown;
    Lines questions;
    const char* left_out;
  };
  for (const Case& each : std::vector<Case>{
           {"## 山\nmountain\n\nQ: cat\nA: 猫\n\n犬::dog\n",
            {"cat", "犬"},
            "left out, as no card: heading \"山\" (line 1), text (line 2)"},
           // Every explicit style, and a block between two "---" lines, in one file.
           {"# Deck\n\nQ: one\nA: 1\n\ntwo::2\n\nWhat is three?\n?\n3\n\n| Word | Meaning |\n"
            "|---|---|\n| 四 | four |\n\n---\n\nFive\n\nfive is 5\n\n---\nSix alone\n---\n## 七\n",
            {"one", "two", "What is three?", "四", "Five"},
            "left out, as no card: heading \"Deck\" (line 1), text (line 23), heading \"七\" "
            "(line 25)"},
           // A title heading is no question: one "::" card outweighs the one heading.
           {"# Note\nIntro.\n\nWhat is 2+2?::4\n\n## See Also\n- [[Other]]\n- [[More]]\n",
            {"What is 2+2?"},
            "left out, as no card: heading \"Note\" (line 1), text (line 2), heading \"See "
            "Also\" (line 6), text (lines 7-8)"},
           // Tables under headings, "---" rules between the sections: a file of tables.
           {"# Vocabulary\n\n### Lesson 1\n\n| Word | Meaning |\n|---|---|\n| 犬 | dog |\n"
            "| 猫 | cat |\n\n---\n\n### Lesson 2\n\n| Word | Meaning |\n|---|---|\n| 鳥 | bird |\n",
            {"犬", "猫", "鳥"},
            "left out, as no card: heading \"Vocabulary\" (line 1), heading \"Lesson 1\" (line "
            "3), heading \"Lesson 2\" (line 12)"},
           // Every question heading holds a table: its other text is no card.
           {"## 動物\nAnimals:\n\n| 語 | 意味 |\n|---|---|\n| 犬 | dog |\n## 色\n"
            "| 語 | 意味 |\n|---|---|\n| 赤 | red |\n",
            {"犬", "赤"},
            "left out, as no card: heading \"動物\" (line 1), text (line 2), heading \"色\" (line "
            "7)"},
           // Heading cards: the text before the first question is named.
           {"Intro\ntext\n## 山\nmountain\n## 川\nriver\n",
            {"山", "川"},
            "left out, as no card: text (lines 1-2)"}}) {
    Deck deck = read_markdown(text(each.markdown));
    Lines questions;
    // Taking the front needs a question of at least one line on every card.
    for (const Card& card : deck.cards) questions.push_back(to_utf8(card.question.front()));
    EXPECT_EQ(questions, each.questions) << each.markdown;
    // The note on what was left out must come last; notes before it are not looked at.
    EXPECT_EQ(deck.notes.back(), each.left_out) << each.markdown;
  }
}

TEST(MarkdownReader, FileWithoutHeadingIsRefused) {
  EXPECT_THROW(read_markdown(text("just text\n")), FileRefused);
}

struct InlineCase {
  const char* markdown;
  const char* expected;
};

class MarkdownInline : public ::testing::TestWithParam<InlineCase> {};

TEST_P(MarkdownInline, MarksAreUndone) {
  EXPECT_EQ(to_utf8(markdown_inline(text(GetParam().markdown))), GetParam().expected)
      << GetParam().markdown;
}

// A star between blanks and an underscore inside a word are no marks, so 2 * 3 * 4 and
// snake_case_name stay. Code spans shield their content. A backslash frees the mark after it, yet
// one at the very end is kept. A link or image leaves its label; an image without a label leaves a
// placeholder with the bare file name, so media/neko.png gives neko.png.
INSTANTIATE_TEST_SUITE_P(
    Marks, MarkdownInline,
    ::testing::Values(InlineCase{"**強い** and *em* and ***both***", "強い and em and both"},
                      InlineCase{"__a__ _b_ ~~gone~~", "a b gone"},
                      InlineCase{"snake_case_name and 2 * 3 * 4", "snake_case_name and 2 * 3 * 4"},
                      InlineCase{"`*not* emphasis` and ``a ` b``", "*not* emphasis and a ` b"},
                      InlineCase{"\\*literal\\* \\# end\\", "*literal* # end"},
                      InlineCase{"[東京](https://example.org/tokyo) ![猫の写真](cat.png)",
                                 "東京 猫の写真"},
                      InlineCase{"[not a link] (x)", "[not a link] (x)"},
                      InlineCase{"![](media/neko.png) ![](a.jpg)", "[画像 neko.png] [画像 a.jpg]"},
                      InlineCase{"unclosed **bold", "unclosed **bold"}));

}  // namespace
}  // namespace memora::import
