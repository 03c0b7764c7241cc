#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace memora {

// Reads a numeric field the way every file field of the program is read: blanks skipped, an
// optional sign or "&" for hexadecimal, digits up to the first other byte. The value has 16-bit
// semantics (32768 to 65535 come back negative); a decimal value above 65535 raises Failure 'I'.
// Blanks and up to four digits, what nearly every field holds, are read inline.
int read_number_field(std::string_view text);
inline int text_to_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (text.size() - i > 4) return read_number_field(text);
  int value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return read_number_field(text);
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// " 12" for 12, "-5" for -5: one leading blank for non-negative values, no leading zeros.
std::string number_to_text(long value);
// The same, added to the end of text, or written at `at` (room for kMostNumberTextBytes),
// returning where it ends.
void append_number_text(std::string& text, long value);
inline constexpr std::size_t kMostNumberTextBytes = 21;
char* write_number_text(char* at, long value);

// The last three digits of value + 1000: "001" for 1, "412" for 412, the work-file suffixes.
std::string three_digits(long value);
void append_three_digits(std::string& text, long value);
char* write_three_digits(char* at, long value);

// A count with its English noun, for the tools' summaries: "1 question", "2 questions".
std::string counted(long count, std::string_view thing);

}  // namespace memora
