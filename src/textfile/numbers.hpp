#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace memora {

// Reads a numeric field the way every file field of the program is read: blanks skipped, an
// optional sign or "&" for hexadecimal, digits up to the first other byte. The value has 16-bit
// semantics (32768 to 65535 come back negative); a decimal value above 65535 raises Failure 'I'.
int text_to_number(std::string_view text);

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

}  // namespace memora
