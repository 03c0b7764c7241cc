/*
 * Checks how a card template and a note's fields become the HTML of one side, and how
 * answer_proper cuts the question off an answer side. The tests start from the shared note of
 * values(), changing the parts they need, and render it either straight from a format string or
 * from a parsed format, whose names may be resolved beforehand. Faults in a template take two
 * ways: some are listed in problems while rendering goes on, others throw TemplateRefused.
 */
#include "import/package/card_template.hpp"

#include <gtest/gtest.h>

namespace memora::import {
namespace {

const std::vector<std::string> kNames = {"Front", "Back", "Reading", "Empty", "Text"};
// Matched to kNames by index, so the two lists must keep the same length and order. Empty holds
// white space and bare tags, which sections count as empty.
const std::vector<std::string> kFields = {"犬", "dog", " 日本語[にほんご]を 話[はな]す",
                                          " <br><div> </div>", "{{c1::東京}}と{{c2::大阪::city}}"};

// The result points at the name and field lists instead of holding them; a test that swaps in its
// own lists must keep them alive while it renders.
TemplateValues values(int cloze_number = 0) {
  TemplateValues made;
  made.field_names = &kNames;
  made.fields = &kFields;
  // The blanks at both ends are deliberate: {{Tags}} is expected without them.
  made.tags = " jlpt n5 ";
  made.deck = "Japanese::Core 2k";
  made.card = "Card 1";
  made.note_type = "Basic";
  made.cloze_number = cloze_number;
  return made;
}

struct TemplateCase {
  const char* format;
  bool question;
  const char* expected;
};

// The table's cases run under the name Templates/RenderSide, so the plain tests below can use
// RenderSide as their suite name too.
class RenderSide : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(RenderSide, GivesWhatTheCardShows) {
  TemplateValues given = values(1);
  given.front_side = "FRONT";
  RenderedSide side = render_side(GetParam().format, given, GetParam().question);
  EXPECT_EQ(side.html, GetParam().expected) << GetParam().format;
  EXPECT_TRUE(side.problems.empty()) << GetParam().format;
  // The same with its names looked up once, into a side a card before left.
  ParsedFormat resolved = parse_format(GetParam().format);
  // Resolving needs the field names in the order of the values rendered later.
  resolve_names(resolved, kNames);
  // Each member starts with a stale value, so the checks below fail if rendering leaves one of
  // them as it was.
  RenderedSide reused{"what the card before left", {"a problem"}, true};
  render_side(resolved, given, GetParam().question, reused);
  EXPECT_EQ(reused.html, side.html) << GetParam().format;
  EXPECT_TRUE(reused.problems.empty()) << GetParam().format;
  EXPECT_EQ(reused.cloze_shown, side.cloze_shown) << GetParam().format;
}

// {{text:Empty}} loses its tags but keeps its two blanks. {{Subdeck}} is the part of the deck name
// after "::". A type field shows nothing on the question and its text on the answer, with
// type:cloze giving just the deletion of the card's number. An unknown filter passes the field
// through.
INSTANTIATE_TEST_SUITE_P(
    Templates, RenderSide,
    ::testing::Values(
        TemplateCase{"{{Front}} / {{ Back }}", true, "犬 / dog"},
        TemplateCase{"{{FrontSide}}<hr id=answer>{{Back}}", false, "FRONT<hr id=answer>dog"},
        // Sections: shown when the field is not empty, or when it is; white space, <br> and
        // <div> alone are empty.
        TemplateCase{"{{#Back}}[{{Back}}]{{/Back}}{{#Empty}}no{{/Empty}}", true, "[dog]"},
        TemplateCase{"{{^Empty}}none{{/Empty}}{{^Back}}no{{/Back}}", true, "none"},
        TemplateCase{"{{#Back}}{{#Empty}}x{{/Empty}}{{^Empty}}y{{/Empty}}{{/Back}}", true, "y"},
        TemplateCase{"{{Tags}}|{{Deck}}|{{Subdeck}}|{{Card}}|{{Type}}", true,
                     "jlpt n5|Japanese::Core 2k|Core 2k|Card 1|Basic"},
        TemplateCase{"{{text:Empty}}{{text:Text}}", true, "  {{c1::東京}}と{{c2::大阪::city}}"},
        TemplateCase{
            "{{furigana:Reading}}", true,
            "<ruby><rb>日本語</rb><rt>にほんご</rt></ruby>を<ruby><rb>話</rb><rt>はな</rt></"
            "ruby>す"},
        TemplateCase{"{{kana:Reading}}", true, "にほんごをはなす"},
        TemplateCase{"{{kanji:Reading}}", true, "日本語を話す"},
        TemplateCase{"{{cloze:Text}}", true, "[...]と大阪"},
        TemplateCase{"{{cloze:Text}}", false, "【東京】と大阪"},
        TemplateCase{"{{type:Back}}", true, ""}, TemplateCase{"{{type:Back}}", false, "dog"},
        TemplateCase{"{{type:cloze:Text}}", false, "東京"},
        TemplateCase{"{{tts ja_JP voices=x:Front}}{{hint:Back}}", true, "dog"},
        TemplateCase{"{{!a comment}}{{unknown:Front}}", true, "犬"}));

TEST(RenderSide, ANumberWithoutDeletionShowsNone) {
  // Number 2 hides 大阪 behind its hint, city, and shows 東京 as text. The field has no number 3, so
  // cloze_shown stays false and tells the caller that such a card has nothing to ask.
  RenderedSide second = render_side("{{cloze:Text}}", values(2), true);
  EXPECT_EQ(second.html, "東京と[city]");
  EXPECT_TRUE(second.cloze_shown);
  EXPECT_FALSE(render_side("{{cloze:Text}}", values(3), true).cloze_shown);
}

// A format read once serves every card: each rendering starts with no section open, no problem
// named and its own card's values.
TEST(RenderSide, AFormatReadOnceRendersEachCardAfresh) {
  // The last tag causes both expected problems: the note has no field Open, and the section is
  // never closed.
  const std::string format = "{{#Back}}{{Back}}{{/Back}}{{cloze:Text}}{{#Open}}";
  const ParsedFormat parsed = parse_format(format);
  // The empty Back hides the first section, so the second card must not show the "dog" of the card
  // before.
  const std::vector<std::string> other = {"猫", "", "", "", "{{c1::京都}}"};
  TemplateValues second = values(1);
  second.fields = &other;
  RenderedSide first_card = render_side(parsed, values(1), true);
  RenderedSide second_card = render_side(parsed, second, true);
  EXPECT_EQ(first_card.html, "dog[...]と大阪");
  EXPECT_EQ(second_card.html, "[...]");
  EXPECT_EQ(second_card.problems, first_card.problems);
  EXPECT_EQ(second_card.problems.size(), 2u);
  // Its names looked up once for the note type: a name it lacks is still named.
  ParsedFormat resolved = parse_format("{{Missing}}" + format);
  resolve_names(resolved, kNames);
  RenderedSide side;
  render_side(resolved, values(1), true, side);
  EXPECT_EQ(side.html, first_card.html);
  // Rendered into the same side again: Missing adds a third problem to the two of the format, and
  // the count would be 6 if those of the first rendering stayed.
  render_side(resolved, second, true, side);
  EXPECT_EQ(side.html, second_card.html);
  EXPECT_EQ(side.problems.size(), 3u);
}

TEST(RenderSide, WhatTheNoteLacksRendersNothingAndIsNamed) {
  // {{/Back}} does not match the open Front, which stays open, so c still shows. Other is unknown
  // and hides d. Two sections are open at the end, but just the innermost is named.
  RenderedSide side = render_side("{{Missing}}a{{#Front}}b{{/Back}}c{{#Other}}d", values(), true);
  EXPECT_EQ(side.html, "abc");
  EXPECT_EQ(side.problems,
            (std::vector<std::string>{"no field \"Missing\"", "{{/Back}} closes no open section",
                                      "no field \"Other\"", "{{#Other}} is never closed"}));
}

TEST(RenderSide, DeepNestingAndHugeSidesAreRefused) {
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += "{{#Front}}";
  EXPECT_THROW(render_side(deep, values(), true), TemplateRefused);
  std::string allowed;
  // Exactly the limit is accepted. These sections are never closed either, which is a problem to
  // report and no reason to refuse.
  for (std::size_t i = 0; i < kMostSectionDepth; ++i) allowed += "{{#Front}}";
  EXPECT_NO_THROW(render_side(allowed + "x", values(), true));

  std::vector<std::string> big = {std::string(1 << 20, 'x')};
  std::vector<std::string> name = {"F"};
  TemplateValues huge = values();
  huge.field_names = &name;
  huge.fields = &big;
  std::string many;
  // A short format can still grow large: 40 copies of a field of 1 MiB make 40 MiB, which passes
  // the size allowed for a side.
  for (int i = 0; i < 40; ++i) many += "{{F}}";
  EXPECT_THROW(render_side(many, huge, true), TemplateRefused);
}

TEST(RenderSide, AClozeFieldThatIsNotUtf8RefusesTheTemplate) {
  // 0x82 cannot begin a character in UTF-8. The cloze filters have to read the field as characters
  // and refuse it, while a plain {{F}} copies its bytes unchanged.
  std::vector<std::string> bytes = {"\x82\xa0 {{c1::x}}"};
  std::vector<std::string> name = {"F"};
  TemplateValues broken = values(1);
  broken.field_names = &name;
  broken.fields = &bytes;
  EXPECT_THROW(render_side("{{cloze:F}}", broken, true), TemplateRefused);
  EXPECT_THROW(render_side("{{type:cloze:F}}", broken, false), TemplateRefused);
  EXPECT_EQ(render_side("{{F}}", broken, true).html, bytes[0]);
}

TEST(AnswerProper, FollowsTheRuleInAnyQuoting) {
  EXPECT_EQ(answer_proper("q<hr id=answer>a"), "a");
  EXPECT_EQ(answer_proper("q<HR ID=\"answer\" />a"), "a");
  EXPECT_EQ(answer_proper("q<hr class='x' id='answer'>a"), "a");
  // Without a marker that counts, the whole side comes back, as it does for the misspelt id in the
  // last case.
  EXPECT_EQ(answer_proper("q<hr>a"), "q<hr>a");
  EXPECT_EQ(answer_proper("q<hr iid=answer>a"), "a");
  // The first hr does not count, as its id is "x" and the word answer stands outside the value.
  // The second does, even with blanks inside its attribute, so the cut falls there.
  EXPECT_EQ(answer_proper("q<hr id=\"x\"answer>a<hr i d = \"answer\">b"), "b");
  EXPECT_EQ(answer_proper("q<hr id=answe>a"), "q<hr id=answe>a");
}

}  // namespace
}  // namespace memora::import
