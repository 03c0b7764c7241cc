#include "terminal/stream_keyboard.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>

#include "terminal/fd_sink.hpp"

namespace memora {
namespace {

struct Pipe {
  Pipe() {
    if (::pipe(ends) != 0) throw std::runtime_error("no pipe");
  }
  ~Pipe() {
    ::close(ends[0]);
    close_writer();
  }
  void close_writer() {
    if (ends[1] >= 0) ::close(ends[1]);
    ends[1] = -1;
  }
  int ends[2] = {-1, -1};
};

class StreamKeyboardTest : public ::testing::Test {
 protected:
  void type(const char* byte) { ASSERT_EQ(::write(keys.ends[1], byte, 1), 1); }

  Pipe keys;
  FdSink console{-1};
  StreamKeyboard keyboard{keys.ends[0], console};
};

// An idle stream is not asked on every test, but a key typed meanwhile is seen within a few dozen
// tests, and taking a byte always asks.
TEST_F(StreamKeyboardTest, KeyTypedOnAnIdleStreamIsSeenSoon) {
  EXPECT_FALSE(keyboard.key_waiting());
  type("a");
  int tests = 1;
  while (!keyboard.key_waiting() && tests < 1000) ++tests;
  EXPECT_LT(tests, 100);
  EXPECT_EQ(keyboard.take_byte(), 'a');

  EXPECT_FALSE(keyboard.key_waiting());
  type("b");
  EXPECT_EQ(keyboard.take_byte(), 'b');
}

TEST_F(StreamKeyboardTest, EndedStreamGivesItsLastKeysThenNone) {
  type("x");
  keys.close_writer();
  EXPECT_TRUE(keyboard.key_waiting());
  EXPECT_EQ(keyboard.take_byte(), 'x');
  EXPECT_FALSE(keyboard.key_waiting());
  EXPECT_FALSE(keyboard.wait_for_key());
}

// The tests an idle or ended stream answers ahead are handed over once; the test after them asks
// the stream again, and a key typed meanwhile is seen there.
TEST_F(StreamKeyboardTest, TestsAnsweredAheadAreHandedOverOnce) {
  EXPECT_EQ(keyboard.take_tests_answered_ahead(), 0) << "nothing is known before a test";
  EXPECT_FALSE(keyboard.key_waiting());
  const int ahead = keyboard.take_tests_answered_ahead();
  EXPECT_GT(ahead, 0);
  EXPECT_LT(ahead, 100);
  EXPECT_EQ(keyboard.take_tests_answered_ahead(), 0);
  type("a");
  EXPECT_TRUE(keyboard.key_waiting());
  EXPECT_EQ(keyboard.take_byte(), 'a');

  keys.close_writer();
  EXPECT_FALSE(keyboard.key_waiting());
  EXPECT_EQ(keyboard.take_tests_answered_ahead(), ahead) << "an ended stream has no key to give";
}

}  // namespace
}  // namespace memora
