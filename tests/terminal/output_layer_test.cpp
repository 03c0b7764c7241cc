/*
 * Checks the bytes the output layer sends and the column counter it keeps beside them. Each
 * printable byte moves the counter by one, and on reaching 80 or more the layer sends CR LF and
 * starts again from 0. The tests place the counter with locate() and then compare the recorded
 * bytes, the counter or the number of breaks that print() returns.
 */
#include "terminal/output_layer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace memora {
namespace {

struct RecordingSink : ByteSink {
  std::string bytes;
  void write(std::string_view more) override { bytes += more; }
};

class OutputLayerTest : public ::testing::Test {
 protected:
  RecordingSink console;
  OutputLayer layer{console};
};

TEST_F(OutputLayerTest, LocateSendsOneBasedDecimalWithoutLeadingZeros) {
  layer.locate(0, 0);
  layer.locate(24, 79);
  layer.locate(3, 80);
  EXPECT_EQ(console.bytes, "\x1b[1;1H\x1b[25;80H\x1b[4;81H");
  EXPECT_EQ(layer.column(), 80);
}

TEST_F(OutputLayerTest, ClearScreenResetsTheColumn) {
  layer.print("abc");
  layer.clear_screen();
  EXPECT_EQ(console.bytes, "abc\x1b[2J");
  EXPECT_EQ(layer.column(), 0);
}

TEST_F(OutputLayerTest, EightyBytesAtColumnZeroBreakBeforeTheLineEnd) {
  // The first CR LF is the automatic break after byte 80, the second is print_line's own.
  layer.print_line(std::string(80, '*'));
  EXPECT_EQ(console.bytes, std::string(80, '*') + "\r\n\r\n");
}

TEST_F(OutputLayerTest, TextReachingTheWidthAfterLocateBreaksAfterItsLastByte) {
  layer.locate(5, 70);
  // 70 + 10 reaches 80, so one break is made and returned; nine bytes would stop at 79 and make
  // none.
  EXPECT_EQ(layer.print(std::string(10, 'x')), 1);
  EXPECT_EQ(console.bytes, "\x1b[6;71H" + std::string(10, 'x') + "\r\n");
}

TEST_F(OutputLayerTest, TextEndingOneShortOfTheWidthLeavesTheNextByteToBreak) {
  layer.locate(5, 70);
  EXPECT_EQ(layer.print(std::string(9, 'x')), 0);
  EXPECT_EQ(layer.column(), 79);
  EXPECT_EQ(layer.print("y"), 1);
  EXPECT_EQ(console.bytes, "\x1b[6;71H" + std::string(9, 'x') + "y\r\n");
}

TEST_F(OutputLayerTest, OneBytePastColumnEightyBreaksAtOnce) {
  layer.locate(2, 80);
  layer.print_line("*");
  EXPECT_EQ(console.bytes, "\x1b[3;81H*\r\n\r\n");
}

TEST_F(OutputLayerTest, DoubleByteCharacterAtColumn79IsSplitByTheBreak) {
  layer.locate(0, 79);
  // The counter goes by bytes: the lead byte moves it from 79 to 80, and the break falls before
  // the trail byte.
  layer.print("\x81\x9a");
  EXPECT_EQ(console.bytes, "\x1b[1;80H\x81\r\n\x9a");
}

TEST_F(OutputLayerTest, ControlBytesFollowTheCounterRules) {
  layer.print(std::string(78, 'a'));
  layer.print("\b\b\b");  // back to 75
  layer.print("\t\x1b");  // unchanged
  layer.print("bbbb");    // 79
  EXPECT_EQ(layer.column(), 79);
  layer.print("\r");
  EXPECT_EQ(layer.column(), 0);
  layer.print("\b");
  EXPECT_EQ(layer.column(), 0);
}

// Printed text goes out as text, its control bytes included; clearing, positioning and the line
// ends, the automatic ones too, go out as the console's commands. The byte stream is the same.
TEST(OutputLayer, PrintedTextIsTextAndTheLayersOwnBytesAreCommands) {
  struct KindRecordingSink : ByteSink {
    std::string calls;
    void write(std::string_view bytes) override { calls += "[" + std::string(bytes) + "]"; }
    void write_text(std::string_view text) override { calls += "<" + std::string(text) + ">"; }
  } console;
  OutputLayer layer(console);
  layer.clear_screen();
  // From column 76, "ab" gives 78, ESC counts nothing, and "[2" reaches 80, so the break cuts the
  // text there. The second line end is the one print_at() adds after its text.
  layer.print_at(0, 76, "ab\x1b[2Jcd");
  layer.print("\b");
  EXPECT_EQ(console.calls, "[\x1b[2J][\x1b[1;77H]<ab\x1b[2>[\r\n]<Jcd>[\r\n]<\b>");
}

}  // namespace
}  // namespace memora
