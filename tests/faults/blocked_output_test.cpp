// A console nobody reads fills up, and the program blocks writing to it. A termination signal
// must still end it at once: the interrupted write gives up, and so does every write on the way
// out, the last flush and the terminal's reset included.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "faults/fault_collection.hpp"
#include "faults/program_process.hpp"
#include "support/temporary_directory.hpp"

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

// A terminal window closed under a program: the terminal goes away at once. As its controlling
// terminal the program is sent SIGHUP; otherwise only its reads and writes fail (EIO). Either way
// it ends within seconds, and never spins: a child killed after the limit fails the test. memora
// ends with status 2, as when its keys end; memora-study as a session that ends.
TEST(ClosedTerminal, TheProgramsEndPromptlyWhenTheirTerminalGoesAway) {
  struct Screen {
    const char* program;
    const char* shown;  // once it has come, the terminal is closed
    const char* keys;   // typed first, for a later screen
    const char* after_keys;
  };
  const Screen screens[] = {
      {MEMORA_BINARY, "deck1.dat", "", ""},
      {MEMORA_BINARY, "deck1.dat", "1", "既存の一覧ファイル"},
      {MEMORA_STUDY_BINARY, "learning", "", ""},
      {MEMORA_STUDY_BINARY, "learning", " ", "Again"},
  };
  for (bool controlling : {true, false}) {
    for (const Screen& screen : screens) {
      const bool study = std::string(screen.program) == MEMORA_STUDY_BINARY;
      SCOPED_TRACE(std::string(controlling ? "controlling terminal, " : "no SIGHUP, ") +
                   (study ? "memora-study" : "memora") + ", keys \"" + screen.keys + "\"");
      FaultCollection collection({"#0001 deck1.dat  a title long enough to show"});
      collection.write("deck1.dat", small_deck(3));
      TemporaryDirectory state("memora-closed-state");
      ProgramProcess program(collection.path(), {},
                             {.console = ProcessConsole::terminal,
                              .locale = "C.UTF-8",
                              .controlling_terminal = controlling,
                              .arguments = study ? std::vector<std::string>{"--device", "test"}
                                                 : std::vector<std::string>{},
                              .binary = screen.program,
                              .environment = {{"XDG_STATE_HOME", state.path().string()}}});
      ASSERT_TRUE(program.wait_for_screen_text(screen.shown));
      if (*screen.keys != '\0') {
        program.type(screen.keys);
        ASSERT_TRUE(program.wait_for_screen_text(screen.after_keys));
      }
      program.close_terminal();
      std::optional<int> status = program.wait_at_most(std::chrono::seconds(10));
      ASSERT_TRUE(status) << "still running 10 s after its terminal went away; killed";
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == (study ? 0 : 2))
          << "status " << *status;
      // Its keys came from a terminal: no line says they came from anywhere else.
      EXPECT_EQ(program.standard_error().find("not a terminal"), std::string::npos)
          << program.standard_error();
    }
  }
}

}  // namespace
}  // namespace memora::testing
