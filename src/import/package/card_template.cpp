/*
 * Renders one side of a flash card from a template format and a note's field values. parse_format
 * cuts the format into pieces that view the caller's text, resolve_names can then tie each name to
 * a field index or a built-in value, and render_side walks the pieces once with a stack of open
 * sections. A value passes through its filters before it is appended to the output, while names
 * the note type lacks and badly closed sections are gathered as problems and rendering goes on.
 * Only a broken limit or cloze text that cannot be read throws. Resolved indexes hold only for the
 * field list they were looked up in, so the values rendered must follow the same field order.
 */
#include "import/package/card_template.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

#include "import/markup/card_markup.hpp"
#include "import/source/findings.hpp"
#include "import/source/source_text.hpp"

namespace memora::import {

namespace {

// The result views the caller's text, so it must not outlive it. Text of blanks alone gives an
// empty view, which parse_format relies on to drop a tag such as "{{ }}".
std::string_view trimmed_view(std::string_view text) {
  std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which the
// bytes of UTF-8 characters beyond ASCII are where char is signed.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The text without its tags: what the text filter shows.
std::string without_tags(std::string_view html) {
  std::string out;
  // A ">" outside a tag is kept as text, while a "<" that is never closed drops everything after
  // it: "a > b<i>c</i>" gives "a > bc". Character references stay as written.
  bool in_tag = false;
  for (char c : html) {
    if (c == '<') {
      in_tag = true;
    } else if (c == '>' && in_tag) {
      in_tag = false;
    } else if (!in_tag) {
      out += c;
    }
  }
  return out;
}

// The readings of "漢字[かんじ]" notation: each reading in brackets belongs to the text before it
// back to a blank or the end of a tag; the blank that marks where the word begins goes.
enum class ReadingPart { ruby, reading, base };

std::string furigana(std::string_view text, ReadingPart part) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t open = text.find('[', i);
    // Without a "[" the search for "]" is skipped and close becomes npos too, so one test covers
    // both a missing bracket and an unclosed one. The rest is then copied unchanged.
    std::size_t close = open == std::string_view::npos ? open : text.find(']', open + 1);
    if (close == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    // The walk back stops at i, the end of the previous reading, so a word never reaches into text
    // already written. In "私は 漢字[かんじ]" it stops after the blank: "私は" is copied, the blank is
    // dropped, and the word is "漢字". All the bytes compared are ASCII, so no UTF-8 character is
    // split.
    std::size_t base = open;
    while (base > i && text[base - 1] != ' ' && text[base - 1] != '>') --base;
    std::size_t copy_end = base > i && text[base - 1] == ' ' ? base - 1 : base;
    out.append(text.substr(i, copy_end - i));
    std::string_view word = text.substr(base, open - base);
    std::string_view reading = text.substr(open + 1, close - open - 1);
    if (reading.rfind("sound:", 0) == 0) {  // a sound reference, no reading
      // Copying from copy_end puts back the blank and the word that were held out above, so a
      // sound reference leaves the text exactly as it was.
      out.append(text.substr(copy_end, close + 1 - copy_end));
    } else if (part == ReadingPart::ruby) {
      out += "<ruby><rb>" + std::string(word) + "</rb><rt>" + std::string(reading) + "</rt></ruby>";
    } else {
      out.append(part == ReadingPart::reading ? reading : word);
    }
    i = close + 1;
  }
  return out;
}

// The texts of the card's deletions, for the answer of a type-in cloze.
std::string cloze_answers(std::string_view text, int number) {
  // Takes the answer side of the cloze, where the deletions stand between 【 and 】, and joins what
  // the brackets hold: two deletions "a" and "b" give "a, b". Brackets written in the field itself
  // are read the same way.
  SourceText source;
  try {
    source = unpositioned(text);
  } catch (const FileRefused& refused) {
    // Text that cannot be read is reported as a refused template, so callers of the renderer have
    // one exception type to handle for it.
    throw TemplateRefused(refused.what());
  }
  std::string marked = to_utf8(cloze_side(source, number, false));
  std::string out;
  std::size_t i = 0;
  const std::string open = "【";
  const std::string close = "】";
  while ((i = marked.find(open, i)) != std::string::npos) {
    std::size_t end = marked.find(close, i);
    if (end == std::string::npos) break;
    if (!out.empty()) out += ", ";
    // The brackets take several bytes each in UTF-8, so their sizes are used to step over them.
    out += marked.substr(i + open.size(), end - i - open.size());
    i = end + close.size();
  }
  return out;
}

// The last level of a deck's full name: "Core 2k" of "Japanese::Core 2k".
std::string last_level(const std::string& deck) {
  std::size_t last = deck.rfind("::");
  return last == std::string::npos ? deck : deck.substr(last + 2);
}

// Splits "a:b:Name" into its filters (left to right) and the name.
void split_filters(std::string_view tag, std::vector<std::string>& filters, std::string& name) {
  // For "furigana: Text" the filters become {"furigana"} and the name "Text". Only filters are
  // lowered; the name keeps its case because fields are matched exactly.
  filters.clear();
  std::size_t start = 0;
  for (std::size_t colon; (colon = tag.find(':', start)) != std::string_view::npos;
       start = colon + 1) {
    filters.push_back(lower(trimmed_view(tag.substr(start, colon - start))));
  }
  name = std::string(trimmed_view(tag.substr(start)));
}

// What a name stands for among a note type's field names.
int name_source(const std::string& name, const std::vector<std::string>& field_names) {
  // Built-in names are tested first, so a field called "Tags" is hidden by the note's tags. Among
  // fields of equal name the first wins.
  if (name == "FrontSide") return kFrontSide;
  if (name == "Tags") return kTagsName;
  if (name == "Deck") return kDeckName;
  if (name == "Subdeck") return kSubdeckName;
  if (name == "Card") return kCardName;
  if (name == "Type") return kTypeName;
  for (std::size_t k = 0; k < field_names.size(); ++k) {
    if (field_names[k] == name) return static_cast<int>(k);
  }
  return kMissingName;
}

// Holds the state of rendering one side: the stack of open sections, the count of hidden ones and
// values made on demand. It keeps references to the values and the output, so both must outlive
// it.
class SideRenderer {
 public:
  SideRenderer(const TemplateValues& values, bool question, RenderedSide& side)
      : values_(values), question_(question), side_(side) {
    // The output may still hold the previous card's side, whose text, problems and cloze mark must
    // not carry over.
    side_.html.clear();
    side_.problems.clear();
    side_.cloze_shown = false;
  }

