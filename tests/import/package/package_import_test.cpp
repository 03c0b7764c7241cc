// memora-import on flash-card packages made by tests/import/package/make_package.py, then
// memora-check and memora-study on what it wrote.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "import/package/package_archive.hpp"
#include "import/source/findings.hpp"
#include "import_fixture.hpp"
#include "review/card_id.hpp"
#include "review/fsrs.hpp"
#include "review/scheduler.hpp"
#include "review/study_day.hpp"

namespace memora::import {
namespace {

using testing::Folder;
namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

Outcome run(const fs::path& directory, const std::string& command) {
  Folder output;
  std::string line = "cd " + quoted(directory.string()) + " && TZ=UTC " + command + " >" +
                     quoted((output / "out").string()) + " 2>" + quoted((output / "err").string()) +
                     " </dev/null";
  int status = std::system(line.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output.read("out"), output.read("err")};
}

// Note types the packages share: standard and reversed, and cloze.
constexpr const char* kNoteTypes = R"J("note_types": [
  {"id": 1, "name": "Basic (and reversed card)", "fields": ["Front", "Back"], "templates": [
    {"name": "Card 1", "qfmt": "{{Front}}", "afmt": "{{FrontSide}}<hr id=answer>{{Back}}"},
    {"name": "Card 2", "qfmt": "{{Back}}", "afmt": "{{FrontSide}}\n\n<hr id=\"answer\">{{Front}}"}]},
  {"id": 2, "name": "Cloze", "cloze": true, "fields": ["Text", "Back Extra"], "templates": [
    {"name": "Cloze", "qfmt": "{{cloze:Text}}", "afmt": "{{cloze:Text}}<br>{{Back Extra}}"}]},
  {"id": 3, "name": "Japanese", "fields": ["Expression", "Meaning"], "templates": [
    {"name": "Recognition", "qfmt": "{{kanji:Expression}}",
     "afmt": "{{FrontSide}}<hr id=answer>{{furigana:Expression}}<br>{{Meaning}}{{#Tags}} ({{Tags}}){{/Tags}}"}]}])J";

class PackageImport : public ::testing::Test {
 protected:
  // Writes NAME from a description's JSON members (the note types added).
  void make(const std::string& name, const std::string& members) {
    sources_.write(name + ".json", "{" + std::string(kNoteTypes) + ", " + members + "}");
    Outcome made = run(sources_.path(), "python3 " + quoted(MEMORA_MAKE_PACKAGE) + " " +
                                            quoted(name + ".json") + " " + quoted(name));
    ASSERT_EQ(made.status, 0) << made.err;
  }
  // The tools run with a state directory of the test's own, which keeps the machine's id that
  // names its log.
  std::string state_home() const {
    return "XDG_STATE_HOME=" + quoted(state_.path().string()) + " ";
  }
  Outcome import(const std::string& arguments) {
    return run(sources_.path(), state_home() + quoted(MEMORA_IMPORT_BINARY) + " --into " +
                                    quoted(collection_.path().string()) + " " + arguments);
  }
  Outcome in_collection(const std::string& binary, const std::string& arguments = "") {
    return run(collection_.path(), state_home() + quoted(binary) + " " + arguments);
  }
  std::string data_file(const std::string& name) const {
    std::string text;
    for (const std::string& line : collection_.read_lines(name)) text += line + "\n";
    return text.substr(text.find("Q#0001#"));
  }
  // The review logs of the collection, each "memora-study*.log" of it.
  std::vector<std::string> review_logs() const {
    std::vector<std::string> logs;
    for (const fs::directory_entry& entry : fs::directory_iterator(collection_.path())) {
      std::string name = entry.path().filename().string();
      if (name.starts_with("memora-study") && name.ends_with(".log")) logs.push_back(name);
    }
    return logs;
  }
  // The one log the imports wrote, this machine's, which memora-study appends to as well.
  std::string review_log() const {
    std::vector<std::string> logs = review_logs();
    if (logs.size() != 1) return "not one log but " + std::to_string(logs.size());
    EXPECT_NE(logs.front(), "memora-study.log") << "not the machine's own log";
    return collection_.read(logs.front());
  }
  void expect_checks_silently() {
    Outcome checked = in_collection(MEMORA_CHECK_BINARY);
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.out + checked.err, "");
  }

  Folder sources_;
  Folder collection_;
  Folder state_;
};

