#pragma once

#include <optional>
#include <string_view>

namespace memora {

// The vocabulary the screens test: every key the program reacts to is one of these names.
enum class KeyName {
  enter,
  space,
  m,  // → and the letter M
  n,  // ↓ and the letters N, P
  b,  // ↑ and the letters B, H
  v,  // ← and the letters V, K
  digit1,
  digit2,
  digit3,
  digit4,
  digit5,
  digit6,
  digit7,
  digit8,
  digit9,
  f,
  j,
  tab,
  esc,  // Esc and the letter E
  y,
};

// The key table, tested from its top: the name of a key byte text, or nothing for an
// unrecognised one (the empty text among them).
std::optional<KeyName> look_up_key(std::optional<unsigned char> key_byte_text);

// 1 to 9 for the digit names, 0 for every other name: the number a name stands for.
int digit_value(KeyName name);

// "Enter", "Space", "M", ... as the names are written.
std::string_view key_name_text(KeyName name);

}  // namespace memora
