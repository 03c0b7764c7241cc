
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scenario.hpp"
#include "textfile/file_name.hpp"

namespace {

int directories_opened = 0;

}  // namespace

// Every directory listing this test program reads is counted: the program's own opendir stands
// before the system's and hands the call on to it.
extern "C" DIR* opendir(const char* name) {
  using Opendir = DIR* (*)(const char*);
  static Opendir system_opendir = reinterpret_cast<Opendir>(::dlsym(RTLD_NEXT, "opendir"));
  ++directories_opened;
  return system_opendir(name);
}

namespace memora {
namespace {

// The working directory's times an hour back, as those of a collection not just written.
void settle_working_directory() {
  timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, ".", times, 0), 0);
}

// An index of 20,000 entries named in capitals, their files in lower case: each name found
// ignoring case once listed the whole directory, 20,000 times over.
TEST(DirectoryListing, ManyNamesInOneDirectoryReadItOnce) {
  testing::Scenario dir;
  constexpr int kFiles = 2000;
  for (int n = 0; n < kFiles; ++n) dir.write_bytes("deck" + std::to_string(n) + ".dat", "");
  settle_working_directory();
  directories_opened = 0;
  for (int n = 0; n < kFiles; ++n) {
    std::string name = "deck" + std::to_string(n) + ".dat";
    ASSERT_EQ(host_path(normalise_file_name(name)), name);
  }
  EXPECT_EQ(host_path("MISSING.DAT"), "MISSING.DAT");
  EXPECT_LE(directories_opened, 1);
}

TEST(DirectoryListing, AChangedDirectoryIsListedAgain) {
  testing::Scenario dir;
  dir.write_bytes("old.dat", "");
  settle_working_directory();
  EXPECT_EQ(host_path("OLD.DAT"), "old.dat");
  EXPECT_EQ(host_path("NEW.DAT"), "NEW.DAT");
  // Created, renamed and removed within the second in which the listing was read: each change
  // is seen at once.
  dir.write_bytes("new.dat", "");
  EXPECT_EQ(host_path("NEW.DAT"), "new.dat");
  std::filesystem::rename("new.dat", "Renamed.dat");
  EXPECT_EQ(host_path("NEW.DAT"), "NEW.DAT");
  EXPECT_EQ(host_path("RENAMED.DAT"), "Renamed.dat");
  std::filesystem::remove("old.dat");
  EXPECT_EQ(host_path("OLD.DAT"), "OLD.DAT");
  // Another directory in the working directory's place (a chdir) is another listing.
  testing::Scenario other;
  other.write_bytes("old.dat", "");
  settle_working_directory();
  EXPECT_EQ(host_path("OLD.DAT"), "old.dat");
  EXPECT_EQ(host_path("RENAMED.DAT"), "RENAMED.DAT");
}

}  // namespace
}  // namespace memora
