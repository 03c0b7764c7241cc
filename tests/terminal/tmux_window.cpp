#include "terminal/tmux_window.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "encoding/cp932.hpp"

namespace memora::testing {

namespace {

namespace fs = std::filesystem;

// Each quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command and gives its standard output.
std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  // A failed popen looks the same to the caller as a command that printed nothing.
  if (!pipe) return out;
  std::array<char, 4096> buffer;
  std::size_t got;
  while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), got);
  pclose(pipe);
  return out;
}

// The live processes of a session (zombies are gone already), none for session 0.
std::vector<pid_t> session_processes(pid_t session) {
  std::vector<pid_t> found;
  if (session <= 0) return found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // Read by read(2): a process that ends between the listing and the read fails it with
    // ESRCH, which a file stream's reading throws as an exception.
    std::string stat;
    int descriptor = ::open((entry.path() / "stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) continue;
    char block[1024];
    ssize_t got = 0;
    while ((got = ::read(descriptor, block, sizeof block)) > 0) {
      stat.append(block, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    if (got < 0 || stat.empty()) continue;
    // After the name in parentheses, which may hold anything: state, parent, group, session.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    char state = 0;
    long parent = 0;
    long group = 0;
    long its_session = 0;
    if (fields >> state >> parent >> group >> its_session && its_session == session &&
        state != 'Z') {
      found.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  return found;
}

}  // namespace

bool tmux_installed() {
  return std::system("tmux -V >/dev/null 2>&1") == 0;
}

Collection::Collection(int screen_height) {
  // The process id separates test programs running at once, the counter separates collections
  // within one.
  directory_ = fs::temp_directory_path() /
               ("memora-tmux-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
  fs::create_directories(directory_ / "temp");
  std::string index =
      "MEMORA catalogue\r\nscreen height: " + std::to_string(screen_height) + "\r\n";
  // The catalogue lists thirty decks, enough for paging, but only deck1.dat is written below.
  for (int i = 1; i <= 30; ++i) {
    char label[8];
    std::snprintf(label, sizeof label, "%04d", i);
    index += std::string("#") + label + " deck" + std::to_string(i) + ".dat  英単語の練習 " +
             std::to_string(i) + "\r\n";
  }
  write("index.dat", index);
  std::string data;
  for (int q = 1; q <= 40; ++q) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", q);
    data += std::string("Q#") + number + "#\r\n問題 " + std::to_string(q) + "\r\nA#" + number +
            "#\r\n答え " + std::to_string(q) + "\r\n";
  }
  write("deck1.dat", data);
}

Collection::~Collection() {
  fs::remove_all(directory_);
}

void Collection::write(const std::string& name, const std::string& utf8) const {
  write_bytes(name, utf8_to_cp932(utf8));
}

void Collection::write_bytes(const std::string& name, const std::string& bytes) const {
  // Opening truncates, so a test can replace index.dat or deck1.dat before it starts a window.
  std::ofstream(directory_ / name, std::ios::binary) << bytes;
}

TmuxWindow::TmuxWindow(const Collection& collection, int columns, int rows,
                       const std::string& script)
    : server_("memora-test-" + std::to_string(getpid()) + "-" + std::to_string(counter_++)) {
  // The program is started through a shell that writes its own process id and then becomes the
  // program, so that a test can send signals to exactly it.
  std::string prelude =
      "cd " + shell_quoted(collection.directory().string()) +
      " || exit; export LANG=C.UTF-8; memora() { sh -c 'echo $$ >memora.pid; exec \"$0\"' " +
      shell_quoted(MEMORA_BINARY) +
      "; }; report() { echo \"$1=$?\"; stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e -icanon "
      "-e echo -e -echo | tr '\\n' ' '; echo; }; ";
  // The script is quoted once for sh -c and again for the shell popen starts. The final sleep
  // keeps the pane alive after the script ends, so that its last screen can still be read.
  tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
       " -s story " + shell_quoted("sh -c " + shell_quoted(prelude + script + "; exec sleep 600")));
}

TmuxWindow::~TmuxWindow() {
  // Whatever still runs in the pane is ended by SIGTERM while its terminal is still there, and
  // the server is killed only once all of it has gone. Left for the server to end, a program is
  // hung up: its terminal goes and SIGHUP comes while it may be anywhere, its exit included, and
  // sanitizer builds' programs were left so, spinning for good in the leak check's stop of
  // threads at exit (parent init, terminal deleted, a core taken each). Both programs take
  // SIGTERM by raising it again with its default action, which ends them without that check.
  // SIGCONT wakes a program left stopped. The pane's processes are found by its session, which
  // they keep when the shell that started them has gone.
  pid_t session = static_cast<pid_t>(std::atoi(tmux("display -p -t story '#{pane_pid}'").c_str()));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool killed = false;
  for (std::vector<pid_t> left = session_processes(session); !left.empty();
       left = session_processes(session)) {
    killed = std::chrono::steady_clock::now() >= deadline;
    for (pid_t process : left) {
      ::kill(process, killed ? SIGKILL : SIGTERM);
      if (!killed) ::kill(process, SIGCONT);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  tmux("kill-server");
  if (killed) ADD_FAILURE() << "the pane's programs were still running 10 s after SIGTERM; killed";
}

std::string TmuxWindow::tmux(const std::string& arguments) const {
  // -L names a private server and -f /dev/null skips the user's configuration. Errors are
  // discarded, so a failed command usually shows up as empty output.
  return output_of("tmux -L " + server_ + " -f /dev/null " + arguments + " 2>/dev/null");
}

void TmuxWindow::keys(const std::string& key_names) const {
  // The names go in unquoted, so one call can send several keys, as in "Down Down".
  tmux("send-keys -t story " + key_names);
}

void TmuxWindow::resize(int columns, int rows) const {
  tmux("resize-window -t story -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::vector<std::string> TmuxWindow::screen() const {
  std::vector<std::string> rows;
  std::istringstream lines(tmux("capture-pane -p -t story"));
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  return rows;
}

std::string TmuxWindow::row(std::size_t r) const {
  std::vector<std::string> rows = screen();
  return r < rows.size() ? rows[r] : "";
}

bool TmuxWindow::alternate_screen() const {
  // tmux ends its answer with a newline, which the comparison has to include.
  return tmux("display -p -t story '#{alternate_on}'") == "1\n";
}

std::string TmuxWindow::cursor() const {
  return tmux("display -p -t story '#{cursor_y},#{cursor_x}'");
}

bool TmuxWindow::wait_until(
    const std::function<bool(const std::vector<std::string>&)>& test) const {
  // 200 tries with 25 ms between them give about five seconds, plus the time the captures take.
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (test(screen())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

bool TmuxWindow::wait_for_row(std::size_t r, const std::string& text) const {
  return wait_until([&](const std::vector<std::string>& rows) {
    // A failed capture has no rows, so the bounds check makes it a mismatch to retry.
    return r < rows.size() && rows[r].find(text) != std::string::npos;
  });
}

bool TmuxWindow::wait_for_text(const std::string& text) const {
  return wait_until([&](const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  });
}

}  // namespace memora::testing
