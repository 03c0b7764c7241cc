#include "textfile/texts.hpp"

#include <string>

namespace memora {

namespace {

// The texts are CP932 bytes from the build (memora_make_texts), each the same as converting its
// UTF-8 in textfile/texts.inc, so that no converter is loaded at start to make them.
SystemTexts make_texts() {
  SystemTexts s;
#define MEMORA_TEXT(field, cp932) s.field = std::string(cp932, sizeof(cp932) - 1);
#include "texts_cp932.inc"
#undef MEMORA_TEXT
  return s;
}

}  // namespace

const SystemTexts& texts() {
  static const SystemTexts instance = make_texts();
  return instance;
}

}  // namespace memora
