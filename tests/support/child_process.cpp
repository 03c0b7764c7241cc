/*
 * Runs a program to its end with its three standard streams on pipes, and gives back what it wrote
 * and how it ended. While the calling thread reads standard output, one thread feeds the input and
 * another reads standard error, so a pipe that fills up on one stream cannot stall the others.
 * Shell command lines take the same path, as the argument of sh -c.
 */
#include "support/child_process.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace memora::testing {

namespace {

std::string read_all(int descriptor) {
  std::string bytes;
  char block[65536];
  for (;;) {
    ssize_t got = ::read(descriptor, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;
    bytes.append(block, static_cast<std::size_t>(got));
  }
}

}  // namespace

ChildResult run_child(const std::vector<std::string>& command, const ChildSetup& setup) {
  std::signal(SIGPIPE, SIG_IGN);  // a child that has ended stops reading its input
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) {
    throw std::runtime_error("cannot make the pipes of a child process");
  }
  // argv points into these copies, as execvp takes pointers to non-const characters; they must
  // stay alive until the fork.
  std::vector<std::string> arguments = command;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // If the child kept in[1] open, its own standard input would never reach its end.
    for (int descriptor : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(descriptor);
    if (::chdir(setup.directory.c_str()) != 0) ::_exit(126);
    for (const auto& [name, value] : setup.environment) ::setenv(name.c_str(), value.c_str(), 1);
    for (const std::string& name : setup.unset) ::unsetenv(name.c_str());
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  std::thread writer([&] {
    std::size_t done = 0;
    while (done < setup.input.size()) {
      ssize_t wrote = ::write(in[1], setup.input.data() + done, setup.input.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      // With SIGPIPE ignored, a closed pipe shows up here as a failed write, and the rest of the
      // input is dropped.
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    ::close(in[1]);
  });
  ChildResult result;
  std::thread error_reader([&] { result.err = read_all(err[0]); });
  // Returns once no process holds the write end any more, hence the parent's closing of its own
  // copies above.
  result.out = read_all(out[0]);
  error_reader.join();
  writer.join();
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by signal 9 gives 128 + 9 = 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

ChildResult run_shell(const std::string& command_line, const ChildSetup& setup) {
  return run_child({"/bin/sh", "-c", command_line}, setup);
}

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace memora::testing
