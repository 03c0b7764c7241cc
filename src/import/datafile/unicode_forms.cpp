/*
 * Normalises, transliterates and classifies Unicode text through ICU's C functions, which are
 * found with dlopen and dlsym on first use and then kept in one table. Text operations convert
 * UTF-32 to the UTF-16 that ICU works on and convert the result back, while the character queries
 * pass a single code point straight through. ICU is reached through icu(), so the first call from
 * outside pays for loading and may throw. A failed ICU status becomes a std::runtime_error in
 * check, except in character_name, which returns an empty string.
 */
#include "import/datafile/unicode_forms.hpp"

#include <dlfcn.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utrans.h>
#include <unicode/uvernum.h>

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace memora::import {

namespace {

// ICU, loaded the first time a text needs it (a character without a CP932 form of its own, a
// character's name): a file whose characters all have one never does, and loading ICU's
// libraries at every start took as long as a small import. Only ICU's C functions are called.
struct Icu {
  // decltype does not evaluate its operand, so these members take their exact types from ICU's
  // headers without making the program link against ICU.
  decltype(&u_charName) char_name = nullptr;
  decltype(&u_charType) char_type = nullptr;
  decltype(&u_errorName) error_name = nullptr;
  decltype(&u_isgraph) is_graph = nullptr;
  decltype(&u_strFromUTF32) from_utf32 = nullptr;
  decltype(&u_strToUTF32) to_utf32 = nullptr;
  decltype(&unorm2_getNFCInstance) nfc = nullptr;
  decltype(&unorm2_getNFDInstance) nfd = nullptr;
  decltype(&unorm2_getNFKCInstance) nfkc = nullptr;
  decltype(&unorm2_normalize) normalize = nullptr;
  decltype(&utrans_close) close = nullptr;
  decltype(&utrans_openU) open = nullptr;
  decltype(&utrans_transUChars) transliterate = nullptr;
};

// The library of the version the headers describe: "libicuuc" gives libicuuc.so.72.
void* open_library(const char* stem) {
  std::string name = stem;
  name += ".so.";
  name += std::to_string(U_ICU_VERSION_MAJOR_NUM);
  // RTLD_NOW makes unresolved symbols fail here, not in the middle of an import. The handle is
  // never closed, so the function pointers taken from it stay valid until the process ends.
  void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::string message = "cannot load ";
    message += ::dlerror();
    throw std::runtime_error(message);
  }
  return library;
}

// The function of library that the headers name (with ICU's version suffix: u_charType_72).
template <class Function>
void find(void* library, const char* name, Function& function) {
  void* address = ::dlsym(library, name);
  if (!address) {
    std::string message = "ICU lacks ";
    message += name;
    throw std::runtime_error(message);
  }
  // Copies the bits because C++ does not guarantee a cast from an object pointer to a function
  // pointer; both must have the same size.
  std::memcpy(&function, &address, sizeof function);
}

// Two levels are needed: # does not expand its argument, so the outer macro first lets ICU's
// renaming turn u_charType into u_charType_72, and the inner one then quotes that.
#define MEMORA_ICU_NAME_OF(name) #name
#define MEMORA_ICU_NAME(name) MEMORA_ICU_NAME_OF(name)

// A missing library or function throws, so a table that is returned has no null member.
Icu load_icu() {
  void* uc = open_library("libicuuc");
  void* i18n = open_library("libicui18n");
  Icu icu;
  find(uc, MEMORA_ICU_NAME(u_charName), icu.char_name);
  find(uc, MEMORA_ICU_NAME(u_charType), icu.char_type);
  find(uc, MEMORA_ICU_NAME(u_errorName), icu.error_name);
  find(uc, MEMORA_ICU_NAME(u_isgraph), icu.is_graph);
  find(uc, MEMORA_ICU_NAME(u_strFromUTF32), icu.from_utf32);
  find(uc, MEMORA_ICU_NAME(u_strToUTF32), icu.to_utf32);
  find(uc, MEMORA_ICU_NAME(unorm2_getNFCInstance), icu.nfc);
  find(uc, MEMORA_ICU_NAME(unorm2_getNFDInstance), icu.nfd);
  find(uc, MEMORA_ICU_NAME(unorm2_getNFKCInstance), icu.nfkc);
  find(uc, MEMORA_ICU_NAME(unorm2_normalize), icu.normalize);
  find(i18n, MEMORA_ICU_NAME(utrans_close), icu.close);
  find(i18n, MEMORA_ICU_NAME(utrans_openU), icu.open);
  find(i18n, MEMORA_ICU_NAME(utrans_transUChars), icu.transliterate);
  return icu;
}

// If loading throws, the static stays uninitialised and the next call tries again.
const Icu& icu() {
  static const Icu loaded = load_icu();
  return loaded;
}

// ICU's warnings do not count as failures, so a result that fills its buffer without room for a
// terminator passes.
void check(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("ICU: ") + what + ": " + icu().error_name(status));
  }
}

