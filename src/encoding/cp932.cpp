/*
 * Converts text between CP932 and UTF-8 or single code points through iconv. Three converters, one
 * per direction and input form, are created on first use and shared by all calls, so they must not
 * be used from two threads at once. The strict functions report input that cannot be converted, by
 * an exception or an empty optional, while cp932_to_utf8 substitutes a replacement character and
 * carries on.
 */
#include "encoding/cp932.hpp"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace memora {

namespace {

// One converter per direction, opened on first use and kept for the life of the process.
class Converter {
 public:
  Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(handle_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts all of input; returns false when a byte sequence is invalid or incomplete.
  bool convert(std::string_view input, std::string& output) {
    // Puts the descriptor back in its initial state, so nothing is carried over from an earlier
    // call that stopped midway.
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input.data());
    std::size_t in_left = input.size();
    char buffer[256];
    while (in_left > 0) {
      char* out = buffer;
      std::size_t out_left = sizeof buffer;
      std::size_t result = iconv(handle_, &in, &in_left, &out, &out_left);
      output.append(buffer, static_cast<std::size_t>(out - buffer));
      // E2BIG only means that the 256-byte buffer is full: its contents are already appended and
      // the loop goes on with the rest. Other errors end the conversion, leaving the part before
      // them in output, which the callers here discard.
      if (result == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
  }

 private:
  iconv_t handle_;
};

Converter& to_cp932() {
  static Converter converter("CP932", "UTF-8");
  return converter;
}

Converter& from_cp932() {
  static Converter converter("UTF-8", "CP932");
  return converter;
}

Converter& utf32_to_cp932() {
  // Naming the byte order keeps iconv from looking for a byte order mark and matches the bytes
  // encode_cp932_character lays out.
  static Converter converter("CP932", "UTF-32LE");
  return converter;
}

}  // namespace

const std::bitset<256 * 256>& cp932_pair_table() {
  // Every lead and trail pair the converter decodes.
  static const std::bitset<256 * 256> table = [] {
    std::bitset<256 * 256> valid;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!is_cp932_lead_byte(static_cast<unsigned char>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (!is_cp932_trail_byte(static_cast<unsigned char>(trail))) continue;
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        if (decode_cp932_character(std::string_view(pair, 2))) {
          // The index is the two bytes read as one number: lead 0x82 with trail 0xA0 sets bit
          // 0x82A0.
          valid.set(static_cast<std::size_t>(lead) << 8 | static_cast<std::size_t>(trail));
        }
      }
    }
    return valid;
  }();
  return table;
}

std::string utf8_to_cp932(std::string_view utf8) {
  std::string result;
  if (!to_cp932().convert(utf8, result)) {
    throw std::logic_error("text not representable in CP932: " + std::string(utf8));
  }
  return result;
}

std::optional<std::string> decode_cp932_character(std::string_view bytes) {
  std::string result;
  // Empty input converts without error, so the empty result has to be caught separately. The
  // length is not checked: bytes holding two characters give both.
  if (!from_cp932().convert(bytes, result) || result.empty()) return std::nullopt;
  return result;
}

std::optional<std::string> encode_cp932_character(char32_t code_point) {
  // Lowest byte first, whatever the machine's own order: U+3042 becomes 42 30 00 00.
  const char input[4] = {
      static_cast<char>(code_point & 0xFF),
      static_cast<char>((code_point >> 8) & 0xFF),
      static_cast<char>((code_point >> 16) & 0xFF),
      static_cast<char>((code_point >> 24) & 0xFF),
  };
  std::string result;
  if (!utf32_to_cp932().convert(std::string_view(input, sizeof input), result) || result.empty()) {
    return std::nullopt;
  }
  return result;
}

std::string cp932_to_utf8(std::string_view cp932) {
  std::string result;
  std::size_t i = 0;
  while (i < cp932.size()) {
    auto byte = static_cast<unsigned char>(cp932[i]);
    // A pair is tried before a single byte. If it does not decode, only the lead is consumed and
    // the next byte is read afresh: 0x82 0x31 gives a replacement character followed by "1". A
    // lead byte at the very end goes straight to the single-byte attempt.
    if (is_cp932_lead_byte(byte) && i + 1 < cp932.size()) {
      if (auto pair = decode_cp932_character(cp932.substr(i, 2))) {
        result += *pair;
        i += 2;
        continue;
      }
    }
    if (auto single = decode_cp932_character(cp932.substr(i, 1))) {
      result += *single;
    } else {
      // U+FFFD, the replacement character, in UTF-8.
      result += "\xEF\xBF\xBD";
    }
    ++i;
  }
  return result;
}

}  // namespace memora