  void render(const ParsedFormat& format) {
    for (const TemplatePiece& piece : format) {
      if (piece.kind == 0) {
        emit(piece.text);
      } else {
        tag(piece);
      }
    }
    if (!open_sections_.empty()) {
      // Only the innermost section left open is named, even when several are.
      problem("{{#" + open_sections_.back().name + "}} is never closed");
    }
  }

 private:
  // A section remembers whether it was shown, so that its end tag lowers hidden_ only if its start
  // raised it.
  struct Section {
    std::string name;
    bool shown = true;
  };

  void emit(std::string_view text) {
    if (hidden_ > 0 || text.empty()) return;
    // Checked before appending, so the output never grows past the limit, not even for a moment.
    if (side_.html.size() + text.size() > kMostRenderedBytes) {
      throw TemplateRefused("renders to more than " + std::to_string(kMostRenderedBytes >> 20) +
                            " MB");
    }
    side_.html.append(text);
  }

  void problem(const std::string& text) {
    // A format may use the same missing name many times; each message is kept once, in the order
    // first met.
    if (std::find(side_.problems.begin(), side_.problems.end(), text) == side_.problems.end()) {
      side_.problems.push_back(text);
    }
  }

  void tag(const TemplatePiece& piece) {
    char kind = piece.kind;
    const std::string& name = piece.name;
    if (kind == '#' || kind == '^') {
      // Tested before the push, so hidden sections count towards the depth too.
      if (open_sections_.size() >= kMostSectionDepth) {
        throw TemplateRefused("sections nest deeper than " + std::to_string(kMostSectionDepth));
      }
      const std::string* value = lookup(piece);
      // A name the note type lacks counts as empty: "#" then hides its content and "^" shows it.
      bool empty = !value || field_is_empty(*value);
      bool shown = kind == '#' ? !empty : empty;
      open_sections_.push_back({name, shown});
      // A counter rather than a flag, because sections nest: with a hidden section inside another
      // the count is 2, and closing the inner one leaves 1, so the outer still hides its text.
      if (!shown) ++hidden_;
      return;
    }
    if (kind == '/') {
      if (open_sections_.empty() || open_sections_.back().name != name) {
        // An end tag that does not match the innermost section is reported and otherwise ignored.
        // The stack stays as it is, so that section keeps hiding or showing what follows.
        problem("{{/" + name + "}} closes no open section");
        return;
      }
      if (!open_sections_.back().shown) --hidden_;
      open_sections_.pop_back();
      return;
    }
    if (kind == '!') return;  // comments and the like
    // Returning before the lookup means a missing field inside a hidden section is not reported,
    // unlike the name of a section tag, which is looked up even there.
    if (hidden_ > 0) return;
    const std::vector<std::string>& filters = piece.filters;
    bool typed = std::find(filters.begin(), filters.end(), "type") != filters.end();
    bool cloze = std::find(filters.begin(), filters.end(), "cloze") != filters.end();
    const std::string* value = lookup(piece);
    if (!value) return;
    if (typed) {  // a type-in box: the answer side shows what was to be typed
      // The type filter takes precedence over the others: besides it only cloze has an effect,
      // whatever their order.
      if (!question_) emit(cloze ? cloze_answers(*value, values_.cloze_number) : *value);
      return;
    }
    if (filters.empty()) {
      emit(*value);
      return;
    }
    std::string text = *value;
    // The filter nearest the name works first: "text:furigana:Word" builds the ruby tags and then
    // strips them again.
    for (auto filter = filters.rbegin(); filter != filters.rend(); ++filter) {
      text = filtered(*filter, std::move(text));
    }
    emit(text);
  }

