/*
 * Imports small source files into a collection folder and checks what is left on disk against the
 * FileOutcome values returned. A test writes its input into sources_, runs import_one or
 * import_files with options that point at collection_, then reads index.dat, the DATA files and
 * temp/ back through the fixture's helpers. Where a test imports more than once, the order of the
 * calls matters: the earlier import leaves the deck and index entry that the later one has to
 * find, avoid or write over. The expected names and entry labels therefore depend on what the same
 * test did before.
 */
#include "import/collection/collection_import.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "import_fixture.hpp"

namespace memora::import {
namespace {

using testing::Folder;
using Lines = std::vector<std::string>;

// A collection folder and a folder of input files beside it.
class CollectionImport : public ::testing::Test {
 protected:
  // Takes the first outcome only, which fits a source that gives one deck. A source that is split
  // into parts or also reversed gives several outcomes, so those tests call import_files
  // themselves. A refused file has an outcome too, so the index holds for failures. Without a
  // title the import picks one, such as "words" for words.csv.
  FileOutcome import_one(const std::string& name, std::optional<std::string> title = {}) {
    return import_files({{(sources_ / name).string(), std::move(title)}}, options())[0];
  }
  // Everything but the folder stays at its default. Tests that need strict, replace, reverse, a
  // kind or a height change their own copy, so import_one keeps running with the defaults within
  // the same test.
  ImportOptions options() const {
    ImportOptions options;
    options.directory = collection_.path();
    return options;
  }
  // The lines of a DATA file from its first question marker line on.
  Lines questions_of(const std::string& data_file) const {
    // The lines before the marker hold the source's path, which depends on where sources_ lies, so
    // tests of the questions skip them. Without a marker the result is empty, so a caller that
    // indexes it relies on the deck having a first question.
    Lines lines = collection_.read_lines(data_file);
    return Lines(std::find(lines.begin(), lines.end(), "Q#0001#"), lines.end());
  }
  Lines index_entries() const {
    Lines entries;
    // Keeps the order of the file and leaves out the title and screen height lines. rfind with
    // position 0 matches only at the start of a line, so a "#" inside a title does not count.
    for (const std::string& line : collection_.read_lines("index.dat")) {
      if (line.rfind("#", 0) == 0) entries.push_back(line);
    }
    return entries;
  }

