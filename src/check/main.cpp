#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "check/check_output.hpp"
#include "check/collection_check.hpp"
#include "terminal/locale_charset.hpp"
#include "terminal/visible_text.hpp"

namespace {

constexpr int kUsageError = 64;

const char* const kUsage = "usage: memora-check [DIRECTORY | --help | --version]";

}  // namespace

int main(int argc, char** argv) {
  std::string directory;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << kUsage << "\n"
              << "Checks index.dat in DIRECTORY (default: the current directory) and the DATA\n"
              << "files it lists, changing nothing. See memora-check(1).\n";
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "memora-check 3.00\n";
    return 0;
  }
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::cerr << kUsage << "\n";
    return kUsageError;
  }
  if (argc == 2) {
    directory = argv[1];
    if (::chdir(directory.c_str()) != 0) {
      int error = errno;
      std::cerr << "memora-check: " << memora::visible_locale_text(directory) << ": "
                << std::strerror(error) << "\n";
      return 1;
    }
    if (directory.back() != '/') directory += '/';
  }
  memora::check::Diagnostics diagnostics;
  memora::check::check_collection(diagnostics);
  memora::TerminalCharset charset = memora::user_terminal_charset();
  for (const memora::check::Diagnostic& diagnostic : diagnostics.all()) {
    std::cerr << memora::check::shown_diagnostic(diagnostic, directory, charset) << "\n";
  }
  return diagnostics.has_errors() ? 1 : 0;
}
