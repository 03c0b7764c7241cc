#pragma once

#include <iconv.h>

#include <optional>
#include <string>

namespace memora {

// Encodes Unicode characters into CP932 one at a time and tells which ones it cannot hold, for
// tools that turn text from elsewhere into DATA files and must say where it does not fit.
// Uses glibc's iconv, the converter the rest of the program uses for CP932.
class Cp932Encoder {
 public:
  Cp932Encoder();
  ~Cp932Encoder();
  Cp932Encoder(const Cp932Encoder&) = delete;
  Cp932Encoder& operator=(const Cp932Encoder&) = delete;

  // The CP932 bytes of one code point; nothing when the converter has none for it or gives no
  // bytes (it silently drops the Unicode tag characters).
  std::optional<std::string> encode(char32_t code_point);

 private:
  iconv_t handle_;
};

}  // namespace memora
