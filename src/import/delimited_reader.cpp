#include "import/delimited_reader.hpp"

#include <unicode/utf8.h>

#include <algorithm>

#include "import/findings.hpp"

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

std::optional<std::vector<PlainRecord>> read_plain_rows(std::string_view bytes, SourcePosition at,
                                                        char separator) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  auto size = static_cast<int32_t>(bytes.size());
  std::vector<PlainRecord> records;
  // A row for each line end, at most: counted at once, so that the rows are never copied to grow.
  records.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n') +
                                           std::count(bytes.begin(), bytes.end(), '\r')) +
                  1);
  PlainRecord record{{}, at};
  int32_t field_begin = 0;
  SourcePosition field_at = at;
  bool in_record = false;
  auto end_field = [&](int32_t end) {
    record.fields.push_back({bytes.substr(static_cast<std::size_t>(field_begin),
                                          static_cast<std::size_t>(end - field_begin)),
                             field_at});
  };
  int32_t i = 0;
  while (i < size) {
    const uint8_t byte = data[i];
    if (byte == '\n' || byte == '\r') {
      end_field(i);
      std::size_t width = record.fields.size();
      records.push_back(std::move(record));
      i += byte == '\r' && i + 1 < size && data[i + 1] == '\n' ? 2 : 1;
      at = {at.line + 1, 1};
      record = PlainRecord{{}, at};
      record.fields.reserve(width);  // as many fields as the row before, most likely
      field_begin = i;
      field_at = at;
      in_record = false;
      continue;
    }
    in_record = true;
    if (byte < 0x80) {
      ++i;
      ++at.column;
      if (byte == static_cast<uint8_t>(separator)) {
        end_field(i - 1);
        field_begin = i;
        field_at = at;
      }
      continue;
    }
    // Accepted as the reader of characters accepts it (Utf8Reader).
    if (byte < 0xF0) {
      std::optional<Utf8Character> character = decode_utf8_character(
          std::string_view(bytes.data() + i, static_cast<std::size_t>(size - i)));
      if (!character) return std::nullopt;
      i += static_cast<int32_t>(character->length);
    } else {
      UChar32 code;
      U8_NEXT(data, i, size, code);
      if (code < 0) return std::nullopt;
    }
    ++at.column;
  }
  if (in_record) {
    end_field(size);
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace memora::import
