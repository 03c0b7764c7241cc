// A DATA file, index.dat or list file that is not a regular file (a FIFO, a device, a
// directory) is refused when it is opened, instead of blocking in open() or being read for ever.

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "faults/fault_collection.hpp"
#include "faults/program_process.hpp"

namespace memora::testing {
namespace {

namespace fs = std::filesystem;

void make_fifo(const fs::path& path) {
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

TEST(SpecialFiles, AreRefusedWhereARegularFileIsExpected) {
  struct Case {
    const char* what;
    std::function<void(const FaultCollection&)> prepare;
    const char* keys;
    int exit_status;
    const char* standard_error;
    const char* screen;                   // a text the console shows
    const char* regular_after = nullptr;  // a file that is a regular file afterwards
  };
  const Case cases[] = {
      {"a FIFO as DATA file", [](const FaultCollection& c) { make_fifo(c.path() / "deck.dat"); },
       "1N", 1, "memora: cannot open deck.dat: not a regular file; line 3 of index.dat names it\n",
       "エラーが発生しましたので"},
      {"a directory as DATA file",
       [](const FaultCollection& c) { fs::create_directory(c.path() / "deck.dat"); }, "1N", 1,
       "memora: cannot open deck.dat: not a regular file; line 3 of index.dat names it\n",
       "エラーが発生しましたので"},
      {"a FIFO as index.dat",
       [](const FaultCollection& c) {
         fs::remove(c.path() / "index.dat");
         make_fifo(c.path() / "index.dat");
       },
       "", 1, "memora: cannot open index.dat: not a regular file\n",
       "INDEXファイルが見つかりません"},
      {"a device as index.dat",
       [](const FaultCollection& c) {
         fs::remove(c.path() / "index.dat");
         fs::create_symlink("/dev/zero", c.path() / "index.dat");
       },
       "", 1, "memora: cannot open index.dat: not a regular file\n",
       "INDEXファイルが見つかりません"},
      // The list file is rejected and the DATA file converted, which makes a new list file.
      {"a FIFO as list file",
       [](const FaultCollection& c) {
         c.write("deck.dat", small_deck(3));
         make_fifo(c.path() / "temp" / "DECK.TMP");
       },
       "1Y\r", 2, ProgramProcess::kKeysEndedLine, "存在しないか、書式に誤りがあります",
       "temp/DECK.TMP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaultCollection collection({"#0001 deck.dat"});
    c.prepare(collection);
    ProgramProcess program(collection.path(), {});
    program.type(c.keys);
    program.end_keys();
    std::optional<int> status = program.wait_at_most(std::chrono::seconds(20));
    if (!status) {
      ADD_FAILURE() << "blocked; killed";
      continue;
    }
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == c.exit_status)
        << "status " << *status;
    EXPECT_EQ(program.standard_error(), c.standard_error);
    EXPECT_TRUE(console_shows(program.console(), c.screen));
    if (c.regular_after) {
      EXPECT_TRUE(fs::is_regular_file(collection.path() / c.regular_after));
    }
  }
}

}  // namespace
}  // namespace memora::testing
