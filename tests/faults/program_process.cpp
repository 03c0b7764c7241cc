#include "faults/program_process.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace memora::testing {

namespace {

constexpr uid_t kNobody = 65534;

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// In the child: never returns.
[[noreturn]] void exec_program(const std::filesystem::path& directory, const ProcessLimits& limits,
                               const ProcessSetup& setup, int keys, int console, int errors) {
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
  if (setup.locale) setenv("LC_ALL", setup.locale, 1);
  std::vector<char*> arguments{const_cast<char*>(MEMORA_BINARY)};
  for (const std::string& argument : setup.arguments) {
    arguments.push_back(const_cast<char*>(argument.c_str()));
  }
  arguments.push_back(nullptr);
  execv(MEMORA_BINARY, arguments.data());
  _exit(126);
}

// A pseudo-terminal of 25 rows and 80 columns: the test's side, and the program's side.
std::pair<int, int> open_terminal() {
  int ours = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (ours < 0 || grantpt(ours) != 0 || unlockpt(ours) != 0) {
    throw std::runtime_error("cannot open a pseudo-terminal");
  }
  int theirs = open(ptsname(ours), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (theirs < 0) throw std::runtime_error("cannot open the pseudo-terminal's other side");
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(theirs, TIOCSWINSZ, &size);
  return {ours, theirs};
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
                               const ProcessLimits& limits, const ProcessSetup& setup) {
  char pattern[] = "/tmp/memora-output-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("cannot make an output directory");
  output_directory_ = pattern;
  int console = -1;
  switch (setup.console) {
    case ProcessConsole::file:
      console = open((output_directory_ / "console").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      break;
    case ProcessConsole::unread_pipe: {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make the console pipe");
      unread_console_ = ends[0];
      console = ends[1];
      break;
    }
    case ProcessConsole::unread_terminal:
      std::tie(unread_console_, console) = open_terminal();
      break;
  }
  int errors = open((output_directory_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  int pipe_ends[2];
  if (console < 0 || errors < 0 || pipe2(pipe_ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot set up the child's streams");
  }
  std::signal(SIGPIPE, SIG_IGN);  // a child that has ended must not end the test with it
  pid_ = fork();
  if (pid_ == 0) exec_program(working_directory, limits, setup, pipe_ends[0], console, errors);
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
  if (unread_console_ >= 0) close(unread_console_);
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

std::optional<int> ProgramProcess::wait_at_most(std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  wait();
  return std::nullopt;
}

long ProgramProcess::console_bytes_unread() const {
  int bytes = 0;
  if (unread_console_ < 0 || ioctl(unread_console_, FIONREAD, &bytes) != 0) return -1;
  return bytes;
}

bool ProgramProcess::wait_until_console_is_full() const {
  long last = -1;
  int unchanged = 0;
  for (int attempt = 0; attempt < 1200 && unchanged < 10; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    long now = console_bytes_unread();
    unchanged = now > 0 && now == last ? unchanged + 1 : 0;
    last = now;
  }
  return unchanged >= 10;
}

std::string ProgramProcess::console() const {
  return read_all(output_directory_ / "console");
}

std::string ProgramProcess::standard_error() const {
  return read_all(output_directory_ / "stderr");
}

}  // namespace memora::testing
