#include "import/markup/html_text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "import/markup/html_entities.hpp"

namespace memora::import {

namespace {

// Elements whose start and end break the line.
constexpr std::array<std::string_view, 33> kBlockElements = {
    "address", "article", "aside",    "blockquote", "center", "dd",     "details", "dir",  "div",
    "dl",      "dt",      "fieldset", "figcaption", "figure", "footer", "form",    "h1",   "h2",
    "h3",      "h4",      "h5",       "h6",         "header", "hr",     "li",      "main", "nav",
    "ol",      "p",       "pre",      "section",    "table",  "tr"};
// Elements that are dropped with what they hold.
constexpr std::array<std::string_view, 3> kHiddenElements = {"script", "style", "rp"};
// Further elements that alone mark a text as HTML.
constexpr std::array<std::string_view, 16> kInlineElements = {
    "a",    "b",  "br",   "code",   "em",  "font", "i",  "img",
    "ruby", "rt", "span", "strong", "sub", "sup",  "td", "u"};
// Elements that have no end tag: hiding one hides the tag alone.
constexpr std::array<std::string_view, 6> kVoidElements = {"br",    "hr",   "img",
                                                           "input", "meta", "wbr"};

// What html_to_text makes of an element, by its name: the lists above, and the elements it
// reads one by one.
enum ElementKind : unsigned {
  kBlock = 1u << 0,
  kHidden = 1u << 1,
  kInline = 1u << 2,
  kVoid = 1u << 3,
  kLineBreak = 1u << 4,  // br
  kPicture = 1u << 5,    // img
  kReading = 1u << 6,    // rt
  kPreformatted = 1u << 7,
  kListItem = 1u << 8,
  kCell = 1u << 9,  // td, th
};

// The kinds of the element of a name (lower case); 0 for one html_to_text does not know. Every
// tag of a text is looked up: the names are kept by their length, each compared from its first
// letter.
unsigned element_kinds(std::string_view name) {
  struct Known {
    std::string_view name;
    unsigned kinds;
  };
  constexpr std::size_t kLongest = 10;
  static const std::array<std::vector<Known>, kLongest + 1> known = [] {
    std::array<std::vector<Known>, kLongest + 1> by_length;
    auto add = [&](std::string_view element, unsigned kind) {
      std::vector<Known>& same = by_length[element.size()];
      auto found = std::find_if(same.begin(), same.end(),
                                [&](const Known& entry) { return entry.name == element; });
      if (found == same.end()) {
        same.push_back({element, kind});
      } else {
        found->kinds |= kind;
      }
    };
    for (std::string_view element : kBlockElements) add(element, kBlock);
    for (std::string_view element : kHiddenElements) add(element, kHidden);
    for (std::string_view element : kInlineElements) add(element, kInline);
    for (std::string_view element : kVoidElements) add(element, kVoid);
    add("br", kLineBreak);
    add("img", kPicture);
    add("rt", kReading);
    add("pre", kPreformatted);
    add("li", kListItem);
    add("td", kCell);
    add("th", kCell);
    return by_length;
  }();
  if (name.empty() || name.size() > kLongest) return 0;
  for (const Known& entry : known[name.size()]) {
    if (entry.name[0] != name[0]) continue;
    if (std::equal(name.begin() + 1, name.end(), entry.name.begin() + 1)) return entry.kinds;
  }
  return 0;
}

bool is_ascii_letter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

bool is_ascii_digit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

constexpr bool is_html_space(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\f';
}

// The HTML read as characters with their positions.
class CharacterHtml {
 public:
  explicit CharacterHtml(const SourceText& text) : text_(text) {}
  std::size_t size() const { return text_.size(); }
  char32_t code(std::size_t i) const { return text_[i].code; }
  SourcePosition at(std::size_t i) const { return text_[i].at; }
  const SourceChar* data() const { return text_.data(); }

 private:
  const SourceText& text_;
};

// The HTML read as its UTF-8 bytes, one at a time: all markup is ASCII, and no byte of a longer
// character is ever taken for it. Its characters have no positions.
class Utf8Html {
 public:
  explicit Utf8Html(std::string_view bytes) : bytes_(bytes) {}
  std::size_t size() const { return bytes_.size(); }
  char32_t code(std::size_t i) const { return static_cast<unsigned char>(bytes_[i]); }
  SourcePosition at(std::size_t) const { return {}; }
  const char* data() const { return bytes_.data(); }

