// An imported collection in MEMORA in a real terminal: tmux, a window of 80x24.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "import/collection/collection_import.hpp"
#include "import_fixture.hpp"
#include "terminal/tmux_window.hpp"

namespace memora::import {
namespace {

TEST(ImportTmux, LongAnswerOfAMarkdownFileShowsEveryWord) {
  if (!memora::testing::tmux_installed()) GTEST_SKIP() << "tmux is not installed";
  testing::Folder sources;
  testing::Folder collection;
  sources.write("notes.md", testing::fixture("notes.md"));
  ImportOptions options;
  options.directory = collection.path();
  ASSERT_TRUE(import_files({{(sources / "notes.md").string(), {}}}, options)[0].imported());

  memora::testing::Collection unused(24);
  memora::testing::TmuxWindow window(unused, 80, 24,
                                     "cd '" + collection.path().string() + "' && memora");
  ASSERT_TRUE(window.wait_for_row(1, "notes.dat")) << window.row(1);
  window.keys("1");
  ASSERT_TRUE(window.wait_for_text("既存の一覧ファイル"));
  window.keys("N");
  ASSERT_TRUE(window.wait_for_text("問題を選択して"));
  window.keys("Down Enter Enter");
  ASSERT_TRUE(window.wait_for_text("context."));
  std::vector<std::string> screen = window.screen();
  std::string answer;
  for (std::size_t r = 9; r <= 20 && r < screen.size(); ++r) answer += " " + screen[r] + " ";
  std::istringstream words(
      "The particle is written with the kana for ha but read as wa, and makes the sentence "
      "polite; in casual speech (gakusei da) is heard instead, and between friends the subject "
      "is usually left out altogether because it is clear from the context.");
  for (std::string word; words >> word;) {
    EXPECT_NE(answer.find(" " + word + " "), std::string::npos) << word << " in\n" << answer;
  }
}

// Imports the two decks of the whole road into a collection of their own.
std::vector<FileOutcome> import_decks(const testing::Folder& sources,
                                      const testing::Folder& collection) {
  std::vector<SourceFile> files;
  for (const char* name : {"japanese-deck.txt", "mixed-deck.md"}) {
    sources.write(name, testing::fixture(name));
    files.push_back({(sources / name).string(), {}});
  }
  ImportOptions options;
  options.directory = collection.path();
  return import_files(files, options);
}

// The rows of the screen joined, for looking up a text anywhere in it.
std::string whole_screen(const memora::testing::TmuxWindow& window) {
  std::string text;
  for (const std::string& row : window.screen()) text += row + "\n";
  return text;
}

TEST(ImportTmux, AJapaneseAndAMixedLanguageDeckShowAsALearnerExpects) {
  if (!memora::testing::tmux_installed()) GTEST_SKIP() << "tmux is not installed";
  testing::Folder sources;
  testing::Folder collection;
  for (const FileOutcome& outcome : import_decks(sources, collection)) {
    ASSERT_TRUE(outcome.imported()) << outcome.file << ": " << outcome.findings[0].message;
  }
  std::string check = "cd '" + collection.path().string() + "' && '" MEMORA_CHECK_BINARY "' 2>&1";
  FILE* pipe = ::popen(check.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string said;
  for (int c; (c = std::fgetc(pipe)) != EOF;) said += static_cast<char>(c);
  EXPECT_EQ(::pclose(pipe), 0);
  EXPECT_EQ(said, "");

  memora::testing::Collection unused(24);
  memora::testing::TmuxWindow window(unused, 80, 24,
                                     "cd '" + collection.path().string() + "' && memora");
  ASSERT_TRUE(window.wait_for_row(1, "japanese-deck.dat")) << window.row(1);
  EXPECT_NE(window.row(1).find("日本語::JLPT N5"), std::string::npos) << window.row(1);
  window.keys("1");
  ASSERT_TRUE(window.wait_for_text("既存の一覧ファイル"));
  window.keys("N");
  ASSERT_TRUE(window.wait_for_text("問題を選択して"));
  // The cloze card: its deletion hidden in the question, marked in the answer; the reading
  // beside its kanji; no markup, tag or sound left.
  window.keys("Down Enter");
  ASSERT_TRUE(window.wait_for_text("[...]を飲(の)む"));
  window.keys("Enter");
  ASSERT_TRUE(window.wait_for_text("【水】を飲(の)む"));
  std::string shown = whole_screen(window);
  EXPECT_NE(shown.find("to drink water"), std::string::npos) << shown;
  for (const char* left : {"sound", "{{", "verb n5", "<"}) {
    EXPECT_EQ(shown.find(left), std::string::npos) << left << " in\n" << shown;
  }

  window.keys("F");
  ASSERT_TRUE(window.wait_for_row(2, "mixed-deck.dat")) << window.row(2);
  window.keys("2");
  ASSERT_TRUE(window.wait_for_text("既存の一覧ファイル"));
  window.keys("N");
  ASSERT_TRUE(window.wait_for_text("問題を選択して"));
  window.keys("Enter Enter");
  ASSERT_TRUE(window.wait_for_text("喫茶店"));
  shown = whole_screen(window);
  EXPECT_NE(shown.find("cafe - what is it in Japanese?"), std::string::npos) << shown;
  // Characters CP932 lacks in a nearby form: no accents, ½ as 1/2; the € it has no form for
  // as 〓. (A double-byte character takes two cells; the terminal draws “ × → in one.)
  for (const char* part : {"Kaffee", "1/2 price", " ca", "coute 3 〓."}) {
    EXPECT_NE(shown.find(part), std::string::npos) << part << " in\n" << shown;
  }
}

}  // namespace
}  // namespace memora::import
