#include "study/study_loop.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "study_fixture.hpp"
#include "support/scripted_keyboard.hpp"
#include "terminal/screen_model.hpp"

namespace memora::study {
namespace {

using testing::CollectionFolder;
using testing::Question;

// Three questions of the same size, so that a question put in front of them moves each onto the
// place of the one before it.
std::vector<Question> three() {
  return {{"question 1", "answer 1"}, {"question 2", "answer 2"}, {"question 3", "answer 3"}};
}

struct Graded {
  std::vector<CardId> cards;  // in the log's order
  std::string screens;        // every screen at a wait, joined
};

// A session over deck.dat whose file is edited while the first card is shown, `grades` cards
// graded Good.
Graded study_while_edited(const std::string& edited, std::size_t grades) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  folder.write("deck.dat", testing::data_file(three()));
  Collection collection = read_collection({});
  Scheduler scheduler(FsrsParameters{}, SchedulerSettings{}, StudyCalendar{});
  std::vector<std::string> warnings;
  Graded graded;
  {
    LogWriter log("log", warnings);
    StudySession session(collection, std::vector<CardState>(collection.cards.size()), scheduler,
                         log, Milliseconds{1767225600000}, SessionRules{});
    ScreenModel model;
    memora::testing::ScriptedKeyboard keyboard(model);
    keyboard.keep_screens_at_waits(true);
    keyboard.on_wait([&](int wait) {
      if (wait == 1) folder.write("deck.dat", edited);
    });
    std::string keys;
    for (std::size_t i = 0; i < grades; ++i) keys += " 3";
    for (char key : keys + "q") keyboard.type_at_wait(std::string(1, key));
    StudyConsole console{model, keyboard, [] { return 24; }, [&] { return model.columns(); },
                         [] {}, true};
    run_study(session, console, english_texts());
    for (const auto& screen : keyboard.screens_at_waits()) {
      for (const std::string& row : screen) graded.screens += row + "\n";
    }
  }
  read_log(
      "log", [&](long, const LogEntry& entry) { graded.cards.push_back(entry.card); }, warnings);
  return graded;
}

CardId id_of(const std::string& question, int occurrence = 1) {
  return card_id("deck.dat", {question}, occurrence);
}

// Each grade goes to the question shown, however the file changed; a question the file no
// longer holds is skipped with the message shown, never graded.
TEST(StudyLoop, AGradeGoesToTheQuestionShownWhenTheDataFileIsEditedDuringTheSession) {
  std::vector<Question> inserted = three();
  inserted.insert(inserted.begin(), {"question 0", "answer 0"});
  std::string longer_preamble = testing::data_file(three());
  longer_preamble.insert(0, "a longer ");
  std::vector<Question> changed = three();
  changed[1].text = "question two";
  struct Case {
    const char* what;
    std::string edited;
    std::vector<std::string> graded;
    bool skipped;
  };
  for (const Case& c : std::vector<Case>{
           {"a question put in front",
            testing::data_file(inserted),
            {"question 1", "question 2", "question 3"},
            false},
           {"every offset off its marker",
            longer_preamble,
            {"question 1", "question 2", "question 3"},
            false},
           {"the second question changed",
            testing::data_file(changed),
            {"question 1", "question 3"},
            true},
       }) {
    SCOPED_TRACE(c.what);
    Graded graded = study_while_edited(c.edited, c.graded.size());
    std::vector<CardId> expected;
    for (const std::string& question : c.graded) expected.push_back(id_of(question));
    EXPECT_EQ(graded.cards, expected);
    // The questions shown are the ones graded, in that order.
    std::size_t at = 0;
    for (const std::string& question : c.graded) {
      at = graded.screens.find(question + "\n", at);
      EXPECT_NE(at, std::string::npos) << question << " not shown:\n" << graded.screens;
    }
    EXPECT_EQ(graded.screens.find("question 0"), std::string::npos);
    EXPECT_EQ(graded.screens.find("\n?\n"), std::string::npos);
    EXPECT_EQ(graded.screens.find("changed in its DATA file") != std::string::npos, c.skipped)
        << graded.screens;
  }
}

}  // namespace
}  // namespace memora::study
