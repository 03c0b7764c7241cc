/*
 * Checks how a file of Q# and A# marker lines is read into a preamble and cards. The first tests
 * fix which lines count as markers, exact or nearly so, and that the lines between them are kept
 * as written. The last one feeds files whose markers come in a wrong order and wants a refusal
 * that names the right line.
 */
#include "import/readers/marker_reader.hpp"

#include <gtest/gtest.h>

#include "import/source/findings.hpp"
#include "import_fixture.hpp"

namespace memora::import {
namespace {

using testing::text;
using testing::utf8_lines;
using Lines = std::vector<std::string>;

TEST(MarkerReader, NearMissMarkersAreTakenForMarkers) {
  Deck deck = read_marker_file(text(testing::fixture("marker.txt")));
  EXPECT_EQ(utf8_lines(deck.preamble),
            Lines{"A UTF-8 file in MEMORA's own format; this preamble is never shown."});
  ASSERT_EQ(deck.cards.size(), 3u);  // "Q#0002# ", "a#" and "Ｑ＃０００３＃" among the markers
  EXPECT_EQ(utf8_lines(deck.cards[1].question), Lines{"What is 火 in English?"});
  EXPECT_EQ(utf8_lines(deck.cards[1].answer), Lines{"fire (ひ, hi)"});
  EXPECT_EQ(utf8_lines(deck.cards[2].answer), Lines{"mountain: 富士山 Fuji-san"});
}

TEST(MarkerReader, LinesAreKeptAsWritten) {
  // Q# without a number and A#x# both count as markers, but Q# followed by other text does not and
  // stays in the answer. Empty lines and leading blanks are kept, and the final line end adds no
  // empty line.
  Deck deck = read_marker_file(text("Q#\n\n  indented\nA#x#\n\nQ# not a marker\n"));
  ASSERT_EQ(deck.cards.size(), 1u);
  EXPECT_EQ(utf8_lines(deck.cards[0].question), (Lines{"", "  indented"}));
  EXPECT_EQ(utf8_lines(deck.cards[0].answer), (Lines{"", "Q# not a marker"}));
}

// A marker with a blank before it, and a question number without its closing "#", are what
// memora-check warns of as meant markers: memora-import reads them as markers too.
TEST(MarkerReader, ReadsAsMarkersWhatMemoraCheckTakesForMarkers) {
  Deck deck = read_marker_file(text(" Q#0001#\nq1\n A#\na1\nQ#0002\nq2\nA#\na2\n"));
  ASSERT_EQ(deck.cards.size(), 2u);
  EXPECT_EQ(utf8_lines(deck.cards[0].question), Lines{"q1"});
  EXPECT_EQ(utf8_lines(deck.cards[1].answer), Lines{"a2"});
}

struct StructureCase {
  const char* what;
  const char* input;
  // Line, counted from 1, that the first finding must name.
  int line;
};

class MarkerStructure : public ::testing::TestWithParam<StructureCase> {};

TEST_P(MarkerStructure, IsRefusedAtTheLineAtFault) {
  try {
    read_marker_file(text(GetParam().input));
    FAIL() << GetParam().what << ": accepted";
  } catch (const FileRefused& refused) {
    EXPECT_EQ(refused.findings().front().at.line, GetParam().line) << GetParam().what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MarkerStructure,
    ::testing::Values(StructureCase{"answer before any question", "text\nA#\n", 2},
                      StructureCase{"no answer before the next question", "Q#1#\nq\nQ#2#\nA#\n", 1},
                      StructureCase{"no answer before the end", "Q#1#\nA#\nQ#2#\nq\n", 3},
                      StructureCase{"two answers", "Q#1#\nA#\na\nA#\n", 4}));

}  // namespace
}  // namespace memora::import
