#pragma once

#include <string_view>

#include "terminal/cell_glyphs.hpp"

namespace memora {

// The character set a locale's codeset names: Shift-JIS for its many spellings (SHIFT_JIS, SJIS,
// CP932, WINDOWS-31J …), UTF-8 for everything else, as terminals today expect UTF-8 even where
// the locale says ASCII.
TerminalCharset charset_of_codeset(std::string_view codeset);

// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG), read without changing the
// program's own locale.
TerminalCharset user_terminal_charset();

}  // namespace memora
