/*
 * Converts between numbers and the text of the files' fields. Reading goes through a 16-bit value
 * whose upper half comes back negative. Writing is built on two functions that put characters at a
 * pointer, add no terminating NUL and return the end; the string versions wrap them with a local
 * buffer, so both forms give the same text.
 */
#include "textfile/numbers.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "textfile/failure.hpp"

namespace memora {

namespace {

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // -1 marks the first byte that is no hexadecimal digit, which ends the field.
  return -1;
}

}  // namespace

int read_number_field(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '&') {
    std::uint16_t value = 0;  // hexadecimal wraps silently, as the field reader always did
    for (++i; i < text.size() && hex_digit_value(text[i]) >= 0; ++i) {
      // The cast keeps the low 16 bits, so of a longer field the last four digits count: "&12345"
      // gives 0x2345, and "&FFFF" comes back as -1.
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
    // Tested after each digit, so value is at most 655359 here and cannot overflow 32 bits,
    // however long the field is.
    if (value > 65535) {
      throw Failure('I', "numeric field \"" + std::string(text) + "\" exceeds 65535");
    }
  }
  auto result = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  // The sign is applied after the 16-bit wrap: "40000" gives -25536, so "-40000" gives 25536,
  // while "-32768" stays -32768.
  if (negative) result = static_cast<std::int16_t>(-result);
  return result;
}

std::string number_to_text(long value) {
  std::string text;
  append_number_text(text, value);
  return text;
}

void append_number_text(std::string& text, long value) {
  std::array<char, kMostNumberTextBytes> digits;
  text.append(digits.data(), write_number_text(digits.data(), value));
}

char* write_number_text(char* at, long value) {
  *at++ = value < 0 ? '-' : ' ';
  // The magnitude as unsigned, so that the lowest long has one too.
  const unsigned long magnitude =
      value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  // One byte of the room went to the sign or blank; the 20 left hold the digits of any 64-bit
  // magnitude.
  return std::to_chars(at, at + kMostNumberTextBytes - 1, magnitude).ptr;
}

std::string counted(long count, std::string_view thing) {
  std::string text = std::to_string(count);
  text += ' ';
  text += thing;
  // Zero takes the plural too: "0 questions".
  if (count != 1) text += 's';
  return text;
}

std::string three_digits(long value) {
  std::string text;
  append_three_digits(text, value);
  return text;
}

void append_three_digits(std::string& text, long value) {
  std::array<char, kMostNumberTextBytes> digits;
  text.append(digits.data(), write_three_digits(digits.data(), value));
}

char* write_three_digits(char* at, long value) {
  // For 0 to 999 the digits of value are already the last three of value + 1000: 7 gives "007", as
  // 1007 would.
  if (value >= 0 && value <= 999) {
    *at++ = static_cast<char>('0' + value / 100);
    *at++ = static_cast<char>('0' + value / 10 % 10);
    *at++ = static_cast<char>('0' + value % 10);
    return at;
  }
  std::array<char, kMostNumberTextBytes> digits;
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value + 1000).ptr;
  // A number read from a damaged list file can give fewer than three characters (-995 gives "5");
  // all of them then make a name that matches no work file.
  const auto size = static_cast<std::size_t>(end - digits.data());
  // The last three characters, or all when there are fewer: 1234 becomes 2234 and gives "234", -5
  // becomes 995 and gives "995".
  const char* from = end - std::min<std::size_t>(3, size);
  return std::copy(from, static_cast<const char*>(end), at);
}

}  // namespace memora
