/*
 * Checks how an import turns a source file's path into a short ASCII stem for its data file, and
 * how a stem that is taken or reserved gets a number. The first half is a table run through one
 * parameterised test, and the second passes a lookup callback in place of a real folder.
 */
#include "import/collection/data_file_names.hpp"

#include <gtest/gtest.h>

#include <set>

namespace memora::import {
namespace {

struct StemCase {
  const char* file_name;
  const char* expected;
};

class SafeStem : public ::testing::TestWithParam<StemCase> {};

TEST_P(SafeStem, IsPlainAsciiWithoutDots) {
  EXPECT_EQ(safe_stem(GetParam().file_name), GetParam().expected) << GetParam().file_name;
}

// A long name is cut at 24 characters, even inside a word, and the invalid byte \xFF becomes a
// hyphen as a space does.
INSTANTIATE_TEST_SUITE_P(
    Names, SafeStem,
    ::testing::Values(StemCase{"words.csv", "words"}, StemCase{"dir/sub/My Words.CSV", "my-words"},
                      StemCase{"n5.vocab.list.txt", "n5-vocab-list"},  // MEMORA cuts at a dot
                      StemCase{"たんご.md", "tango"}, StemCase{"カタカナ語.tsv", "katakana"},
                      StemCase{"ＦｕｌｌＷｉｄｔｈ１２.txt", "fullwidth12"},
                      StemCase{"Ärger über Öl.txt", "arger-uber-ol"},
                      StemCase{"日本語.csv", "cards"},  // kanji give nothing to spell
                      StemCase{"漢字 kanji 2.txt", "kanji-2"}, StemCase{"--__x__--.md", "x"},
                      StemCase{".hidden", "hidden"},
                      StemCase{"a-very-long-name-of-a-deck-of-cards.csv",
                               "a-very-long-name-of-a-de"},
                      StemCase{"bad\xFFname.txt", "bad-name"}));

TEST(UniqueStem, CountsUpAndAvoidsReservedNames) {
  // Neither "index" nor "con" is in this set, so only the function's own reservation can turn them
  // away.
  std::set<std::string> taken = {"words", "words-2"};
  auto is_taken = [&](const std::string& stem) { return taken.count(stem) > 0; };
  EXPECT_EQ(unique_stem("words", is_taken), "words-3");
  EXPECT_EQ(unique_stem("fresh", is_taken), "fresh");
  EXPECT_EQ(unique_stem("index", is_taken), "index-2");  // index.dat is the catalogue
  EXPECT_EQ(unique_stem("con", is_taken), "con-2");
}

}  // namespace
}  // namespace memora::import