std::u16string to_utf16(std::u32string_view text) {
  // A code point takes at most two UTF-16 units, so with one more for the terminator this cannot
  // overflow: U+1F600 needs 2 of 3.
  std::u16string result(text.size() * 2 + 1, u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  icu().from_utf32(reinterpret_cast<UChar*>(result.data()), static_cast<int32_t>(result.size()),
                   &length, reinterpret_cast<const UChar32*>(text.data()),
                   static_cast<int32_t>(text.size()), &status);
  check(status, "UTF-32 to UTF-16");
  result.resize(static_cast<std::size_t>(length));
  return result;
}

std::u32string to_utf32(std::u16string_view text) {
  // UTF-16 never holds more code points than units, so this size is enough.
  std::u32string result(text.size() + 1, U'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  icu().to_utf32(reinterpret_cast<UChar32*>(result.data()), static_cast<int32_t>(result.size()),
                 &length, reinterpret_cast<const UChar*>(text.data()),
                 static_cast<int32_t>(text.size()), &status);
  check(status, "UTF-16 to UTF-32");
  result.resize(static_cast<std::size_t>(length));
  return result;
}

using NormalizerGetter = decltype(Icu::nfc);

// The normalizer belongs to ICU and must not be closed.
std::u32string normalize(std::u32string_view text, NormalizerGetter getter) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* normalizer = getter(&status);
  check(status, "normalizer");
  std::u16string source = to_utf16(text);
  // Decomposition may grow a text severalfold; ask again with the size ICU needs.
  std::u16string result(source.size() * 4 + 16, u'\0');
  int32_t length =
      icu().normalize(normalizer, reinterpret_cast<const UChar*>(source.data()),
                      static_cast<int32_t>(source.size()), reinterpret_cast<UChar*>(result.data()),
                      static_cast<int32_t>(result.size()), &status);
  // On overflow ICU still returns the full length. Two U+FDFA under NFKC need 36 units but get 2 *
  // 4 + 16 = 24, so the second call gets exactly 36. The status must be reset first, since ICU
  // functions do nothing when handed a failure.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    result.assign(static_cast<std::size_t>(length), u'\0');
    length = icu().normalize(normalizer, reinterpret_cast<const UChar*>(source.data()),
                             static_cast<int32_t>(source.size()),
                             reinterpret_cast<UChar*>(result.data()), length, &status);
  }
  check(status, "normalize");
  result.resize(static_cast<std::size_t>(length));
  return to_utf32(result);
}

// Runs at process exit, when the loaded table is still usable: it has no destructor to run and the
// libraries are not unloaded.
struct TransliteratorCloser {
  void operator()(UTransliterator* transliterator) const { icu().close(transliterator); }
};

// One transliterator per id, opened on first use and kept for the life of the process.
UTransliterator* transliterator(const char* id) {
  static std::map<std::string, std::unique_ptr<UTransliterator, TransliteratorCloser>> opened;
  auto found = opened.find(id);
  if (found != opened.end()) return found->second.get();
  // Widens each char to one UTF-16 unit, so id must be ASCII.
  std::u16string name(id, id + std::char_traits<char>::length(id));
  UErrorCode status = U_ZERO_ERROR;
  UTransliterator* made =
      icu().open(reinterpret_cast<const UChar*>(name.data()), static_cast<int32_t>(name.size()),
                 UTRANS_FORWARD, nullptr, 0, nullptr, &status);
  // Checked before storing, so a failed open leaves no entry in the map. The returned pointer
  // stays owned by the map.
  check(status, id);
  opened.emplace(id, made);
  return made;
}

}  // namespace

std::u32string nfc(std::u32string_view text) {
  return normalize(text, icu().nfc);
}

std::u32string nfkc(std::u32string_view text) {
  return normalize(text, icu().nfkc);
}

// Decomposes, drops the nonspacing marks and composes again, so é becomes e, and が becomes か
// because its voicing mark is one too. The final NFC rejoins what was split without losing a mark,
// such as Hangul syllables.
std::u32string without_accents(std::u32string_view text) {
  std::u32string decomposed = normalize(text, icu().nfd);
  std::u32string kept;
  for (char32_t c : decomposed) {
    if (icu().char_type(static_cast<UChar32>(c)) != U_NON_SPACING_MARK) kept += c;
  }
  return nfc(kept);
}

// ICU rewrites the buffer in place and updates both lengths, so each attempt starts from a fresh
// copy and the original length. One unit of text gets a capacity of 20, then 40, until the result
// fits.
std::u32string transliterate(std::u32string_view text, const char* id) {
  UTransliterator* t = transliterator(id);
  std::u16string buffer = to_utf16(text);
  int32_t length = static_cast<int32_t>(buffer.size());
  for (std::size_t capacity = buffer.size() * 4 + 16;; capacity *= 2) {
    std::u16string work = buffer;
    work.resize(capacity);
    int32_t text_length = length;
    int32_t limit = length;
    UErrorCode status = U_ZERO_ERROR;
    icu().transliterate(t, reinterpret_cast<UChar*>(work.data()), &text_length,
                        static_cast<int32_t>(capacity), 0, &limit, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) continue;
    check(status, "transliterate");
    work.resize(static_cast<std::size_t>(text_length));
    return to_utf32(work);
  }
}

// The mask covers nonspacing, spacing and enclosing marks, which is wider than the nonspacing ones
// that without_accents removes.
bool is_combining_mark(char32_t code) {
  return (U_MASK(icu().char_type(static_cast<UChar32>(code))) & U_GC_M_MASK) != 0;
}

bool is_format_character(char32_t code) {
  return icu().char_type(static_cast<UChar32>(code)) == U_FORMAT_CHAR;
}

// ICU counts combining marks as graphic, so they are excluded separately; blanks and control
// characters already fail the first test.
bool is_graphic(char32_t code) {
  return icu().is_graph(static_cast<UChar32>(code)) && !is_combining_mark(code);
}

std::string character_name(char32_t code) {
  char name[256];
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = icu().char_name(static_cast<UChar32>(code), U_UNICODE_CHAR_NAME, name,
                                   static_cast<int32_t>(sizeof name), &status);
  // Control characters have no name of this kind and give length 0, so callers must expect an
  // empty string.
  if (U_FAILURE(status) || length <= 0) return {};
  return std::string(name, static_cast<std::size_t>(length));
}

}  // namespace memora::import
