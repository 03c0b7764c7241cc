#include "import/readers/delimited_reader.hpp"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

#include "encoding/utf8.hpp"
#include "import/source/findings.hpp"

namespace memora::import {

namespace {

// Characters of a text already decoded, one at a time.
class TextSource {
 public:
  explicit TextSource(const SourceText& text) : text_(text) {}
  bool next(SourceChar& c) {
    if (i_ == text_.size()) return false;
    c = text_[i_++];
    return true;
  }
  SourcePosition position() const { return i_ < text_.size() ? text_[i_].at : SourcePosition{}; }
  void append_run(SourceText&, char, char) {}  // a few names: one at a time will do

 private:
  const SourceText& text_;
  std::size_t i_ = 0;
};

// The rows of the characters of source (a Utf8Reader or a TextSource).
template <class Source>
std::vector<Record> rows_of(Source& source, char32_t separator) {
  std::vector<Record> records;
  Record record;
  // The field being read; each field is copied out at its own size, so that the rows of a
  // whole file hold no spare capacity.
  SourceText field;
  bool in_record = false;
  bool quoted = false;
  SourcePosition opening_quote;

  auto end_field = [&] {
    record.fields.emplace_back(field.begin(), field.end());
    field.clear();
  };
  auto end_record = [&] {
    end_field();
    records.push_back(std::move(record));
    record = Record{};
    in_record = false;
  };

  SourceChar c;
  SourceChar ahead;
  bool has_ahead = false;
  auto take = [&](SourceChar& into) {
    if (!has_ahead) return source.next(into);
    into = ahead;
    has_ahead = false;
    return true;
  };
  // What ends a run of text that is the field's whatever it holds: a quote, and outside quotes
  // the separator (line ends end every run). A separator beyond ASCII is met one at a time.
  auto ascii_separator = static_cast<char>(separator);
  bool runs = separator < 0x80;
  for (;;) {
    if (!has_ahead && runs) {
      std::size_t before = field.size();
      SourcePosition at = source.position();
      source.append_run(field, '"', quoted ? '"' : ascii_separator);
      if (field.size() > before && !in_record) {
        in_record = true;
        record.at = at;
      }
    }
    if (!take(c)) break;
    if (!in_record) {
      in_record = true;
      record.at = c.at;
    }
    if (quoted) {
      if (c.code != U'"') {
        field.push_back(c);
      } else if (!take(ahead)) {
        quoted = false;
      } else if (ahead.code == U'"') {
        field.push_back(c);
      } else {
        quoted = false;
        has_ahead = true;
      }
    } else if (c.code == separator) {
      end_field();
    } else if (c.code == U'\n') {
      end_record();
    } else if (c.code == U'"' && field.empty()) {
      quoted = true;
      opening_quote = c.at;
    } else {
      field.push_back(c);
    }
  }
  if (quoted) {
    throw FileRefused(opening_quote, "the quoted field that begins here has no closing quote");
  }
  if (in_record) end_record();
  return records;
}

}  // namespace

std::vector<Record> read_delimited(const SourceText& text, char32_t separator) {
  TextSource source(text);
  return rows_of(source, separator);
}

std::vector<Record> read_delimited(Utf8Reader reader, char32_t separator) {
  return rows_of(reader, separator);
}

namespace {

// Whether bytes are all UTF-8 as the reader of characters (Utf8Reader) accepts it: ASCII eight
// bytes at a time, other characters one at a time.
bool is_utf8_as_read(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  auto size = static_cast<int32_t>(bytes.size());
  int32_t i = 0;
  while (i < size) {
    if (size - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, data + i, sizeof word);
      if ((word & 0x8080808080808080u) == 0) {
        i += 8;
        continue;
      }
    }
    if (data[i] < 0x80) {
      ++i;
    } else if (data[i] < 0xF0) {
      // A run of kana and kanji is checked without decoding it.
      const auto plain_three_bytes = [&] {
        return starts_with_plain_three_byte_character(data + i, static_cast<std::size_t>(size - i));
      };
      if (plain_three_bytes()) {
        do i += 3;
        while (i < size && plain_three_bytes());
        continue;
      }
      std::optional<Utf8Character> character = decode_utf8_character(
          std::string_view(bytes.data() + i, static_cast<std::size_t>(size - i)));
      if (!character) return false;
      i += static_cast<int32_t>(character->length);
    } else {
      UChar32 code;
      U8_NEXT(data, i, size, code);
      if (code < 0) return false;
    }
  }
  return true;
}

// The characters of UTF-8 bytes: every byte that is not a continuation byte begins one.
int characters_in(std::string_view bytes) {
  int count = 0;
  for (char byte : bytes) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

// Where the line that begins at begin ends: at its CR or LF.
std::size_t line_end(std::string_view bytes, std::size_t begin, bool carriage_returns) {
  if (!carriage_returns) return bytes.find('\n', begin);
  while (begin < bytes.size() && bytes[begin] != '\n' && bytes[begin] != '\r') ++begin;
  return begin < bytes.size() ? begin : std::string_view::npos;
}

}  // namespace

std::optional<std::vector<PlainRecord>> read_plain_rows(std::string_view bytes, SourcePosition at,
                                                        char separator) {
  if (!is_utf8_as_read(bytes)) return std::nullopt;
  bool carriage_returns = bytes.find('\r') != std::string_view::npos;
  std::size_t line_ends = 0;
  for (char byte : bytes) line_ends += byte == '\n' || byte == '\r';
  std::vector<PlainRecord> records;
  records.reserve(line_ends + 1);  // a row for each line end, at most: never copied to grow
  std::size_t width = 0;
  std::size_t begin = 0;
  while (begin < bytes.size()) {
    std::size_t end = line_end(bytes, begin, carriage_returns);
    std::string_view line = bytes.substr(begin, end == std::string_view::npos ? end : end - begin);
    PlainRecord& record = records.emplace_back(PlainRecord{{}, at});
    record.fields.reserve(width);  // as many fields as the row before, most likely
    int column = at.column;
    for (std::size_t field_begin = 0;;) {
      std::size_t field_end = 0;
      if (field_begin < line.size() && line[field_begin] == '"') {
        // A quoted field is taken in place when it is the text between its quotes: closed on its
        // line, no quote inside (a doubled one stands for one), the separator or the line's end
        // right after it. Any other is read as characters.
        std::size_t closing = line.find('"', field_begin + 1);
        if (closing == std::string_view::npos) return std::nullopt;
        field_end = closing + 1;
        if (field_end < line.size() && line[field_end] != separator) return std::nullopt;
        std::string_view field = line.substr(field_begin + 1, closing - field_begin - 1);
        record.fields.push_back({field, {at.line, column + 1}});
        column += characters_in(field) + 2;
      } else {
        field_end = line.find(separator, field_begin);
        std::string_view field = line.substr(field_begin, field_end - field_begin);
        record.fields.push_back({field, {at.line, column}});
        column += characters_in(field);
      }
      if (field_end >= line.size()) break;
      column += 1;
      field_begin = field_end + 1;
    }
    width = record.fields.size();
    if (end == std::string_view::npos) break;
    begin = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    at = {at.line + 1, 1};
  }
  return records;
}

}  // namespace memora::import
