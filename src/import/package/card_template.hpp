#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace memora::import {

// Sections nest at most this deep: real templates nest two or three.
inline constexpr std::size_t kMostSectionDepth = 100;
// A side of a card renders to at most this many bytes (far more than one question can show).
inline constexpr std::size_t kMostRenderedBytes = 32u << 20;

// What a card's template is rendered with: the note's fields (UTF-8 HTML) under the note type's
// field names, and the names every template knows (FrontSide, Tags, Deck, ...).
struct TemplateValues {
  const std::vector<std::string>* field_names = nullptr;
  const std::vector<std::string>* fields = nullptr;
  std::string tags;       // the note's tags, blank-separated
  std::string deck;       // the deck's full name, "Japanese::Core 2k"
  std::string card;       // the template's name
  std::string note_type;  // the note type's name
  int cloze_number = 0;   // the card's cloze number; 0 for a card of a standard note type
  std::optional<std::string> front_side;  // the rendered question, on the answer side
};

// A side rendered, and what the template asked for that the note lacks.
struct RenderedSide {
  std::string html;
  std::vector<std::string> problems;  // a field the note type does not have, a section not closed
  bool cloze_shown = false;           // a {{cloze:...}} filter met a deletion of the card's number
};

// A template that cannot be rendered at all: sections nested too deep, a side too large, a field
// for the cloze filter that is not UTF-8.
class TemplateRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A format read into its pieces once, for rendering it for many cards: the text between its tags
// (views of the format, which must outlive it) and each tag split into its kind, name and filters.
struct TemplatePiece {
  std::string_view text;  // text shown as it is, when kind is 0
  char kind = 0;          // '#', '^', '/' for sections, '!' for what shows nothing, 'v' a value
  std::string name;       // trimmed
  std::vector<std::string> filters;  // lower case, left to right
  // What name stands for among one note type's names, once resolve_names has looked it up: a
  // field (its index, from 0) or a NameSource; looked up at each rendering while kUnresolved.
  int source = -1;
};
// What a name stands for besides a field.
enum NameSource : int {
  kUnresolved = -1,
  kFrontSide = -2,
  kTagsName = -3,
  kDeckName = -4,
  kSubdeckName = -5,
  kCardName = -6,
  kTypeName = -7,
  kMissingName = -8,  // a name the note type lacks
};
using ParsedFormat = std::vector<TemplatePiece>;
ParsedFormat parse_format(std::string_view format);
// Looks up once what each name of a format stands for among a note type's field names: a format
// rendered for the cards of many notes of the type looks no name up again.
void resolve_names(ParsedFormat& format, const std::vector<std::string>& field_names);

// Renders a question or answer format: "{{Field}}" is the field's value; "{{#Field}}...
// {{/Field}}" shows what it holds when the field is not empty, "{{^Field}}...{{/Field}}" when it
// is (a field is empty when it holds only white space, <br> and <div> tags); the built-in names
// FrontSide, Tags, Deck, Subdeck, Card, Type; filters before the name, applied right to left:
// text (HTML removed), furigana, kana, kanji (on "漢字[かんじ]": ruby, the reading, the kanji),
// cloze (the card's deletions hidden on the question side), hint (the field as it is), type (a
// type-in box: nothing on the question side, the field, or with cloze the card's deletions, on the
// answer side) and tts (speech: nothing); a filter of another name passes the text on. A name
// the note type lacks renders nothing and is named in problems. The template is read once, from
// left to right, with a stack of its open sections. Throws TemplateRefused.
RenderedSide render_side(std::string_view format, const TemplateValues& values, bool question);
// The same for a format read once (its names resolved for values' field names, or not at all).
RenderedSide render_side(const ParsedFormat& format, const TemplateValues& values, bool question);
// The same into side, whose memory is used again from card to card.
void render_side(const ParsedFormat& format, const TemplateValues& values, bool question,
                 RenderedSide& side);

// Whether a field counts as empty for a section.
bool field_is_empty(std::string_view html);

// The answer proper: what follows "<hr id=answer>" (any quoting, any case) in the rendered answer,
// or the whole answer when it has no such rule.
std::string_view answer_proper(std::string_view answer_html);

}  // namespace memora::import