 private:
  std::string_view bytes_;
};

struct Tag {
  std::string name;  // lower case
  bool closing = false;
  std::size_t attributes = 0;  // index of the character after the name
  std::size_t end = 0;         // index of the character after ">"
};

// The tag that begins at text[i] ("<"), when it is one: "<" and a letter, or "</" and a letter,
// up to the next ">" outside quoted attribute values.
template <class Html>
std::optional<Tag> tag_at(const Html& text, std::size_t i) {
  Tag tag;
  std::size_t j = i + 1;
  if (j < text.size() && text.code(j) == U'/') {
    tag.closing = true;
    ++j;
  }
  if (j >= text.size() || !is_ascii_letter(text.code(j))) return std::nullopt;
  while (j < text.size() && (is_ascii_letter(text.code(j)) || is_ascii_digit(text.code(j)))) {
    tag.name += static_cast<char>(ascii_lower(text.code(j)));
    ++j;
  }
  tag.attributes = j;
  char32_t quote = 0;
  for (; j < text.size(); ++j) {
    char32_t c = text.code(j);
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == U'"' || c == U'\'') {
      quote = c;
    } else if (c == U'>') {
      tag.end = j + 1;
      return tag;
    }
  }
  return std::nullopt;
}

// A character reference at text[i] ("&"): the character and the index after its ";".
struct Reference {
  char32_t code = 0;
  std::size_t end = 0;
};

bool is_valid_code_point(unsigned long code) {
  return code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

template <class Html>
std::optional<Reference> reference_at(const Html& text, std::size_t i) {
  constexpr std::size_t kLongestReference = 32;
  std::string body;
  std::size_t j = i + 1;
  for (; j < text.size() && j - i <= kLongestReference; ++j) {
    char32_t c = text.code(j);
    if (c == U';') break;
    if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != U'#') return std::nullopt;
    body += static_cast<char>(c);
  }
  if (j >= text.size() || text.code(j) != U';' || body.empty()) return std::nullopt;
  if (body[0] != '#') {
    std::optional<char32_t> code = named_entity(body);
    if (!code) return std::nullopt;
    return Reference{*code, j + 1};
  }
  bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
  std::string digits = body.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  for (char c : digits) {
    bool ok = hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                  : std::isdigit(static_cast<unsigned char>(c)) != 0;
    if (!ok) return std::nullopt;
  }
  unsigned long code = std::stoul(digits, nullptr, hex ? 16 : 10);
  if (!is_valid_code_point(code)) return std::nullopt;
  return Reference{static_cast<char32_t>(code), j + 1};
}

// Whether a character ends a run of text that html_to_text keeps as it is: the start of a tag or
// a reference, or white space, of which only the line end counts inside <pre>. Every character
// of a text is asked: the answers for ASCII are a table, of the characters out of <pre> and in.
bool ends_run(char32_t c, bool preformatted) {
  static constexpr std::array<std::array<bool, 128>, 2> kEnds = [] {
    std::array<std::array<bool, 128>, 2> ends{};
    for (char32_t code = 0; code < 128; ++code) {
      bool markup = code == U'<' || code == U'&';
      ends[0][code] = markup || is_html_space(code);
      ends[1][code] = markup || code == U'\n';
    }
    return ends;
  }();
  return c < 128 && kEnds[preformatted ? 1 : 0][c];
}

// Drops the blanks at the end of each line of a text, and its empty lines at the start and the
// end, in place and in one pass, whatever its units (characters or bytes): blank_before(text, end)
// gives the units of the blank that ends at end (0 for none), is_break tells a line break, and
// line_break(text, kept) the line break that goes after the kept text.
template <class Text, class BlankBefore, class IsBreak, class LineBreak>
void trim_lines(Text& text, BlankBefore blank_before, IsBreak is_break, LineBreak line_break) {
  std::size_t kept = 0;
  std::size_t line_start = 0;
  auto end_line = [&] {
    while (kept > line_start) {
      std::size_t blank = blank_before(text, kept);
      if (blank == 0 || kept - line_start < blank) return;
      kept -= blank;
    }
  };
  for (std::size_t i = 0;;) {
    // The line's units, moved to where the kept text ends when some were dropped before.
    auto next = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), is_break);
    auto end = static_cast<std::size_t>(next - text.begin());
    if (kept != i) {
      std::copy(text.begin() + static_cast<std::ptrdiff_t>(i), next,
                text.begin() + static_cast<std::ptrdiff_t>(kept));
    }
    kept += end - i;
    if (next == text.end()) break;
    i = end + 1;
    end_line();
    if (kept == 0) continue;  // an empty line at the start
    text[kept] = line_break(text, kept > line_start ? kept : 0);
    line_start = ++kept;
  }
  end_line();
  while (kept > 0 && is_break(text[kept - 1])) --kept;
  text.resize(kept);
}

