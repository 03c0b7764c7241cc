/*
 * Keeps one iconv descriptor open for the object's lifetime and reuses it for each code point.
 */
#include "encoding/cp932_encoder.hpp"

#include <cstring>
#include <stdexcept>

namespace memora {

Cp932Encoder::Cp932Encoder() : handle_(iconv_open("CP932", "UTF-32LE")) {
  // iconv_open reports failure as -1, not null; throwing here also keeps the destructor from
  // closing that value.
  if (handle_ == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("iconv cannot convert from UTF-32LE to CP932");
  }
}

Cp932Encoder::~Cp932Encoder() {
  iconv_close(handle_);
}

std::optional<std::string> Cp932Encoder::encode(char32_t code_point) {
  // Low byte first, as UTF-32LE asks on any host: U+3042 becomes 42 30 00 00.
  unsigned char input[4] = {
      static_cast<unsigned char>(code_point & 0xFF),
      static_cast<unsigned char>((code_point >> 8) & 0xFF),
      static_cast<unsigned char>((code_point >> 16) & 0xFF),
      static_cast<unsigned char>((code_point >> 24) & 0xFF),
  };
  char output[8];
  char* in = reinterpret_cast<char*>(input);
  std::size_t in_left = sizeof input;
  char* out = output;
  std::size_t out_left = sizeof output;
  // Puts the descriptor back in its initial state, so a failed conversion cannot affect this one.
  iconv(handle_, nullptr, nullptr, nullptr, nullptr);
  if (iconv(handle_, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
    return std::nullopt;
  }
  std::size_t length = static_cast<std::size_t>(out - output);
  if (length == 0) return std::nullopt;
  return std::string(output, length);
}

}  // namespace memora
