/*
 * Runs the import command from its arguments to its exit status. The parsed command line either
 * ends the run at once, with the help or the version, or goes whole to import_files, which returns
 * one list of outcomes. Each outcome is then reported in list order: an imported one gives its
 * warnings on standard error and one summary line on standard output, a refused one gives its
 * findings on standard error. Lines that can carry names go through print_line.
 */
#include <iostream>
#include <string>
#include <vector>

#include "data/catalogue.hpp"
#include "import/collection/index_file.hpp"
#include "import/command_line.hpp"
#include "import/datafile/cp932_text.hpp"
#include "import/files/heap_in_huge_pages.hpp"
#include "import/files/signal_cleanup.hpp"
#include "import/source/source_text.hpp"
#include "terminal/visible_text.hpp"
#include "textfile/numbers.hpp"
#include "version.hpp"

namespace {

using memora::counted;
using memora::import::FileOutcome;

// Returned both when at least one outcome was refused and when import_files throws, so this status
// alone doesn't tell whether other files were imported.
constexpr int kFilesRefused = 1;
constexpr int kUsageError = 64;

// The help text, around the screen heights index.dat can give.
constexpr const char* kHelpBeforeHeights =
    "Turns UTF-8 question-and-answer files into MEMORA DATA files (CP932, CR LF) and lists\n"
    "them in index.dat of DIR (default: the current directory), creating index.dat and temp/\n"
    "when missing. FILE is MEMORA's marker format, tab-separated or CSV rows (flash-card\n"
    "exports with their #separator:, #html:, #... column: lines too), Markdown, or a\n"
    "flash-card package (.apkg, .colpkg): one DATA file per deck, and its review history\n"
    "in the collection's memora-study log.\n"
    "\n"
    "  --into DIR       the collection directory\n"
    "  --title TEXT     the catalogue title of the FILE after it\n"
    "  --height N       the screen height in index.dat (";
// Starts with the ")" that closes the parenthesis left open at the end of kHelpBeforeHeights; main
// prints the height range and the default height between the two.
constexpr const char* kHelpAfterHeights =
    ")\n"
    "  --format KIND    marker, tsv, csv, markdown or list (term - definition),\n"
    "                   instead of telling from the file\n"
    "  --header, --no-header  the first row names the columns, or is a card\n"
    "  --columns Q,A[,A...]   the question column and the answer columns, by number\n"
    "                   (from 1) or by the name in the first row\n"
    "  --separator CHAR the separator of the rows: one character, or tab, comma,\n"
    "                   semicolon, space, pipe, colon\n"
    "  --html, --no-html      the fields are HTML, or plain text\n"
    "  --furigana STYLE reading (漢字[かんじ] as 漢字(かんじ)), drop or keep\n"
    "  --reverse        the cards asked the other way (the first answer column asks),\n"
    "                   as a deck of its own: NAME-rev.dat\n"
    "  --both           both decks, NAME.dat and NAME-rev.dat, or neither when one\n"
    "                   is refused\n"
    "  --replace        replace the deck, whatever it costs: another source's deck\n"
    "                   of the same name, or the history of studied cards\n"
    "  --no-history     leave the review history of a package (.apkg, .colpkg) out\n"
    "  --strict         refuse a file with characters CP932 lacks, instead of writing\n"
    "                   them in a nearby form (NFKC, accents dropped) or as the mark 〓\n"
    "  -h, --help       show this help\n"
    "  -V, --version    show the version\n"
    "See memora-import(1).\n";

// One line of the command's own UTF-8 text with names from the command line, the file system
// or index.dat in it: a control byte or a byte that is no UTF-8 in a name is shown as "\x1b",
// so that no file name can send escape sequences to the terminal.
void print_line(std::ostream& stream, const std::string& line) {
  stream << memora::visible_locale_text(line, memora::TerminalCharset::utf8) << "\n";
}

// What became of an imported file, on one line.
std::string summary(const FileOutcome& outcome, const std::string& directory) {
  // Stays empty for a file that gave a single part; otherwise part 2 of 3 reads " (part 2 of 3)"
  // right after the file name.
  std::string part = outcome.parts == 1 ? ""
                                        : " (part " + std::to_string(outcome.part) + " of " +
                                              std::to_string(outcome.parts) + ")";
  // The directory must come empty or ending in "/", as main prepares it, because the data file's
  // name is joined on directly: "decks/" and "bio.dat" give "decks/bio.dat".
  std::string text = outcome.file + part + ": " + counted(outcome.questions, "question") + " -> " +
                     directory + outcome.data_file + ", " +
                     (outcome.added ? "new entry " : "entry ") + outcome.label + " of index.dat";
  // Counts of zero add nothing, so a plain import ends its line at "index.dat".
  if (outcome.approximated > 0) {
    text += "; " + counted(outcome.approximated, "character") + " written in a nearby form";
  }
  if (outcome.replaced > 0) {
    text += "; " + counted(outcome.replaced, "character") + " replaced by " +
            memora::import::to_utf8(memora::import::kReplacementMark);
  }
  for (const std::string& note : outcome.notes) text += "; " + note;
  if (outcome.removed_list_file) {
    text += "; removed " + *outcome.removed_list_file +
            ", the list file of the old content, so that MEMORA converts the new one";
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first, before the parser builds its strings and vectors on the heap.
  memora::import::keep_heap_in_huge_pages();
  memora::import::CommandLine command;
  try {
    // Skips argv[0], the program's name; a call without arguments hands the parser an empty
    // vector.
    command = memora::import::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const memora::import::UsageError& error) {
    print_line(std::cerr, std::string("memora-import: ") + error.what());
    // The usage text is a constant with no outside names in it, so it is written directly; the
    // error message above may quote an argument and takes print_line.
    std::cerr << memora::import::kUsage << "\n";
    return kUsageError;
  }
  // Help wins when both flags are set, and either one returns before import_files is reached.
  if (command.help) {
    std::cout << memora::import::kUsage << "\n"
              << kHelpBeforeHeights << memora::screen_height_range() << "; new files get "
              << memora::import::kDefaultScreenHeight << kHelpAfterHeights;
    return 0;
  }
  if (command.version) {
    std::cout << "memora-import " << memora::kVersion << "\n";
    return 0;
  }
  std::string directory = command.options.directory.string();
  // Only for display, since import_files gets the options themselves: "." becomes empty, "decks"
  // becomes "decks/", and "decks/" stays as it is.
  directory = directory == "." ? "" : directory + (directory.back() == '/' ? "" : "/");
  memora::import::install_signal_cleanup();
  std::vector<FileOutcome> outcomes;
  try {
    // An exception here ends the run without any summary, as no outcomes were returned; a refusal
    // of a single file arrives as an outcome instead.
    outcomes = memora::import::import_files(command.files, command.options);
  } catch (const std::exception& error) {
    print_line(std::cerr, std::string("memora-import: ") + error.what());
    return kFilesRefused;
  }
  // One refused file decides the exit status but doesn't stop the loop: with the second of three
  // refused, the first and third still get their summaries and the status is 1.
  bool refused = false;
  for (const FileOutcome& outcome : outcomes) {
    if (outcome.imported()) {
      for (const memora::import::Finding& warning : outcome.warnings) {
        print_line(std::cerr, memora::import::format_finding(outcome.file, warning, "warning"));
      }
      // Pushes the warnings out before the summary, so that they stand above it where both streams
      // share a terminal.
      std::cerr.flush();
      print_line(std::cout, summary(outcome, directory));
      continue;
    }
    refused = true;
    for (const memora::import::Finding& finding : outcome.findings) {
      print_line(std::cerr, memora::import::format_finding(outcome.file, finding));
    }
  }
  return refused ? kFilesRefused : 0;
}
