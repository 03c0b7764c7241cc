#pragma once

#include <filesystem>
#include <string>

namespace memora::testing {

// A directory of its own under the system's temporary directory, removed with everything in it,
// also what a test made unreadable or unwritable. The one folder every fixture of the tests
// stands on: the program's scenarios, the tools' collections, the processes' outputs.
class TemporaryDirectory {
 public:
  explicit TemporaryDirectory(const std::string& prefix);
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Makes a directory the working directory while it lives, and the one before again after.
class EnteredDirectory {
 public:
  explicit EnteredDirectory(const std::filesystem::path& directory);
  ~EnteredDirectory();
  EnteredDirectory(const EnteredDirectory&) = delete;
  EnteredDirectory& operator=(const EnteredDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace memora::testing