  // GoogleTest builds a new fixture object for each test, so decks and entry numbers do not carry
  // over from one test to the next.
  Folder collection_;
  Folder sources_;
};

TEST_F(CollectionImport, NewCollectionGetsIndexTempAndDataFile) {
  sources_.write("words.csv", testing::fixture("words.csv"));
  FileOutcome outcome = import_one("words.csv");
  ASSERT_TRUE(outcome.imported());
  EXPECT_EQ(outcome.data_file, "words.dat");
  // True when index.dat gained an entry for the deck, false when an entry already there was used
  // again, as the re-import tests expect.
  EXPECT_TRUE(outcome.added);
  EXPECT_EQ(outcome.questions, 3);
  EXPECT_TRUE(std::filesystem::is_directory(collection_ / "temp"));
  // The collection had neither index.dat nor temp/, so the first two lines here are the ones a new
  // index file gets. In an entry the file name is padded to 12 columns and a blank follows:
  // "words.dat" has 9 characters, so 4 blanks come before the title.
  EXPECT_EQ(collection_.read_lines("index.dat"),
            (Lines{"MEMORA collection", "Screen height: 24", "#0001 words.dat    words"}));
  // Checks the whole file, head included. The path in the head is the canonical one, and a later
  // import of the same source recognises its deck by it.
  EXPECT_EQ(
      collection_.read_lines("words.dat"),
      (Lines{"Imported by memora-import from:",
             "  " + std::filesystem::weakly_canonical(sources_ / "words.csv").string(),
             "Edit that file and import it again: changes made here are lost at the next one.",
             "Q#0001#", "東京 (Tokyo)", "A#", "The capital of Japan.", "日本の首都です。",
             "Q#0002#", "Say \"hello\", politely", "A#", "こんにちは, or \"konnichiwa\";",
             "in a shop you hear いらっしゃいませ", "Q#0003#", "本", "A#",
             "hon: book, 本屋 (hon'ya) a bookshop"}));
}

TEST_F(CollectionImport, ImportingAgainReplacesTheEntryAndRemovesTheStaleListFile) {
  sources_.write("kanji.md", "## 山\nmountain\n");
  ASSERT_TRUE(import_one("kanji.md", "漢字").imported());
  // Work files carry the DATA file's base name in capitals, so KANJI.TMP belongs to kanji.dat. It
  // lists the questions of the old deck and has to go once the deck changes, while OTHER.TMP
  // belongs to another deck and has to stay.
  collection_.write("temp/KANJI.TMP", "old list file");
  collection_.write("temp/KANJI.001", "old work file");
  collection_.write("temp/OTHER.TMP", "another list file");
  sources_.write("kanji.md", "## 山\nmountain\n## 川\nriver\n");

  FileOutcome again = import_one("kanji.md", "漢字");
  ASSERT_TRUE(again.imported());
  EXPECT_EQ(again.data_file, "kanji.dat");
  EXPECT_FALSE(again.added);
  EXPECT_EQ(again.removed_list_file, "temp/KANJI.TMP");
  EXPECT_FALSE(std::filesystem::exists(collection_ / "temp/KANJI.TMP"));
  EXPECT_TRUE(std::filesystem::exists(collection_ / "temp/OTHER.TMP"));
  EXPECT_EQ(index_entries(), Lines{"#0001 kanji.dat    漢字"});
  // Two questions of four lines each: the Q# marker, the question, A# and the answer.
  EXPECT_EQ(questions_of("kanji.dat").size(), 8u);
}

TEST_F(CollectionImport, AnotherFileNeverTakesANameInUse) {
  // A DATA file of the author's own, unlisted; and an entry whose base name is "notes".
  collection_.write("words.dat", "Q#0001#\r\nA#\r\n");
  // The base name ends at the first dot and is compared without regard to case, so this entry
  // occupies "notes" although no notes.dat exists.
  collection_.write("Notes.old.dat", "Q#0001#\r\nA#\r\n");
  collection_.write("index.dat", "t\r\nScreen height: 25\r\n#0009 Notes.old.dat  Old notes\r\n");
  sources_.write("words.csv", "q,a\n");
  sources_.write("notes.md", "## q\na\n");
  sources_.write("notes.csv", "q,a\n");

  // words.dat is not listed in index.dat, but a file lies under that name, which is enough to make
  // the import pass on to words-2.dat.
  EXPECT_EQ(import_one("words.csv").data_file, "words-2.dat");
  EXPECT_EQ(import_one("notes.md").data_file, "notes-2.dat");
  EXPECT_EQ(import_one("notes.csv").data_file, "notes-3.dat");
  EXPECT_EQ(import_one("notes.md").data_file, "notes-2.dat");  // found again by its first line
  EXPECT_EQ(collection_.read("words.dat"), "Q#0001#\r\nA#\r\n");
  // New entries count on from the 0009 already there, and the second import of notes.md adds no
  // fourth entry.
  EXPECT_EQ(index_entries(), (Lines{"#0009 Notes.old.dat  Old notes", "#0010 words-2.dat  words",
                                    "#0011 notes-2.dat  notes", "#0012 notes-3.dat  notes"}));
}

TEST_F(CollectionImport, EntryWhoseFileIsGoneIsTakenOver) {
  // The entry names words.dat, but no such file exists, so there is nothing to protect. The import
  // uses the name and keeps the label 0005, and only the title changes from "lost" to "words".
  collection_.write("index.dat", "t\r\nScreen height: 24\r\n#0005 words.dat  lost\r\n");
  sources_.write("words.csv", "q,a\n");
  FileOutcome outcome = import_one("words.csv");
  EXPECT_EQ(outcome.data_file, "words.dat");
  EXPECT_EQ(outcome.label, "0005");
  EXPECT_EQ(index_entries(), Lines{"#0005 words.dat    words"});
}

TEST_F(CollectionImport, RefusedFileWritesNothing) {
  collection_.write("index.dat", "t\r\nScreen height: 24\r\n");
  sources_.write("emoji.md", testing::fixture("emoji.md"));
  ImportOptions strict = options();
  // With strict set, a character that CP932 cannot hold refuses the file. By default it is
  // replaced by a mark and reported as a warning at the same position.
  strict.strict = true;
  FileOutcome outcome = import_files({{(sources_ / "emoji.md").string(), {}}}, strict)[0];
  ASSERT_FALSE(outcome.imported());
  EXPECT_EQ(outcome.findings.front().at, (SourcePosition{4, 8}));
  EXPECT_FALSE(std::filesystem::exists(collection_ / "emoji.dat"));
  EXPECT_EQ(collection_.read("index.dat"), "t\r\nScreen height: 24\r\n");
}

TEST_F(CollectionImport, NothingImportedMakesNoIndexFile) {
  // The file can be read but holds only empty lines. That counts as a failure, not as an empty
  // deck, so no index.dat is made for it.
  sources_.write("empty.csv", "\n\n");
  FileOutcome outcome = import_one("empty.csv");
  ASSERT_FALSE(outcome.imported());
  EXPECT_EQ(outcome.findings.front().message, "the file holds no question");
  EXPECT_FALSE(std::filesystem::exists(collection_ / "index.dat"));
}

// A refused file leaves no half-made collection behind: no temp/, no index.dat, and not the
// folders the import made for it, which memora-check would call broken.
TEST_F(CollectionImport, AFailedImportLeavesNothingBehind) {
  // The length is given because the bytes begin with a NUL: built from the literal alone, the
  // string would end there and the file would be empty.
  sources_.write("binary.csv", std::string("\x00\xff\xfe\x01", 4));
  // These bytes are not UTF-8, since 0x93 cannot begin a character there.
  sources_.write("sjis.csv", "\x93\xfa\x96\x7b,\x8c\xea\n");
  std::filesystem::create_directory(sources_ / "folder.csv");
  for (const char* name : {"missing.csv", "folder.csv", "binary.csv", "sjis.csv"}) {
    ImportOptions into_new = options();
    // Neither folder exists, so the import would have to make two levels. Checking that "new" is
    // gone covers both.
    into_new.directory = collection_ / "new" / "deeper";
    std::vector<FileOutcome> outcomes = import_files({{(sources_ / name).string(), {}}}, into_new);
    ASSERT_FALSE(outcomes.at(0).imported()) << name;
    EXPECT_FALSE(std::filesystem::exists(collection_ / "new")) << name;
    // Into a folder that was there: it stays, as empty as it was.
    EXPECT_FALSE(import_one(name).imported()) << name;
    // An empty folder also rules out temp/ and index.dat. The loop uses one collection_
    // throughout, so anything left by one failure would also show in the next round.
    EXPECT_TRUE(std::filesystem::is_empty(collection_.path())) << name;
  }
  // A folder that holds something is never removed.
  ImportOptions into_new = options();
  // The loop left no "new" behind, so it is made again here, this time before the import and with
  // a file in it.
  into_new.directory = collection_ / "new";
  std::filesystem::create_directories(collection_ / "new");
  sources_.write("notes.txt", "kept");
  std::filesystem::copy(sources_ / "notes.txt", collection_ / "new" / "notes.txt");
  EXPECT_FALSE(import_files({{(sources_ / "missing.csv").string(), {}}}, into_new)[0].imported());
  Lines left;
  // Lists every name in the folder, so a leftover temp/ or index.dat would show beside notes.txt.
  for (const auto& entry : std::filesystem::directory_iterator(collection_ / "new")) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, Lines{"notes.txt"});
}

// Importing an unchanged file again changes nothing: the DATA file is not written, so its list
// file still lists its questions and MEMORA reuses the conversion.
TEST_F(CollectionImport, AnUnchangedReimportChangesNothing) {
  sources_.write("words.csv", testing::fixture("words.csv"));
  ASSERT_TRUE(import_one("words.csv").imported());
  collection_.write("temp/WORDS.TMP", "the list file of the conversion");
  // Inode and modification time together reveal a write of either sort: a file put in place by
  // renaming has another inode, and one rewritten in place has another time. Equal pairs therefore
  // mean more than equal content would.
  auto identity = [&](const std::string& name) {
    struct stat status {};
    ::stat((collection_ / name).c_str(), &status);
    // The time is folded into one count of nanoseconds, which fits a 64-bit long.
    return std::make_pair(status.st_ino,
                          status.st_mtim.tv_nsec + status.st_mtim.tv_sec * 1000000000L);
  };
  auto data_file = identity("words.dat");
  auto index_file = identity("index.dat");
  FileOutcome again = import_one("words.csv");
  ASSERT_TRUE(again.imported());
  // The list file is removed only when the deck changes. Here it still matches the questions, so
  // the outcome names none and the file keeps its text.
  EXPECT_FALSE(again.removed_list_file);
  EXPECT_EQ(again.notes.back(), "unchanged, so not written");
  EXPECT_EQ(identity("words.dat"), data_file);
  EXPECT_EQ(identity("index.dat"), index_file);
  EXPECT_EQ(collection_.read("temp/WORDS.TMP"), "the list file of the conversion");
}

TEST_F(CollectionImport, ApproximatingWritesTheFileAndCountsTheMarks) {
  sources_.write("emoji.md", testing::fixture("emoji.md"));
  FileOutcome outcome = import_one("emoji.md");
  ASSERT_TRUE(outcome.imported());
  EXPECT_EQ(outcome.replaced, 1);
  ASSERT_EQ(outcome.warnings.size(), 1u);
  EXPECT_EQ(outcome.warnings[0].at, (SourcePosition{4, 8}));

  ImportOptions strict = options();
  strict.strict = true;
  // The same content under another name, because emoji.dat already exists from the first import
  // and could not show that the strict one wrote nothing.
  sources_.write("emoji2.md", testing::fixture("emoji.md"));
  EXPECT_FALSE(import_files({{(sources_ / "emoji2.md").string(), {}}}, strict)[0].imported());
  EXPECT_FALSE(std::filesystem::exists(collection_ / "emoji2.dat"));
  EXPECT_EQ(collection_.read_lines("emoji.dat").back(), "smile: 〓 にこにこ");
  EXPECT_EQ(index_entries(), Lines{"#0001 emoji.dat    Feelings"});
}

TEST_F(CollectionImport, TitleThatCp932CannotHoldIsApproximatedOrRefusedWhenStrict) {
  sources_.write("a.md", "## q\na\n");
  ASSERT_TRUE(import_one("a.md", "Cards 😀").imported());
  // The title goes into index.dat, which is CP932 as well, so it gets the same mark as the text of
  // a card would.
  EXPECT_EQ(index_entries(), Lines{"#0001 a.dat        Cards 〓"});
  ImportOptions strict = options();
  strict.strict = true;
  FileOutcome outcome = import_files({{(sources_ / "a.md").string(), "Cards 😀"}}, strict)[0];
  ASSERT_FALSE(outcome.imported());
  // The finding names the option, since the fault lies in the title and not in the file. "--title:
  // " has 9 characters and "U+1F600" has 7, hence the 16 compared.
  EXPECT_EQ(outcome.findings.front().message.substr(0, 16), "--title: U+1F600");
}

TEST_F(CollectionImport, TwoSourcesOfOneNameEachKeepADeckOfTheirOwn) {
  sources_.write("a/words.csv", "q1,a1\n");
  sources_.write("b/words.csv", "q2,a2\n");
  // Both files go into one call, so the second has to see the name that the first took moments
  // before.
  std::vector<FileOutcome> outcomes = import_files(
      {{(sources_ / "a/words.csv").string(), {}}, {(sources_ / "b/words.csv").string(), {}}},
      options());
  ASSERT_TRUE(outcomes[0].imported());
  ASSERT_TRUE(outcomes[1].imported());
  EXPECT_EQ(outcomes[1].data_file, "words-2.dat");
  // Imported again one at a time, each updates its own deck.
  sources_.write("b/words.csv", "q2 new,a2\n");
  // The path in the deck's head decides, not the file name: words.dat comes first, but it records
  // a/words.csv, so b/words.csv goes back to words-2.dat.
  FileOutcome again = import_one("b/words.csv");
  EXPECT_EQ(again.data_file, "words-2.dat");
  EXPECT_FALSE(again.added);
  EXPECT_EQ(questions_of("words.dat")[1], "q1");
  EXPECT_EQ(questions_of("words-2.dat")[1], "q2 new");
  // A third source of that name gets a name of its own, and a note says why.
  sources_.write("c/words.csv", "q3,a3\n");
  FileOutcome third = import_one("c/words.csv");
  EXPECT_EQ(third.data_file, "words-3.dat");
  ASSERT_FALSE(third.notes.empty());
  EXPECT_EQ(third.notes.back(),
            "words.dat holds the deck of another source, " +
                std::filesystem::weakly_canonical(sources_ / "a/words.csv").string() +
                ", so this one is words-3.dat; --replace writes over it");
  // The same source twice in one command is refused the second time.
  std::vector<FileOutcome> twice = import_files(
      {{(sources_ / "c/words.csv").string(), {}}, {(sources_ / "c/words.csv").string(), {}}},
      options());
  EXPECT_TRUE(twice[0].imported());
  EXPECT_FALSE(twice[1].imported());
}

TEST_F(CollectionImport, ALongPathIsRecordedInFullOnLinesNoWorkFileBreaks) {
  std::string folder;
  // Each round adds 22 characters, so the folders alone make 132. That cannot fit on one line of
  // 80 bytes, and the record has to be split.
  for (int i = 0; i < 6; ++i) folder += "a long folder name #" + std::to_string(i) + "/";
  sources_.write(folder + "words.csv", "q,a\n");
  FileOutcome outcome = import_one(folder + "words.csv");
  ASSERT_TRUE(outcome.imported());
  Lines lines = collection_.read_lines("words.dat");
  std::string recorded;
  // The record starts on the second line and goes on while lines begin with two blanks; the advice
  // line that follows does not. Exactly two characters are cut from each line, so a blank of the
  // path that falls at the start of a piece is kept.
  for (std::size_t i = 1; i < lines.size() && lines[i].rfind("  ", 0) == 0; ++i) {
    EXPECT_LE(lines[i].size(), 80u) << lines[i];
    recorded += lines[i].substr(2);
  }
  std::string path = std::filesystem::weakly_canonical(sources_ / (folder + "words.csv")).string();
  std::string escaped;
  // Builds the path as the record should spell it: blanks stay and "#" becomes "%23", so "name
  // #0/" is recorded as "name %230/".
  for (char c : path) escaped += c == ' ' ? std::string(" ") : c == '#' ? "%23" : std::string(1, c);
  EXPECT_EQ(recorded, escaped);
  // Found again by it.
  EXPECT_FALSE(import_one(folder + "words.csv").added);
}

TEST_F(CollectionImport, LongNamesThatShareTheirBeginningAreTwoDecks) {
  // The stem is 50 characters long, so the two names differ only from the 51st on. A DATA file
  // name taken from the beginning alone would be the same for both.
  std::string stem = "Japanese vocabulary from the textbook, chapter 01 ";
  sources_.write(stem + "verbs.csv", "食べる,to eat\n");
  sources_.write(stem + "nouns.csv", "犬,dog\n");
  FileOutcome verbs = import_one(stem + "verbs.csv");
  FileOutcome nouns = import_one(stem + "nouns.csv");
  ASSERT_TRUE(verbs.imported());
  ASSERT_TRUE(nouns.imported());
  EXPECT_NE(verbs.data_file, nouns.data_file);
  EXPECT_TRUE(nouns.added);
  EXPECT_EQ(index_entries().size(), 2u);
}

TEST_F(CollectionImport, ReplaceWritesOverAnotherSourcesDeckButNeverAHandWrittenFile) {
  sources_.write("a/words.csv", "q1,a1\n");
  sources_.write("b/words.csv", "q2,a2\n");
  ASSERT_TRUE(import_one("a/words.csv").imported());
  ImportOptions replacing = options();
  // By default b/words.csv would get words-2.dat. With replace it takes over words.dat and its
  // entry, so added is false and the index still has one entry.
  replacing.replace = true;
  FileOutcome replaced = import_files({{(sources_ / "b/words.csv").string(), {}}}, replacing)[0];
  EXPECT_EQ(replaced.data_file, "words.dat");
  EXPECT_FALSE(replaced.added);
  EXPECT_EQ(questions_of("words.dat")[1], "q2");
  EXPECT_EQ(index_entries().size(), 1u);

  // This file has no head written by the import, which marks it as the author's own. Even with
  // replace set the import leaves it alone and takes mine-2.dat.
  collection_.write("mine.dat", "Q#0001#\r\nmy own\r\nA#\r\nanswer\r\n");
  sources_.write("mine.csv", "q,a\n");
  FileOutcome kept = import_files({{(sources_ / "mine.csv").string(), {}}}, replacing)[0];
  EXPECT_EQ(kept.data_file, "mine-2.dat");
  EXPECT_EQ(collection_.read("mine.dat"), "Q#0001#\r\nmy own\r\nA#\r\nanswer\r\n");
}

TEST_F(CollectionImport, LargeDeckFillsNumberedDataFilesWithNumberedTitles) {
  std::string rows;
  // Two cards more than the 9,999 that one DATA file takes, so the second part holds q10000 and
  // q10001.
  for (int i = 1; i <= 10001; ++i) rows += "q" + std::to_string(i) + ",a\n";
  sources_.write("big.csv", rows);
  std::vector<FileOutcome> outcomes =
      import_files({{(sources_ / "big.csv").string(), "大きな単語帳"}}, options());
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].data_file, "big.dat");
  EXPECT_EQ(outcomes[0].questions, 9999);
  EXPECT_EQ(outcomes[1].data_file, "big-2.dat");
  EXPECT_EQ(outcomes[1].questions, 2);
  EXPECT_EQ(outcomes[1].part, 2);
  EXPECT_EQ(index_entries(), (Lines{"#0001 big.dat      大きな単語帳 (1/2)",
                                    "#0002 big-2.dat    大きな単語帳 (2/2)"}));
  // Each part numbers its questions from Q#0001#, so q10000 is the first question of the second
  // file.
  EXPECT_EQ(questions_of("big-2.dat").at(1), "q10000");
  EXPECT_EQ(collection_.read_lines("big-2.dat")[0], "Imported by memora-import, part 2, from:");
  // Imported again, each part is written over in place.
  std::vector<FileOutcome> again =
      import_files({{(sources_ / "big.csv").string(), "大きな単語帳"}}, options());
  ASSERT_EQ(again.size(), 2u);
  EXPECT_FALSE(again[1].added);
  EXPECT_EQ(again[1].data_file, "big-2.dat");
  // Fewer cards: the part no longer written is named, not silently kept.
  sources_.write("big.csv", "q,a\n");
  std::vector<FileOutcome> smaller =
      import_files({{(sources_ / "big.csv").string(), {}}}, options());
  ASSERT_EQ(smaller.size(), 1u);
  ASSERT_FALSE(smaller[0].notes.empty());
  EXPECT_EQ(smaller[0].notes.back(),
            "big-2.dat holds part 2 of an earlier import of this file, which now fills 1; it is "
            "left as it was");
}

