/*
 * Runs a program as a child process in a chosen directory, feeds it keys, and captures what it
 * writes. The constructor prepares the streams and forks; the child then applies the requested
 * terminal, limit, user and environment before it executes the binary. Console output goes to a
 * file, or to a pipe or pseudo-terminal whose other end this process holds. Runs that need file
 * modes to bind share one lazily made record of the user and binary to use. Signals must be sent
 * before the child is waited for, because waiting gives up its process id.
 */
#include "faults/program_process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "support/workspace.hpp"

namespace memora::testing {

namespace {

namespace fs = std::filesystem;

// Who the program runs as when file modes must bind, and the binary it runs then.
struct UnprivilegedRun {
  bool becomes_nobody = false;  // false when the tests do not run as root: nothing to drop
  uid_t uid = 0;
  gid_t gid = 0;
  std::string binary = MEMORA_BINARY;
  std::string unavailable;  // why it cannot be done, or ""
};

// Safe between fork and exec: no allocation.
bool drop_privileges(const UnprivilegedRun& run) {
  // The user id goes last: once root is given up, the process may no longer change its groups.
  return setgroups(0, nullptr) == 0 && setgid(run.gid) == 0 && setuid(run.uid) == 0;
}

// Tries in a child what the program's start will do: become the user and reach the binary.
std::string try_unprivileged_run(const UnprivilegedRun& run) {
  pid_t pid = fork();
  if (pid == 0) {
    // Exit status 1 means the user could not be changed, 2 that the binary cannot be executed as
    // that user; the parent turns each into its own message.
    if (!drop_privileges(run)) _exit(1);
    _exit(access(run.binary.c_str(), X_OK) == 0 ? 0 : 2);
  }
  int status = 0;
  // A child ended by a signal has no exit status to read, so it is reported like a failed fork.
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    return "cannot start a process to try user nobody";
  }
  if (WEXITSTATUS(status) == 1) {
    return "the tests run as root, and this machine does not let root become user nobody (uid " +
           std::to_string(run.uid) + "), so file modes cannot bind";
  }
  if (WEXITSTATUS(status) == 2) {
    return "user nobody cannot reach " + run.binary +
           ": a folder above it is private (set TMPDIR to a world-readable folder)";
  }
  return "";
}

UnprivilegedRun make_unprivileged_run() {
  UnprivilegedRun run;
  // Without root there is nothing to drop: the defaults stay, and the program runs as the tests'
  // own user from MEMORA_BINARY.
  if (geteuid() != 0) return run;
  run.becomes_nobody = true;
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) {
    run.unavailable =
        "the tests run as root, and there is no user nobody to run the program as, "
        "so file modes cannot bind";
    return run;
  }
  run.uid = nobody->pw_uid;
  run.gid = nobody->pw_gid;
  try {
    // Static, so that the folder outlives this call: later runs execute the copy inside it. The
    // copy is needed because the original may lie below a folder that nobody cannot enter.
    static const TemporaryDirectory folder("memora-unprivileged");
    const auto world_readable = fs::perms::owner_all | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec;
    fs::permissions(folder.path(), world_readable);
    const fs::path copy = folder.path() / "memora";
    fs::copy_file(MEMORA_BINARY, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, world_readable);
    run.binary = copy.string();
  } catch (const std::exception& e) {
    run.unavailable = std::string("cannot copy the program for user nobody: ") + e.what();
    return run;
  }
  run.unavailable = try_unprivileged_run(run);
  return run;
}

// Made once per test program, on first use.
const UnprivilegedRun& unprivileged_run() {
  static const UnprivilegedRun run = make_unprivileged_run();
  return run;
}