constexpr const char* kDecksAndNotes = R"(
  "decks": [{"id": 1, "name": "Japanese::Core 2k"}, {"id": 2, "name": "Default"}],
  "notes": [
    {"id": 100, "mid": 1, "fields": ["犬", "dog"]},
    {"id": 101, "mid": 2, "fields": ["{{c1::東京}}は{{c2::日本::国}}の首都", "capital"], "deck": 2},
    {"id": 102, "mid": 3, "fields": ["日本語[にほんご]", "Japanese<div style=\"display:none\">secret</div>"], "tags": " n5 "}])";

constexpr const char* kCoreDeck =
    "Q#0001#\n犬\nA#\ndog\n"
    "Q#0002#\ndog\nA#\n犬\n"
    "Q#0003#\n日本語\nA#\n日本語(にほんご)\nJapanese (n5)\n";
constexpr const char* kDefaultDeck =
    "Q#0001#\n[...]は日本の首都\nA#\n【東京】は日本の首都\ncapital\n"
    "Q#0002#\n東京は[国]の首都\nA#\n東京は【日本】の首都\ncapital\n";

struct SchemaCase {
  const char* name;
  const char* members;
};

class PackageSchemas : public PackageImport, public ::testing::WithParamInterface<SchemaCase> {};

// memora lists the questions of a package's deck (entry 2, a new conversion) as of any DATA file.
TEST_F(PackageImport, MemoraListsTheQuestionsOfADeck) {
  make("deck.apkg", std::string(R"("schema": 18, )") + kDecksAndNotes);
  ASSERT_EQ(import("deck.apkg").status, 0);
  Outcome shown = run(collection_.path(), "sh -c " + quoted("printf 2N | " + quoted(MEMORA_BINARY) +
                                                            " . | iconv -c -f CP932 -t UTF-8"));
  EXPECT_NE(shown.out.find("0001★#?  犬"), std::string::npos) << shown.out;
}

TEST_F(PackageImport, AZipArchiveOfAnotherNameIsReadAsAPackage) {
  make("deck.zip", std::string(R"("schema": 11, )") + kDecksAndNotes);
  Outcome imported = import("deck.zip");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(data_file("default.dat"), kDefaultDeck);
}

// Each form of collection gives the same DATA files: the newest member is read, never the
// placeholder beside it.
TEST_P(PackageSchemas, GiveTheSameDecks) {
  make("deck.apkg", std::string(GetParam().members) + "," + kDecksAndNotes);
  Outcome imported = import("deck.apkg");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.err, "");
  std::string dir = collection_.path().string() + "/";
  EXPECT_EQ(imported.out, "deck.apkg [Default]: 2 questions -> " + dir +
                              "default.dat, new entry 0001 of index.dat\n"
                              "deck.apkg [Japanese::Core 2k]: 3 questions -> " +
                              dir + "japanese-core-2k.dat, new entry 0002 of index.dat\n");
  EXPECT_EQ(data_file("japanese-core-2k.dat"), kCoreDeck);
  EXPECT_EQ(data_file("default.dat"), kDefaultDeck);
  std::vector<std::string> index = collection_.read_lines("index.dat");
  EXPECT_EQ(index.back(), "#0002 japanese-core-2k.dat Japanese::Core 2k");
  expect_checks_silently();
}

