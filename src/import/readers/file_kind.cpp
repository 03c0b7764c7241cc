/*
 * Settles which reader a file goes to, from a kind given by name or from the file itself.
 * Detection goes from the strongest and cheapest sign to the weakest: export headers, then the
 * extension, then the decoded text, and it throws FileRefused when none of them decides. The kind
 * also sets the order in which separators are tried on rows.
 */
#include "import/readers/file_kind.hpp"

#include <algorithm>
#include <filesystem>

#include "import/markup/marker_lines.hpp"
#include "import/readers/delimited_deck.hpp"
#include "import/readers/export_headers.hpp"
#include "import/readers/markdown_reader.hpp"
#include "import/source/findings.hpp"

namespace memora::import {

namespace {

// Only the last extension counts, with its dot: "deck.old.CSV" gives ".csv", while a file named
// just ".csv" has none.
std::string lower_extension(const std::string& file_name) {
  std::string extension = std::filesystem::path(file_name).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(ascii_lower(c)); });
  return extension;
}

}  // namespace

std::optional<FileKind> file_kind_named(std::string_view name) {
  if (name == "marker") return FileKind::marker;
  if (name == "tsv") return FileKind::tsv;
  if (name == "csv") return FileKind::csv;
  if (name == "markdown") return FileKind::markdown;
  if (name == "list") return FileKind::term_list;
  return std::nullopt;
}

FileKind detect_file_kind(const std::string& file_name, std::string_view utf8) {
  ExportHeaders headers = read_export_headers(utf8);
  // Headers outrank the extension, so a .md file led by "#separator:tab" is tsv. A separator other
  // than the comma, or none, also gives tsv.
  if (headers.lines > 0) return headers.separator == U',' ? FileKind::csv : FileKind::tsv;
  std::string extension = lower_extension(file_name);
  if (extension == ".md" || extension == ".markdown") return FileKind::markdown;
  if (extension == ".csv") return FileKind::csv;
  if (extension == ".tsv" || extension == ".tab") return FileKind::tsv;

  // Only a file that neither its headers nor its name tell is read whole here.
  SourceText text = decode_utf8(utf8);
  std::vector<SourceText> lines = split_lines(text);

  bool question = false;
  bool answer = false;
  bool heading = false;
  bool question_answer = false;
  for (const SourceText& line : lines) {
    MarkerKind kind = lenient_marker_kind(code_points(line));
    question = question || kind == MarkerKind::question;
    answer = answer || kind == MarkerKind::answer;
    heading = heading || is_markdown_heading(line);
    question_answer = question_answer || is_question_answer_line(line);
  }
  // Both markers must occur somewhere in the file; a question marker alone leaves the choice to
  // the tests below.
  if (question && answer) return FileKind::marker;
  if (heading || question_answer) return FileKind::markdown;
  for (const SourceText& line : lines) {
    if (is_blank_text(line)) continue;
    std::u32string first = code_points(line);
    if (first.find(U'\t') != std::u32string::npos) return FileKind::tsv;
    // Tested before the comma, so that lines like "犬 - dog, hound" are a term list and not csv.
    if (looks_like_term_list(text)) return FileKind::term_list;
    if (first.find_first_of(U",;|") != std::u32string::npos) return FileKind::csv;
    // Comes after the csv test because ";" is itself a run of punctuation: "犬;dog" and "猫;cat"
    // would otherwise be a list.
    if (list_separator(text)) return FileKind::term_list;
    break;
  }
  throw FileRefused({0, 0},
                    "cannot tell what kind of file this is: it has no marker lines (Q#...#), no "
                    "headings or Q: lines, no lines of \"term - definition\" and no tab, comma, "
                    "semicolon or pipe in its first line; name it .csv, .tsv or .md, or give "
                    "--format or --separator");
}

// The order matters when several separators fit: rows like "a,b<TAB>c,d" split at the commas for
// csv and at the tab for other kinds.
std::u32string_view preferred_separators(FileKind kind) {
  return kind == FileKind::csv ? std::u32string_view(U",;\t|") : std::u32string_view(U"\t,;|");
}

}  // namespace memora::import
