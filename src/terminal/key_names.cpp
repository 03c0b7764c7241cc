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
  // A case per name, so that the compiler names a name added without its text.
  switch (name) {
    case KeyName::enter:
      return "Enter";
    case KeyName::space:
      return "Space";
    case KeyName::m:
      return "M";
    case KeyName::n:
      return "N";
    case KeyName::b:
      return "B";
    case KeyName::v:
      return "V";
    case KeyName::digit1:
      return "1";
    case KeyName::digit2:
      return "2";
    case KeyName::digit3:
      return "3";
    case KeyName::digit4:
      return "4";
    case KeyName::digit5:
      return "5";
    case KeyName::digit6:
      return "6";
    case KeyName::digit7:
      return "7";
    case KeyName::digit8:
      return "8";
    case KeyName::digit9:
      return "9";
    case KeyName::f:
      return "F";
    case KeyName::j:
      return "J";
    case KeyName::tab:
      return "Tab";
    case KeyName::esc:
      return "Esc";
    case KeyName::y:
      return "Y";
  }
  return {};
}

}  // namespace memora
