#include "check/preamble_check.hpp"

#include "encoding/cp932.hpp"
#include "import/findings.hpp"
#include "import/markdown_reader.hpp"
#include "import/source_record.hpp"
#include "textfile/numbers.hpp"

namespace memora::check {

void PreambleCheck::line(long n, const ScannedLine& line) {
  if (n == 1) imported_ = line.head.starts_with(import::kImportedBy);
  if (imported_ || line.head.empty()) return;
  try {
    if (!import::reads_as_card(import::decode_utf8(cp932_to_utf8(line.head)))) return;
  } catch (const import::FileRefused&) {
    return;  // not text to read as a card
  }
  if (first_ == 0) first_ = n;
  ++count_;
}

void PreambleCheck::end() {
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
