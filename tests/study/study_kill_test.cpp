// SIGKILL at random moments of a scripted session: the log always reads back, and it holds every
// grade whose next card had been shown.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "review/review_log.hpp"
#include "study_fixture.hpp"

namespace memora::study {
namespace {

using testing::CollectionFolder;

long count(const std::string& text, const std::string& part) {
  long found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++found;
  }
  return found;
}

struct Killed {
  std::string screens;
};

// Runs a session on all the keys and kills it after `delay`.
Killed run_and_kill(const std::string& keys, std::chrono::microseconds delay) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) std::abort();
  pid_t child = fork();
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 2);
    for (int descriptor : {in[0], in[1], out[0], out[1], null}) close(descriptor);
    setenv("LANG", "C", 1);
    unsetenv("LC_ALL");
    execl(MEMORA_STUDY_BINARY, MEMORA_STUDY_BINARY, "--device", "test", "--now",
          "2026-03-01T09:00Z", nullptr);
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  // All the keys are typed ahead; the pipe holds them.
  if (write(in[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
  Killed killed;
  std::thread reader([&] {
    char block[65536];
    for (ssize_t got; (got = read(out[0], block, sizeof block)) > 0;) {
      killed.screens.append(block, static_cast<std::size_t>(got));
    }
  });
  std::this_thread::sleep_for(delay);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  reader.join();
  close(in[1]);
  close(out[0]);
  return killed;
}

TEST(StudyKill, NoConfirmedGradeIsLostAndTheLogAlwaysReadsBack) {
  CollectionFolder folder;
  folder.write_index({"deck.dat"});
  std::vector<testing::Question> questions;
  for (int i = 1; i <= 20; ++i) questions.push_back({"q " + std::to_string(i), "a"});
  folder.write("deck.dat", testing::data_file(questions));
  std::string keys;
  for (int i = 0; i < 20; ++i) keys += i % 5 == 0 ? " 1" : " 3";  // Again brings cards back
  for (int i = 0; i < 10; ++i) keys += " 3";

  std::mt19937 random(20260301);
  std::uniform_int_distribution<int> microseconds(0, 60000);
  long most_confirmed = 0;
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    std::filesystem::remove(folder.path() / "memora-study.test.log");  // each round from the start
    Killed killed = run_and_kill(keys, std::chrono::microseconds(microseconds(random)));
    // A question face is drawn at the start and after every saved grade; the last screen shown
    // may be the finished one.
    long confirmed = count(killed.screens, "Space/Enter show the answer") - 1 +
                     std::min(count(killed.screens, "Today's cards are done."), 1L);
    long reviews = 0;
    std::vector<std::string> warnings;
    read_log((folder.path() / "memora-study.test.log").string(),
             [&](long, const LogEntry& entry) { reviews += entry.kind == LogEntry::Kind::review; },
             warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_GE(reviews, confirmed);
    most_confirmed = std::max(most_confirmed, confirmed);
  }
  EXPECT_GT(most_confirmed, 5) << "the kills all came too early to test anything";
}

}  // namespace
}  // namespace memora::study