INSTANTIATE_TEST_SUITE_P(
    Collections, PackageSchemas,
    ::testing::Values(SchemaCase{"Zstd18", R"("schema": 18, "placeholder": true)"},
                      SchemaCase{"Json11", R"("schema": 11, "placeholder": true)"},
                      SchemaCase{"Oldest", R"("schema": 11, "member": "collection.anki2")"},
                      SchemaCase{"Colpkg", R"("schema": 18)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackageImport, CardsGoToTheirOwnDeckInOrderAndTheSummaryNamesWhatIsSet) {
  make("mixed.colpkg", R"("schema": 18,
    "decks": [{"id": 1, "name": "A"}, {"id": 2, "name": "Filtered"}, {"id": 3, "name": "A!"}],
    "notes": [{"id": 200, "mid": 1, "fields": ["two", "2"]}, {"id": 100, "mid": 2, "fields": ["no deletion", ""]},
              {"id": 300, "mid": 1, "fields": ["x", "y"]}],
    "cards": [{"id": 1, "nid": 200, "did": 1, "ord": 1, "queue": -1},
              {"id": 2, "nid": 200, "did": 2, "odid": 1, "ord": 0, "queue": -2},
              {"id": 3, "nid": 100, "did": 1, "ord": 4},
              {"id": 4, "nid": 300, "did": 3, "ord": 0, "queue": -1}])");
  Outcome imported = import("mixed.colpkg");
  ASSERT_EQ(imported.status, 0) << imported.err;
  std::string dir = collection_.path().string() + "/";
  EXPECT_EQ(imported.out,
            "mixed.colpkg [A]: 2 questions -> " + dir +
                "a.dat, new entry 0001 of index.dat; left out 1 cloze card whose number has no "
                "deletion; 1 suspended card (Q#0002) imported suspended; 1 buried card "
                "(Q#0001) imported to study as any other\n"
                "mixed.colpkg [A!]: 1 question -> " +
                dir +
                "a-2.dat, new entry 0002 of index.dat; 1 suspended card (Q#0001) imported "
                "suspended\n");
  // The filtered deck's card is in the deck it came from, before the later template's.
  EXPECT_EQ(data_file("a.dat"), "Q#0001#\ntwo\nA#\n2\nQ#0002#\n2\nA#\ntwo\n");
  expect_checks_silently();

  // Suspended once: a second import adds no suspension, nor one of a card unsuspended since.
  auto states = [&] {
    Outcome listed = in_collection(MEMORA_STUDY_BINARY, "--list");
    EXPECT_EQ(listed.err, "");
    std::string shown;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
      if (line[0] == '#') continue;
      std::size_t state = line.find('\t', line.find('\t', 17) + 1) + 1;
      shown += line.substr(17, line.find('\t', state) - 17) + "; ";
    }
    return shown;
  };
  EXPECT_EQ(states(), "a.dat\t1\tnew; a.dat\t2\tsuspended; a-2.dat\t1\tsuspended; ");
  std::string list = in_collection(MEMORA_STUDY_BINARY, "--list").out;
  std::string id = list.substr(list.rfind('\n', list.find("\ta-2.dat\t1\t")) + 1, 16);
  ASSERT_EQ(in_collection(MEMORA_STUDY_BINARY, "--unsuspend " + id).status, 0);
  ASSERT_EQ(import("mixed.colpkg").status, 0);
  EXPECT_EQ(states(), "a.dat\t1\tnew; a.dat\t2\tsuspended; a-2.dat\t1\tnew; ");
  std::string log = review_log();
  std::size_t suspensions = 0;
  for (std::size_t at = 0; (at = log.find("\tsuspend\n", at)) != std::string::npos; ++at) {
    ++suspensions;
  }
  EXPECT_EQ(suspensions, 2u) << log;
}

TEST_F(PackageImport, ImportedAgainItWritesOverItsOwnDecksAndAddsNoReviewTwice) {
  make("deck.apkg", std::string(R"("schema": 18, )") + kDecksAndNotes + R"(,
    "revlog": [{"id": 1767225600000, "cid": 1000, "ease": 3, "type": 0}])");
  ASSERT_EQ(import("deck.apkg").status, 0);
  collection_.write("default.dat", "not written by memora-import\r\n");
  Outcome again = import("deck.apkg");
  ASSERT_EQ(again.status, 0) << again.err;
  std::string dir = collection_.path().string() + "/";
  EXPECT_NE(again.out.find("deck.apkg [Default]: 2 questions -> " + dir +
                           "default-2.dat, new entry 0003 of index.dat"),
            std::string::npos)
      << again.out;
  EXPECT_NE(again.out.find("history: 0 reviews of 1 card written to the review log, 1 review "
                           "there already"),
            std::string::npos)
      << again.out;
  EXPECT_NE(again.out.find("japanese-core-2k.dat, entry 0002 of index.dat"), std::string::npos)
      << again.out;
  EXPECT_EQ(collection_.read("default.dat"), "not written by memora-import\r\n");
  // The review held by another machine's log, or by the single log of before, is there already
  // too: every log of the collection is read.
  for (const char* other : {"memora-study.laptop.log", "memora-study.log"}) {
    std::vector<std::string> logs = review_logs();
    ASSERT_EQ(logs.size(), 1u);
    fs::rename(collection_ / logs.front(), collection_ / other);
    Outcome third = import("deck.apkg");
    ASSERT_EQ(third.status, 0) << third.err;
    EXPECT_NE(third.out.find("history: 0 reviews of 1 card written to the review log, 1 review "
                             "there already"),
              std::string::npos)
        << other << ": " << third.out;
  }
  // On a machine whose id is not made yet, an import that adds no line makes none: the state
  // directory stays as it was.
  fs::remove_all(state_.path() / "memora");
  Outcome fourth = import("deck.apkg");
  ASSERT_EQ(fourth.status, 0) << fourth.err;
  EXPECT_NE(fourth.out.find("1 review there already"), std::string::npos) << fourth.out;
  EXPECT_TRUE(fs::is_empty(state_.path())) << "the import left a trace in the state directory";
}

// The reviews of a package, as memora-study would have scheduled them: the rows FSRS counts, in
// the log under the ids memora-study gives the questions, with the collection's settings and
// parameters.
TEST_F(PackageImport, TheHistoryGivesTheStatesOfItsGradesReplayed) {
  constexpr study::Milliseconds kDay = 86400000;
  constexpr study::Milliseconds kStart = 1767225600000;  // 2026-01-01 00:00 UTC
  std::ostringstream revlog;
  revlog << R"("revlog": [)"
         // Card 1000 (犬): reviewed, reset, then learnt again: only the last two count.
         << R"({"id": )" << kStart << R"(, "cid": 1000, "ease": 1, "type": 0},)"
         << R"({"id": )" << kStart + kDay << R"(, "cid": 1000, "ease": 0, "ivl": 0, "type": 4},)"
         << R"({"id": )" << kStart + 2 * kDay << R"(, "cid": 1000, "ease": 3, "type": 0},)"
         << R"({"id": )" << kStart + 5 * kDay
         << R"(, "cid": 1000, "ease": 4, "type": 1},)"
         // Card 1001 (dog): a manual change and a cram review left out; its first row is a
         // review, so its history is incomplete.
         << R"({"id": )" << kStart + 1 << R"(, "cid": 1001, "ease": 2, "type": 1},)"
         << R"({"id": )" << kStart + kDay + 1
         << R"(, "cid": 1001, "ease": 3, "type": 3, "factor": 0},)"
         << R"({"id": )" << kStart + 2 * kDay + 1
         << R"(, "cid": 1001, "ease": 0, "ivl": 5, "type": 5},)"
         << R"({"id": )" << kStart + 3 * kDay + 1 << R"(, "cid": 1001, "ease": 1, "type": 1}])";
  make("history.apkg", std::string(R"("schema": 11, )") + kDecksAndNotes + "," + revlog.str());
  study::FsrsParameters parameters;
  parameters.w[0] = 0.5;  // not the defaults: the file's weights schedule
  std::string weights;
  for (double w : parameters.w) weights += std::to_string(w) + " ";
  collection_.write("memora-study.params", "# fitted\n" + weights + "\n");
  collection_.write("memora-study.settings", "learning-steps = 30m\n");
  Outcome imported = import("history.apkg");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.out.find("left out 4 review rows that FSRS does not count"), std::string::npos)
      << imported.out;
  EXPECT_NE(imported.out.find("1 card (Q#0002) with an incomplete history"), std::string::npos)
      << imported.out;
  EXPECT_NE(imported.out.find("history: 4 reviews of 2 cards written to the review log"),
            std::string::npos)
      << imported.out;
  expect_checks_silently();

  Outcome listed = in_collection(MEMORA_STUDY_BINARY, "--list --now 2026-01-20T12:00Z");
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.err, "");
  study::SchedulerSettings settings;
  settings.learning_steps = {30};
  study::Scheduler scheduler(parameters, settings, study::StudyCalendar{});
  // Each card's line of the list: its state, difficulty, stability, last review and due time
  // after its grades, as a session grading them at their times gives them.
  auto expected = [&](int number,
                      std::vector<std::pair<study::Milliseconds, study::Grade>> grades) {
    std::string start = "japanese-core-2k.dat\t" + std::to_string(number) + "\t";
    std::size_t at = listed.out.find(start);
    if (at == std::string::npos || at < 17) return std::string("no line ") + start;
    std::size_t line = listed.out.rfind('\n', at) + 1;
    std::optional<study::CardId> id = study::parse_card_id(listed.out.substr(line, 16));
    if (!id) return std::string("no card id");
    study::CardState state;
    for (auto [time, grade] : grades) {
      state = scheduler
                  .outcomes(state, *id, time, scheduler.calendar().day_of(time),
                            nullptr)[static_cast<std::size_t>(grade) - 1]
                  .state;
    }
    char figures[64];
    std::snprintf(figures, sizeof figures, "%s\t%.6f\t%.6f\t", study::phase_name(state.phase),
                  state.difficulty, state.stability);
    return start + figures + study::utc_time_text(state.last_review) + "\t" +
           (state.in_steps() ? study::utc_time_text(state.due) : study::civil_date_text(state.due));
  };
  std::string first = expected(
      1, {{kStart + 2 * kDay, study::Grade::good}, {kStart + 5 * kDay, study::Grade::easy}});
  std::string second =
      expected(2, {{kStart + 1, study::Grade::hard}, {kStart + 3 * kDay + 1, study::Grade::again}});
  EXPECT_NE(listed.out.find(first), std::string::npos) << listed.out << first;
  EXPECT_NE(listed.out.find(second), std::string::npos) << listed.out << second;
  // Again in the learning step of 30 minutes, due again that much later.
  EXPECT_NE(second.find("\tlearning\t"), std::string::npos) << second;
  EXPECT_NE(second.find("\t" + study::utc_time_text(kStart + 3 * kDay + 1 + 30 * 60000)),
            std::string::npos)
      << second;
  EXPECT_NE(listed.out.find("japanese-core-2k.dat\t3\tnew"), std::string::npos) << listed.out;
  // Each review line is memora-study's own: with its due time and the digest of the weights.
  char digest[9];
  std::snprintf(digest, sizeof digest, "%08x", study::parameters_digest(parameters));
  int reviews = 0;
  std::istringstream log(review_log());
  for (std::string line; std::getline(log, line);) {
    if (line.empty() || line[0] == '#') continue;
    ++reviews;
    EXPECT_TRUE(line.ends_with(std::string("\t") + digest)) << line;
  }
  EXPECT_EQ(reviews, 4);
}