// A question's history belongs to its DATA file: a re-import keeps every question in the part it
// stood in, where cutting the deck anew at its 9,999th question would move the questions around
// the cut into the other part.
TEST_F(CollectionImport, ReimportKeepsEachQuestionInThePartItStoodIn) {
  // Writes q1 to q10001 with an optional row before them. The count starts at 1, so 0 for skipped
  // leaves none out.
  auto rows = [](const std::string& first, int skipped) {
    std::string text = first;
    for (int i = 1; i <= 10001; ++i) {
      if (i != skipped) text += "q" + std::to_string(i) + ",a\n";
    }
    return text;
  };
  // Imports big.csv again and gives, for each part, the question texts in file order. The text is
  // the line after a Q# marker, which suffices because these questions have one line each; the
  // loop stops one line early so that i + 1 stays in range.
  auto parts = [&] {
    std::vector<FileOutcome> outcomes =
        import_files({{(sources_ / "big.csv").string(), {}}}, options());
    std::vector<Lines> questions;
    for (const FileOutcome& outcome : outcomes) {
      Lines found;
      Lines lines = questions_of(outcome.data_file);
      for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].rfind("Q#", 0) == 0) found.push_back(lines[i + 1]);
      }
      questions.push_back(found);
    }
    return questions;
  };
  sources_.write("big.csv", rows("", 0));
  std::vector<Lines> first = parts();
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(first[0].back(), "q9999");

  // A question put first: the first part is full with its own, so the new one goes to the second.
  sources_.write("big.csv", rows("q0,a\n", 0));
  std::vector<Lines> inserted = parts();
  ASSERT_EQ(inserted.size(), 2u);
  EXPECT_EQ(inserted[0], first[0]);
  // The first part already has 9,999 questions and keeps them all. q0 goes to the second part,
  // where it stands first because it comes first in the source.
  EXPECT_EQ(inserted[1], (Lines{"q0", "q10000", "q10001"}));

  // A question of the first part gone: the second part's first question stays where it was.
  sources_.write("big.csv", rows("", 5));
  std::vector<Lines> removed = parts();
  ASSERT_EQ(removed.size(), 2u);
  // Only q5 has left the first part, and q10000 does not move up to fill the gap. q0 is gone from
  // the source again too, so the second part is back to its two questions.
  EXPECT_EQ(removed[0].size(), 9998u);
  EXPECT_EQ(removed[0].back(), "q9999");
  EXPECT_EQ(removed[1], (Lines{"q10000", "q10001"}));
}

