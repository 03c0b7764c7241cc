#include "import/markup/html_text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>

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

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool is_ascii_letter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

bool is_ascii_digit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

bool is_html_space(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\f';
}

struct Tag {
  std::string name;  // lower case
  bool closing = false;
  std::size_t attributes = 0;  // index of the character after the name
  std::size_t end = 0;         // index of the character after ">"
};

// The tag that begins at text[i] ("<"), when it is one: "<" and a letter, or "</" and a letter,
// up to the next ">" outside quoted attribute values.
std::optional<Tag> tag_at(const SourceText& text, std::size_t i) {
  Tag tag;
  std::size_t j = i + 1;
  if (j < text.size() && text[j].code == U'/') {
    tag.closing = true;
    ++j;
  }
  if (j >= text.size() || !is_ascii_letter(text[j].code)) return std::nullopt;
  while (j < text.size() && (is_ascii_letter(text[j].code) || is_ascii_digit(text[j].code))) {
    tag.name += static_cast<char>(ascii_lower(text[j].code));
    ++j;
  }
  tag.attributes = j;
  char32_t quote = 0;
  for (; j < text.size(); ++j) {
    char32_t c = text[j].code;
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

std::optional<Reference> reference_at(const SourceText& text, std::size_t i) {
  constexpr std::size_t kLongestReference = 32;
  std::string body;
  std::size_t j = i + 1;
  for (; j < text.size() && j - i <= kLongestReference; ++j) {
    char32_t c = text[j].code;
    if (c == U';') break;
    if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != U'#') return std::nullopt;
    body += static_cast<char>(c);
  }
  if (j >= text.size() || text[j].code != U';' || body.empty()) return std::nullopt;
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
// a reference, or white space, of which only the line end counts inside <pre>.
bool ends_run(char32_t c, bool preformatted) {
  return c == U'<' || c == U'&' || (preformatted ? c == U'\n' : is_html_space(c));
}

// Collects the text, keeping track of white space and line starts as a browser lays them out.
class TextBuilder {
 public:
  // The text is rarely longer than the HTML it comes from.
  explicit TextBuilder(std::size_t expected) { text_.reserve(expected); }
  void character(char32_t code, SourcePosition at) {
    if (pending_space_ && !at_line_start_) text_.push_back({U' ', space_at_});
    pending_space_ = false;
    text_.push_back({code, at});
    at_line_start_ = false;
  }
  // The characters from begin to end, none of them white space or markup, at once.
  void characters(const SourceChar* begin, const SourceChar* end) {
    if (begin == end) return;
    if (pending_space_ && !at_line_start_) text_.push_back({U' ', space_at_});
    pending_space_ = false;
    text_.insert(text_.end(), begin, end);
    at_line_start_ = false;
  }
  void space(SourcePosition at) {
    if (!pending_space_) space_at_ = at;
    pending_space_ = true;
  }
  void line_break(SourcePosition at) {
    text_.push_back({U'\n', at});
    at_line_start_ = true;
    pending_space_ = false;
  }
  // Breaks the line unless it has just been broken.
  void block_boundary(SourcePosition at) {
    if (!at_line_start_) line_break(at);
  }
  // The text with each line's blanks at its end gone and without empty lines at its start and
  // end, made in place in one pass; a line break stands where join_lines would put it, at the end
  // of the line before.
  SourceText finish() {
    std::size_t kept = 0;
    std::size_t line_start = 0;
    auto end_line = [&] {
      while (kept > line_start && is_blank(text_[kept - 1].code)) --kept;
    };
    const auto line_end = [](const SourceChar& c) { return c.code == U'\n'; };
    for (std::size_t i = 0;;) {
      // The line's characters, moved to where the kept text ends when some were dropped before.
      auto next =
          std::find_if(text_.begin() + static_cast<std::ptrdiff_t>(i), text_.end(), line_end);
      auto end = static_cast<std::size_t>(next - text_.begin());
      if (kept != i) {
        std::copy(text_.begin() + static_cast<std::ptrdiff_t>(i), next,
                  text_.begin() + static_cast<std::ptrdiff_t>(kept));
      }
      kept += end - i;
      if (next == text_.end()) break;
      i = end + 1;
      end_line();
      if (kept == 0) continue;  // an empty line at the start
      SourcePosition at = kept > line_start ? text_[kept - 1].at : SourcePosition{};
      text_[kept++] = {U'\n', at};
      line_start = kept;
    }
    end_line();
    while (kept > 0 && text_[kept - 1].code == U'\n') --kept;
    text_.resize(kept);
    return std::move(text_);
  }

 private:
  SourceText text_;
  bool at_line_start_ = true;
  bool pending_space_ = false;
  SourcePosition space_at_;
};

// The index after the end tag of a hidden element that starts before i, or the end of the text.
std::size_t after_end_tag(const SourceText& text, std::size_t i, const std::string& name) {
  for (; i < text.size(); ++i) {
    if (text[i].code != U'<') continue;
    std::optional<Tag> tag = tag_at(text, i);
    if (tag && tag->closing && tag->name == name) return tag->end;
  }
  return text.size();
}

// The index after a comment "<!-- ... -->" or a declaration "<!...>" that begins at i.
std::size_t after_markup_declaration(const SourceText& text, std::size_t i) {
  bool comment = i + 3 < text.size() && text[i + 2].code == U'-' && text[i + 3].code == U'-';
  for (std::size_t j = comment ? i + 4 : i + 2; j < text.size(); ++j) {
    if (text[j].code != U'>') continue;
    bool closes_comment = j >= i + 6 && text[j - 1].code == U'-' && text[j - 2].code == U'-';
    if (!comment || closes_comment) return j + 1;
  }
  return text.size();
}

// The value of attribute name (lower case) of a tag, without its quotes.
SourceText attribute_value(const SourceText& text, const Tag& tag, std::string_view name) {
  std::size_t i = tag.attributes;
  std::size_t end = tag.end - 1;
  while (i < end) {
    while (i < end && (is_html_space(text[i].code) || text[i].code == U'/')) ++i;
    std::string key;
    while (i < end && text[i].code != U'=' && !is_html_space(text[i].code) &&
           text[i].code != U'/') {
      key += static_cast<char>(text[i].code < 0x80 ? ascii_lower(text[i].code) : U'?');
      ++i;
    }
    while (i < end && is_html_space(text[i].code)) ++i;
    SourceText value;
    if (i < end && text[i].code == U'=') {
      ++i;
      while (i < end && is_html_space(text[i].code)) ++i;
      char32_t quote =
          i < end && (text[i].code == U'"' || text[i].code == U'\'') ? text[i].code : 0;
      if (quote != 0) ++i;
      while (i < end && (quote != 0 ? text[i].code != quote : !is_html_space(text[i].code))) {
        value.push_back(text[i++]);
      }
      if (quote != 0 && i < end) ++i;
    }
    if (key == name) return value;
    if (key.empty() && value.empty()) ++i;
  }
  return {};
}

// Whether a tag's style hides its element: "display:none" (any case, blanks allowed around the
// colon) among its declarations.
bool hides_element(const SourceText& text, const Tag& tag) {
  std::string style;
  for (const SourceChar& c : attribute_value(text, tag, "style")) {
    if (!is_html_space(c.code))
      style += static_cast<char>(c.code < 0x80 ? ascii_lower(c.code) : U'?');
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
std::size_t after_element(const SourceText& text, std::size_t i, const std::string& name) {
  int depth = 1;
  for (; i < text.size(); ++i) {
    if (text[i].code != U'<') continue;
    std::optional<Tag> tag = tag_at(text, i);
    if (!tag || tag->name != name) continue;
    depth += tag->closing ? -1 : 1;
    if (depth == 0) return tag->end;
    i = tag->end - 1;
  }
  return text.size();
}

// Elements that have no end tag: hiding one hides the tag alone.
constexpr std::array<std::string_view, 6> kVoidElements = {"br",    "hr",   "img",
                                                           "input", "meta", "wbr"};

// The last part of a picture's address: "media/x.jpg" is "x.jpg".
SourceText picture_name(const SourceText& src) {
  std::size_t begin = src.size();
  while (begin > 0 && src[begin - 1].code != U'/' && src[begin - 1].code != U'\\') --begin;
  return SourceText(src.begin() + static_cast<std::ptrdiff_t>(begin), src.end());
}

}  // namespace

SourceText html_to_text(const SourceText& html, FuriganaStyle style,
                        std::vector<SourcePosition>* pictures) {
  TextBuilder builder(html.size());
  int preformatted = 0;
  std::size_t i = 0;
  while (i < html.size()) {
    const SourceChar& c = html[i];
    if (c.code == U'<' && i + 1 < html.size() && html[i + 1].code == U'!') {
      i = after_markup_declaration(html, i);
      continue;
    }
    if (c.code == U'<') {
      if (std::optional<Tag> tag = tag_at(html, i)) {
        i = tag->end;
        if (!tag->closing && hides_element(html, *tag)) {
          if (!one_of(kVoidElements, tag->name)) i = after_element(html, i, tag->name);
          continue;
        }
        if (tag->name == "br") {
          builder.line_break(c.at);
        } else if (tag->name == "img" && !tag->closing) {
          builder.character(U'[', c.at);
          for (char32_t code : std::u32string_view(U"画像")) builder.character(code, c.at);
          builder.space(c.at);
          for (const SourceChar& name : picture_name(attribute_value(html, *tag, "src"))) {
            builder.character(name.code, name.at);
          }
          builder.character(U']', c.at);
          if (pictures) pictures->push_back(c.at);
        } else if (tag->name == "rt" && style != FuriganaStyle::drop) {
          builder.character(tag->closing ? U')' : U'(', c.at);
        } else if (tag->name == "rt" && !tag->closing) {
          i = after_end_tag(html, i, tag->name);
        } else if (!tag->closing && one_of(kHiddenElements, tag->name)) {
          i = after_end_tag(html, i, tag->name);
        } else if (one_of(kBlockElements, tag->name)) {
          builder.block_boundary(c.at);
          if (tag->name == "pre")
            preformatted = std::max(0, preformatted + (tag->closing ? -1 : 1));
          if (tag->name == "li" && !tag->closing) {
            builder.character(U'-', c.at);
            builder.space(c.at);
          }
        } else if ((tag->name == "td" || tag->name == "th") && tag->closing) {
          builder.space(c.at);
        }
        continue;
      }
    }
    if (c.code == U'&') {
      if (std::optional<Reference> reference = reference_at(html, i)) {
        // A no-break space is a blank that white space does not swallow.
        builder.character(reference->code == U'\u00A0' ? U' ' : reference->code, c.at);
        i = reference->end;
        continue;
      }
    }
    // A run of characters that are neither markup nor white space is taken at once.
    std::size_t run = i;
    while (run < html.size() && !ends_run(html[run].code, preformatted > 0)) ++run;
    if (run > i) {
      builder.characters(html.data() + i, html.data() + run);
      i = run;
      continue;
    }
    if (preformatted > 0 && c.code == U'\n') {
      builder.line_break(c.at);
    } else if (preformatted == 0 && is_html_space(c.code)) {
      builder.space(c.at);
    } else {
      builder.character(c.code, c.at);
    }
    ++i;
  }
  return builder.finish();
}

bool looks_like_html(const SourceText& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i].code == U'<') {
      std::optional<Tag> tag = tag_at(text, i);
      if (tag && (one_of(kBlockElements, tag->name) || one_of(kInlineElements, tag->name) ||
                  one_of(kHiddenElements, tag->name)))
        return true;
    } else if (text[i].code == U'&' && reference_at(text, i)) {
      return true;
    }
  }
  return false;
}

}  // namespace memora::import
