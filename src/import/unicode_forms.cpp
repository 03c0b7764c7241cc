/*
 * Wraps ICU's normalization, transliteration and character properties for UTF-32 text. The text
 * functions convert to UTF-16, let ICU work on that and convert back; their work buffers start at
 * a guessed size, grow when ICU reports an overflow and are cut to the length it gives. Failures
 * on that path become std::runtime_error through check, while character_name answers with an empty
 * string.
 */
#include "import/unicode_forms.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utrans.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace memora::import {

namespace {

void check(UErrorCode status, const char* what) {
  // U_FAILURE is false for ICU's warnings, so a result that fills its buffer with no room for a
  // terminating zero passes.
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("ICU: ") + what + ": " + u_errorName(status));
  }
}

std::u16string to_utf16(std::u32string_view text) {
  // A code point takes at most two units, and one more is for the zero ICU appends: three code
  // points get room for 7.
  std::u16string result(text.size() * 2 + 1, u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF32(reinterpret_cast<UChar*>(result.data()), static_cast<int32_t>(result.size()),
                 &length, reinterpret_cast<const UChar32*>(text.data()),
                 static_cast<int32_t>(text.size()), &status);
  check(status, "UTF-32 to UTF-16");
  result.resize(static_cast<std::size_t>(length));
  return result;
}

std::u32string to_utf32(std::u16string_view text) {
  std::u32string result(text.size() + 1, U'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF32(reinterpret_cast<UChar32*>(result.data()), static_cast<int32_t>(result.size()),
               &length, reinterpret_cast<const UChar*>(text.data()),
               static_cast<int32_t>(text.size()), &status);
  check(status, "UTF-16 to UTF-32");
  result.resize(static_cast<std::size_t>(length));
  return result;
}

using NormalizerGetter = const UNormalizer2* (*)(UErrorCode*);

std::u32string normalize(std::u32string_view text, NormalizerGetter getter) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* normalizer = getter(&status);
  check(status, "normalizer");
  std::u16string source = to_utf16(text);
  // Decomposition may grow a text severalfold; ask again with the size ICU needs.
  std::u16string result(source.size() * 4 + 16, u'\0');
  int32_t length =
      unorm2_normalize(normalizer, reinterpret_cast<const UChar*>(source.data()),
                       static_cast<int32_t>(source.size()), reinterpret_cast<UChar*>(result.data()),
                       static_cast<int32_t>(result.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    // ICU functions return at once when handed a failed status, so without this reset the second
    // call would do nothing.
    status = U_ZERO_ERROR;
    result.assign(static_cast<std::size_t>(length), u'\0');
    length = unorm2_normalize(normalizer, reinterpret_cast<const UChar*>(source.data()),
                              static_cast<int32_t>(source.size()),
                              reinterpret_cast<UChar*>(result.data()), length, &status);
  }
  check(status, "normalize");
  result.resize(static_cast<std::size_t>(length));
  return to_utf32(result);
}

struct TransliteratorCloser {
  void operator()(UTransliterator* transliterator) const { utrans_close(transliterator); }
};

// One transliterator per id, opened on first use and kept for the life of the process.
UTransliterator* transliterator(const char* id) {
  static std::map<std::string, std::unique_ptr<UTransliterator, TransliteratorCloser>> opened;
  auto found = opened.find(id);
  if (found != opened.end()) return found->second.get();
  std::u16string name(id, id + std::char_traits<char>::length(id));
  UErrorCode status = U_ZERO_ERROR;
  UTransliterator* made =
      utrans_openU(reinterpret_cast<const UChar*>(name.data()), static_cast<int32_t>(name.size()),
                   UTRANS_FORWARD, nullptr, 0, nullptr, &status);
  check(status, id);
  // Reached only after check, so an id that ICU cannot open is not stored. The map owns the
  // pointer; callers must not close it.
  opened.emplace(id, made);
  return made;
}

}  // namespace

std::u32string nfc(std::u32string_view text) {
  return normalize(text, unorm2_getNFCInstance);
}

std::u32string nfkc(std::u32string_view text) {
  return normalize(text, unorm2_getNFKCInstance);
}

std::u32string without_accents(std::u32string_view text) {
  std::u32string decomposed = normalize(text, unorm2_getNFDInstance);
  std::u32string kept;
  for (char32_t c : decomposed) {
    // NFD splits "é" into e and U+0301, and the mark is dropped; kana lose their voicing marks the
    // same way, が becoming か. The final nfc rejoins what else was split, such as Hangul syllables.
    if (u_charType(static_cast<UChar32>(c)) != U_NON_SPACING_MARK) kept += c;
  }
  return nfc(kept);
}

std::u32string transliterate(std::u32string_view text, const char* id) {
  UTransliterator* t = transliterator(id);
  std::u16string buffer = to_utf16(text);
  int32_t length = static_cast<int32_t>(buffer.size());
  for (std::size_t capacity = buffer.size() * 4 + 16;; capacity *= 2) {
    // Each try starts from an untouched copy, since ICU rewrites the text in place and an overflow
    // may leave it half done. Five units get room for 36, then 72.
    std::u16string work = buffer;
    work.resize(capacity);
    int32_t text_length = length;
    int32_t limit = length;
    UErrorCode status = U_ZERO_ERROR;
    utrans_transUChars(t, reinterpret_cast<UChar*>(work.data()), &text_length,
                       static_cast<int32_t>(capacity), 0, &limit, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) continue;
    check(status, "transliterate");
    work.resize(static_cast<std::size_t>(text_length));
    return to_utf32(work);
  }
}

// Covers non-spacing, spacing and enclosing marks, more than the one category without_accents
// drops.
bool is_combining_mark(char32_t code) {
  return (U_GET_GC_MASK(static_cast<UChar32>(code)) & U_GC_M_MASK) != 0;
}

bool is_format_character(char32_t code) {
  return u_charType(static_cast<UChar32>(code)) == U_FORMAT_CHAR;
}

// u_isgraph is already false for spaces, controls and format characters; combining marks pass it
// and have to be taken out separately.
bool is_graphic(char32_t code) {
  return u_isgraph(static_cast<UChar32>(code)) && !is_combining_mark(code);
}

std::string character_name(char32_t code) {
  char name[256];
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = u_charName(static_cast<UChar32>(code), U_UNICODE_CHAR_NAME, name,
                              static_cast<int32_t>(sizeof name), &status);
  // A control character such as U+000A has no name of this kind: length is 0 and the result is
  // empty, not an exception.
  if (U_FAILURE(status) || length <= 0) return {};
  return std::string(name, static_cast<std::size_t>(length));
}

}  // namespace memora::import
