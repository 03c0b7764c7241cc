#include <gtest/gtest.h>

#include "support/scenario.hpp"
#include "support/workspace.hpp"

namespace memora::testing {
namespace {

const std::string kDeck = "Q#0001#\r\nquestion\r\nA#\r\nanswer\r\n";

TEST(DamagedListFile, AWorkFileNumberThatMakesNoThreeDigitNameEndsInTheErrorScreen) {
  Scenario s;
  s.write_index(25, {"#0001 deck.dat"});
  s.write_bytes("deck.dat", kDeck);
  s.write_bytes("temp/DECK.001", kDeck);
  s.write_file("temp/DECK.TMP", "header\r\n-995, 2, 4,0001, question\r\nF004\r\n");
  s.keys().type_ahead("1Y");
  s.keys().type_at_wait("\r");
  ProgramOutcome outcome = s.run();
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(s.row(0), "  エラーが発生しましたので、メモラ手帖 MEMORA を終了します。");
  EXPECT_EQ(outcome.failure_note.substr(0, 28), "memora: cannot open TEMP\\DEC");
}

}  // namespace
}  // namespace memora::testing
