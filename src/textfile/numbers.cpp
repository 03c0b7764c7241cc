#include "textfile/numbers.hpp"

#include <algorithm>
#include <cstdint>

#include "textfile/failure.hpp"

namespace memora {

namespace {

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int text_to_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '&') {
    std::uint16_t value = 0;  // hexadecimal wraps silently, as the field reader always did
    for (++i; i < text.size() && hex_digit_value(text[i]) >= 0; ++i) {
      value = static_cast<std::uint16_t>(value * 16 + hex_digit_value(text[i]));
    }
    return static_cast<std::int16_t>(value);
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
    if (value > 65535) {
      throw Failure('I', "numeric field \"" + std::string(text) + "\" exceeds 65535");
    }
  }
  auto result = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  if (negative) result = static_cast<std::int16_t>(-result);
  return result;
}

std::string number_to_text(long value) {
  // The sign goes in front of the digits; appending the digits to it keeps GCC 12 at -O3 from a
  // false -Wrestrict warning that prepending to a temporary string raises.
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(value < 0 ? -value : value);
  return text;
}

std::string three_digits(long value) {
  std::string text = std::to_string(value + 1000);
  // A number read from a damaged list file can give fewer than three characters (-995 gives "5");
  // all of them then make a name that matches no work file.
  return text.substr(text.size() - std::min<std::size_t>(3, text.size()));
}

}  // namespace memora
