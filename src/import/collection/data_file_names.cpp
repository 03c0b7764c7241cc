/*
 * Turns an input file's name into a short ASCII stem, then into one that is still free. safe_stem
 * strips the directory and extension, has name_codes decode the rest, romanises what lies beyond
 * ASCII and filters the result character by character. unique_stem takes such a stem and numbers
 * it until neither the reserved list nor the caller's is_taken objects. Nothing is remembered
 * between calls.
 */
#include "import/collection/data_file_names.hpp"

#include <algorithm>
#include <array>
#include <filesystem>

#include "import/datafile/unicode_forms.hpp"
#include "import/source/findings.hpp"
#include "import/source/source_text.hpp"
#include "textfile/file_name.hpp"

namespace memora::import {

namespace {

constexpr std::size_t kLongestStem = 24;

// index.dat is the catalogue itself; the others are MS-DOS device names.
constexpr std::array<std::string_view, 23> kReservedStems = {
    "INDEX", "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8",  "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

// Capitals are missing here because safe_stem lowers them before it asks.
bool is_kept(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The characters of a file name, read as UTF-8 as far as it is UTF-8.
std::u32string name_codes(const std::string& name) {
  std::u32string codes;
  std::size_t i = 0;
  while (i < name.size()) {
    // A lead byte and its continuation bytes are decoded as one piece, so a broken piece costs a
    // single "-" and the characters around it survive.
    std::size_t next = i + 1;
    while (next < name.size() && (static_cast<unsigned char>(name[next]) & 0xC0) == 0x80) ++next;
    try {
      codes += code_points(decode_utf8(name.substr(i, next - i)));
    } catch (const FileRefused&) {
      codes += U'-';
    }
    i = next;
  }
  return codes;
}

}  // namespace

std::string safe_stem(const std::string& file_name) {
  std::filesystem::path path(file_name);
  std::string name = path.filename().string();
  std::size_t dot = name.rfind('.');
  // A dot at position 0 does not start an extension: ".deck" keeps its name, which would otherwise
  // be empty.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  std::u32string codes = name_codes(name);
  // ICU's transliterator takes longer to open than the rest of a small import: only a name
  // beyond ASCII needs it.
  bool ascii = std::all_of(codes.begin(), codes.end(), [](char32_t c) { return c < 0x80; });
  std::u32string latin =
      ascii ? codes : transliterate(codes, "NFKC; Hiragana-Latin; Katakana-Latin; Latin-ASCII");
  std::string stem;
  for (char32_t code : latin) {
    char c = code < 0x80 ? static_cast<char>(code) : ' ';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!is_kept(c)) c = '-';
    // Drops a "-" at the start or after another one: "a (b).txt" gives "a-b-" here, and the
    // trimming below makes it "a-b".
    if (c == '-' && (stem.empty() || stem.back() == '-')) continue;
    stem += c;
    if (stem.size() == kLongestStem) break;
  }
  while (!stem.empty() && (stem.back() == '-' || stem.back() == '_')) stem.pop_back();
  while (!stem.empty() && stem.front() == '_') stem.erase(0, 1);
  return stem.empty() ? "cards" : stem;
}

std::string unique_stem(const std::string& stem,
                        const std::function<bool(const std::string&)>& is_taken) {
  auto reserved = [](const std::string& candidate) {
    return std::find(kReservedStems.begin(), kReservedStems.end(), ascii_case_key(candidate)) !=
           kReservedStems.end();
  };
  // The number comes after safe_stem's cut, so a 24-character stem grows to 26 with "-2". The loop
  // ends only when is_taken accepts some candidate.
  for (int n = 1;; ++n) {
    std::string candidate = n == 1 ? stem : stem + "-" + std::to_string(n);
    if (!reserved(candidate) && !is_taken(candidate)) return candidate;
  }
}

}  // namespace memora::import
