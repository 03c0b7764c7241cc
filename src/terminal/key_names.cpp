#include "terminal/key_names.hpp"

#include <array>
#include <utility>

namespace memora {

namespace {

// The key table in its order. The scan codes of the DOS/V arrows (0x4D, 0x50, 0x48, 0x4B) are also
// the upper-case letters M, P, H and K, and come before the letters of their rows.
constexpr std::array<std::pair<unsigned char, KeyName>, 36> kKeyTable{{
    {0x0D, KeyName::enter}, {' ', KeyName::space},  {0x4D, KeyName::m},     {'m', KeyName::m},
    {0x50, KeyName::n},     {'N', KeyName::n},      {'n', KeyName::n},      {0x48, KeyName::b},
    {'B', KeyName::b},      {'b', KeyName::b},      {0x4B, KeyName::v},     {'V', KeyName::v},
    {'v', KeyName::v},      {0x0C, KeyName::m},     {0x0A, KeyName::n},     {0x0B, KeyName::b},
    {0x08, KeyName::v},     {'1', KeyName::digit1}, {'2', KeyName::digit2}, {'3', KeyName::digit3},
    {'4', KeyName::digit4}, {'5', KeyName::digit5}, {'6', KeyName::digit6}, {'7', KeyName::digit7},
    {'8', KeyName::digit8}, {'9', KeyName::digit9}, {'F', KeyName::f},      {'f', KeyName::f},
    {'J', KeyName::j},      {'j', KeyName::j},      {0x09, KeyName::tab},   {0x1B, KeyName::esc},
    {'E', KeyName::esc},    {'e', KeyName::esc},    {'Y', KeyName::y},      {'y', KeyName::y},
}};

}  // namespace

std::optional<KeyName> look_up_key(std::optional<unsigned char> key_byte_text) {
  if (!key_byte_text) return std::nullopt;
  for (const auto& [byte, name] : kKeyTable) {
    if (byte == *key_byte_text) return name;
  }
  return std::nullopt;
}

int digit_value(KeyName name) {
  if (name >= KeyName::digit1 && name <= KeyName::digit9) {
    return static_cast<int>(name) - static_cast<int>(KeyName::digit1) + 1;
  }
  return 0;
}

std::string_view key_name_text(KeyName name) {
  static constexpr std::array<std::string_view, 20> kTexts{
      "Enter", "Space", "M", "N", "B", "V", "1", "2",   "3",   "4",
      "5",     "6",     "7", "8", "9", "F", "J", "Tab", "Esc", "Y"};
  return kTexts[static_cast<std::size_t>(name)];
}

}  // namespace memora
