#pragma once

#include <string>
#include <string_view>

#include "check/diagnostics.hpp"
#include "terminal/cell_glyphs.hpp"

namespace memora::check {

// Text taken from a collection's files (file names from index.dat, bytes quoted from a DATA file)
// as memora-check prints it, in the author's character set: CP932 characters decoded into UTF-8,
// or kept as they are for a Shift-JIS locale. Every control byte (C0 and DEL) and every byte that
// starts no CP932 character is shown as \xNN, so that no file can send an escape sequence to the
// author's terminal. The bytes 0x81-0x9F are lead bytes here, never C1 controls: a lead byte that
// starts a character is shown as that character, one that does not as \xNN.
std::string shown_text(std::string_view file_text, TerminalCharset charset);

// One finding as memora-check prints it: format_diagnostic with its file name and message shown
// through shown_text. The directory prefix is the author's own argument and is printed as given.
std::string shown_diagnostic(const Diagnostic& diagnostic, std::string_view directory_prefix,
                             TerminalCharset charset);

}  // namespace memora::check