TEST_F(CollectionImport, LineLongerThanAQuestionCanShowIsRefusedBeforeItIsRead) {
  // The limit is 65535 lines of 80 characters, which is 5,242,800. "q2," and the final "y" bring
  // this line to 5,242,804, just over it.
  sources_.write("long.csv", "q1,a\nq2," + std::string(65535 * 80, 'x') + "y\r\n");
  FileOutcome outcome = import_one("long.csv");
  ASSERT_FALSE(outcome.imported());
  EXPECT_EQ(outcome.findings[0].at.line, 2);
  // Compares the first 40 characters only, which end in the middle of a word.
  EXPECT_EQ(outcome.findings[0].message.substr(0, 40), "this line holds more than 5242800 charac");
}

TEST_F(CollectionImport, GivenKindIsReadEvenWhereTheContentTellsNone) {
  // A first line without a separator: nothing tells this is CSV but the command line.
  sources_.write("card.txt", "\"東京\nTokyo\",capital\n");
  ImportOptions csv = options();
  csv.kind = FileKind::csv;
  FileOutcome outcome = import_files({{(sources_ / "card.txt").string(), {}}}, csv)[0];
  ASSERT_TRUE(outcome.imported()) << outcome.findings[0].message;
  EXPECT_EQ(outcome.questions, 1);
  // The same file without a kind given is refused, so the import above succeeded because of the
  // option.
  EXPECT_FALSE(import_one("card.txt").imported());
}

