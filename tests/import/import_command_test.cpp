// memora-import as its users run it, and memora-check on what it wrote.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "import_fixture.hpp"
#include "support/child_process.hpp"

namespace memora::import {
namespace {

using testing::Folder;

using Outcome = memora::testing::ChildResult;
using memora::testing::shell_quoted;

// Runs a command line in directory, with nothing on standard input.
Outcome run(const std::filesystem::path& directory, const std::string& command) {
  // The command goes through a shell: paths with special characters need shell_quoted, and
  // relative names count from directory.
  return memora::testing::run_shell(command, {.directory = directory});
}

// googletest builds a new fixture object for each test, so no test sees another's files. Imports
// run in sources_, which lets tests name inputs without a path, and write to collection_ through
// --into; memora-check gets no argument and so runs inside collection_.
class ImportCommand : public ::testing::Test {
 protected:
  // The inputs are copied, so a test can overwrite one, as the reimport test does with words.csv,
  // and leave the fixtures as they are.
  void SetUp() override {
    for (const char* name : {"anki.txt", "words.csv", "notes.md", "marker.txt", "emoji.md"}) {
      sources_.write(name, testing::fixture(name));
    }
  }
  // arguments reaches the shell as it is, so one string can hold options and several files; a name
  // with special characters has to be quoted by the caller.
  Outcome import(const std::string& arguments) {
    return run(sources_.path(), shell_quoted(MEMORA_IMPORT_BINARY) + " --into " +
                                    shell_quoted(collection_.path().string()) + " " + arguments);
  }
  Outcome check() { return run(collection_.path(), shell_quoted(MEMORA_CHECK_BINARY)); }

  Folder sources_;
  Folder collection_;
};

// Entry numbers follow the order of the files on the command line, and the whole output is
// compared, so a change to the wording of any summary shows up here.
TEST_F(ImportCommand, FourFilesInOneCollectionThatChecksSilently) {
  Outcome imported = import("anki.txt words.csv notes.md marker.txt");
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.err, "");
  std::string dir = collection_.path().string() + "/";
  EXPECT_EQ(imported.out,
            "anki.txt: 3 questions -> " + dir +
                "anki.dat, new entry 0001 of index.dat; question column 1, answer column 2; "
                "left out column 3 (tags)\n" +
                "words.csv: 3 questions -> " + dir +
                "words.dat, new entry 0002 of index.dat; question \"Question\", answer "
                "\"Answer\"\n" +
                "notes.md: 3 questions -> " + dir +
                "notes.dat, new entry 0003 of index.dat; left out, as no card: text (line 3)\n" +
                "marker.txt: 3 questions -> " + dir + "marker.dat, new entry 0004 of index.dat\n");
  Outcome checked = check();
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.out + checked.err, "");
}

TEST_F(ImportCommand, EmojiIsApproximatedWithAWarningAndRefusedWhenStrict) {
  // The strict run has to come first: the plain import below writes to the same collection, after
  // which a missing emoji.dat could no longer show that the refusal wrote nothing.
  Outcome refused = import("--strict emoji.md");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "emoji.md:4:8: error: U+1F600 GRINNING FACE (😀) has no CP932 (Shift-JIS) form that "
            "MEMORA can show; replace it, or import without --strict\n");
  EXPECT_FALSE(std::filesystem::exists(collection_ / "emoji.dat"));

  Outcome approximated = import("emoji.md");
  EXPECT_EQ(approximated.status, 0) << approximated.err;
  EXPECT_EQ(approximated.err,
            "emoji.md:4:8: warning: U+1F600 GRINNING FACE (😀) written as \"〓\"\n");
  EXPECT_NE(approximated.out.find("; 1 character replaced by 〓"), std::string::npos)
      << approximated.out;
  Outcome checked = check();
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.out + checked.err, "");
}

