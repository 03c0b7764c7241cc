// Text from index.dat, DATA files and list files is shown as characters: a control byte in it,
// an escape sequence's ESC included, takes one cell of its own as a visible placeholder and
// commands nothing, while the screens' own clearing, positioning and line ends work as before.

#include <gtest/gtest.h>

#include <string>

#include "support/scenario.hpp"

namespace memora::testing {
namespace {

// A collection whose texts hold control bytes wherever the mark stands: the catalogue's title,
// question text (the list's summary), answer text. With the mark a plain "@" the collection is
// harmless; with it ESC, BS or BEL the texts try to clear the screen, move the cursor, and set
// the window title.
void write_collection(Scenario& s, const std::string& esc, const std::string& bs,
                      const std::string& bel) {
  s.write_index(25, {"#0001 deck.dat  " + esc + "[2Jtitle" + esc + "[3;1H" + bs + "x",
                     "#0002 other.dat  second entry"});
  s.write_data("deck.dat",
               {"Q#0001#", esc + "[2J" + esc + "[1;1Hwiped " + bs + bs + "back",
                "second line " + esc + "]0;title" + bel, "A#", "answer " + esc + "[5;1Hmoved",
                esc + "[?1049h alternate", "Q#0002#", "plain question", "A#", "plain answer"});
}

// The screens at every wait of one walk through the program: the DATA file selection, the reuse
// prompt, the list after a conversion, the viewer with its answer hidden and shown, and the list
// again after a reuse of the list file the conversion wrote.
std::vector<std::string> screens_of_a_walk(Scenario& s) {
  for (const char* key : {"1", "N", "\r", "5", "F", "1", "Y"}) s.keys().type_at_wait(key);
  s.run();
  std::vector<std::string> screens;
  for (int n = 0; n < s.keys().waits(); ++n) screens.push_back(s.rows_at_wait(n, 25));
  return screens;
}

// The screen with each placeholder (the control pictures U+2400 to U+241F) read as "@".
std::string placeholders_as_marks(std::string screen) {
  for (std::size_t at = 0; (at = screen.find("\xe2\x90", at)) != std::string::npos;) {
    auto last = static_cast<unsigned char>(screen[at + 2]);
    if (last >= 0x80 && last <= 0x9F) {
      screen.replace(at, 3, "@");
    } else {
      at += 3;
    }
  }
  return screen;
}

TEST(ControlBytesInText, TakeOneCellEachAsAPlaceholderAndCommandNothing) {
  Scenario harmless;
  write_collection(harmless, "@", "@", "@");
  const std::vector<std::string> expected = screens_of_a_walk(harmless);
  ASSERT_EQ(expected.size(), 8u);

  Scenario hostile;
  write_collection(hostile, "\x1b", "\b", "\a");
  const std::vector<std::string> screens = screens_of_a_walk(hostile);
  ASSERT_EQ(screens.size(), expected.size());
  for (std::size_t n = 0; n < screens.size(); ++n) {
    EXPECT_EQ(placeholders_as_marks(screens[n]), expected[n]) << "at wait " << n;
  }
  // What a reader sees: ESC as ␛, BS as ␈, BEL as ␇.
  EXPECT_NE(screens[0].find("␛[2Jtitle␛[3;1H␈x"), std::string::npos) << screens[0];
  EXPECT_NE(screens[2].find("␛[2J␛[1;1Hwiped ␈␈back"), std::string::npos) << screens[2];
  EXPECT_NE(screens[4].find("answer ␛[5;1Hmoved"), std::string::npos) << screens[4];
}

}  // namespace
}  // namespace memora::testing
