// The memora-check command as an author runs it: what it prints, where, and its exit status.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/child_process.hpp"
#include "support/scenario.hpp"
#include "version.hpp"

namespace memora::check {
namespace {

using memora::testing::Scenario;

using CommandResult = memora::testing::ChildResult;

// Runs memora-check with arguments (already quoted for the shell) in the working directory, in a
// UTF-8 locale.
CommandResult run_check(const std::string& arguments) {
  return memora::testing::run_shell("exec '" MEMORA_CHECK_BINARY "' " + arguments,
                                    {.environment = {{"LC_ALL", "C.UTF-8"}}});
}

TEST(CheckCommand, ConventionalOptionsAndUsageErrors) {
  Scenario s;
  for (const char* option : {"-V", "--version"}) {
    CommandResult version = run_check(option);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("memora-check ") + kVersion + "\n");
  }
  for (const char* option : {"-h", "--help"}) {
    CommandResult help = run_check(option);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: memora-check [-v | --verbose] [DIRECTORY]\n", 0), 0u)
        << help.out;
    EXPECT_NE(help.out.find("  -v, --verbose "), std::string::npos) << help.out;
  }
  struct Case {
    const char* arguments;
    const char* problem;
  };
  for (const Case& c :
       {Case{"a b", "too many arguments: one DIRECTORY at most"}, Case{"-x", "unknown option -x"},
        Case{"--verbose=yes", "unknown option --verbose=yes"}}) {
    SCOPED_TRACE(c.arguments);
    CommandResult usage = run_check(c.arguments);
    EXPECT_EQ(usage.status, 64);
    EXPECT_EQ(usage.out, "");
    EXPECT_EQ(usage.err, std::string("memora-check: ") + c.problem +
                             "\nusage: memora-check [-v | --verbose] [DIRECTORY]\n"
                             "       memora-check -h | --help | -V | --version\n");
  }
}

// Without --verbose silence means no finding; with it one line on standard output says what was
// read and found, after the findings on standard error.
TEST(CheckCommand, VerboseEndsWithASummary) {
  Scenario s;
  s.write_index(25, {"#0001 a.dat", "#0002 b.dat"});
  s.write_data("a.dat", {"Q#0001#", "one?", "A#", "1", "Q#0002#", "two?", "A#", "2"});
  s.write_data("b.dat", {"Q#0001#", "three?", "A#", "3"});
  EXPECT_EQ(run_check("").err, "");
  CommandResult clean = run_check("-v");
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.err, "");
  EXPECT_EQ(clean.out, "memora-check: index.dat and 2 DATA files, 3 questions: no finding\n");
  // a.dat listed twice (a warning) is read and counted once.
  s.write_index(25, {"#0001 a.dat", "#0002 b.dat", "#0003 a.dat"});
  s.write_data("b.dat", {"Q#0001#", "three?", "Q#0002#", "four?", "A#", "4", "q#0003#"});
  CommandResult found = run_check("--verbose .");
  EXPECT_EQ(found.status, 1);
  EXPECT_NE(found.err, "");
  EXPECT_EQ(found.out,
            "memora-check: ./index.dat and 2 DATA files, 4 questions: 1 error, 2 warnings\n");
}

// A hostile index.dat names a DATA file that would set the window title and clear the screen.
TEST(CheckCommand, NoControlByteFromAFileReachesTheTerminal) {
  Scenario s;
  s.write_index(25, {"#0001 a\x1b]0;pwned\x07\x1b[2J.dat", "#0002 予定表.dat"});
  CommandResult result = run_check("");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  for (char c : result.err) {
    EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << result.err;
  }
  EXPECT_NE(result.err.find("index.dat:3: error: DATA file a\\x1b]0;pwned\\x07\\x1b[2J.dat "),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("index.dat:4: error: DATA file 予定表.dat "), std::string::npos)
      << result.err;
}