TEST_F(ImportCommand, OneRefusedFileLeavesTheOthersImported) {
  // Status 1 says that at least one file was refused, not that nothing was imported. The messages
  // are searched for rather than compared whole, because emoji.md adds its own warning to standard
  // error.
  Outcome mixed = import("emoji.md words.csv missing.csv");
  EXPECT_EQ(mixed.status, 1);
  EXPECT_NE(mixed.out.find("words.csv: 3 questions"), std::string::npos);
  EXPECT_NE(mixed.err.find("missing.csv: error: cannot be read: No such file or directory"),
            std::string::npos)
      << mixed.err;
  EXPECT_TRUE(std::filesystem::exists(collection_ / "words.dat"));
}

TEST_F(ImportCommand, ReimportSaysItRemovedTheStaleListFile) {
  ASSERT_EQ(import("words.csv").status, 0);
  collection_.write("temp/WORDS.TMP", "stale");
  // The added card changes the content of the deck, which is what makes the list file written
  // above stale.
  sources_.write("words.csv", testing::fixture("words.csv") + "new,card\n");
  Outcome again = import("words.csv");
  EXPECT_NE(again.out.find("; removed temp/WORDS.TMP, the list file of "
                           "the old content, so that MEMORA converts the new one"),
            std::string::npos)
      << again.out;
}

// Each import adds its entry to the same index.dat. If both read the old index before either
// wrote, the later write would drop the other's entry. Ten rounds, each in a new folder, give that
// overlap more chances to occur.
TEST_F(ImportCommand, TwoImportsAtOnceBothKeepTheirEntries) {
  sources_.write("a.csv", "qa,aa\n");
  sources_.write("b.csv", "qb,ab\n");
  std::string binary = shell_quoted(MEMORA_IMPORT_BINARY);
  for (int attempt = 0; attempt < 10; ++attempt) {
    Folder collection;
    std::string into = " --into " + shell_quoted(collection.path().string()) + " ";
    // A wait without operands returns 0 whatever the background jobs did, so a failed import is
    // noticed by its messages on standard error instead of by the status.
    Outcome both =
        run(sources_.path(), "( " + binary + into + "a.csv & " + binary + into + "b.csv & wait )");
    ASSERT_EQ(both.err, "");
    std::string index = collection.read("index.dat");
    EXPECT_NE(index.find(" a.dat "), std::string::npos) << "attempt " << attempt << ":\n" << index;
    EXPECT_NE(index.find(" b.dat "), std::string::npos) << "attempt " << attempt << ":\n" << index;
  }
}

// A failed import removes the folder it made; another import that waited for that folder's
// lock makes it anew and keeps its entry.
TEST_F(ImportCommand, AnImportIntoAFolderAFailedOneRemovedKeepsItsEntry) {
  sources_.write("a.csv", "qa,aa\n");
  std::string binary = shell_quoted(MEMORA_IMPORT_BINARY);
  for (int attempt = 0; attempt < 10; ++attempt) {
    Folder parent;
    std::string into = " --into " + shell_quoted((parent / "new").string()) + " ";
    // The folder "new" does not exist yet, so either import may be the one to make it. The result
    // of the command is not looked at, since missing.csv is bound to report an error; what counts
    // is that a.csv has its entry afterwards.
    run(sources_.path(),
        "( " + binary + into + "missing.csv & " + binary + into + "a.csv & wait )");
    std::string index = parent.read("new/index.dat");
    EXPECT_NE(index.find(" a.dat "), std::string::npos) << "attempt " << attempt << ":\n" << index;
  }
}