// In the child: never returns.
[[noreturn]] void exec_program(const std::filesystem::path& directory, const ProcessLimits& limits,
                               const UnprivilegedRun* unprivileged, const ProcessSetup& setup,
                               int keys, int console, int errors) {
  // Descriptors made by dup2 stay open across exec, while the originals, opened close-on-exec,
  // disappear there.
  dup2(keys, STDIN_FILENO);
  dup2(console, STDOUT_FILENO);
  dup2(errors, STDERR_FILENO);
  if (setup.console == ProcessConsole::terminal) {
    // Only a session leader without a controlling terminal can acquire one, so setsid must precede
    // TIOCSCTTY.
    if (setsid() < 0) _exit(125);
    if (setup.controlling_terminal && ioctl(STDIN_FILENO, TIOCSCTTY, 0) != 0) _exit(125);
  }
  // Done before privileges are dropped, so entering the directory is checked against the tests'
  // user. Status 125 marks a failed preparation step, 126 a failed exec.
  if (chdir(directory.c_str()) != 0) _exit(125);
  if (limits.file_size_limit > 0) {
    // The limit holds for each file the child writes, including the captured console and stderr
    // files, so it must leave room for those too.
    rlimit limit{static_cast<rlim_t>(limits.file_size_limit),
                 static_cast<rlim_t>(limits.file_size_limit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
  }
  const char* binary = setup.binary;
  if (unprivileged) {
    if (unprivileged->becomes_nobody && !drop_privileges(*unprivileged)) _exit(125);
    binary = unprivileged->binary.c_str();
  }
  if (setup.locale) setenv("LC_ALL", setup.locale, 1);
  // Applied after the locale, so an LC_ALL entry here replaces setup.locale.
  for (const auto& [name, value] : setup.environment) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> arguments{const_cast<char*>(binary)};
  for (const std::string& argument : setup.arguments) {
    arguments.push_back(const_cast<char*>(argument.c_str()));
  }
  arguments.push_back(nullptr);
  // Returns only on failure, so the next line is reached only when the binary could not be
  // executed.
  execv(binary, arguments.data());
  _exit(126);
}

// A pseudo-terminal of 25 rows and 80 columns: the test's side, and the program's side.
std::pair<int, int> open_terminal() {
  // O_NOCTTY keeps either side from becoming the controlling terminal of the test process itself.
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

std::string unprivileged_run_unavailable() {
  return unprivileged_run().unavailable;
}

ProgramProcess::ProgramProcess(const std::filesystem::path& working_directory,
                               const ProcessLimits& limits, const ProcessSetup& setup) {
  // Resolved before the fork, so that copying the binary and trying the user happen in the parent,
  // where a failure can be thrown as an exception.
  const UnprivilegedRun* unprivileged = limits.unprivileged ? &unprivileged_run() : nullptr;
  if (unprivileged && !unprivileged->unavailable.empty()) {
    throw std::runtime_error("cannot run the program unprivileged: " + unprivileged->unavailable);
  }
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
    case ProcessConsole::terminal:
      std::tie(unread_console_, console) = open_terminal();
      break;
  }
  int errors = open((output_directory_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  int pipe_ends[2];
  if (console < 0 || errors < 0 || pipe2(pipe_ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot set up the child's streams");
  }
  std::signal(SIGPIPE, SIG_IGN);  // a child that has ended must not end the test with it
  const bool keys_typed_on_terminal = setup.console == ProcessConsole::terminal;
  pid_ = fork();
  if (pid_ == 0) {
    exec_program(working_directory, limits, unprivileged, setup,
                 keys_typed_on_terminal ? console : pipe_ends[0], console, errors);
  }
  // The child has its own copies by now. Holding the console's write end here would keep a reader
  // of the pipe from ever seeing its end.
  close(pipe_ends[0]);
  close(console);
  close(errors);
  keys_ = pipe_ends[1];
  if (keys_typed_on_terminal) {
    close(keys_);
    // On a terminal, keys are written to the same side that the screen is read from. The duplicate
    // lets end_keys close its descriptor while the screen stays readable; the key pipe is not
    // used.
    keys_ = dup(unread_console_);
  }
  if (pid_ < 0) throw std::runtime_error("cannot start the program");
}

ProgramProcess::~ProgramProcess() {
  // Ends the keys, then kills and reaps a child that nobody has waited for; pid_ is -1 once it was
  // reaped.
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
  // A partial write counts as a failure too, so a test never goes on with only some of its keys
  // delivered.
  if (write(keys_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("cannot type keys");
  }
}

void ProgramProcess::end_keys() {
  // May be called repeatedly: the descriptor becomes -1 after the first close, which is why the
  // destructor can call it unconditionally.
  if (keys_ >= 0) close(keys_);
  keys_ = -1;
}

void ProgramProcess::send(int signal_number) {
  kill(pid_, signal_number);
}

// Returns the raw waitpid status, to be taken apart with WIFEXITED, WTERMSIG and the like. An
// interrupted wait is retried.
int ProgramProcess::wait() {
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return status;
}

// Polls every 10 ms. At the limit the child is killed and reaped, and the empty result tells the
// caller that it did not end by itself.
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
  // -1 stands for no console held on this side or a failed query, as distinct from 0, nothing
  // waiting.
  if (unread_console_ < 0 || ioctl(unread_console_, FIONREAD, &bytes) != 0) return -1;
  return bytes;
}

bool ProgramProcess::wait_until_console_is_full() const {
  long last = -1;
  int unchanged = 0;
  for (int attempt = 0; attempt < 1200 && unchanged < 10; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    long now = console_bytes_unread();
    // Full means that the unread count is positive and has stopped growing. With a steady 500
    // bytes, the first reading only sets last and ten equal ones follow, so the answer takes about
    // 275 ms; a change, 0 or -1 restarts the count. The loop gives up after 1200 readings, about
    // 30 seconds.
    unchanged = now > 0 && now == last ? unchanged + 1 : 0;
    last = now;
  }
  return unchanged >= 10;
}

bool ProgramProcess::wait_for_screen_text(const std::string& text) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The search covers everything read so far, so text split between two reads is found, and so is
  // text shown before this call.
  while (screen_.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pollfd request{unread_console_, POLLIN, 0};
    // The short timeout brings the loop back to its deadline check even when the program prints
    // nothing.
    if (poll(&request, 1, 50) <= 0) continue;
    char block[4096];
    ssize_t got = read(unread_console_, block, sizeof block);
    if (got <= 0) return false;
    screen_.append(block, static_cast<std::size_t>(got));
  }
  return true;
}

// Both descriptors of the test's side must go: the terminal hangs up only when the last one is
// closed.
void ProgramProcess::close_terminal() {
  end_keys();
  if (unread_console_ >= 0) close(unread_console_);
  unread_console_ = -1;
}

// Reads the capture file, which is created only for ProcessConsole::file; with the other kinds the
// output is taken from unread_console_.
std::string ProgramProcess::console() const {
  return read_file(output_directory_ / "console");
}

std::string ProgramProcess::standard_error() const {
  return read_file(output_directory_ / "stderr");
}

}  // namespace memora::testing
