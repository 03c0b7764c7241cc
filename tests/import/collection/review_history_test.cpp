/*
 * Checks what an import does when a changed source would give new ids to cards that already have
 * study history. A test imports a small deck, writes reviews of its cards into the logs, changes
 * the source or the columns and imports again, then looks at the outcome's findings or notes and
 * at the files in the collection. Card ids depend on the question text, so reviews have to be
 * logged under the question as it stood at the earlier import.
 */
#include "import/collection/review_history.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "encoding/cp932.hpp"
#include "import/collection/collection_import.hpp"
#include "import_fixture.hpp"
#include "review/log_location.hpp"
#include "review/review_log.hpp"

namespace memora::import {
namespace {

using testing::Folder;
using Lines = std::vector<std::string>;

// A collection whose cards a test studies by writing review lines into its logs: the one in the
// collection, a device's, or the state directory's (a folder of the test's own).
class ImportHistory : public ::testing::Test {
 protected:
  // The state directory is redirected before the first import, so that logs in the real one cannot
  // affect the counts. That import gives the tests an existing words.dat to compare against.
  void SetUp() override {
    const char* old = std::getenv("XDG_STATE_HOME");
    // The value is copied because the setenv below may invalidate the pointer that getenv
    // returned.
    if (old) saved_state_ = old;
    ::setenv("XDG_STATE_HOME", state_.path().c_str(), 1);
    sources_.write("words.csv", "Word,Meaning\n犬,dog\n猫,cat\n鳥,bird\n魚,fish\n");
    ASSERT_TRUE(import_words().imported());
  }
  // A variable that was unset is removed again rather than left empty, so later tests in this
  // process see the environment as it was. GoogleTest calls this even when SetUp fails an
  // assertion.
  void TearDown() override {
    if (saved_state_) {
      ::setenv("XDG_STATE_HOME", saved_state_->c_str(), 1);
    } else {
      ::unsetenv("XDG_STATE_HOME");
    }
  }

  // Without columns the importer picks them itself; {"2", "1"} swaps them, so that the meaning is
  // asked. One source in one direction gives one outcome, hence the [0].
  FileOutcome import_words(std::vector<std::string> columns = {}, bool replace = false) {
    ImportOptions options;
    options.directory = collection_.path();
    options.delimited.columns = std::move(columns);
    options.replace = replace;
    return import_files({{(sources_ / "words.csv").string(), {}}}, options)[0];
  }

  // Appends a review (or an action) of the card of words.dat that asks question.
  void study(const std::string& log, const std::string& question,
             study::LogEntry::Kind kind = study::LogEntry::Kind::review) {
    study::LogEntry entry;
    entry.kind = kind;
    // All entries share one time, so only their order in the log shows which review an undo or a
    // suspension follows.
    entry.time = 1772323200000;
    // The id must equal the one the importer's card gets, so the question is hashed in as CP932
    // bytes, together with the data file's name. A question spelled otherwise than in the deck
    // would count as no studied card of it.
    entry.card = study::card_id("words.dat", {utf8_to_cp932(question)}, 1);
    entry.data_file_name = "words.dat";
    entry.grade = 3;
    // The log in the state directory may lie in a folder that does not exist yet, and opening the
    // stream would not create it.
    std::filesystem::create_directories(std::filesystem::path(log).parent_path());
    // The header is written again at every call, so a log studied twice also holds headers between
    // its entries.
    std::ofstream(log, std::ios::app) << study::log_header() << study::log_line(entry);
  }
  // Appends reviews of the reversed deck's cards that ask "dog" and "cat".
  void study_reversed_dog_and_cat() {
    study::LogEntry entry;
    entry.time = 1772323200000;
    entry.data_file_name = "words-rev.dat";
    entry.grade = 3;
    std::ofstream log(log_in_collection("memora-study.log"), std::ios::app);
    log << study::log_header();
    for (const char* question : {"dog", "cat"}) {
      // These questions are plain ASCII, whose bytes are the same in CP932, so no conversion is
      // needed.
      entry.card = study::card_id("words-rev.dat", {question}, 1);
      log << study::log_line(entry);
    }
  }
  std::string log_in_collection(const std::string& name) const {
    return (collection_ / name).string();
  }

