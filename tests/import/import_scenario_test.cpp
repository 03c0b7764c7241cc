// The whole road: the four kinds of input file into one collection, which memora-check passes
// without a word and MEMORA shows, every word of a long answer in view.

#include <gtest/gtest.h>

#include <sstream>

#include "check/collection_check.hpp"
#include "data/line_widths.hpp"
#include "encoding/cp932.hpp"
#include "import/collection/collection_import.hpp"
#include "import/datafile/data_file_text.hpp"
#include "import_fixture.hpp"
#include "support/scenario.hpp"

namespace memora::import {
namespace {

using memora::testing::Scenario;

const char* const kFixtures[] = {"anki.txt", "words.csv", "notes.md", "marker.txt"};

// The long answer of notes.md, as its author wrote it.
const std::string kLongAnswer =
    "「私は学生です」(watashi wa gakusei desu). The particle は is written with the kana for ha "
    "but read as wa, and です makes the sentence polite; in casual speech 学生だ (gakusei da) is "
    "heard instead, and between friends the subject 私は is usually left out altogether because "
    "it is clear from the context.";

std::vector<std::string> findings_of_check() {
  check::Diagnostics diagnostics;
  check::check_collection(diagnostics);
  std::vector<std::string> lines;
  for (const check::Diagnostic& d : diagnostics.all()) lines.push_back(format_diagnostic(d, ""));
  return lines;
}

std::string without_blanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

// Imports the fixtures into dir; the DATA files written.
std::vector<std::string> import_fixtures(const std::filesystem::path& dir, bool approximate) {
  testing::Folder sources;
  std::vector<SourceFile> files;
  for (const char* name : kFixtures) {
    sources.write(name, testing::fixture(name));
    files.push_back({(sources / name).string(), {}});
  }
  if (approximate) {
    sources.write("emoji.md", testing::fixture("emoji.md"));
    files.push_back({(sources / "emoji.md").string(), {}});
  }
  ImportOptions options;
  options.directory = dir;
  std::vector<std::string> written;
  for (const FileOutcome& outcome : import_files(files, options)) {
    EXPECT_TRUE(outcome.imported()) << outcome.file << ": " << outcome.findings[0].message;
    written.push_back(outcome.data_file);
  }
  return written;
}

// A text line that a reader, MEMORA or memora-check could take for a marker line: Q or A in
// either case or width, then "#" in either width.
bool reads_as_marker(const std::string& utf8) {
  std::string line = utf8.substr(std::min(utf8.size(), utf8.find_first_not_of(' ')));
  for (const char* letter : {"Q", "q", "A", "a", "Ｑ", "ｑ", "Ａ", "ａ"}) {
    for (const char* hash : {"#", "＃"}) {
      if (line.rfind(std::string(letter) + hash, 0) == 0) return true;
    }
  }
  return false;
}

TEST(ImportScenario, EveryLineShowsWholeAndOnlyMarkersReadAsMarkers) {
  testing::Folder collection;
  for (const std::string& data_file : import_fixtures(collection.path(), true)) {
    SCOPED_TRACE(data_file);
    std::string bytes = collection.read(data_file);
    ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    int question = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
      std::string line = bytes.substr(start, end - start);
      EXPECT_LE(line.size(), kViewerLineBytes) << line;
      EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20;
      })) << line;
      if (line == question_marker(question + 1)) {
        ++question;
      } else if (line != "A#") {
        EXPECT_FALSE(reads_as_marker(cp932_to_utf8(line))) << line;
      }
    }
    EXPECT_GT(question, 0);
  }
}

TEST(ImportScenario, FourKindsMakeACollectionThatChecksCleanAndShowsWhole) {
  Scenario s;
  std::filesystem::remove(s.directory() / "temp");  // the import makes it
  import_fixtures(s.directory(), false);
  EXPECT_EQ(findings_of_check(), std::vector<std::string>{});

  // DATA file 3 is notes.dat; its question 2 holds the long answer.
  for (const char* key : {"3", "N", "2", "\r", "\r"}) s.keys().type_at_wait(key);
  s.run();
  ASSERT_EQ(s.program().screen, Screen::viewer);
  ASSERT_EQ(s.row(8).substr(0, 14), "+--+ 解答文");
  std::string shown;
  std::vector<std::string> rows;
  for (int r = 9; r <= 20 && !s.row(r).empty(); ++r) {
    rows.push_back(s.row(r));
    shown += s.row(r);
  }
  ASSERT_GT(rows.size(), 1u) << "the answer was not wrapped";
  EXPECT_EQ(without_blanks(shown), without_blanks(kLongAnswer));
  std::istringstream words(kLongAnswer);
  for (std::string word; words >> word;) {
    bool ascii = std::all_of(word.begin(), word.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) continue;
    bool whole = std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
      return (" " + row + " ").find(" " + word + " ") != std::string::npos;
    });
    EXPECT_TRUE(whole) << "\"" << word << "\" is cut between rows";
  }
}

}  // namespace
}  // namespace memora::import
