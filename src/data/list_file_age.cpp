/*
 * Decides whether a list file still matches its DATA file, and stamps a newly written list file so
 * that this can be told later. The name in the header is compared first, and the DATA file's
 * identity is looked up only when the names agree. Stamping touches the file, reads its time back
 * and pauses, until the stored time has passed the given moment.
 */
#include "data/list_file_age.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "data/list_file.hpp"
#include "textfile/failure.hpp"
#include "textfile/file_identity.hpp"
#include "textfile/file_name.hpp"

namespace memora {

namespace {

// The coarsest time stamps in use (FAT) are two seconds apart: a clock that has not passed a
// moment in the past after that long never will (it was set back), and is not waited for.
constexpr long kLongestClockTickNanoseconds = 2'100'000'000;

void sleep_nanoseconds(long nanoseconds) {
  timespec pause{nanoseconds / 1'000'000'000, nanoseconds % 1'000'000'000};
  // When a signal interrupts it, nanosleep writes the time left into pause, so a retry sleeps only
  // the remainder.
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace

namespace {

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

bool list_file_is_of_data_file(std::string_view header, const FileIdentity& list_file,
                               const ChosenDataFile& chosen) {
  const std::optional<ListFileHeader> read = read_list_file_header(header);
  if (!read || read->data_file_name.empty() ||
      normalise_file_name(read->data_file_name) != chosen.normalised_data_file_name) {
    return false;
  }
  const std::optional<FileIdentity> data = identity_of(host_path(chosen.normalised_data_file_name));
  if (!data) return true;
  if (const std::optional<DataFileRecord>& recorded = read->data_file) {
    return recorded->size == data->size && same_time(recorded->modified, data->modified) &&
           same_time(recorded->changed, data->changed);
  }
  return is_later(list_file.modified, last_change(*data));
}

void date_list_file_after(const std::string& name, const timespec& moment) {
  const std::string normalised = normalise_file_name(name);
  const std::string path = host_path(normalised);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  if (is_later(moment, now)) return;
  long waited = 0;
  long pause = 1'000'000;
  for (;;) {
    // The time is read back because the file system may store a coarser one than the clock's.
    struct stat status {};
    if (::utimensat(AT_FDCWD, path.c_str(), nullptr, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::lstat(path.c_str(), &status) != 0) {
      throw Failure('F', "cannot set the time of " + normalised + ": " + std::strerror(errno));
    }
    // Pauses of 1, 2, 4 and so on to 64 ms add up to 127 ms, then each is 100 ms: the wait ends,
    // without a failure, at 2,127 ms.
    if (is_later(status.st_mtim, moment) || waited > kLongestClockTickNanoseconds) return;
    sleep_nanoseconds(pause);
    waited += pause;
    pause = std::min(pause * 2, 100'000'000L);
  }
}

}  // namespace memora
