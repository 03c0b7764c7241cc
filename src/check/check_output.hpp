#pragma once

#include <string>
#include <string_view>

#include "check/diagnostics.hpp"
#include "terminal/cell_glyphs.hpp"

namespace memora::check {

// One finding as memora-check prints it: format_diagnostic with its file name and message, text
// from the collection's files, shown through visible_text, and the directory prefix, the author's
// own argument, through visible_locale_text. So no file and no folder name can send an escape
// sequence to the author's terminal.
std::string shown_diagnostic(const Diagnostic& diagnostic, std::string_view directory_prefix,
                             TerminalCharset charset);

}  // namespace memora::check
