/*
 * Checks how key bytes get their names and how the reader treats bytes that have none. Keys are
 * scripted either as typed ahead, ready before the read, or as arriving at a wait, and the reader
 * reacts differently to the two. A retry flag inside the reader outlives a call that gives up, so
 * several tests read twice on one reader to show its effect.
 */
#include "terminal/key_reader.hpp"

#include <gtest/gtest.h>

#include "support/scripted_keyboard.hpp"

namespace memora {
namespace {

using testing::ScriptedKeyboard;
using Outcome = KeyReader::Outcome;
using Unrecognised = KeyReader::Unrecognised;

TEST(KeyTable, NamesEveryKeyTheScreensUse) {
  struct Case {
    unsigned char byte;
    const char* name;
  };
  // Capital P, H and K are named as arrows, since they are the second bytes of the NUL-prefixed
  // arrow keys; the lower-case letters are refused in the list below.
  for (const Case& c : {
           Case{0x0D, "Enter"}, Case{' ', "Space"}, Case{'M', "M"},   Case{'m', "M"},
           Case{'P', "N"},      Case{'N', "N"},     Case{'n', "N"},   Case{'H', "B"},
           Case{'B', "B"},      Case{'b', "B"},     Case{'K', "V"},   Case{'V', "V"},
           Case{'v', "V"},      Case{0x0C, "M"},    Case{0x0A, "N"},  Case{0x0B, "B"},
           Case{0x08, "V"},     Case{'1', "1"},     Case{'9', "9"},   Case{'F', "F"},
           Case{'f', "F"},      Case{'J', "J"},     Case{'j', "J"},   Case{0x09, "Tab"},
           Case{0x1B, "Esc"},   Case{'E', "Esc"},   Case{'e', "Esc"}, Case{'Y', "Y"},
           Case{'y', "Y"},
       }) {
    std::optional<KeyName> name = look_up_key(c.byte);
    ASSERT_TRUE(name) << int{c.byte};
    EXPECT_EQ(key_name_text(*name), c.name) << int{c.byte};
  }
  for (int byte :
       std::initializer_list<int>{'0', 'p', 'h', 'k', 'a', 'z', 'Q', '#', 0x7F, 0x81, 0x01}) {
    EXPECT_FALSE(look_up_key(static_cast<unsigned char>(byte))) << byte;
  }
  EXPECT_FALSE(look_up_key(std::nullopt));
  EXPECT_EQ(digit_value(KeyName::digit7), 7);
  // A name that is not a digit has the value 0.
  EXPECT_EQ(digit_value(KeyName::enter), 0);
}

// The members are built in the order declared: the keyboard needs the screen and the reader needs
// the keyboard, so the order must stay.
class KeyReaderTest : public ::testing::Test {
 protected:
  ScreenModel screen;
  ScriptedKeyboard keyboard{screen};
  KeyReader reader{keyboard};
  KeyReader::Result read(Unrecognised unrecognised) { return reader.read_key(unrecognised); }
};

TEST_F(KeyReaderTest, TypedAheadKeyIsGivenAtOnce) {
  keyboard.type_ahead("n");
  KeyReader::Result result = read(Unrecognised::give_up_on_a_key);
  EXPECT_EQ(result.outcome, Outcome::key);
  EXPECT_EQ(result.name, KeyName::n);
  EXPECT_EQ(keyboard.waits(), 0);
}

TEST_F(KeyReaderTest, UnrecognisedKeyTakenFirstWaitsForOneMore) {
  // The 'x' has no name and sets the retry flag, then 'y' is taken as the one further key.
  keyboard.type_ahead("xy");
  EXPECT_EQ(read(Unrecognised::give_up).name, KeyName::y);
  // Naming a key clears the retry: the next unrecognised key again waits for one more.
  keyboard.type_ahead("x1");
  EXPECT_EQ(read(Unrecognised::give_up).name, KeyName::digit1);

  // Both keys lack a name, so the second one uses up the retry and the read gives up.
  keyboard.type_ahead("xz");
  EXPECT_EQ(read(Unrecognised::give_up).outcome, Outcome::gave_up);
}

TEST_F(KeyReaderTest, UnrecognisedKeyWhileWaitingGivesUp) {
  keyboard.type_at_wait("q");
  EXPECT_EQ(read(Unrecognised::give_up_on_a_key).outcome, Outcome::gave_up);
}

TEST_F(KeyReaderTest, DosVArrowTakenFirstGivesItsName) {
  // The length is given because the literal would otherwise end at its NUL. The NUL counts as the
  // unrecognised first key, and 'P' is then the one more that is read.
  keyboard.type_ahead(std::string("\0P", 2));
  EXPECT_EQ(read(Unrecognised::give_up_on_a_key).name, KeyName::n);
}

TEST_F(KeyReaderTest, DosVArrowWhileWaitingGivesUpOnTheNulThenGivesTheArrow) {
  keyboard.type_at_wait(std::string("\0M", 2));
  // The NUL alone ends this read; 'M' stays queued, and the next read takes it.
  EXPECT_EQ(read(Unrecognised::give_up_on_a_key).outcome, Outcome::gave_up);
  EXPECT_EQ(read(Unrecognised::give_up_on_a_key).name, KeyName::m);
}

TEST_F(KeyReaderTest, IgnoredUnrecognisedKeysNeverReachTheCaller) {
  keyboard.type_at_wait("q");
  keyboard.type_at_wait("0");
  keyboard.type_at_wait("j");
  KeyReader::Result result = read(Unrecognised::ignore);
  EXPECT_EQ(result.outcome, Outcome::key);
  EXPECT_EQ(result.name, KeyName::j);
}

TEST_F(KeyReaderTest, AfterGivingUpOnAKeyTheReaderWaitsInsteadOfRepeating) {
  keyboard.type_at_wait("q");
  EXPECT_EQ(read(Unrecognised::give_up_on_a_key).outcome, Outcome::gave_up);
  // Nothing waiting and the retry flag still set: the reader waits for the next key.
  keyboard.type_at_wait("1");
  KeyReader::Result result = read(Unrecognised::give_up_on_a_key);
  EXPECT_EQ(result.name, KeyName::digit1);
  // One wait was for 'q' and one for '1'; a second read that gave up again without waiting would
  // leave the count at 1.
  EXPECT_EQ(keyboard.waits(), 2);
}

TEST_F(KeyReaderTest, AfterGivingUpTheNextUnrecognisedKeyGivesUpAtOnce) {
  keyboard.type_at_wait("q");
  EXPECT_EQ(read(Unrecognised::give_up).outcome, Outcome::gave_up);
  // The flag left by 'q' is still set, so 'w' gets no further key after it, unlike the 'x' typed
  // ahead on a fresh reader.
  keyboard.type_ahead("w");
  EXPECT_EQ(read(Unrecognised::give_up).outcome, Outcome::gave_up);
}

// With nothing scripted the read reports the end of input, which callers can tell apart from
// giving up.
TEST_F(KeyReaderTest, EndedKeyboardEndsTheRead) {
  EXPECT_EQ(read(Unrecognised::give_up_on_a_key).outcome, Outcome::input_ended);
}

}  // namespace
}  // namespace memora
