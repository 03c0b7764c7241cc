#include "import/files/signal_cleanup.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "import_fixture.hpp"

namespace memora::import {
namespace {

// What a terminating signal leaves of the temporary file a child names.
bool survives_signal(const std::filesystem::path& file, bool forget_first) {
  pid_t child = ::fork();
  if (child == 0) {
    install_signal_cleanup();
    remove_on_signal(file.c_str());
    if (forget_first) forget_on_signal();
    std::raise(SIGTERM);
    ::_exit(0);  // never: the signal ends the child
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  return std::filesystem::exists(file);
}

TEST(SignalCleanup, TheNamedTemporaryFileGoesAndTheSignalStillEndsTheProcess) {
  testing::Folder folder;
  folder.write(".words.dat.AbC123", "half");
  EXPECT_FALSE(survives_signal(folder / ".words.dat.AbC123", false));
  folder.write("words.dat", "renamed");
  EXPECT_TRUE(survives_signal(folder / "words.dat", true));
}

}  // namespace
}  // namespace memora::import