TEST_F(CollectionImport, HeightOptionChangesAnExistingIndexFile) {
  collection_.write("index.dat", "t\r\nScreen height: 25\r\n");
  sources_.write("a.csv", "q,a\n");
  ImportOptions taller = options();
  taller.screen_height = 40;
  import_files({{(sources_ / "a.csv").string(), {}}}, taller);
  EXPECT_EQ(collection_.read_lines("index.dat")[1], "Screen height: 40");
}

// Rows read in place and rows of HTML, whose first answer column gives two lines: the reversed
// cards ask that column, a deck of their own beside the forward one, found again by its record.
TEST_F(CollectionImport, BothDirectionsAreDecksOfTheirOwnEachFoundAgain) {
  sources_.write("plain.csv", "Expression,Reading,Meaning\n食べる,たべる,to eat\n");
  sources_.write("html.csv", "Front,Back,Notes\n<b>犬</b>,いぬ<br>inu,dog\n");
  ImportOptions both = options();
  // The forward deck stays on by default, so each source gives two outcomes, the forward deck
  // first and its reversed one next.
  both.reverse = true;
  // The first round adds the four decks and the second has to find them again. Both decks of a
  // source record the same path, and the word "reversed" in the first line tells them apart.
  for (int round = 0; round < 2; ++round) {
    std::vector<FileOutcome> outcomes = import_files(
        {{(sources_ / "plain.csv").string(), "単語"}, {(sources_ / "html.csv").string(), {}}},
        both);
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(outcomes[1].data_file, "plain-rev.dat");
    EXPECT_TRUE(outcomes[1].reversed);
    EXPECT_EQ(outcomes[1].added, round == 0);
    Lines notes{"question \"Reading\", answer \"Expression\", \"Meaning\""};
    if (round == 1) notes.push_back("unchanged, so not written");
    EXPECT_EQ(outcomes[1].notes, notes);
  }
  // "plain-rev.dat" has 13 characters, more than the 12 columns for the name, so a single blank
  // separates it from its title.
  EXPECT_EQ(index_entries(),
            (Lines{"#0001 plain.dat    単語", "#0002 plain-rev.dat 単語 (reversed)",
                   "#0003 html.dat     html", "#0004 html-rev.dat html (reversed)"}));
  EXPECT_EQ(collection_.read_lines("plain-rev.dat")[0],
            "Imported by memora-import, reversed, from:");
  // The first answer column becomes the question and the old question leads the answer without a
  // label. Further columns keep their heading, as in "Meaning: to eat".
  EXPECT_EQ(questions_of("plain-rev.dat"),
            (Lines{"Q#0001#", "たべる", "A#", "食べる", "Meaning: to eat"}));
  // The line break in the HTML cell makes a question of two lines, and the bold tags are dropped.
  EXPECT_EQ(questions_of("html-rev.dat"),
            (Lines{"Q#0001#", "いぬ", "inu", "A#", "犬", "Notes: dog"}));
  EXPECT_EQ(questions_of("plain.dat"),
            (Lines{"Q#0001#", "食べる", "A#", "たべる", "Meaning: to eat"}));
}

