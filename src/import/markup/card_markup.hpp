#pragma once

#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "import/source/deck.hpp"
#include "import/source/findings.hpp"

namespace memora::import {

// How the reading of furigana (漢字[かんじ], <ruby>漢字<rt>かんじ</rt></ruby>) is written.
enum class FuriganaStyle {
  reading,  // 漢字(かんじ)
  drop,     // 漢字
  keep,     // the text as the file has it
};

// The style a name given on the command line stands for ("reading", "drop", "keep").
std::optional<FuriganaStyle> furigana_style_named(std::string_view name);

// Removes HTML comments ("<!-- ... -->", among them the "<!--SR:...-->" scheduling notes of
// note-taking applications) wherever they stand, also across lines. A comment that is never
// closed stays as text.
SourceText without_html_comments(const SourceText& text);

// The bracket notation of furigana: a reading of kana in square brackets right after a kanji,
// "日本語[にほんご]", written as style says. The blank that the notation puts before a word to
// mark where its kanji begin ("私[わたし]は 学生[がくせい]") is dropped after a double-byte
// character, as the flash-card applications that use the notation show it, and kept after a
// half-width one, where it parts words.
SourceText bracket_furigana(const SourceText& line, FuriganaStyle style);

// Whether a question holds a cloze deletion ("{{c1::text}}"), which apply_card_markup makes
// cards of.
bool holds_cloze(const std::vector<SourceText>& question);

// The numbers of the cloze deletions ("{{c1::text}}", "{{c2::text::hint}}") a text holds.
std::set<int> cloze_numbers(const SourceText& text);
// The text as cloze card `number` shows it: that number's deletions as "[...]" (or "[hint]") on
// the question side, marked "【text】" on the answer side; every other deletion as its text.
SourceText cloze_side(const SourceText& text, int number, bool question);

// Every markup apply_line_markup undoes begins with "<" (a comment) or "[" (a sound, a reading,
// a formula): text without them has none.
constexpr bool begins_line_markup(char32_t c) {
  return c == U'<' || c == U'[';
}

// The markup of one card undone as apply_card_markup does, but for cloze deletions: for cards
// whose deletions were rendered already.
void apply_line_markup(Card& card, FuriganaStyle style);
// The same of one side's lines, question telling which side: a question that only sound filled
// (a listening card) would be empty, and the names of its sounds stand in it instead, as
// pictures' names do.
std::vector<SourceText> marked_up(std::vector<SourceText> lines, FuriganaStyle style,
                                  bool question);

// Turns the flash-card markup of every card of a deck into what a learner expects to see:
// "[sound:...]" references are removed (MEMORA plays no sound; a question that only sound
// filled shows "[音声 NAME]" instead, so that it is not empty), HTML comments go, furigana is
// written as style says, the markers of formulas ("[latex]", "[/latex]", "[$]", "[/$]", "[$$]",
// "[/$$]") go and their source stays, and a question holding cloze deletions ("{{c1::text}}",
// "{{c1::text::hint}}") becomes one card per cloze number: its question shows that number's
// deletions as "[...]" (or "[hint]") and the others as plain text, its answer the whole text
// with the deletions marked "【text】", followed by the card's own answer lines. Such a card keeps
// its text and gets its cloze numbers, in their order, for cloze_card; at most
// kMostClozeNumbers of them, with a warning for a card of more, whose other deletions stand as
// their text.
void apply_card_markup(Deck& deck, FuriganaStyle style);

// So many cloze numbers of one card make cards at most: each card of them holds the whole text.
constexpr std::size_t kMostClozeNumbers = 100;

// The card of cloze number number of a card that holds cloze deletions.
Card cloze_card(const Card& card, int number);

}  // namespace memora::import
