#pragma once

#include <string>
#include <string_view>

#include "terminal/cell_glyphs.hpp"

namespace memora {

// Text from the collection's files (CP932) made safe to print on a line of standard error or
// standard output, where a terminal may be reading: each character in the locale's character set
// (UTF-8, or the bytes themselves where the locale is Shift-JIS), and every byte that is a control
// (C0, DEL) or forms no character (0x80, 0xA0, 0xFD to 0xFF, a lead byte without its trail) as
// "\x" and two lower-case hex digits, so that no escape sequence in a file name can set a window
// title, write the clipboard or clear the screen. Decoded by characters: the second byte of a
// double-byte character is never taken alone, and no raw C1 byte is ever given. A backslash stays
// as it is (file names hold it as their directory separator).
std::string visible_text(std::string_view cp932_bytes);
// As above, for a terminal of the given character set.
std::string visible_text(std::string_view cp932_bytes, TerminalCharset charset);

// The same for text in the locale's own character set, such as a command-line argument: a
// control byte, a C1 control (U+0080 to U+009F) and a byte that is not part of a valid UTF-8
// sequence are shown as "\x" and two hex digits; a Shift-JIS locale's text is treated as above.
std::string visible_locale_text(std::string_view locale_bytes);
// As above, for a locale of the given character set.
std::string visible_locale_text(std::string_view locale_bytes, TerminalCharset charset);

}  // namespace memora
