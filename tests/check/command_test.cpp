// The memora-check command as an author runs it: what it prints, where, and its exit status.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/scenario.hpp"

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

TEST(CheckCommand, VersionAndUsage) {
  Scenario s;
  CommandResult version = run_check("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "memora-check 3.00\n");
  CommandResult usage = run_check("a b");
  EXPECT_EQ(usage.status, 64);
  EXPECT_EQ(usage.err.rfind("usage: memora-check", 0), 0u) << usage.err;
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