// Where white space and line starts stand as a browser lays the text out, for a builder of
// either kind of text: whether a blank is pending, and whether the line has just begun.
struct Layout {
  bool at_line_start = true;
  bool pending_space = false;
};

// Collects the text as characters with their positions.
class TextBuilder {
 public:
  // The text is rarely longer than the HTML it comes from.
  explicit TextBuilder(std::size_t expected) { text_.reserve(expected); }
  void character(char32_t code, SourcePosition at) {
    begin_characters();
    text_.push_back({code, at});
  }
  // The characters from begin to end of html, none of them white space or markup, at once.
  void characters(const CharacterHtml& html, std::size_t begin, std::size_t end) {
    if (begin == end) return;
    begin_characters();
    text_.insert(text_.end(), html.data() + begin, html.data() + end);
  }
  void space(SourcePosition at) {
    if (!layout_.pending_space) space_at_ = at;
    layout_.pending_space = true;
  }
  void line_break(SourcePosition at) {
    text_.push_back({U'\n', at});
    layout_.at_line_start = true;
    layout_.pending_space = false;
  }
  // Breaks the line unless it has just been broken.
  void block_boundary(SourcePosition at) {
    if (!layout_.at_line_start) line_break(at);
  }
  // The text with each line's blanks at its end gone and without empty lines at its start and
  // end; a line break stands where join_lines would put it, at the end of the line before.
  SourceText finish() {
    trim_lines(
        text_,
        [](const SourceText& text, std::size_t end) -> std::size_t {
          return is_blank(text[end - 1].code) ? 1 : 0;
        },
        [](const SourceChar& c) { return c.code == U'\n'; },
        [](const SourceText& text, std::size_t end) {
          return SourceChar{U'\n', end > 0 ? text[end - 1].at : SourcePosition{}};
        });
    return std::move(text_);
  }

 private:
  void begin_characters() {
    if (layout_.pending_space && !layout_.at_line_start) text_.push_back({U' ', space_at_});
    layout_.pending_space = false;
    layout_.at_line_start = false;
  }

  SourceText text_;
  Layout layout_;
  SourcePosition space_at_;
};

// Collects the text as UTF-8 bytes, as TextBuilder collects its characters, into a string whose
// memory is used again from text to text.
class Utf8Builder {
 public:
  explicit Utf8Builder(std::string& text) : text_(text) { text_.clear(); }
  void character(char32_t code, SourcePosition) {
    begin_characters();
    if (code < 0x80) {
      text_.push_back(static_cast<char>(code));
    } else {
      text_ += to_utf8(code);
    }
  }
  void characters(const Utf8Html& html, std::size_t begin, std::size_t end) {
    if (begin == end) return;
    begin_characters();
    text_.append(html.data() + begin, end - begin);
  }
  void space(SourcePosition) { layout_.pending_space = true; }
  void line_break(SourcePosition) {
    text_.push_back('\n');
    layout_.at_line_start = true;
    layout_.pending_space = false;
  }
  void block_boundary(SourcePosition at) {
    if (!layout_.at_line_start) line_break(at);
  }
  // As TextBuilder::finish: a blank is a blank, a tab or the three bytes of an ideographic space.
  void finish() {
    trim_lines(
        text_,
        [](const std::string& text, std::size_t end) -> std::size_t {
          if (text[end - 1] == ' ' || text[end - 1] == '\t') return 1;
          return end >= 3 && text.compare(end - 3, 3, "\u3000") == 0 ? 3 : 0;
        },
        [](char c) { return c == '\n'; }, [](const std::string&, std::size_t) { return '\n'; });
  }

