#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace memora::testing {

// The real program run as a child process in non-terminal mode: keys through a pipe on standard
// input, the console byte stream and standard error into files.
struct ProcessLimits {
  long file_size_limit = 0;  // RLIMIT_FSIZE in bytes when not 0
  // Run as root, the program ignores file modes; with this set it runs as user nobody instead, so
  // that they bind. A test that sets it first asks unprivileged_run_unavailable().
  bool unprivileged = false;
};

// Why the program cannot be run unprivileged on this machine, or "" when it can (always when the
// tests do not run as root). A test that needs file modes to bind skips with this reason:
//   if (auto why = unprivileged_run_unavailable(); !why.empty()) GTEST_SKIP() << why;
// The program run unprivileged is a copy of the binary in a world-readable folder of its own under
// the temporary directory, as the build folder may lie in a private one (a home folder).
std::string unprivileged_run_unavailable();

class ProgramProcess {
 public:
  ProgramProcess(const std::filesystem::path& working_directory, const ProcessLimits& limits);
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  void type(const std::string& keys);
  // Closes standard input: the keyboard has ended.
  void end_keys();
  void send(int signal_number);
  // Waits for the child; the raw wait status.
  int wait();

  std::string console() const;
  std::string standard_error() const;

 private:
  std::filesystem::path output_directory_;
  pid_t pid_ = -1;
  int keys_ = -1;
};

// A directory of its own under the system's temporary directory, removed with everything in it.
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

}  // namespace memora::testing