// A deck of two parts imported again with a card before all the others: the earlier questions
// stay in their parts, the new one goes to the part with room, and its review goes with it.
TEST_F(PackageImport, AReviewGoesToItsCardWhereverThePartsPutIt) {
  auto package = [&](bool with_new_card) {
    std::string notes = R"("decks": [{"id": 1, "name": "Default"}], "notes": [)";
    if (with_new_card) notes += R"({"id": 500, "mid": 3, "fields": ["new", "m"]}, )";
    for (int n = 1000; n < 10999; ++n) {
      notes += R"({"id": )" + std::to_string(n) + R"(, "mid": 3, "fields": ["w)" +
               std::to_string(n) + R"(", "m"]}, )";
    }
    notes += R"({"id": 20000, "mid": 3, "fields": ["last", "m"]}])";
    std::string reviews =
        R"(, "revlog": [{"id": 1767225600000, "cid": 200000, "ease": 3, "type": 0})";
    if (with_new_card) reviews += R"(, {"id": 1767225600001, "cid": 5000, "ease": 3, "type": 0})";
    make("big.apkg", R"("schema": 18, )" + notes + reviews + "]");
  };
  package(false);
  ASSERT_EQ(import("big.apkg").status, 0);
  package(true);
  Outcome again = import("big.apkg");
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("history: 1 review of 2 cards written to the review log, 1 review "
                           "there already"),
            std::string::npos)
      << again.out;
  Outcome listed = in_collection(MEMORA_STUDY_BINARY, "--list");
  ASSERT_EQ(listed.status, 0) << listed.err;
  auto state_of = [&](const std::string& question) {
    std::size_t at = listed.out.find(question);
    if (at == std::string::npos) return std::string("no ") + question;
    std::size_t state = at + question.size();
    return listed.out.substr(state, listed.out.find('\t', state) - state);
  };
  EXPECT_EQ(state_of("\tdefault-2.dat\t1\t"), "learning");  // the new card, reviewed
  EXPECT_EQ(state_of("\tdefault-2.dat\t2\t"), "learning");  // the last card, reviewed before
  EXPECT_EQ(state_of("\tdefault.dat\t1\t"), "new");
}

