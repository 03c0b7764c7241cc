#pragma once

#include <string>
#include <string_view>

namespace memora::import {

// Unicode normal forms and transliterations, through ICU.
std::u32string nfc(std::u32string_view text);
std::u32string nfkc(std::u32string_view text);
// Decomposes (NFD), drops the non-spacing marks (the accents), and composes again (NFC):
// "é" gives "e", "が" stays "が" (its voicing mark is a spacing one when composed).
std::u32string without_accents(std::u32string_view text);
// ICU's transliteration of the given id ("Latin-ASCII", "Katakana-Latin", ...).
std::u32string transliterate(std::u32string_view text, const char* id);

// A mark that combines with the character before it (general categories Mn, Mc, Me).
bool is_combining_mark(char32_t code);
// An invisible formatting character (category Cf): joiners, directional marks, soft hyphens.
bool is_format_character(char32_t code);
// A character that shows something of its own, worth quoting in a message.
bool is_graphic(char32_t code);
// The character's Unicode name ("GRINNING FACE"); empty when it has none.
std::string character_name(char32_t code);

}  // namespace memora::import
