#pragma once

#include <string>

#include "data/chosen_data_file.hpp"

namespace memora {

// The name of the lock file of a DATA file's work files: "temp\" + base name + ".LCK" (no work
// file or list file has that name: their names end in three digits or "tmp").
std::string work_file_lock_name(const ChosenDataFile& chosen);

// An advisory lock (flock) on the lock file of a DATA file's work files, so that one MEMORA never
// rewrites the work files and list file another one converts or shows. A conversion holds it
// exclusively; showing work files (a reuse, or a conversion that has written its list file)
// holds it shared, so that several MEMORAs may show one DATA file. The lock file is created when
// missing and never removed or written; the lock goes with the descriptor, so that however the
// program ends, also by SIGKILL, nothing is left held. Where TEMP does not let a missing lock file
// be created (a read-only TEMP, where no MEMORA can write work files either), the work files are
// used without a lock. Never otherwise: an entry under the lock file's name that is no regular
// file (a symbolic link, a FIFO) is replaced by a lock file, and a directory there, or a lock
// file that cannot be opened, refuses the work files with Failure 'F'.
class WorkFileLock {
 public:
  enum class Use { show, convert };

  WorkFileLock() = default;
  WorkFileLock(const WorkFileLock&) = delete;
  WorkFileLock& operator=(const WorkFileLock&) = delete;
  ~WorkFileLock() { release(); }

  // Takes the lock of the chosen DATA file's work files for use, or turns the lock held on them
  // into that use; a lock held on another DATA file's work files is released first. Never waits:
  // when another MEMORA holds the lock, raises Failure 'F' saying so, and holds nothing; so it
  // does when no lock file can be had (above).
  void take(const ChosenDataFile& chosen, Use use);
  void release();

 private:
  int descriptor_ = -1;
  std::string host_path_;
};

}  // namespace memora
