/*
 * Checks how terminal input bytes become single key bytes, with time passed in by hand so that no
 * test sleeps. The table test sends whole byte strings through decode(), while the timing tests
 * feed a decoder byte by byte at chosen instants. Bytes go in through feed(), a pending Esc is
 * settled by a later feed(), advance() or finish(), and keys are then taken while has_key() holds.
 */
#include "terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>

namespace memora {
namespace {

using std::chrono::milliseconds;
using Clock = KeyDecoder::Clock;

constexpr char kUnknown = static_cast<char>(KeyDecoder::kUnrecognisedKey);

// Feeds all bytes at one instant, then lets the Esc timeout pass, and gives the key bytes.
std::string decode(const std::string& bytes, bool utf8_input = true) {
  KeyDecoder decoder(utf8_input);
  Clock::time_point now{};
  for (char byte : bytes) decoder.feed(static_cast<unsigned char>(byte), now);
  // Without this step a trailing Esc or an unfinished sequence would still be pending and its key
  // would be missing from the result.
  decoder.advance(now + KeyDecoder::kEscapeTimeout);
  std::string keys;
  while (decoder.has_key()) keys += static_cast<char>(decoder.take_key());
  return keys;
}

TEST(KeyDecoder, TurnsTerminalKeysIntoKeyBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string keys;
  };
  // Several inputs share a key byte: Backspace, the left arrow and Page Up all give 0x08. Literals
  // such as "\xff" "a" are split because a hex escape would otherwise take the following digit or
  // letter too, and NUL needs a std::string with a length.
  const Case cases[] = {
      {"letters and digits", "aY5 ", "aY5 "},
      {"Enter", "\r", "\r"},
      {"Tab", "\t", "\t"},
      {"Backspace", "\x7f", "\x08"},
      {"arrows, CSI form", "\x1b[A\x1b[B\x1b[C\x1b[D", "\x0b\x0a\x0c\x08"},
      {"arrows, SS3 form", "\x1bOA\x1bOB\x1bOC\x1bOD", "\x0b\x0a\x0c\x08"},
      {"arrow with a modifier", "\x1b[1;5C", "\x0c"},
      {"Page Up, Page Down", "\x1b[5~\x1b[6~", "\x08\x0c"},
      {"Home, End, Delete", "\x1b[H\x1b[F\x1b[3~", std::string(3, kUnknown)},
      {"function keys", "\x1bOP\x1b[15~\x1b[24;2~", std::string(3, kUnknown)},
      {"Linux console F1", "\x1b[[A", std::string(1, kUnknown)},
      {"SGR mouse report", "\x1b[<0;12;5M", std::string(1, kUnknown)},
      {"old mouse report with raw bytes",
       "\x1b[M !\xff"
       "a",
       std::string(1, kUnknown) + "a"},
      {"bracketed paste markers", "\x1b[200~x\x1b[201~", std::string(1, kUnknown) + "x" + kUnknown},
      {"private report, not an arrow", "\x1b[?1;2C", std::string(1, kUnknown)},
      {"Alt chord", "\x1by", std::string(1, kUnknown)},
      {"Esc then a sequence", "\x1b\x1b[B", "\x1b\x0a"},
      {"sequence broken by a control byte", "\x1b[1\r", std::string(1, kUnknown) + "\r"},
      {"NUL", std::string(1, '\0'), std::string(1, kUnknown)},
      {"UTF-8 character is one key",
       "\xe3\x81\x82"
       "1",
       std::string(1, kUnknown) + "1"},
      {"broken UTF-8 character",
       "\xe3\x81"
       "1",
       std::string(1, kUnknown) + "1"},
      {"stray continuation byte", "\x81", std::string(1, kUnknown)},
      {"lone Esc after the timeout", "\x1b", "\x1b"},
      {"unfinished sequence after the timeout", "\x1b[1;", std::string(1, kUnknown)},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, PassesShiftJisBytesOneByOne) {
  // "Ｍ" in Shift-JIS is 0x82 0x6C: both bytes are key bytes, as the original keyboard sent them.
  EXPECT_EQ(decode("\x82\x6c", false), "\x82\x6c");
}

TEST(KeyDecoder, TellsLoneEscFromSequenceByTimeout) {
  KeyDecoder decoder;
  Clock::time_point start{};
  decoder.feed(0x1B, start);
  // The deadline is the time of the latest byte plus 50 ms; it is empty again once the Esc has
  // been settled.
  ASSERT_EQ(decoder.deadline(), start + milliseconds(50));
  decoder.advance(start + milliseconds(49));
  EXPECT_FALSE(decoder.has_key());
  decoder.advance(start + milliseconds(50));
  ASSERT_TRUE(decoder.has_key());
  EXPECT_EQ(decoder.take_key(), 0x1B);
  EXPECT_FALSE(decoder.deadline());
}

TEST(KeyDecoder, SequenceSplitWithinTimeoutIsStillOneKey) {
  KeyDecoder decoder;
  Clock::time_point start{};
  decoder.feed(0x1B, start);
  decoder.feed('[', start + milliseconds(49));  // the timeout counts from the latest byte
  // This is 98 ms after the Esc but only 49 ms after '[', so the sequence is still open and ends
  // as a down arrow.
  decoder.feed('B', start + milliseconds(98));
  ASSERT_TRUE(decoder.has_key());
  EXPECT_EQ(decoder.take_key(), 0x0A);
  EXPECT_FALSE(decoder.has_key());
}

TEST(KeyDecoder, EscThenLetterAfterTimeoutAreTwoKeys) {
  KeyDecoder decoder;
  Clock::time_point start{};
  decoder.feed(0x1B, start);
  // No advance() comes first: feed() itself has to settle the 50 ms old Esc before it takes 'Y',
  // or the two would form an Alt chord and give one unrecognised key.
  decoder.feed('Y', start + milliseconds(50));
  ASSERT_TRUE(decoder.has_key());
  EXPECT_EQ(decoder.take_key(), 0x1B);
  EXPECT_EQ(decoder.take_key(), 'Y');
}

// finish() takes no time, so an Esc still inside its timeout is given at once when input ends.
TEST(KeyDecoder, EndOfInputSettlesPendingEsc) {
  KeyDecoder decoder;
  decoder.feed(0x1B, Clock::time_point{});
  decoder.finish();
  ASSERT_TRUE(decoder.has_key());
  EXPECT_EQ(decoder.take_key(), 0x1B);
}

}  // namespace
}  // namespace memora