// The note types say which way a package's cards ask: --both writes them as they are.
TEST_F(PackageImport, ReverseLeavesAPackagesCardsAsItsNoteTypesAsk) {
  make("deck.apkg", std::string(R"("schema": 18, )") + kDecksAndNotes);
  Outcome imported = import("--both deck.apkg");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.out.find("a package's cards ask as its note types say: --reverse and --both "
                              "are for files of cards"),
            std::string::npos)
      << imported.out;
  EXPECT_EQ(data_file("japanese-core-2k.dat"), kCoreDeck);
  EXPECT_FALSE(fs::exists(collection_ / "japanese-core-2k-rev.dat"));
}

// A deck's cards are held as text until one holds characters that are not read back from it as
// they were (a byte order mark, a control character): the cards before it are turned back into
// characters, in their order, and that card's characters are written as those of any card.
TEST_F(PackageImport, ACardOfCharactersAfterCardsOfTextKeepsTheDeckInOrder) {
  make("deck.apkg", R"("schema": 18, "decks": [{"id": 1, "name": "Default"}],
    "notes": [{"id": 1, "mid": 1, "fields": ["first", "1"]},
              {"id": 2, "mid": 1, "fields": ["&#xFEFF;odd\u0001<br>second", "2"]},
              {"id": 3, "mid": 1, "fields": ["third", "3"]}])");
  Outcome imported = import("deck.apkg");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.err.find("U+FEFF ZERO WIDTH NO-BREAK SPACE dropped, 2 times"),
            std::string::npos)
      << imported.err;
  EXPECT_EQ(data_file("default.dat"),
            "Q#0001#\nfirst\nA#\n1\nQ#0002#\n1\nA#\nfirst\n"
            "Q#0003#\nodd\nsecond\nA#\n2\nQ#0004#\n2\nA#\nodd\nsecond\n"
            "Q#0005#\nthird\nA#\n3\nQ#0006#\n3\nA#\nthird\n");
}

