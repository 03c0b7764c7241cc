// The memora-check command as an author runs it: what it prints, where, and its exit status.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/scenario.hpp"
#include "version.hpp"

namespace memora::check {
namespace {

using memora::testing::Scenario;

struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};

std::string contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Runs memora-check with arguments (already quoted for the shell) in the working directory, in a
// UTF-8 locale.
CommandResult run_check(const std::string& arguments) {
  std::filesystem::path out = std::filesystem::current_path() / "temp" / "check.out";
  std::filesystem::path err = std::filesystem::current_path() / "temp" / "check.err";
  std::string command = "LC_ALL=C.UTF-8 '" MEMORA_CHECK_BINARY "' " + arguments + " >'" +
                        out.string() + "' 2>'" + err.string() + "'";
  int status = std::system(command.c_str());
  CommandResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, contents(out), contents(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return result;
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
  s.write_index(25, {"#0001 a.dat", "#0002 b.dat", "#0003 a.dat"});
  s.write_data("a.dat", {"Q#0001#", "one?", "A#", "1", "Q#0002#", "two?", "A#", "2"});
  s.write_data("b.dat", {"Q#0001#", "three?", "A#", "3"});
  EXPECT_EQ(run_check("").err, "");
  CommandResult clean = run_check("-v");
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.err, "");
  EXPECT_EQ(clean.out, "memora-check: index.dat and 2 DATA files, 3 questions: no finding\n");
  s.write_data("b.dat", {"Q#0001#", "three?", "Q#0002#", "four?", "A#", "4", "q#0003#"});
  CommandResult found = run_check("--verbose .");
  EXPECT_EQ(found.status, 1);
  EXPECT_NE(found.err, "");
  EXPECT_EQ(found.out,
            "memora-check: ./index.dat and 2 DATA files, 4 questions: 1 error, 1 warning\n");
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

}  // namespace
}  // namespace memora::check
