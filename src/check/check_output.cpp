/*
 * Converts a finding's texts for the terminal's charset first, then has format_diagnostic put the
 * line together.
 */
#include "check/check_output.hpp"

#include "terminal/visible_text.hpp"

namespace memora::check {

std::string shown_diagnostic(const Diagnostic& diagnostic, std::string_view directory_prefix,
                             TerminalCharset charset) {
  // The copy carries the remaining fields over unchanged and leaves the caller's finding as it
  // was.
  Diagnostic shown = diagnostic;
  shown.file = visible_text(diagnostic.file, charset);
  shown.message = visible_text(diagnostic.message, charset);
  return format_diagnostic(shown, visible_locale_text(directory_prefix, charset));
}

}  // namespace memora::check
