/*
 * Turns the user's locale into one of two charsets, falling back to UTF-8 when the locale cannot
 * be opened or its codeset is unlisted.
 */
#include "terminal/locale_charset.hpp"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <string>

namespace memora {

TerminalCharset charset_of_codeset(std::string_view codeset) {
  std::string name;
  for (char c : codeset) {
    // Windows-31J becomes WINDOWS31J, so case, hyphens and underscores do not matter.
    if (c != '-' && c != '_')
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  for (std::string_view shift_jis :
       {"SHIFTJIS", "SJIS", "CP932", "WINDOWS31J", "MSKANJI", "IBM943"}) {
    if (name == shift_jis) return TerminalCharset::shift_jis;
  }
  return TerminalCharset::utf8;
}

TerminalCharset user_terminal_charset() {
  locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return TerminalCharset::utf8;
  // The codeset string may belong to the locale, so it is compared before freelocale.
  TerminalCharset charset = charset_of_codeset(nl_langinfo_l(CODESET, user));
  freelocale(user);
  return charset;
}

}  // namespace memora