  std::string filtered(const std::string& filter, std::string text) {
    if (filter == "text") return without_tags(text);
    if (filter == "furigana") return furigana(text, ReadingPart::ruby);
    if (filter == "kana") return furigana(text, ReadingPart::reading);
    if (filter == "kanji") return furigana(text, ReadingPart::base);
    if (filter == "cloze") {
      SourceText source;
      try {
        source = unpositioned(text);
      } catch (const FileRefused& refused) {
        throw TemplateRefused(refused.what());
      }
      // Set when the text holds a deletion of this card's number. It is never set back during a
      // side, so one such field among several is enough.
      if (cloze_numbers(source).count(values_.cloze_number) > 0) side_.cloze_shown = true;
      return to_utf8(cloze_side(source, values_.cloze_number, question_));
    }
    // Matches by prefix, so a filter that carries more after "tts", such as a language, is
    // silenced as well.
    if (filter.rfind("tts", 0) == 0) return {};
    return text;  // hint, and filters of other names, show the text as it is
  }

  // The value a piece's name stands for, or nothing (named in problems) when the note type
  // lacks it.
  const std::string* lookup(const TemplatePiece& piece) {
    // The pointer returned leads into values_ or into this renderer and is valid only while both
    // live. field_names is read only for a name not yet resolved.
    int source =
        piece.source != kUnresolved ? piece.source : name_source(piece.name, *values_.field_names);
    switch (source) {
      case kFrontSide:
        return values_.front_side ? &*values_.front_side : &nothing_;
      case kTagsName:
        if (!tags_) tags_ = std::string(trimmed_view(values_.tags));
        return &*tags_;
      case kDeckName:
        return &values_.deck;
      case kSubdeckName:
        if (!subdeck_) subdeck_ = last_level(values_.deck);
        return &*subdeck_;
      case kCardName:
        return &values_.card;
      case kTypeName:
        return &values_.note_type;
      case kMissingName:
        problem("no field \"" + piece.name + "\"");
        return nullptr;
      default: {
        auto k = static_cast<std::size_t>(source);
        // A note with fewer values than its type has fields renders the missing ones as empty,
        // without a problem.
        return k < values_.fields->size() ? &(*values_.fields)[k] : &nothing_;
      }
    }
  }

