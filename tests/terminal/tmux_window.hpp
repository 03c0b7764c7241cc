#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace memora::testing {

bool tmux_installed();

// A working directory with index.dat (30 entries) and deck1.dat, a DATA file of 40 questions.
class Collection {
 public:
  explicit Collection(int screen_height);
  ~Collection();
  Collection(const Collection&) = delete;
  Collection& operator=(const Collection&) = delete;
  const std::filesystem::path& directory() const { return directory_; }
  // Replaces or adds a file of the collection, bytes as they are.
  void write_bytes(const std::string& name, const std::string& bytes) const;

 private:
  void write(const std::string& name, const std::string& utf8) const;
  static inline int counter_ = 0;
  std::filesystem::path directory_;
};

// A window of a private tmux server whose shell runs a script in the collection's directory,
// with LANG=C.UTF-8. In the script, `memora` runs the program (writing its process id to
// memora.pid first) and `report WORD` prints "WORD=<status of the command before>" and then, on
// the next line, whether the terminal is in canonical mode with echo ("icanon echo" when it is).
class TmuxWindow {
 public:
  // Runs the program once, reports "exit", then keeps the pane open.
  static constexpr const char* kRunOnce = "memora; report exit";

  TmuxWindow(const Collection& collection, int columns, int rows,
             const std::string& script = kRunOnce);
  ~TmuxWindow();
  TmuxWindow(const TmuxWindow&) = delete;
  TmuxWindow& operator=(const TmuxWindow&) = delete;

  std::string tmux(const std::string& arguments) const;
  void keys(const std::string& key_names) const;
  void resize(int columns, int rows) const;
  std::vector<std::string> screen() const;
  std::string row(std::size_t r) const;
  bool alternate_screen() const;
  // "row,column" of the pane's cursor.
  std::string cursor() const;

  // Waits until the screen satisfies the test, up to a generous limit for slow machines.
  bool wait_until(const std::function<bool(const std::vector<std::string>&)>& test) const;
  bool wait_for_row(std::size_t r, const std::string& text) const;
  bool wait_for_text(const std::string& text) const;

 private:
  static inline int counter_ = 0;
  std::string server_;
};

}  // namespace memora::testing
