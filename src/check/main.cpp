/*
 * Runs the check from the command line: reads the arguments, changes into the given directory,
 * checks the collection there and writes the findings to standard error. The change of directory
 * has to come before the check, which looks for index.dat in the working directory. Help and
 * version wait until all arguments have been read, so a usage error anywhere on the line wins over
 * them.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "check/check_output.hpp"
#include "check/collection_check.hpp"
#include "terminal/locale_charset.hpp"
#include "terminal/visible_text.hpp"
#include "textfile/numbers.hpp"
#include "version.hpp"

namespace {

using memora::counted;

constexpr int kUsageError = 64;

const char* const kUsage =
    "usage: memora-check [-v | --verbose] [DIRECTORY]\n"
    "       memora-check -h | --help | -V | --version\n";

const char* const kHelp =
    "Checks index.dat in DIRECTORY (default: the current directory) and the DATA\n"
    "files it lists as MEMORA reads them, changing nothing. Each finding goes to\n"
    "standard error as FILE:LINE: error: ... or FILE:LINE: warning: ...; no output\n"
    "means no finding. Status 1 when there is an error, 0 otherwise, 64 for a\n"
    "usage error.\n"
    "\n"
    "  -v, --verbose   end with a line of what was checked and what was found\n"
    "  -h, --help      show this help\n"
    "  -V, --version   show the version\n"
    "See memora-check(1).\n";

// Hands back the exit status, so that main can report the problem and leave in one statement.
int usage_error(const std::string& problem) {
  std::cerr << "memora-check: " << problem << "\n" << kUsage;
  return kUsageError;
}

// The line --verbose ends with: what was read and what was found.
std::string summary(const std::string& directory, const memora::check::CheckedCollection& checked,
                    const memora::check::Diagnostics& diagnostics) {
  long errors = diagnostics.errors();
  long warnings = diagnostics.warnings();
  // main has already made a given directory end in "/", so the two parts can simply be joined:
  // "cards" has become "cards/" and gives "cards/index.dat".
  std::string where = directory.empty() ? "index.dat" : directory + "index.dat";
  return "memora-check: " + memora::visible_locale_text(where) + " and " +
         counted(checked.data_files, "DATA file") + ", " + counted(checked.questions, "question") +
         ": " +
         (errors + warnings == 0 ? "no finding"
                                 : counted(errors, "error") + ", " + counted(warnings, "warning"));
}

}  // namespace

int main(int argc, char** argv) {
  bool verbose = false;
  bool help = false;
  bool version = false;
  bool options_ended = false;
  std::string directory;
  bool directory_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (!options_ended && argument == "--") {
      // Only the first "--" ends the options; a second one is taken as the directory name.
      options_ended = true;
    } else if (options_ended || argument.size() < 2 || argument[0] != '-') {
      // A lone "-" and an empty argument count as directory names too, being shorter than two
      // bytes, and so does "-v" after "--". The separate flag is needed because an empty name
      // would otherwise look like none given.
      if (directory_given) return usage_error("too many arguments: one DIRECTORY at most");
      directory = argv[i];
      directory_given = true;
    } else if (argument == "-v" || argument == "--verbose") {
      verbose = true;
    } else if (argument == "-h" || argument == "--help") {
      help = true;
    } else if (argument == "-V" || argument == "--version") {
      version = true;
    } else {
      return usage_error("unknown option " + memora::visible_locale_text(argument));
    }
  }
  // Tested before version, so help wins when both are asked for.
  if (help) {
    std::cout << kUsage << kHelp;
    return 0;
  }
  if (version) {
    std::cout << "memora-check " << memora::kVersion << "\n";
    return 0;
  }
  if (directory_given) {
    if (::chdir(directory.c_str()) != 0) {
      // Saved at once, because the output calls below may change errno before strerror reads it.
      int error = errno;
      std::cerr << "memora-check: " << memora::visible_locale_text(directory) << ": "
                << std::strerror(error) << "\n";
      return 1;
    }
    // Added only after the failure message, which therefore names the directory as it was typed.
    // The test for an empty string guards back(), which needs at least one character.
    if (directory.empty() || directory.back() != '/') directory += '/';
  }
  memora::check::Diagnostics diagnostics;
  memora::check::CheckedCollection checked = memora::check::check_collection(diagnostics);
  memora::TerminalCharset charset = memora::user_terminal_charset();
  // Standard error is unbuffered: the findings go out in blocks of about 64 KiB, not in two
  // writes each.
  std::string shown;
  for (const memora::check::Diagnostic& diagnostic : diagnostics.shown()) {
    shown += memora::check::shown_diagnostic(diagnostic, directory, charset);
    shown += '\n';
    // Tested after the line feed has been added, so that each block ends with a whole finding.
    if (shown.size() >= 64 * 1024) {
      std::cerr.write(shown.data(), static_cast<std::streamsize>(shown.size()));
      shown.clear();
    }
  }
  // Writes what is left since the last full block; without findings that is zero bytes, and the
  // run stays silent.
  std::cerr.write(shown.data(), static_cast<std::streamsize>(shown.size()));
  // Goes to standard output, which keeps it apart from the findings when the two streams are
  // redirected separately.
  if (verbose) std::cout << summary(directory, checked, diagnostics) << "\n";
  // Warnings alone leave the status at 0. Errors beyond the limit per file count here as well.
  return diagnostics.has_errors() ? 1 : 0;
}