TEST_F(ImportCommand, NamesAreWrittenWithoutTheirControlCharacters) {
  // ESC ] 0 ; up to BEL sets a terminal's window title, and ESC [2J in the next name clears the
  // screen. Printed raw, a file name could therefore act on the user's terminal. The test expects
  // each control byte spelled out, so that ESC becomes the four characters \x1b.
  std::string name = "\x1b]0;PWNED\x07.csv";
  sources_.write(name, "q,a\n");
  sources_.write("bad\x1b[2J.csv", "only one column\n");
  // One good and one refused file, so that both standard output and standard error have to print
  // such a name.
  Outcome outcome = import(shell_quoted(name) + " " + shell_quoted("bad\x1b[2J.csv"));
  EXPECT_EQ(outcome.out.find_first_of("\x1b\x07"), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.err.find_first_of("\x1b\x07"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.out.find("\\x1b]0;PWNED\\x07.csv: 1 question"), std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.err.find("bad\\x1b[2J.csv:1:1: error:"), std::string::npos) << outcome.err;

  // The directory given to --into is printed in the summary as well, so the same rule is checked
  // for it.
  Outcome into =
      run(sources_.path(), shell_quoted(MEMORA_IMPORT_BINARY) + " --into " +
                               shell_quoted((collection_ / "x\x1b[2J").string()) + " words.csv");
  EXPECT_EQ(into.out.find('\x1b'), std::string::npos) << into.out;
  EXPECT_NE(into.out.find("x\\x1b[2J/words.dat"), std::string::npos) << into.out;
}

TEST_F(ImportCommand, IndexFileMemoraWouldRefuseIsRefusedAndLeftAsItIs) {
  std::string index = "t\r\nScreen height: 24\r\n#0001 a.dat  a\r\n\r\n";
  collection_.write("index.dat", index);
  Outcome outcome = import("words.csv");
  EXPECT_EQ(outcome.status, 1);
  // rfind with position 0 can match only at the very start, so this checks how the message begins.
  EXPECT_EQ(outcome.err.rfind("memora-import: index.dat:4: an empty line", 0), 0u) << outcome.err;
  // The index has to stay the same byte for byte, and no deck may be written beside it.
  EXPECT_EQ(collection_.read("index.dat"), index);
  EXPECT_FALSE(std::filesystem::exists(collection_ / "words.dat"));

  // The same index is used twice: refused for its height of 5, then accepted once --height gives
  // 24.
  collection_.write("index.dat", "t\r\nScreen height: 5\r\n");
  EXPECT_NE(import("words.csv").err.find("index.dat:2: screen height 5, which MEMORA refuses"),
            std::string::npos);
  EXPECT_EQ(import("--height 24 words.csv").status, 0);
}

// A FIFO without a writer would hold a blocking open, and the collection's lock with it, for
// good: every file that is not regular is refused before it is read. The import runs under a
// timeout, which ends a hang with status 124.
TEST_F(ImportCommand, FifosAreNeverWaitedFor) {
  struct Case {
    const char* what;
    const char* fifo;  // in the collection, or the input file "late.csv" among the sources
    int status;
    const char* expected;  // in standard output, or in standard error when the status is 1
  };
  // DIR/ stands for the collection's path, which is known only once the loop has made the folder.
  // A FIFO that takes the deck's name is left alone and the deck becomes words-2.dat; with no
  // index there yet, it gets entry 0001, while the listed f.dat already holds 0001 and pushes
  // words.dat to 0002.
  const Case cases[] = {
      {"a FIFO that index.dat lists", "f.dat", 0, "-> DIR/words.dat, new entry 0002"},
      {"a FIFO under the deck's name", "words.dat", 0, "-> DIR/words-2.dat, new entry 0001"},
      {"a FIFO as index.dat", "index.dat", 1, "index.dat: it is not a regular file"},
      {"a FIFO as input file", "late.csv", 1,
       "late.csv: error: cannot be read: it is not a regular file"},
      {"a FIFO named as a package", "late.apkg", 1,
       "late.apkg: error: cannot be read: it is not a regular file"},
  };
  for (const Case& c : cases) {
    Folder collection;
    std::string fifo = c.fifo;
    if (fifo == "f.dat")
      collection.write("index.dat", "t\r\nScreen height: 24\r\n#0001 f.dat  f\r\n");
    // Names that begin with "late." are inputs: their FIFO is made among the sources and named
    // after words.csv on the command line. The others are only met inside the collection.
    bool input = fifo.starts_with("late.");
    const Folder& home = input ? sources_ : collection;
    ASSERT_EQ(::mkfifo((home / fifo).c_str(), 0600), 0) << c.what;
    std::string into = collection.path().string() + "/";
    Outcome outcome =
        run(sources_.path(), "timeout 20 " + shell_quoted(MEMORA_IMPORT_BINARY) + " --into " +
                                 shell_quoted(into) + " words.csv" + (input ? " " + fifo : ""));
    EXPECT_EQ(outcome.status, c.status) << c.what << "\n" << outcome.err;
    std::string shown = c.status == 0 ? outcome.out : outcome.err;
    std::string expected = c.expected;
    // Replaces the four characters of "DIR/" with into, which ends in a slash itself.
    if (std::size_t dir = expected.find("DIR/"); dir != std::string::npos) {
      expected.replace(dir, 4, into);
    }
    EXPECT_NE(shown.find(expected), std::string::npos) << c.what << "\n" << shown;
    // The FIFO must still be there and still be one: an import may neither remove it nor put a
    // regular file in its place.
    struct stat status {};
    EXPECT_TRUE(::stat((home / fifo).c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) << c.what;
    // sources_ serves all the cases, while collection is new for each, so an input FIFO is taken
    // out before the next one.
    if (input) std::filesystem::remove(sources_ / fifo);
  }
}

TEST_F(ImportCommand, ReplacedFilesKeepTheirModeAndLinksAreWrittenThrough) {
  ASSERT_EQ(import("words.csv").status, 0);
  // Mode 0444 is not what a newly created file usually gets, so a replacement that lost the old
  // mode would be noticed.
  std::filesystem::permissions(collection_ / "words.dat", std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::group_read |
                                                              std::filesystem::perms::others_read);
  Folder elsewhere;
  // Moves the index out of the collection and leaves a link to it. The next import must keep the
  // link and add its entry to the file behind it.
  std::filesystem::rename(collection_ / "index.dat", elsewhere / "index.dat");
  std::filesystem::create_symlink(elsewhere / "index.dat", collection_ / "index.dat");
  ASSERT_EQ(import("words.csv notes.md").status, 0);
  EXPECT_EQ(std::filesystem::status(collection_ / "words.dat").permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                std::filesystem::perms::others_read);
  EXPECT_TRUE(std::filesystem::is_symlink(collection_ / "index.dat"));
  EXPECT_NE(elsewhere.read("index.dat").find(" notes.dat "), std::string::npos);
  // A name with a leading dot here would be a temporary file left behind.
  for (const auto& entry : std::filesystem::directory_iterator(collection_.path())) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }

  // With its target gone the link dangles, and the import has to refuse instead of starting a new
  // index.
  std::filesystem::remove(elsewhere / "index.dat");
  Outcome dangling = import("marker.txt");
  EXPECT_EQ(dangling.status, 1);
  EXPECT_NE(dangling.err.find("it is a symbolic link to a file that cannot be reached"),
            std::string::npos)
      << dangling.err;
}

// Status 64, the customary code for wrong usage, keeps a mistyped command apart from the 1 of a
// refused file. --help succeeds although it names no file either.
TEST_F(ImportCommand, UsageErrorsExitWith64) {
  Outcome no_file = run(sources_.path(), shell_quoted(MEMORA_IMPORT_BINARY));
  EXPECT_EQ(no_file.status, 64);
  EXPECT_EQ(no_file.err,
            "memora-import: no FILE to import\n"
            "usage: memora-import [--into DIR] [--title TEXT] [OPTION]... FILE...\n");
  EXPECT_EQ(run(sources_.path(), shell_quoted(MEMORA_IMPORT_BINARY) + " --help").status, 0);
}

}  // namespace
}  // namespace memora::import
