#include "import/delimited_reader.hpp"

#include "import/findings.hpp"

namespace memora::import {

namespace {

// The rows of the characters that next gives one at a time (bool next(SourceChar&)).
template <class Next>
std::vector<Record> rows_of(Next next, char32_t separator) {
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
    if (!has_ahead) return next(into);
    into = ahead;
    has_ahead = false;
    return true;
  };
  while (take(c)) {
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
  std::size_t i = 0;
  return rows_of(
      [&](SourceChar& c) {
        if (i == text.size()) return false;
        c = text[i++];
        return true;
      },
      separator);
}

std::vector<Record> read_delimited(Utf8Reader reader, char32_t separator) {
  return rows_of([&](SourceChar& c) { return reader.next(c); }, separator);
}

}  // namespace memora::import
