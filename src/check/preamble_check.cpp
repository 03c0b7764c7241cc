/*
 * Tests the lines before a DATA file's first question and sums up those that read as cards in a
 * single warning, placed at the first of them. line() only counts; nothing is reported until end()
 * is called.
 */
#include "check/preamble_check.hpp"

#include <optional>
#include <string>

#include "cards/markdown_lines.hpp"
#include "cards/source_record.hpp"
#include "encoding/cp932.hpp"
#include "encoding/utf8.hpp"
#include "textfile/numbers.hpp"

namespace memora::check {

namespace {

// The characters of a line in UTF-8; nothing when it is not well-formed.
std::optional<std::u32string> characters(std::string_view utf8) {
  std::u32string codes;
  // Each turn cuts the decoded character off the front, so the loop stops at the end of the text
  // or at the first malformed byte.
  while (!utf8.empty()) {
    std::optional<Utf8Character> c = decode_utf8_character(utf8);
    if (!c) return std::nullopt;
    codes += c->code_point;
    utf8.remove_prefix(c->length);
  }
  return codes;
}

}  // namespace

void PreambleCheck::line(long n, const ScannedLine& line) {
  if (n == 1) imported_ = line.head.starts_with(cards::kImportedBy);
  if (imported_ || line.head.empty()) return;
  // The head holds at most the first 64 KiB, so a longer line is judged by its start.
  std::optional<std::u32string> text = characters(cp932_to_utf8(line.head));
  if (!text || !cards::reads_as_card(*text)) return;  // not text to read as a card, or none
  if (first_ == 0) first_ = n;
  ++count_;
}

void PreambleCheck::end() {
  // Once the warning is out, a further call adds no second one.
  if (ended_ || count_ == 0) return;
  ended_ = true;
  diagnostics_.warning(file_, first_,
                       "text before the first question reads as a card (a heading, a \"Q:\" "
                       "line or \"question::answer\"), " +
                           counted(count_, "such line") +
                           ", but MEMORA never shows it; give each card a question marker line "
                           "(Q#nnnn#) and an answer marker line (A#), or import its source with "
                           "memora-import");
}

}  // namespace memora::check
