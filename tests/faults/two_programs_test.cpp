// One writer per DATA file: a MEMORA that converts or shows a DATA file's work files holds their
// lock, and a second MEMORA that wants to convert them says that another MEMORA is using them and
// touches nothing. A rewrite that gets past the lock is caught when a question opens.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "data/decks.hpp"
#include "screens/viewer_fixture.hpp"

namespace memora::testing {
namespace {

const std::string kErrorRow = "  エラーが発生しましたので、メモラ手帖 MEMORA を終了します。";
const std::string kLockedNote = "deck.dat: another MEMORA is using its work files";

// A second MEMORA started in the working directory of the first, while the first still runs.
struct SecondProgram {
  explicit SecondProgram(const std::string& keys) { keys_.type_ahead(keys); }
  ProgramOutcome run() { return memora::run(program); }
  ScreenModel screen;
  ScriptedKeyboard keys_{screen};
  Program program{screen, keys_};
};

std::map<std::string, std::string> temp_files(const Scenario& s) {
  std::map<std::string, std::string> files = files_of(s);
  std::erase_if(files, [](const auto& item) { return item.first.rfind("temp/", 0) != 0; });
  return files;
}

const std::vector<std::string> kDeck = deck_lines({{1, 1}, {2, 2}, {3, 3}});

struct Attempt {
  const char* name;
  const char* keys;       // the second MEMORA's keys: choose deck.dat, then reuse or convert
  bool first_converting;  // whether the first still converts (else it shows its finished files)
  bool refused;
};

void PrintTo(const Attempt& a, std::ostream* os) {
  *os << a.name;
}

class SecondMemora : public ::testing::TestWithParam<Attempt> {};

// The first MEMORA converts deck.dat and, once the conversion has ended or while it goes on (the
// exit confirmation waits), a second one chooses it. A conversion is refused whatever the first
// does; a reuse only while the first converts. The first then goes on and shows its own answers.
TEST_P(SecondMemora, ConvertsOnlyWhenNoOtherUsesTheFiles) {
  const Attempt& a = GetParam();
  Scenario s;
  const std::vector<std::string> deck = a.first_converting ? uniform_deck(100) : kDeck;
  write_deck(s, 25, deck);
  type_at_waits(s.keys(), {"1", "N"});
  if (a.first_converting) s.keys().type_after_lines(450, "E");
  std::optional<ProgramOutcome> second;
  std::map<std::string, std::string> before;
  std::map<std::string, std::string> after;
  s.keys().on_wait([&](int) {
    const bool converting = s.program().loading == LoadingPhase::reading;
    if (second ||
        (s.program().screen != Screen::question_list && s.program().screen != Screen::viewer) ||
        converting != a.first_converting)
      return;
    before = temp_files(s);
    SecondProgram other(a.keys);
    second = other.run();
    after = temp_files(s);
  });
  if (a.first_converting) s.keys().type_at_wait("N");
  type_at_waits(s.keys(), {"\r", "\r"});
  s.run();
  ASSERT_TRUE(second.has_value());
  if (a.refused) {
    EXPECT_EQ(second->exit_status, 1);
    EXPECT_NE(second->closing_note.text.find(kLockedNote), std::string::npos)
        << second->closing_note.text;
  } else {
    EXPECT_EQ(second->exit_status, 2);
    EXPECT_EQ(second->closing_note.text, "");
  }
  // What the second did changed none of the files.
  EXPECT_EQ(after, before);
  EXPECT_EQ(s.program().viewer.question_lines.line(1), sjis("問題 1-1"));
  EXPECT_EQ(s.program().viewer.answer_lines.line(1), sjis("解答 1-1"));
  EXPECT_TRUE(s.exists("temp/DECK.TMP"));
}

INSTANTIATE_TEST_SUITE_P(
    , SecondMemora,
    ::testing::Values(Attempt{"converts_while_the_first_shows", "1N", false, true},
                      Attempt{"reuses_while_the_first_shows", "1Y", false, false},
                      Attempt{"converts_while_the_first_converts", "1N", true, true},
                      Attempt{"reuses_while_the_first_converts", "1Y", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Files the second MEMORA must not change while it is refused, byte for byte.
TEST(RefusedSecondMemora, LeavesEveryFileAsItWas) {
  Scenario s;
  write_deck(s, 25, kDeck);
  type_at_waits(s.keys(), {"1", "N"});
  bool checked = false;
  s.keys().on_wait([&](int) {
    if (checked || s.program().screen != Screen::question_list) return;
    checked = true;
    const std::map<std::string, std::string> before = files_of(s);
    SecondProgram other("1N");
    EXPECT_EQ(other.run().exit_status, 1);
    EXPECT_EQ(other.screen.row_text(0), kErrorRow);
    EXPECT_EQ(files_of(s), before);
  });
  s.keys().type_at_wait("\r");
  s.run();
  EXPECT_TRUE(checked);
}

// A MEMORA that ignores the lock (an older one, or a hand edit) rewrites the work files of a
// conversion that has ended: opening a question from the conversion's own table finds them out of
// step, rejects them and converts again, and the question shows its own answer.
TEST(RewriteBehindTheLock, IsCaughtWhenAQuestionOfTheConversionOpens) {
  Scenario s;
  write_deck(s, 25, kDeck);
  type_at_waits(s.keys(), {"1", "N"});
  bool rewritten = false;
  s.keys().on_wait([&](int) {
    if (rewritten || s.program().screen != Screen::question_list) return;
    rewritten = true;
    s.write_bytes("temp/DECK.001", decks::file_bytes(deck_lines({{2, 2}, {1, 1}, {3, 3}})));
  });
  type_at_waits(s.keys(), {"\r", "x", "\r"});
  s.run();
  ASSERT_TRUE(rewritten);
  EXPECT_EQ(s.rows_at_wait(3, 4), kRejection);
  EXPECT_EQ(s.program().screen, Screen::viewer);
  EXPECT_EQ(s.row(1), "問題 1-1");
  EXPECT_EQ(s.row(2), "");
  EXPECT_EQ(s.read_bytes("temp/DECK.001"), decks::file_bytes(kDeck));
}

// A bad entry under the lock file's name (a symbolic link, which O_NOFOLLOW will not open, a
// dangling one, a FIFO) once left the lock off, and a second MEMORA converted the work files the
// first was showing. The first replaces the entry with a lock file, the second is refused, and
// what a link led to is left alone.
TEST(BadLockFile, AnEntryThatIsNoRegularFileIsReplacedAndTheLockHolds) {
  namespace fs = std::filesystem;
  for (const std::string entry : {"link", "dangling link", "fifo"}) {
    SCOPED_TRACE(entry);
    Scenario s;
    write_deck(s, 25, kDeck);
    s.write_bytes("elsewhere.txt", "kept\n");
    const fs::path lock = s.directory() / "temp/DECK.LCK";
    if (entry == "link") fs::create_symlink("../elsewhere.txt", lock);
    if (entry == "dangling link") fs::create_symlink("../nowhere.txt", lock);
    if (entry == "fifo") {
      ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0);
    }
    type_at_waits(s.keys(), {"1", "N"});
    std::optional<ProgramOutcome> second;
    s.keys().on_wait([&](int) {
      if (second || s.program().screen != Screen::question_list) return;
      SecondProgram other("1N");
      second = other.run();
    });
    s.keys().type_at_wait("\r");
    s.run();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->exit_status, 1);
    EXPECT_NE(second->closing_note.text.find(kLockedNote), std::string::npos)
        << second->closing_note.text;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
    EXPECT_EQ(s.read_bytes("elsewhere.txt"), "kept\n");
    EXPECT_FALSE(s.exists("nowhere.txt"));
    EXPECT_EQ(s.program().viewer.answer_lines.line(1), sjis("解答 1-1"));
  }
}

// A directory under the lock file's name cannot be replaced without removing what it may hold:
// the work files are refused, converting and reusing alike, with nothing written.
TEST(BadLockFile, ADirectoryUnderItsNameRefusesTheWorkFiles) {
  for (const std::string keys : {"1N", "1Y"}) {
    SCOPED_TRACE(keys);
    Scenario s;
    write_deck(s, 25, kDeck);
    std::filesystem::create_directory(s.directory() / "temp/DECK.LCK");
    s.keys().type_ahead(keys);
    const ProgramOutcome outcome = s.run();
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(s.row(0), kErrorRow);
    EXPECT_NE(outcome.closing_note.text.find("cannot lock temp/DECK.LCK: it is a directory"),
              std::string::npos)
        << outcome.closing_note.text;
    EXPECT_FALSE(s.exists("temp/DECK.001"));
  }
}

}  // namespace
}  // namespace memora::testing