  Folder collection_;
  Folder sources_;
  Folder state_;
  // Empty when XDG_STATE_HOME was not set before the test.
  std::optional<std::string> saved_state_;
};

// The swapped columns of one source: every studied card would get a new id.
TEST_F(ImportHistory, ADeckWhoseStudiedCardsMostlyChangeIsWrittenOnlyWithReplace) {
  // One review goes into each of the three places, so the count of 3 is reached only if all the
  // logs are read.
  study(log_in_collection("memora-study.log"), "犬");
  study(log_in_collection("memora-study.laptop.log"), "猫");
  study(study::state_log_path(collection_.path().string()), "鳥");
  std::string before = collection_.read("words.dat");

  FileOutcome swapped = import_words({"2", "1"});
  ASSERT_FALSE(swapped.imported());
  EXPECT_EQ(swapped.findings[0].message,
            "3 of the 3 studied cards of words.dat would get new ids (their question text "
            "changed) and lose their history, so nothing is written for this file; --reverse "
            "writes the cards asked the other way as a deck of their own, --replace writes over "
            "the deck all the same");
  EXPECT_EQ(collection_.read("words.dat"), before);

  FileOutcome replaced = import_words({"2", "1"}, true);
  ASSERT_TRUE(replaced.imported());
  EXPECT_EQ(replaced.notes.back(),
            "3 studied cards of 3 get new ids (the question changed), and the history stays "
            "with the old text: \"犬\", \"猫\", \"鳥\"");
}

// The reversed deck refused: its message offers no --reverse, which made it.
TEST_F(ImportHistory, AReversedDeckRefusedIsNotSentToReverse) {
  ImportOptions options;
  options.directory = collection_.path();
  options.forward = false;
  options.reverse = true;
  auto import_reversed = [&] {
    return import_files({{(sources_ / "words.csv").string(), {}}}, options)[0];
  };
  ASSERT_TRUE(import_reversed().imported());
  study_reversed_dog_and_cat();
  // Only the two studied questions change, "dog" to "a dog" and "cat" to "a cat". The other two
  // cards keep their questions but have no reviews, so the count is 2 of 2.
  sources_.write("words.csv", "Word,Meaning\n犬,a dog\n猫,a cat\n鳥,bird\n魚,fish\n");
  FileOutcome refused = import_reversed();
  ASSERT_FALSE(refused.imported());
  EXPECT_EQ(refused.findings[0].message,
            "2 of the 2 studied cards of words-rev.dat would get new ids (their question text "
            "changed) and lose their history, so nothing is written for this file; --replace "
            "writes over the deck all the same");
}

// --both with the reversed deck refused: the forward deck, which alone would be written, is not
// written either, and the index stays; --replace writes both.
TEST_F(ImportHistory, BothDirectionsAreWrittenOrNeither) {
  ImportOptions options;
  options.directory = collection_.path();
  options.reverse = true;
  auto import_both = [&] {
    return import_files({{(sources_ / "words.csv").string(), {}}}, options);
  };
  ASSERT_EQ(import_both().size(), 2u);
  study_reversed_dog_and_cat();
  // The index is compared as well as both decks, since a refusal must leave no trace in the
  // catalogue either.
  Lines before = {collection_.read("words.dat"), collection_.read("words-rev.dat"),
                  collection_.read("index.dat")};
  sources_.write("words.csv", "Word,Meaning\n犬,a dog\n猫,a cat\n鳥,bird\n魚,fish\n");

  std::vector<FileOutcome> refused = import_both();
  // A refusal yields one outcome for the source, where a success yields one for each direction.
  ASSERT_EQ(refused.size(), 1u);
  ASSERT_FALSE(refused[0].imported());
  EXPECT_EQ(refused[0].findings[0].message,
            "2 of the 2 studied cards of words-rev.dat would get new ids (their question text "
            "changed) and lose their history, so nothing is written for this file; without "
            "--both the cards as the file asks them are written alone, --replace writes over the "
            "deck all the same");
  EXPECT_EQ((Lines{collection_.read("words.dat"), collection_.read("words-rev.dat"),
                   collection_.read("index.dat")}),
            before);

  options.replace = true;
  std::vector<FileOutcome> replaced = import_both();
  ASSERT_EQ(replaced.size(), 2u);
  EXPECT_TRUE(replaced[0].imported() && replaced[1].imported());
  EXPECT_NE(collection_.read("words.dat"), before[0]);
  EXPECT_NE(collection_.read("words-rev.dat"), before[1]);
}

TEST_F(ImportHistory, FewerChangedStudiedCardsAreWrittenAndNamed) {
  for (const char* question : {"犬", "猫", "鳥"})
    study(log_in_collection("memora-study.log"), question);
  // A suspension keeps the review it follows; an undone review leaves the card unstudied.
  study(log_in_collection("memora-study.log"), "鳥", study::LogEntry::Kind::suspend);
  // This card's question changes below too, but its only review is undone, so it is in neither
  // number of the note. Three cards remain studied and one of them changes, which is too few to
  // refuse the file.
  study(log_in_collection("memora-study.log"), "魚");
  study(log_in_collection("memora-study.log"), "魚", study::LogEntry::Kind::undo);
  sources_.write("words.csv", "Word,Meaning\n犬,dog\n猫,cat\nことり,bird\nさかな,fish\n");

  FileOutcome outcome = import_words();
  ASSERT_TRUE(outcome.imported());
  EXPECT_EQ(outcome.notes.back(),
            "1 studied card of 3 gets a new id (the question changed), and the history stays "
            "with the old text: \"鳥\"");
}

TEST_F(ImportHistory, UnstudiedOrUnchangedDecksSayNothing) {
  // One question changes and one card goes, but with no reviews logged yet the first import has no
  // history to report.
  sources_.write("words.csv", "Word,Meaning\n犬,a dog\n猫,cat\nことり,bird\n");
  FileOutcome unstudied = import_words();
  ASSERT_TRUE(unstudied.imported());
  study(log_in_collection("memora-study.log"), "犬");
  // The source is the same as at the import just before, so the studied card keeps its id and the
  // deck is not written again.
  FileOutcome unchanged = import_words();
  ASSERT_TRUE(unchanged.imported());
  EXPECT_EQ(unstudied.notes, Lines{"question \"Word\", answer \"Meaning\""});
  EXPECT_EQ(unchanged.notes,
            (Lines{"question \"Word\", answer \"Meaning\"", "unchanged, so not written"}));
}

}  // namespace
}  // namespace memora::import
