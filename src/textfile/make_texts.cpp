// Writes the program's texts (textfile/texts.inc) as the CP932 bytes the console and the files
// carry, as C++ string literals for texts.cpp. Run once at build time, so that a run of memora
// opens no converter to have its own texts.
// Usage: memora_make_texts OUTPUT
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "encoding/cp932.hpp"

namespace {

// Every byte outside printable ASCII, and the quote and backslash, as a three-digit octal
// escape, which no following digit can lengthen.
std::string literal(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char byte : bytes) {
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      out += static_cast<char>(byte);
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    }
  }
  return out + "\"";
}

std::string generated() {
  std::string out = "// Made by memora_make_texts from textfile/texts.inc; do not edit.\n";
#define MEMORA_TEXT(field, utf8) \
  out += "MEMORA_TEXT(" #field ", " + literal(memora::utf8_to_cp932(utf8)) + ")\n";
#include "textfile/texts.inc"
#undef MEMORA_TEXT
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: memora_make_texts OUTPUT\n", stderr);
    return 2;
  }
  std::string text;
  try {
    text = generated();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "memora_make_texts: %s\n", e.what());
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
