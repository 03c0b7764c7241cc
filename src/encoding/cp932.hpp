#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

namespace memora {

// Conversions between UTF-8 and CP932, the Windows form of Shift-JIS, through iconv.

// The program's own texts are written in UTF-8 in the source; this turns them into the bytes the
// console and the files carry. A text that CP932 cannot hold is a programming error.
std::string utf8_to_cp932(std::string_view utf8);

// Decodes CP932 bytes into UTF-8; a byte that starts no character becomes U+FFFD and decoding
// goes on with the next byte, so one bad byte never hides the rest.
std::string cp932_to_utf8(std::string_view cp932);

// True for a byte that starts a double-byte CP932 character (0x81-0x9F, 0xE0-0xFC).
inline bool is_cp932_lead_byte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// True for a byte CP932 allows after a lead byte (0x40-0x7E, 0x80-0xFC). "." and "/" are not
// among them, "\" (0x5C) is.
inline bool is_cp932_trail_byte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// True for a byte that is a CP932 character by itself: ASCII and the half-width katakana
// 0xA1-0xDF.
inline bool is_cp932_single_byte_character(unsigned char byte) {
  return byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF);
}

// Bit lead * 256 + trail is set for a lead and a trail byte that CP932 assigns a character to.
// The converter fills the table once, so that a check of every double-byte character costs no
// conversion; a loop that tests many pairs takes the table once.
const std::bitset<256 * 256>& cp932_pair_table();

inline bool is_cp932_pair(unsigned char lead, unsigned char trail) {
  return cp932_pair_table().test(static_cast<std::size_t>(lead) << 8 | trail);
}

// The bytes of the character that starts at byte i of text: 2 for a lead byte with a byte after
// it, else 1. Whether the two form a character is decode_cp932_character's to say.
inline std::size_t cp932_character_length(std::string_view text, std::size_t i) {
  return is_cp932_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// The bytes of the character that starts at byte i of a file name: 2 for a lead byte followed by a
// byte CP932 allows after one, else 1. "\" (0x5C) may be that second byte (表 is 0x95 0x5C) and is
// then no directory separator; "/" and "." never are, so a lead byte in front of them stands
// alone, and the "/" separates as the system takes it. Every walk over a name's characters (its
// directories, its base name, its case) steps this way.
inline std::size_t cp932_name_character_length(std::string_view name, std::size_t i) {
  return is_cp932_lead_byte(static_cast<unsigned char>(name[i])) && i + 1 < name.size() &&
                 is_cp932_trail_byte(static_cast<unsigned char>(name[i + 1]))
             ? 2
             : 1;
}

// Decodes one character of one or two bytes into UTF-8; nothing when the bytes form none.
std::optional<std::string> decode_cp932_character(std::string_view bytes);

// The CP932 bytes of one code point, for tools that turn text from elsewhere into DATA files and
// must say where it does not fit; nothing when CP932 has no form for it or the converter gives
// no bytes (it silently drops the Unicode tag characters).
std::optional<std::string> encode_cp932_character(char32_t code_point);

}  // namespace memora
