#include <gtest/gtest.h>

#include "support/scenario.hpp"

namespace memora::testing {
namespace {

std::vector<std::string> numbered_entries(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) {
    char label[16];
    std::snprintf(label, sizeof label, "%04d", i);
    lines.push_back(std::string("#") + label + " deck" + std::to_string(i) + ".dat  Deck " +
                    std::to_string(i));
  }
  return lines;
}

TEST(FileSelection, ShowsTheFirstPageInItsFrame) {
  Scenario s;
  s.write_index(25, numbered_entries(30));
  s.run();
  EXPECT_EQ(s.rows_at_wait(0, 14),
            "*************** データファイルを選択して、番号を入力して下さい。 ***************\n"
            "* 1#0001 deck1.dat  Deck 1                                                     *\n"
            "* 2#0002 deck2.dat  Deck 2                                                     *\n"
            "* 3#0003 deck3.dat  Deck 3                                                     *\n"
            "* 4#0004 deck4.dat  Deck 4                                                     *\n"
            "* 5#0005 deck5.dat  Deck 5                                                     *\n"
            "* 6#0006 deck6.dat  Deck 6                                                     *\n"
            "* 7#0007 deck7.dat  Deck 7                                                     *\n"
            "* 8#0008 deck8.dat  Deck 8                                                     *\n"
            "* 9#0009 deck9.dat  Deck 9                                                     *\n"
            "*****************************************↓/N=次の行へ ** →/M=次の頁へ ********\n"
            "* ファイル番号 ＝                                                              *\n"
            "**************************************************** Esc/E=終了 ****************\n"
            "\n");
  EXPECT_EQ(s.cursor_row(), 11);
}

}  // namespace
}  // namespace memora::testing
