// `memora DIR` runs the collection in DIR as if started there; -h, --help, -V and --version say
// what the program is, and anything else on the command line is a usage error that says what was
// wrong.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "faults/fault_collection.hpp"
#include "faults/program_process.hpp"
#include "support/workspace.hpp"
#include "version.hpp"

namespace memora::testing {
namespace {

namespace fs = std::filesystem;

// Gives -1 when the program outlives the 20 seconds or dies of a signal; a real exit status is
// never negative, so no expected value can match it by accident.
int exit_status_of(ProgramProcess& program) {
  std::optional<int> status = program.wait_at_most(std::chrono::seconds(20));
  if (!status || !WIFEXITED(*status)) return -1;
  return WEXITSTATUS(*status);
}

TEST(CollectionArgument, RunsTheCollectionInTheDirectoryGiven) {
  FaultCollection collection({"#0001 deck.dat  the deck"});
  collection.write("deck.dat", small_deck(3));
  TemporaryDirectory elsewhere("memora-elsewhere");
  // A temp/ in the starting directory gives a program that stayed there somewhere to write, so the
  // emptiness check below would catch it.
  fs::create_directory(elsewhere.path() / "temp");
  for (const std::string& argument :
       {collection.path().string(), fs::relative(collection.path(), elsewhere.path()).string()}) {
    SCOPED_TRACE(argument);
    ProgramProcess program(elsewhere.path(), {}, {.arguments = {argument}});
    // 1 picks the first entry and N turns down the reuse, so the deck is converted. The keys then
    // run out with no exit confirmed, hence status 2 and the line on standard error.
    program.type("1N");
    program.end_keys();
    EXPECT_EQ(exit_status_of(program), 2) << program.standard_error();
    EXPECT_EQ(program.standard_error(), ProgramProcess::kKeysEndedLine);
    EXPECT_TRUE(console_shows(program.console(), "1#0001 deck.dat  the deck"));
    EXPECT_TRUE(console_shows(program.console(), "question 0003"));
    EXPECT_EQ(collection.read("temp/DECK.001"), small_deck(3));
    EXPECT_TRUE(fs::is_empty(elsewhere.path() / "temp"));
    // The next argument names the same collection; without this, a work file left from the first
    // round would satisfy the comparison above.
    fs::remove(collection.path() / "temp" / "DECK.001");
  }
}

TEST(CollectionArgument, AnythingButOneDirectoryIsAUsageError) {
  FaultCollection collection({"#0001 deck.dat"});
  const std::string usage =
      "usage: memora [DIR]\n"
      "       memora --samples DIR\n"
      "       memora -h | --help | -V | --version\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // An empty DIR is an error, not the current directory, and an empty value after --samples=
  // counts as missing: the x that follows is not taken for it. An unknown option wins even after
  // --help. The escape byte in the last name must come out as the four characters \x1b, so that a
  // message cannot drive the terminal.
  const Case cases[] = {
      {{"missing"}, "memora: missing: No such file or directory\n"},
      {{"index.dat"}, "memora: index.dat: Not a directory\n"},
      {{""}, "memora: : No such file or directory\n"},
      {{collection.path().string(), collection.path().string()},
       "memora: too many arguments: one DIR at most\n"},
      {{"-x"}, "memora: unknown option -x\n"},
      {{"--help", "-x"}, "memora: unknown option -x\n"},
      {{"--samples"}, "memora: --samples needs a DIR to copy the samples into\n"},
      {{"--samples=", "x"}, "memora: --samples needs a DIR to copy the samples into\n"},
      {{"--samples", "copy", "x"}, "memora: --samples DIR runs the copy in DIR: no other DIR\n"},
      {{"bad\x1b[2Jname"}, "memora: bad\\x1b[2Jname: No such file or directory\n"},
  };
  // The programs start in a collection that could be run, so one that overlooked a bad argument
  // would draw on the console, which must stay empty.
  FaultCollection here({"#0001 deck.dat"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ProgramProcess program(here.path(), {}, {.locale = "C.UTF-8", .arguments = c.arguments});
    program.end_keys();
    EXPECT_EQ(exit_status_of(program), 64);
    EXPECT_EQ(program.standard_error(), c.message + usage);
    EXPECT_EQ(program.console(), "");
  }
}

TEST(CollectionArgument, HelpAndVersionAreAnsweredWithoutRunning) {
  FaultCollection here({"#0001 deck.dat"});
  for (const char* option : {"-h", "--help"}) {
    SCOPED_TRACE(option);
    // The extra argument names a directory this test never makes: help is answered without looking
    // at it, where an unknown option in its place is an error.
    ProgramProcess program(here.path(), {}, {.arguments = {option, "ignored-dir"}});
    program.end_keys();
    EXPECT_EQ(exit_status_of(program), 0);
    const std::string help = program.console();
    EXPECT_EQ(help.rfind("usage: memora [DIR]\n", 0), 0u) << help;
    // The keys of every screen, quitting first among them.
    for (const char* keys : {"Esc or E asks to end: then Esc or Y ends", "DATA file list  1-9",
                             "reuse prompt    Y or Enter", "question list   Up/Down",
                             "viewer          Enter, Space or 5 show or hide the answer"}) {
      EXPECT_NE(help.find(keys), std::string::npos) << keys;
    }
    EXPECT_EQ(program.standard_error(), "");
    // Every line fits an 80-column terminal without wrapping.
    for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
         start = end + 1) {
      EXPECT_LT(end - start, 80u) << help.substr(start, end - start);
    }
  }
  for (const char* option : {"-V", "--version"}) {
    SCOPED_TRACE(option);
    ProgramProcess program(here.path(), {}, {.arguments = {option}});
    program.end_keys();
    EXPECT_EQ(exit_status_of(program), 0);
    EXPECT_EQ(program.console(), std::string("memora ") + kVersion + "\n");
  }
}

// --samples gives a writable copy of the samples and runs it; run again, it comes back to the copy
// and replaces nothing of it.
TEST(CollectionArgument, SamplesAreCopiedIntoTheDirectoryAndRunThere) {
  TemporaryDirectory here("memora-samples");
  // Neither my nor my/samples exists yet, so the program has to make the parent directory as well.
  const fs::path copy = here.path() / "my" / "samples";
  {
    ProgramProcess program(here.path(), {}, {.arguments = {"--samples", "my/samples"}});
    // After the conversion, E asks to end and y confirms it; that is why the status is 0 here, and
    // not the 2 of keys that run out.
    program.type("1NEy");
    program.end_keys();
    EXPECT_EQ(exit_status_of(program), 0) << program.standard_error();
    EXPECT_EQ(program.standard_error(), "");
    EXPECT_TRUE(console_shows(program.console(), "ファイル番号"));
  }
  const fs::path samples = MEMORA_EXAMPLES_DIR;
  for (const char* name : {"index.dat", "vocab.dat", "numbers.dat"}) {
    EXPECT_EQ(read_file(copy / name), read_file(samples / name)) << name;
  }
  EXPECT_TRUE(fs::exists(copy / "temp" / "VOCAB.001"));
  // The added question makes the file differ from the sample, so copying the samples over it again
  // would show in the last comparison.
  std::string edited = read_file(copy / "vocab.dat") + "Q#9999#\r\nmine\r\nA#\r\nkept\r\n";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the second program starts.
  std::ofstream(copy / "vocab.dat", std::ios::binary) << edited;
  ProgramProcess again(here.path(), {}, {.arguments = {"--samples=my/samples"}});
  again.type("Ey");
  again.end_keys();
  EXPECT_EQ(exit_status_of(again), 0) << again.standard_error();
  EXPECT_EQ(read_file(copy / "vocab.dat"), edited);
}

}  // namespace
}  // namespace memora::testing
