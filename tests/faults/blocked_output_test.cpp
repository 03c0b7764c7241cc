// A console nobody reads fills up, and the program blocks writing to it. A termination signal
// must still end it at once: the interrupted write gives up, and so does every write on the way
// out, the last flush and the terminal's reset included.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "faults/fault_collection.hpp"
#include "faults/program_process.hpp"

namespace memora::testing {
namespace {

std::vector<std::string> nine_entries() {
  std::vector<std::string> entries;
  for (int i = 1; i <= 9; ++i) {
    entries.push_back("#000" + std::to_string(i) + " deck" + std::to_string(i) +
                      ".dat  a title long enough to make the screen worth drawing");
  }
  return entries;
}

// Esc and then N: the exit confirmation, declined, and the DATA file selection drawn again. Typed
// a few at a time, so that the program waits between them and shows each screen, until the
// console takes no more.
bool type_until_the_console_is_full(ProgramProcess& program) {
  for (int round = 0; round < 2000; ++round) {
    program.type("\x1bN\x1bN");
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (round % 50 == 49 && program.wait_until_console_is_full()) return true;
  }
  return false;
}

TEST(BlockedOutput, ATerminationSignalEndsAProgramBlockedWritingToAConsoleNobodyReads) {
  for (ProcessConsole console : {ProcessConsole::unread_pipe, ProcessConsole::unread_terminal}) {
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(std::string(console == ProcessConsole::unread_pipe ? "pipe, " : "terminal, ") +
                   strsignal(signal_number));
      FaultCollection collection(nine_entries());
      ProgramProcess program(collection.path(), {}, {.console = console});
      if (!type_until_the_console_is_full(program)) {
        ADD_FAILURE() << "the console never filled up";
        continue;
      }
      program.send(signal_number);
      std::optional<int> status = program.wait_at_most(std::chrono::seconds(20));
      if (!status) {
        ADD_FAILURE() << "still blocked after the signal; killed";
      } else if (signal_number == SIGHUP) {
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << "status " << *status;
      } else {
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal_number)
            << "status " << *status;
      }
    }
  }
}

}  // namespace
}  // namespace memora::testing
