#include "textfile/replacement_mode.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/temporary_directory.hpp"

namespace memora {
namespace {

// A replacement keeps the mode of the file it replaces, set bits included; a first file takes the
// mode the umask leaves of 0666.
TEST(ReplacementMode, IsTheReplacedFilesOrTheUmasks) {
  testing::TemporaryDirectory folder("replacement-mode");
  const std::string file = (folder.path() / "file").string();
  std::ofstream(file) << "bytes\n";
  for (mode_t mode : {0600, 0640, 02755}) {
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    EXPECT_EQ(replacement_mode(file), mode) << std::oct << mode;
  }
  const mode_t before = ::umask(027);
  EXPECT_EQ(replacement_mode((folder.path() / "missing").string()), 0640u);
  EXPECT_EQ(::umask(before), 027u) << "the umask is left as it was";
}

}  // namespace
}  // namespace memora
