#pragma once

#include <functional>
#include <string>

namespace memora::import {

// The stem of the DATA file made from an input file: its name without directory and without
// its last extension, in lower-case ASCII letters, digits, "-" and "_". Full-width letters and
// digits become ASCII, kana romaji and accented letters plain ones (ICU: NFKC, Hiragana-Latin,
// Katakana-Latin, Latin-ASCII); every other run of characters (blanks, dots, kanji) becomes one
// "-", none at either end; the stem is cut to 24 characters. "cards" when nothing is left.
std::string safe_stem(const std::string& file_name);

// The first of stem, stem-2, stem-3, ... that is_taken does not refuse. Names that MEMORA or
// MS-DOS reserve ("index", "con", "nul", ...) are never given.
std::string unique_stem(const std::string& stem,
                        const std::function<bool(const std::string&)>& is_taken);

}  // namespace memora::import
