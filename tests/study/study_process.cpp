#include "study_process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <thread>

namespace memora::study::testing {

namespace {

std::string read_all(int descriptor) {
  std::string bytes;
  char block[65536];
  for (;;) {
    ssize_t got = read(descriptor, block, sizeof block);
    if (got <= 0) return bytes;
    bytes.append(block, static_cast<std::size_t>(got));
  }
}

}  // namespace

ProcessResult run_study(const std::string& directory, const std::vector<std::string>& arguments,
                        const std::string& keys, const std::string& lang, bool as_nobody) {
  signal(SIGPIPE, SIG_IGN);  // a child that has ended stops reading its keys
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();
  pid_t child = fork();
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int descriptor : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(descriptor);
    if (chdir(directory.c_str()) != 0) _exit(126);
    alarm(20);  // a run that hangs ends, killed by SIGALRM
    if (as_nobody && geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (!nobody || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
          setuid(nobody->pw_uid) != 0) {
        _exit(125);
      }
    }
    setenv("TZ", "JST-9", 1);
    setenv("LANG", lang.c_str(), 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    std::vector<char*> argv;
    std::string binary = MEMORA_STUDY_BINARY;
    argv.push_back(binary.data());
    // The device named, so that the tests know the log's name and leave the state directory be.
    std::vector<std::string> copies = {"--device", "test"};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  std::thread writer([&] {
    std::size_t done = 0;
    while (done < keys.size()) {
      ssize_t wrote = write(in[1], keys.data() + done, keys.size() - done);
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    close(in[1]);
  });
  ProcessResult result;
  std::thread error_reader([&] { result.err = read_all(err[0]); });
  result.out = read_all(out[0]);
  error_reader.join();
  writer.join();
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace memora::study::testing
