#include "textfile/regular_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "support/temporary_directory.hpp"

namespace memora {
namespace {

namespace fs = std::filesystem;
using Outcome = RegularFileOpening::Outcome;

// Every kind of entry, opened for each use, with and without links followed. A FIFO opens at once
// and is refused: were its writer waited for, the alarm would end the test after ten seconds.
TEST(OpenIfRegular, TakesOnlyARegularFileAndNeverWaits) {
  ::alarm(10);
  testing::TemporaryDirectory folder("regular-file");
  const fs::path file = folder.path() / "file";
  std::ofstream(file) << "bytes\n";
  const fs::path fifo = folder.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(file, folder.path() / "link");
  fs::create_symlink(fifo, folder.path() / "link-to-fifo");
  fs::create_directory(folder.path() / "directory");

  struct Case {
    const char* name;
    FileUse use;
    Links links;
    Outcome outcome;
    int error;
  };
  const Case cases[] = {
      {"file", FileUse::read, Links::refused, Outcome::opened, 0},
      {"file", FileUse::append, Links::refused, Outcome::opened, 0},
      {"file", FileUse::write, Links::refused, Outcome::opened, 0},
      {"file", FileUse::read_made, Links::refused, Outcome::opened, 0},
      {"missing", FileUse::read, Links::followed, Outcome::cannot_open, ENOENT},
      {"fifo", FileUse::read, Links::followed, Outcome::not_regular, 0},
      {"fifo", FileUse::append, Links::followed, Outcome::not_regular, 0},
      {"fifo", FileUse::read_made, Links::followed, Outcome::not_regular, 0},
      // Without a reader a FIFO cannot be opened to write without waiting.
      {"fifo", FileUse::write, Links::followed, Outcome::cannot_open, ENXIO},
      {"link", FileUse::read, Links::followed, Outcome::opened, 0},
      {"link", FileUse::read, Links::refused, Outcome::cannot_open, ELOOP},
      {"link", FileUse::append, Links::refused, Outcome::cannot_open, ELOOP},
      {"link-to-fifo", FileUse::read, Links::followed, Outcome::not_regular, 0},
      {"directory", FileUse::read, Links::followed, Outcome::not_regular, 0},
      {"directory", FileUse::append, Links::followed, Outcome::cannot_open, EISDIR},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.name) + " use " + std::to_string(int(c.use)) +
                             (c.links == Links::followed ? ", links followed" : ", links refused");
    RegularFileOpening opening = open_if_regular((folder.path() / c.name).string(), c.use, c.links);
    EXPECT_EQ(opening.outcome, c.outcome) << what;
    EXPECT_EQ(opening.error, c.error) << what;
    EXPECT_EQ(opening.descriptor >= 0, c.outcome == Outcome::opened) << what;
    if (c.outcome == Outcome::not_regular) {
      EXPECT_EQ(S_ISDIR(opening.status.st_mode), fs::path(c.name) == "directory") << what;
    }
    if (opening.opened()) {
      EXPECT_TRUE(S_ISREG(opening.status.st_mode)) << what;
      // The file's own bytes, where it was opened to read them.
      if (c.use != FileUse::write) {
        char byte = 0;
        EXPECT_EQ(::pread(opening.descriptor, &byte, 1, 0), 1) << what;
        EXPECT_EQ(byte, 'b') << what;
      }
      ::close(opening.descriptor);
    }
  }
  // A missing file opened to append, or to read as a lock file, is made; one opened to write is
  // not.
  RegularFileOpening made =
      open_if_regular((folder.path() / "new").string(), FileUse::append, Links::refused);
  ASSERT_TRUE(made.opened());
  EXPECT_EQ(::write(made.descriptor, "x", 1), 1);
  ::close(made.descriptor);
  EXPECT_EQ(fs::file_size(folder.path() / "new"), 1u);
  RegularFileOpening lock =
      open_if_regular((folder.path() / "lock").string(), FileUse::read_made, Links::refused);
  ASSERT_TRUE(lock.opened());
  ::close(lock.descriptor);
  EXPECT_EQ(fs::file_size(folder.path() / "lock"), 0u);
  EXPECT_EQ(
      open_if_regular((folder.path() / "unmade").string(), FileUse::write, Links::refused).error,
      ENOENT);
  EXPECT_FALSE(fs::exists(folder.path() / "unmade"));
  ::alarm(0);
}

}  // namespace
}  // namespace memora
