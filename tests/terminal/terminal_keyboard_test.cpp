/*
 * Exercises TerminalKeyboard over a real pipe: key decoding, a lone Esc, end of input and how
 * often the host is called. Tests write bytes with type, may close the writer with hang_up, and
 * read the tallies CountingHost keeps.
 */
#include "terminal/terminal_keyboard.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace memora {
namespace {

class CountingHost : public KeyboardHost {
 public:
  void keyboard_idle(bool about_to_block) override { ++(about_to_block ? blocking : busy); }
  int busy = 0;
  int blocking = 0;
};

// A keyboard reading the far end of a pipe the test writes key bytes into.
class TerminalKeyboardTest : public ::testing::Test {
 protected:
  static int* open_pipe(int* ends) {
    if (pipe(ends) != 0) ADD_FAILURE() << "no pipe";
    return ends;
  }
  void TearDown() override {
    close(ends_[0]);
    if (ends_[1] >= 0) close(ends_[1]);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(ends_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void hang_up() {
    close(ends_[1]);
    // The -1 keeps TearDown from closing the descriptor a second time.
    ends_[1] = -1;
  }

  int ends_[2] = {-1, -1};
  CountingHost host_;
  // Declared last because its initializer opens the pipe into ends_ and takes host_, which must
  // both exist by then.
  TerminalKeyboard keyboard_{open_pipe(ends_)[0], true, host_};
};

TEST_F(TerminalKeyboardTest, DeliversDecodedKeysAndPresentsBeforeBlocking) {
  type("\x1b[6~y");
  ASSERT_TRUE(keyboard_.wait_for_key());
  EXPECT_EQ(host_.blocking, 1);
  EXPECT_EQ(keyboard_.take_byte(), 0x0C);
  EXPECT_EQ(keyboard_.take_byte(), 'y');
  EXPECT_EQ(keyboard_.take_byte(), std::nullopt);
}

TEST_F(TerminalKeyboardTest, LoneEscArrivesAfterItsTimeout) {
  type("\x1b");
  ASSERT_TRUE(keyboard_.wait_for_key());
  EXPECT_EQ(keyboard_.take_byte(), 0x1B);
}

TEST_F(TerminalKeyboardTest, EndOfInputEndsTheWaitInsteadOfSpinning) {
  type("\x1b");
  hang_up();
  ASSERT_TRUE(keyboard_.wait_for_key());  // the pending Esc is still a key
  EXPECT_EQ(keyboard_.take_byte(), 0x1B);
  EXPECT_FALSE(keyboard_.wait_for_key());
  EXPECT_TRUE(keyboard_.ended());
  // Two waits may block once each; a wait spinning on the closed pipe would count far more.
  EXPECT_LE(host_.blocking, 2);
}

TEST_F(TerminalKeyboardTest, LooksAtTheTerminalAtMostOnceAMillisecond) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20000; ++i) EXPECT_FALSE(keyboard_.key_waiting());
  auto elapsed = std::chrono::steady_clock::now() - start;
  long milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  // The duration is truncated: 7.6 ms reads as 7, while looks at 0, 1, ... 7 ms make 8.
  EXPECT_LE(host_.busy, milliseconds + 1);
  type("5");
  while (!keyboard_.key_waiting()) {
  }
  EXPECT_EQ(keyboard_.take_byte(), '5');
}

}  // namespace
}  // namespace memora
