// A list file and the work files beside it always belong to one conversion: whatever stops a
// conversion, the next reuse shows what the last complete conversion wrote, or rejects the list
// file and converts. And a conversion never writes a file it reads.

#include <gtest/gtest.h>

#include <functional>

#include "screens/viewer_fixture.hpp"

namespace memora::testing {
namespace {

namespace fs = std::filesystem;

const std::string kErrorRow = "  エラーが発生しましたので、メモラ手帖 MEMORA を終了します。";

std::vector<std::string> temp_entries(const Scenario& s) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(s.directory() / "temp")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// 30 short questions in one work file.
const std::vector<std::string> kFirstDeck = uniform_deck(30);
// 300 questions of 11 lines (3300 lines, 9 work files): each question begins at another line of
// its work file than the first deck's questions do.
const std::vector<std::string> kSecondDeck =
    deck_lines(std::vector<DeckQuestion>(300, DeckQuestion{2, 7}));
constexpr long kSecondDeckLines = 3300;

struct Interruption {
  const char* name;
  std::vector<std::string> second_deck;
  // The keys of the run whose conversion of the second deck is cut short.
  std::function<void(ScriptedKeyboard&)> keys;
};

// The first deck is converted to its end; deck.dat is then changed and its conversion cut short;
// choosing it again with Enter (use the existing files) must reject the list file and convert,
// never show the first deck's questions over the second deck's work files.
TEST(ListFileIntegrity, AReuseAfterAConversionCutShortRejectsTheListFile) {
  const Interruption cases[] = {
      {"F while the DATA file is read", kSecondDeck,
       [](ScriptedKeyboard& k) { k.type_after_lines(600, "F"); }},
      // The key after the last line moves the cursor; F then comes while the list file is written.
      {"F while the list file is written", kSecondDeck,
       [](ScriptedKeyboard& k) { k.type_after_lines(kSecondDeckLines, "NF"); }},
      {"the exit confirmed while the DATA file is read", kSecondDeck,
       [](ScriptedKeyboard& k) {
         k.type_after_lines(600, "E");
         k.type_at_wait("Y");
       }},
      {"the exit confirmed while the list file is written", kSecondDeck,
       [](ScriptedKeyboard& k) {
         k.type_after_lines(kSecondDeckLines, "NE");
         k.type_at_wait("Y");
       }},
      // 1000 questions of 400 lines: the 1000th work file is refused with the error screen.
      {"the error screen of a 1000th work file",
       deck_lines(std::vector<DeckQuestion>(1000, DeckQuestion{1, 397})), [](ScriptedKeyboard&) {}},
  };
  for (const Interruption& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    write_deck(s, 25, kFirstDeck);
    s.keys().type_ahead("1N");
    s.run();
    ASSERT_TRUE(s.exists("temp/DECK.TMP"));

    s.write_data("deck.dat", c.second_deck);
    {
      LaterRun cut_short;
      cut_short.keys.type_ahead("1N");
      c.keys(cut_short.keys);
      cut_short.run();
      ASSERT_TRUE(cut_short.keys.script_finished());
    }
    // Only work files are left: no list file, and no list file in the making.
    for (const std::string& name : temp_entries(s)) {
      EXPECT_EQ(name.size(), 8u) << name;
      EXPECT_EQ(name.substr(0, 5), "DECK.") << name;
      EXPECT_NE(name, "DECK.TMP");
    }

    LaterRun reuse;
    reuse.keys.type_ahead("1\r");
    reuse.keys.type_at_wait("x");
    reuse.keys.type_at_wait("\r");
    reuse.keys.type_at_wait("\r");
    reuse.run();
    EXPECT_EQ(reuse.rows_at_wait(0, 4), kRejection) << "the reuse did not reject the list file";
    if (c.second_deck.size() > 10'000) continue;  // the second deck cannot be converted at all
    // The rejection converted the DATA file as it is now: question 1 shows its own answer.
    EXPECT_EQ(reuse.screen.row_text(1), "問題 1-1");
    EXPECT_EQ(reuse.screen.row_text(2), "問題 1-2");
    EXPECT_EQ(reuse.screen.row_text(9), "解答 1-1");
    EXPECT_EQ(reuse.screen.row_text(15), "解答 1-7");
  }
}

// A DATA file that is itself one of the files its conversion writes is refused before anything is
// removed or created: converting it would replace the very file it reads.
TEST(ListFileIntegrity, ADataFileThatIsOneOfItsOwnConversionsFilesIsRefused) {
  struct Case {
    const char* entry;  // the DATA file as index.dat names it
    const char* file;   // where it lies
  };
  const std::string deck = "Q#0001#\r\nquestion\r\nA#\r\nanswer\r\n";
  for (const Case& c :
       {Case{"temp/notes.tmp", "temp/notes.tmp"}, Case{"temp\\NOTES.001", "temp/NOTES.001"},
        Case{"temp/Notes.012", "temp/Notes.012"}, Case{"temp/notes.tmp.new", "temp/notes.tmp.new"},
        Case{"link/notes.001", "temp/notes.001"}}) {
    SCOPED_TRACE(c.entry);
    Scenario s;
    s.write_index(25, {std::string("#0001 ") + c.entry});
    s.write_bytes(c.file, deck);
    fs::create_directory_symlink("temp", s.directory() / "link");
    const std::vector<std::string> before = temp_entries(s);
    s.keys().type_ahead("1N");
    ProgramOutcome outcome = s.run();
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(s.row(0), kErrorRow);
    EXPECT_NE(outcome.closing_note.text.find("is one of the files its conversion writes"),
              std::string::npos)
        << outcome.closing_note.text;
    EXPECT_EQ(s.read_bytes(c.file), deck);
    EXPECT_EQ(temp_entries(s), before);
  }
}

// What lies under a work-file or list-file name and cannot be replaced ends the conversion in the
// error screen; an old list file that cannot be removed does so before any work file is written.
TEST(ListFileIntegrity, ADirectoryUnderAWorkFileOrListFileNameEndsInTheErrorScreen) {
  for (const char* name : {"temp/DECK.001", "temp/deck.003", "temp/DECK.TMP"}) {
    SCOPED_TRACE(name);
    Scenario s;
    write_deck(s, 25, kSecondDeck);
    fs::create_directory(s.directory() / name);
    s.keys().type_ahead("1N");
    ProgramOutcome outcome = s.run();
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(s.row(0), kErrorRow);
    EXPECT_TRUE(fs::is_directory(s.directory() / name));
    if (std::string(name) == "temp/DECK.TMP") {
      EXPECT_EQ(temp_entries(s), (std::vector<std::string>{"DECK.LCK", "DECK.TMP"}));
    }
  }
}

}  // namespace
}  // namespace memora::testing