TEST_F(PackageImport, NoHistoryLeavesTheLogAlone) {
  make("deck.apkg", std::string(R"("schema": 18, )") + kDecksAndNotes + R"(,
    "revlog": [{"id": 1767225600000, "cid": 1000, "ease": 3, "type": 0}])");
  Outcome imported = import("--no-history deck.apkg");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.out.find("the history of 1 review left out (--no-history)"), std::string::npos)
      << imported.out;
  EXPECT_EQ(review_logs(), std::vector<std::string>{});
}

struct BadPackage {
  const char* name;
  const char* members;  // of the description; empty for the bytes below
  const char* bytes;
  const char* error;
};

class BadPackages : public PackageImport, public ::testing::WithParamInterface<BadPackage> {};

// Each bad package is one line naming the file and what is wrong, status 1, and nothing written.
TEST_P(BadPackages, AreRefusedWithOneLineAndNothingWritten) {
  const BadPackage& bad = GetParam();
  std::string file = std::string(bad.name) + ".apkg";
  if (*bad.members) {
    make(file, bad.members);
  } else {
    sources_.write(file, bad.bytes);
  }
  Outcome imported = import(file);
  EXPECT_EQ(imported.status, 1);
  EXPECT_EQ(imported.out, "");
  EXPECT_EQ(imported.err, file + ": error: " + bad.error + "\n");
  EXPECT_FALSE(fs::exists(collection_ / "index.dat"));
  EXPECT_EQ(review_logs(), std::vector<std::string>{});
}

constexpr const char* kOneNote = R"("decks": [{"id": 1, "name": "Default"}],
  "notes": [{"id": 1, "mid": 1, "fields": ["q", "a"]}])";

