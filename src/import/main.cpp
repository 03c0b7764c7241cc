#include <iostream>
#include <string>
#include <vector>

#include "data/catalogue.hpp"
#include "import/command_line.hpp"
#include "import/cp932_text.hpp"
#include "import/index_file.hpp"
#include "import/source_text.hpp"
#include "version.hpp"

namespace {

using memora::import::FileOutcome;

constexpr int kFilesRefused = 1;
constexpr int kUsageError = 64;

// The help text, around the screen heights index.dat can give.
constexpr const char* kHelpBeforeHeights =
    "Turns UTF-8 question-and-answer files into MEMORA DATA files (CP932, CR LF) and lists\n"
    "them in index.dat of DIR (default: the current directory), creating index.dat and temp/\n"
    "when missing. FILE is MEMORA's marker format, tab-separated or CSV rows (flash-card\n"
    "exports with their #separator:, #html:, #... column: lines too) or Markdown.\n"
    "\n"
    "  --into DIR       the collection directory\n"
    "  --title TEXT     the catalogue title of the FILE after it\n"
    "  --height N       the screen height in index.dat (";
constexpr const char* kHelpAfterHeights =
    ")\n"
    "  --format KIND    marker, tsv, csv or markdown, instead of telling from the file\n"
    "  --header, --no-header  the first row names the columns, or is a card\n"
    "  --html, --no-html      the fields are HTML, or plain text\n"
    "  --approximate    write characters CP932 lacks in a nearby form (NFKC, accents\n"
    "                   dropped), the rest as the mark 〓\n"
    "  -h, --help       show this help\n"
    "  -V, --version    show the version\n"
    "See memora-import(1).\n";

std::string counted(int count, const std::string& thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// What became of an imported file, on one line.
std::string summary(const FileOutcome& outcome, const std::string& directory) {
  std::string text = outcome.file + ": " + counted(outcome.questions, "question") + " -> " +
                     directory + outcome.data_file + ", " +
                     (outcome.added ? "new entry " : "entry ") + outcome.label + " of index.dat";
  if (outcome.approximated > 0) {
    text += "; " + counted(outcome.approximated, "character") + " written in a nearby form";
  }
  if (outcome.replaced > 0) {
    text += "; " + counted(outcome.replaced, "character") + " replaced by " +
            memora::import::to_utf8(memora::import::kReplacementMark);
  }
  if (outcome.removed_list_file) {
    text += "; removed " + *outcome.removed_list_file +
            ", the list file of the old content, so that MEMORA converts the new one";
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  memora::import::CommandLine command;
  try {
    command = memora::import::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const memora::import::UsageError& error) {
    std::cerr << "memora-import: " << error.what() << "\n" << memora::import::kUsage << "\n";
    return kUsageError;
  }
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
  directory = directory == "." ? "" : directory + (directory.back() == '/' ? "" : "/");
  std::vector<FileOutcome> outcomes;
  try {
    outcomes = memora::import::import_files(command.files, command.options);
  } catch (const std::exception& error) {
    std::cerr << "memora-import: " << error.what() << "\n";
    return kFilesRefused;
  }
  bool refused = false;
  for (const FileOutcome& outcome : outcomes) {
    if (outcome.imported()) {
      std::cout << summary(outcome, directory) << "\n";
      continue;
    }
    refused = true;
    for (const memora::import::Finding& finding : outcome.findings) {
      std::cerr << memora::import::format_finding(outcome.file, finding) << "\n";
    }
  }
  return refused ? kFilesRefused : 0;
}
