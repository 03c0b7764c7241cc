// An imported collection in MEMORA in a real terminal: tmux, a window of 80x24.

#include <gtest/gtest.h>

#include <sstream>

#include "import/collection_import.hpp"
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

}  // namespace
}  // namespace memora::import