// The directory argument is the author's own text, but a name like this one still reaches the
// terminal when it cannot be entered.
TEST(CheckCommand, NoControlByteOfTheDirectoryArgumentReachesTheTerminal) {
  Scenario s;
  CommandResult result = run_check("\"$(printf 'no\\033]0;pwned\\007')\"");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "memora-check: no\\x1b]0;pwned\\x07: No such file or directory\n");
}

// The largest resident set of a command run in a process of its own, so that no child of
// another test counts, in KiB.
long peak_kib_of(const std::string& arguments) {
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  pid_t child = ::fork();
  if (child == 0) {
    run_check(arguments);
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    long kib = usage.ru_maxrss;
    ssize_t written = ::write(ends[1], &kib, sizeof kib);
    ::_exit(written == sizeof kib ? 0 : 1);
  }
  ::close(ends[1]);
  long kib = -1;
  if (::read(ends[0], &kib, sizeof kib) != sizeof kib) kib = -1;
  ::close(ends[0]);
  ::waitpid(child, nullptr, 0);
  return kib;
}

// Memory does not grow with a line's length or a file's size: one DATA line of 100 MB, and a
// sparse file of 4 GiB that the program reads as ending at its first byte, are checked in a few
// MiB each (they took 29 and 42 times their size before).
TEST(CheckCommand, MemoryIndependentOfLineLengthAndFileSize) {
  Scenario s;
  s.write_index(25, {"#0001 long.dat", "#0002 sparse.dat"});
  {
    std::ofstream long_file(s.directory() / "LONG.DAT", std::ios::binary);
    // An odd byte first, so that double-byte characters straddle the pieces the line is read in.
    long_file << "Q#0001#\r\nA#\r\nx";
    std::string kana;
    for (int i = 0; i < (1 << 19); ++i) kana += "\x82\xa0";
    for (int i = 0; i < 100; ++i) long_file << kana;
    long_file << "\x1b\x80\r\n";
  }
  std::filesystem::resize_file(
      [&] {
        std::ofstream(s.directory() / "SPARSE.DAT").close();
        return s.directory() / "SPARSE.DAT";
      }(),
      std::uint64_t{4} << 30);
  // The same check of a collection of one small file, as the base: a process's own size varies
  // with the build.
  std::filesystem::create_directories(s.directory() / "small" / "temp");
  std::filesystem::copy_file(s.directory() / "index.dat", s.directory() / "small" / "index.dat");
  std::ofstream(s.directory() / "small" / "LONG.DAT") << "Q#0001#\r\nA#\r\n";
  std::ofstream(s.directory() / "small" / "SPARSE.DAT") << "Q#0001#\r\nA#\r\n";
  long base_kib = peak_kib_of("small");
  long peak_kib = peak_kib_of("");
  EXPECT_GT(base_kib, 0);
  EXPECT_LT(peak_kib - base_kib, 16 * 1024);
  CommandResult result = run_check("");
  const std::string column = std::to_string(1 + 100 * (1 << 20) + 1);
  EXPECT_EQ(result.err,
            "long.dat:3: error: byte 0x80 at column " + std::to_string(100 * (1 << 20) + 3) +
                " is not CP932 (Shift-JIS) text\n"
                "long.dat:3: warning: line is " +
                std::to_string(100 * (1 << 20) + 3) +
                " bytes long; its work file breaks it after every 120 bytes, and the viewer "
                "shows the pieces as separate lines\n"
                "long.dat:3: warning: control byte 0x1B (escape) at column " +
                column +
                "; the viewer shows text only, so the line will not look as it does in an "
                "editor\n"
                "long.dat:3: error: line numbers of work file 1 pass 65535 here; a list file "
                "holding them cannot be read back\n"
                "sparse.dat: warning: the file holds no question marker line (Q#nnnn#)\n"
                "sparse.dat:1: warning: a NUL byte ends the file here; MEMORA never reads the "
                "4294967296 bytes from this line on\n");
}

}  // namespace
}  // namespace memora::check