 private:
  void begin_characters() {
    if (layout_.pending_space && !layout_.at_line_start) text_.push_back(' ');
    layout_.pending_space = false;
    layout_.at_line_start = false;
  }

  std::string& text_;
  Layout layout_;
};

// The index after the end tag of a hidden element that starts before i, or the end of the text.
template <class Html>
std::size_t after_end_tag(const Html& text, std::size_t i, const std::string& name) {
  for (; i < text.size(); ++i) {
    if (text.code(i) != U'<') continue;
    std::optional<Tag> tag = tag_at(text, i);
    if (tag && tag->closing && tag->name == name) return tag->end;
  }
  return text.size();
}

// The index after a comment "<!-- ... -->" or a declaration "<!...>" that begins at i.
template <class Html>
std::size_t after_markup_declaration(const Html& text, std::size_t i) {
  bool comment = i + 3 < text.size() && text.code(i + 2) == U'-' && text.code(i + 3) == U'-';
  for (std::size_t j = comment ? i + 4 : i + 2; j < text.size(); ++j) {
    if (text.code(j) != U'>') continue;
    bool closes_comment = j >= i + 6 && text.code(j - 1) == U'-' && text.code(j - 2) == U'-';
    if (!comment || closes_comment) return j + 1;
  }
  return text.size();
}

// A part of the text, from begin to end.
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The value of attribute name (lower case) of a tag, without its quotes.
template <class Html>
Span attribute_value(const Html& text, const Tag& tag, std::string_view name) {
  std::size_t i = tag.attributes;
  std::size_t end = tag.end - 1;
  while (i < end) {
    while (i < end && (is_html_space(text.code(i)) || text.code(i) == U'/')) ++i;
    std::string key;
    while (i < end && text.code(i) != U'=' && !is_html_space(text.code(i)) &&
           text.code(i) != U'/') {
      key += static_cast<char>(text.code(i) < 0x80 ? ascii_lower(text.code(i)) : U'?');
      ++i;
    }
    while (i < end && is_html_space(text.code(i))) ++i;
    Span value{i, i};
    if (i < end && text.code(i) == U'=') {
      ++i;
      while (i < end && is_html_space(text.code(i))) ++i;
      char32_t quote =
          i < end && (text.code(i) == U'"' || text.code(i) == U'\'') ? text.code(i) : 0;
      if (quote != 0) ++i;
      value.begin = i;
      while (i < end && (quote != 0 ? text.code(i) != quote : !is_html_space(text.code(i)))) ++i;
      value.end = i;
      if (quote != 0 && i < end) ++i;
    }
    if (key == name) return value;
    if (key.empty() && value.begin == value.end) ++i;
  }
  return {};
}

// Whether a tag's style hides its element: "display:none" (any case, blanks allowed around the
// colon) among its declarations. A character beyond ASCII, one "?" or one for each of its bytes,
// is no part of either.
template <class Html>
bool hides_element(const Html& text, const Tag& tag) {
  std::string style;
  Span value = attribute_value(text, tag, "style");
  for (std::size_t k = value.begin; k < value.end; ++k) {
    char32_t c = text.code(k);
    if (!is_html_space(c)) style += static_cast<char>(c < 0x80 ? ascii_lower(c) : U'?');
  }
  for (std::size_t at = style.find("display:none"); at != std::string::npos;
       at = style.find("display:none", at + 1)) {
    std::size_t end = at + 12;
    bool starts = at == 0 || style[at - 1] == ';';
    bool ends = end == style.size() || style[end] == ';' || style[end] == '!';
    if (starts && ends) return true;
  }
  return false;
}

// The index after the end tag that closes the element whose start tag ends before i: elements
// of the same name inside it are counted, so that a hidden <div> holding <div>s goes whole.
template <class Html>
std::size_t after_element(const Html& text, std::size_t i, const std::string& name) {
  int depth = 1;
  for (; i < text.size(); ++i) {
    if (text.code(i) != U'<') continue;
    std::optional<Tag> tag = tag_at(text, i);
    if (!tag || tag->name != name) continue;
    depth += tag->closing ? -1 : 1;
    if (depth == 0) return tag->end;
    i = tag->end - 1;
  }
  return text.size();
}

