#include "import/delimited_reader.hpp"

#include "import/findings.hpp"

namespace memora::import {

std::vector<Record> read_delimited(const SourceText& text, char32_t separator) {
  std::vector<Record> records;
  Record record;
  SourceText field;
  bool in_record = false;
  bool quoted = false;
  SourcePosition opening_quote;

  auto end_field = [&] {
    record.fields.push_back(std::move(field));
    field.clear();
  };
  auto end_record = [&] {
    end_field();
    records.push_back(std::move(record));
    record = Record{};
    in_record = false;
  };

  // The end of the run of characters from i that are text of the field whatever they are: up
  // to a quote, and, outside quotes, a separator or a line end. Such a run is copied at once.
  auto run_end = [&](std::size_t i) {
    while (i < text.size() && text[i].code != U'"' &&
           (quoted || (text[i].code != separator && text[i].code != U'\n')))
      ++i;
    return i;
  };

  for (std::size_t i = 0; i < text.size(); ++i) {
    const SourceChar& c = text[i];
    if (!in_record) {
      in_record = true;
      record.at = c.at;
    }
    if (std::size_t end = run_end(i); end > i + 1) {
      field.insert(field.end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                   text.begin() + static_cast<std::ptrdiff_t>(end));
      i = end - 1;
      continue;
    }
    if (quoted) {
      if (c.code != U'"') {
        field.push_back(c);
      } else if (i + 1 < text.size() && text[i + 1].code == U'"') {
        field.push_back(c);
        ++i;
      } else {
        quoted = false;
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

}  // namespace memora::import