  const TemplateValues& values_;
  bool question_;
  RenderedSide& side_;
  std::optional<std::string> tags_;     // trimmed, made when asked for
  std::optional<std::string> subdeck_;  // the deck's last level, made when asked for
  const std::string nothing_;
  std::vector<Section> open_sections_;
  std::size_t hidden_ = 0;  // open sections that hide what they hold
};

// The piece a tag's content stands for: a section's start or end with its name, a value with its
// filters and name, or nothing to show (a comment, a partial, a change of delimiters).
TemplatePiece tag_piece(std::string_view content) {
  TemplatePiece piece;
  // The content must not be empty, since its first character is read; parse_format drops empty
  // tags before calling this.
  char kind = content.front();
  if (kind == '#' || kind == '^' || kind == '/') {
    piece.kind = kind;
    piece.name = std::string(trimmed_view(content.substr(1)));
  } else if (kind == '!' || kind == '=' || kind == '>') {
    piece.kind = '!';
  } else {
    piece.kind = 'v';
    split_filters(content, piece.filters, piece.name);
  }
  return piece;
}

}  // namespace

ParsedFormat parse_format(std::string_view format) {
  ParsedFormat pieces;
  auto text = [&](std::string_view piece) {
    // Kind 0 marks plain text. The piece's source keeps its default, kUnresolved, which the
    // renderer never looks at for text.
    if (!piece.empty()) pieces.push_back({piece, 0, {}, {}});
  };
  std::size_t i = 0;
  while (i < format.size()) {
    std::size_t open = format.find("{{", i);
    if (open == std::string_view::npos) {
      text(format.substr(i));
      break;
    }
    std::size_t close = format.find("}}", open + 2);
    if (close == std::string_view::npos) {
      // A "{{" without "}}" after it is no tag, so the rest of the format, braces included, is
      // shown as text.
      text(format.substr(i));
      break;
    }
    text(format.substr(i, open - i));
    std::string_view content = trimmed_view(format.substr(open + 2, close - open - 2));
    if (!content.empty()) pieces.push_back(tag_piece(content));
    i = close + 2;
  }
  return pieces;
}

void resolve_names(ParsedFormat& format, const std::vector<std::string>& field_names) {
  for (TemplatePiece& piece : format) {
    // Text and "!" pieces have no name and are passed over. An end tag is too, as it is matched by
    // its name against the open section.
    if (piece.kind == '#' || piece.kind == '^' || piece.kind == 'v') {
      piece.source = name_source(piece.name, field_names);
    }
  }
}

void render_side(const ParsedFormat& format, const TemplateValues& values, bool question,
                 RenderedSide& side) {
  SideRenderer(values, question, side).render(format);
}

RenderedSide render_side(const ParsedFormat& format, const TemplateValues& values, bool question) {
  RenderedSide side;
  render_side(format, values, question, side);
  return side;
}

RenderedSide render_side(std::string_view format, const TemplateValues& values, bool question) {
  // The parsed pieces view format, which lives until the rendering is done.
  return render_side(parse_format(format), values, question);
}

bool field_is_empty(std::string_view html) {
  std::size_t i = 0;
  while (i < html.size()) {
    char c = html[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '<') return false;
    std::size_t end = html.find('>', i);
    if (end == std::string_view::npos) return false;
    // Reduces a tag to its bare name: "</DIV>" gives "div", and "br/" or "br class=x" gives "br".
    // Any other tag, such as an image, makes the field count as filled, as does "&nbsp;".
    std::string name = lower(html.substr(i + 1, end - i - 1));
    if (!name.empty() && name.front() == '/') name.erase(0, 1);
    name = name.substr(0, name.find_first_of(" \t\r\n/"));
    if (name != "br" && name != "div") return false;
    i = end + 1;
  }
  return true;
}

std::string_view answer_proper(std::string_view answer_html) {
  auto lower_at = [&](std::size_t i) { return static_cast<char>(ascii_lower(answer_html[i])); };
  for (std::size_t at = answer_html.find('<'); at != std::string_view::npos;
       at = answer_html.find('<', at + 1)) {
    // The size test comes first because the two characters after "<" are read next; a "<" at the
    // very end is passed over.
    if (at + 3 > answer_html.size() || lower_at(at + 1) != 'h' || lower_at(at + 2) != 'r') continue;
    std::size_t end = answer_html.find('>', at);
    if (end == std::string_view::npos) break;
    // "id=answer" among the tag's characters once quotes, blanks and slashes are left out. No
    // character of it comes twice, so a mismatch begins the match again at that character.
    constexpr std::string_view kRule = "id=answer";
    std::size_t matched = 0;
    for (std::size_t i = at + 3; i < end && matched < kRule.size(); ++i) {
      char c = lower_at(i);
      if (c == '"' || c == '\'' || c == ' ' || c == '/') continue;
      matched = c == kRule[matched] ? matched + 1 : (c == kRule[0] ? 1 : 0);
    }
    // A rule without the id does not end the search, so an earlier plain "<hr>" in the answer is
    // stepped over.
    if (matched == kRule.size()) return answer_html.substr(end + 1);
  }
  return answer_html;
}

}  // namespace memora::import