// The last part of a picture's address: "media/x.jpg" is "x.jpg".
template <class Html>
Span picture_name(const Html& text, Span src) {
  std::size_t begin = src.end;
  while (begin > src.begin && text.code(begin - 1) != U'/' && text.code(begin - 1) != U'\\') {
    --begin;
  }
  return {begin, src.end};
}

// The text of html into builder.
template <class Html, class Builder>
void read_html(const Html& html, FuriganaStyle style, std::vector<SourcePosition>* pictures,
               Builder& builder) {
  int preformatted = 0;
  std::size_t i = 0;
  while (i < html.size()) {
    const char32_t c = html.code(i);
    const SourcePosition at = html.at(i);
    if (c == U'<' && i + 1 < html.size() && html.code(i + 1) == U'!') {
      i = after_markup_declaration(html, i);
      continue;
    }
    if (c == U'<') {
      if (std::optional<Tag> tag = tag_at(html, i)) {
        i = tag->end;
        const unsigned kinds = element_kinds(tag->name);
        if (!tag->closing && hides_element(html, *tag)) {
          if ((kinds & kVoid) == 0) i = after_element(html, i, tag->name);
          continue;
        }
        if (kinds & kLineBreak) {
          builder.line_break(at);
        } else if ((kinds & kPicture) && !tag->closing) {
          builder.character(U'[', at);
          for (char32_t code : std::u32string_view(U"画像")) builder.character(code, at);
          builder.space(at);
          Span name = picture_name(html, attribute_value(html, *tag, "src"));
          builder.characters(html, name.begin, name.end);
          builder.character(U']', at);
          if (pictures) pictures->push_back(at);
        } else if ((kinds & kReading) && style != FuriganaStyle::drop) {
          builder.character(tag->closing ? U')' : U'(', at);
        } else if ((kinds & kReading) && !tag->closing) {
          i = after_end_tag(html, i, tag->name);
        } else if (!tag->closing && (kinds & kHidden)) {
          i = after_end_tag(html, i, tag->name);
        } else if (kinds & kBlock) {
          builder.block_boundary(at);
          if (kinds & kPreformatted)
            preformatted = std::max(0, preformatted + (tag->closing ? -1 : 1));
          if ((kinds & kListItem) && !tag->closing) {
            builder.character(U'-', at);
            builder.space(at);
          }
        } else if ((kinds & kCell) && tag->closing) {
          builder.space(at);
        }
        continue;
      }
    }
    if (c == U'&') {
      if (std::optional<Reference> reference = reference_at(html, i)) {
        // A no-break space is a blank that white space does not swallow.
        builder.character(reference->code == U'\u00A0' ? U' ' : reference->code, at);
        i = reference->end;
        continue;
      }
    }
    // A run of characters that are neither markup nor white space is taken at once.
    std::size_t run = i;
    while (run < html.size() && !ends_run(html.code(run), preformatted > 0)) ++run;
    if (run > i) {
      builder.characters(html, i, run);
      i = run;
      continue;
    }
    if (preformatted > 0 && c == U'\n') {
      builder.line_break(at);
    } else if (preformatted == 0 && is_html_space(c)) {
      builder.space(at);
    } else {
      builder.character(c, at);
    }
    ++i;
  }
}

}  // namespace

SourceText html_to_text(const SourceText& html, FuriganaStyle style,
                        std::vector<SourcePosition>* pictures) {
  TextBuilder builder(html.size());
  read_html(CharacterHtml(html), style, pictures, builder);
  return builder.finish();
}

void html_to_utf8(std::string_view html, FuriganaStyle style, std::string& text) {
  Utf8Builder builder(text);
  read_html(Utf8Html(html), style, nullptr, builder);
  builder.finish();
}

bool looks_like_html(const SourceText& text) {
  CharacterHtml html(text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i].code == U'<') {
      std::optional<Tag> tag = tag_at(html, i);
      if (tag && (element_kinds(tag->name) & (kBlock | kInline | kHidden)) != 0) return true;
    } else if (text[i].code == U'&' && reference_at(html, i)) {
      return true;
    }
  }
  return false;
}

}  // namespace memora::import
