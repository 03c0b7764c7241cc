#include "faults/program_process.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace memora::testing {

namespace {

constexpr uid_t kNobody = 65534;

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// In the child: never returns.
[[noreturn]] void exec_program(const std::filesystem::path& directory, const ProcessLimits& limits,
                               int keys, int console, int errors) {
  dup2(keys, STDIN_FILENO);
  dup2(console, STDOUT_FILENO);
  dup2(errors, STDERR_FILENO);
  if (chdir(directory.c_str()) != 0) _exit(125);
  if (limits.file_size_limit > 0) {
    rlimit limit{static_cast<rlim_t>(limits.file_size_limit),
                 static_cast<rlim_t>(limits.file_size_limit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
  }
  if (limits.unprivileged && geteuid() == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(125);
  }
  execl(MEMORA_BINARY, MEMORA_BINARY, static_cast<char*>(nullptr));
  _exit(126);
}

}  // namespace

TemporaryDirectory::TemporaryDirectory(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

ProgramProcess::ProgramProcess(const std::filesystem::path& working_directory,
                               const ProcessLimits& limits) {
  char pattern[] = "/tmp/memora-output-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("cannot make an output directory");
  output_directory_ = pattern;
  int console = open((output_directory_ / "console").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  int errors = open((output_directory_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  int pipe_ends[2];
  if (console < 0 || errors < 0 || pipe2(pipe_ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot set up the child's streams");
  }
  std::signal(SIGPIPE, SIG_IGN);  // a child that has ended must not end the test with it
  pid_ = fork();
  if (pid_ == 0) exec_program(working_directory, limits, pipe_ends[0], console, errors);
  close(pipe_ends[0]);
  close(console);
  close(errors);
  keys_ = pipe_ends[1];
  if (pid_ < 0) throw std::runtime_error("cannot start the program");
}

ProgramProcess::~ProgramProcess() {
  end_keys();
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    wait();
  }
  std::error_code ignored;
  std::filesystem::remove_all(output_directory_, ignored);
}

void ProgramProcess::type(const std::string& keys) {
  if (write(keys_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("cannot type keys");
  }
}

void ProgramProcess::end_keys() {
  if (keys_ >= 0) close(keys_);
  keys_ = -1;
}

void ProgramProcess::send(int signal_number) {
  kill(pid_, signal_number);
}

int ProgramProcess::wait() {
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return status;
}

std::string ProgramProcess::console() const {
  return read_all(output_directory_ / "console");
}

std::string ProgramProcess::standard_error() const {
  return read_all(output_directory_ / "stderr");
}

}  // namespace memora::testing