INSTANTIATE_TEST_SUITE_P(
    Packages, BadPackages,
    ::testing::Values(
        BadPackage{"text", "", "Front\tBack\n", "not a package: it is no zip archive"},
        BadPackage{"cut", "", "PK\x03\x04\x14\x00\x00\x00",
                   "a damaged package: its zip archive is cut short or damaged (no central "
                   "directory)"},
        BadPackage{"traversal", R"("extra_members": {"../../evil": "x"}, "decks": [], "notes": [])",
                   "",
                   "holds a member named \"../../evil\", a path, which no package has: a "
                   "damaged or hostile package"},
        BadPackage{"nocollection", R"("member": "other", "decks": [], "notes": [])", "",
                   "holds no collection (collection.anki21b, collection.anki21 or "
                   "collection.anki2): not a flash-card package"},
        BadPackage{"lies11", R"("schema": 18, "ver": 11, "decks": [], "notes": [])", "",
                   "collection.anki21b: a damaged database, or no collection: it says schema "
                   "11, whose note types are JSON in col.models, and col.models holds none"},
        BadPackage{"lies18", R"("schema": 11, "ver": 18, "decks": [], "notes": [])", "",
                   "collection.anki21: a damaged database, or no collection: it says schema 18 "
                   "and has no table notetypes"},
        BadPackage{"nocard", R"("decks": [{"id": 1, "name": "Default"}], "notes": [])", "",
                   "the package holds no card to import (0 card rows, none of them a "
                   "question)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackageImport, DamagedDatabasesDeepTemplatesAndHugeFieldsAreRefused) {
  sources_.write("damaged.json", "{" + std::string(kNoteTypes) + ", " + kOneNote + "}");
  ASSERT_EQ(run(sources_.path(), "python3 " + quoted(MEMORA_MAKE_PACKAGE) +
                                     " damaged.json damaged.apkg && python3 -c \"import zipfile; "
                                     "z = zipfile.ZipFile('garbage.apkg', 'w'); "
                                     "z.writestr('collection.anki21', b'SQLite format 3\\0' + "
                                     "bytes(range(256)) * 20)\"")
                .status,
            0);
  std::string deep = std::string(kOneNote) + R"(, "note_types": [{"id": 1, "name": "Deep",
    "fields": ["Front", "Back"], "templates": [{"name": "Card 1", "qfmt": ")";
  for (int i = 0; i < 10000; ++i) deep += "{{#Front}}";
  deep += R"(", "afmt": ""}]}])";
  sources_.write("deep.json", "{" + deep + "}");
  std::string huge = R"("decks": [{"id": 1, "name": "Default"}], "notes": [{"id": 7, "mid": 1,
    "fields": ["q", ")" +
                     std::string(100u << 20, 'x') + R"("]}])";
  sources_.write("huge.json", "{" + std::string(kNoteTypes) + ", " + huge + "}");
  for (const char* name : {"deep", "huge"}) {
    ASSERT_EQ(run(sources_.path(),
                  "python3 " + quoted(MEMORA_MAKE_PACKAGE) + " " + name + ".json " + name + ".apkg")
                  .status,
              0);
  }
  struct Expected {
    const char* file;
    const char* error;
  };
  for (const Expected& expected :
       {Expected{"garbage.apkg",
                 "garbage.apkg: error: collection.anki21: a damaged database, or no collection: "
                 "file is not a database\n"},
        Expected{"deep.apkg",
                 "deep.apkg: error: note 1, note type \"Deep\", template \"Card 1\": sections nest "
                 "deeper than 100\n"},
        Expected{"huge.apkg",
                 "huge.apkg: error: collection.anki21: note 7 holds 100 MB of fields, more than "
                 "the 16 MB memora-import reads of one note\n"}}) {
    Outcome imported = import(expected.file);
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(imported.err, expected.error);
  }
  EXPECT_FALSE(fs::exists(collection_ / "index.dat"));
}

// A collection that inflates past the cap is refused while it is inflated, whatever sizes the
// zip claims: a zstd member is small in the zip and large inflated.
TEST_F(PackageImport, ACollectionLargerThanTheCapIsRefusedWhileInflated) {
  make("big.apkg", std::string(R"("schema": 18, )") + kOneNote);
  make("plain.apkg", std::string(R"("schema": 11, )") + kOneNote);
  for (const char* name : {"big.apkg", "plain.apkg"}) {
    std::string path = (sources_ / name).string();
    try {
      extract_collection(path, 4096);
      ADD_FAILURE() << name << " was taken out";
    } catch (const FileRefused& refused) {
      EXPECT_NE(std::string(refused.what()).find("more than 0 MB"), std::string::npos)
          << refused.what();
    }
    EXPECT_NO_THROW(extract_collection(path, 1 << 20));
  }
}

}  // namespace
}  // namespace memora::import