TEST_F(CollectionImport, HeadingAndClozeCardsAreNotReversedAndNamed) {
  sources_.write("mixed.md", "Q: cat\nA: 猫\n\n{{c1::Tokyo}} is big::yes\nQ: 犬\nQ: 鳥\n");
  sources_.write("headings.md", "## 山\nmountain\n## 川\nriver\n");
  ImportOptions reverse = options();
  // Without the forward deck each source gives one outcome, and mixed.dat is not written at all.
  reverse.forward = false;
  reverse.reverse = true;
  std::vector<FileOutcome> outcomes = import_files(
      {{(sources_ / "mixed.md").string(), {}}, {(sources_ / "headings.md").string(), {}}}, reverse);
  ASSERT_EQ(outcomes.size(), 2u);
  ASSERT_TRUE(outcomes[0].imported());
  // The name ends in "-rev" even though no forward deck stands beside it.
  EXPECT_EQ(outcomes[0].data_file, "mixed-rev.dat");
  EXPECT_EQ(outcomes[0].notes, (Lines{"not reversed: 1 cloze card (line 4)",
                                      "not reversed: 2 cards without an answer (lines 5, 6)"}));
  EXPECT_EQ(questions_of("mixed-rev.dat"), (Lines{"Q#0001#", "猫", "A#", "cat"}));
  // Cards made from headings are not reversed, and this file has no others. With nothing left to
  // write it is refused, and the finding gives the reason and the lines.
  ASSERT_FALSE(outcomes[1].imported());
  EXPECT_EQ(outcomes[1].findings[0].message,
            "no card to reverse; not reversed: 2 heading cards (lines 1, 3)");
  EXPECT_FALSE(std::filesystem::exists(collection_ / "mixed.dat"));
}

}  // namespace
}  // namespace memora::import
