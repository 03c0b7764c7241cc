#pragma once

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "review/settings.hpp"
#include "study/card_states.hpp"

namespace memora::study {

// The cards' states saved in the state directory (never in the collection, which is synced), so
// that a start need not apply the whole history again. The file is keyed on everything the states
// follow from: the program, the study day, every log's path, identity, size and the digest of its
// bytes, the parameters and their digest, every setting, the time zone and the collection's cards;
// a file whose key differs, or that is damaged or no such file, is not used and is made anew.

// Where the states of the collection in `collection_directory` (of the DATA files chosen, none
// for all) are saved.
std::string history_cache_path(const std::string& collection_directory,
                               const std::vector<std::string>& chosen_data_files);

// The logs as one reading of each finds them, and their part of the key: each one's path,
// identity, size and the digest of those bytes, and the running program's file (device, inode,
// size, time of change), since another build may compute the states otherwise. The logs are read
// on a thread of its own (which takes none of the signals sent to the program), each to the size
// it has when opened, and, when `held`, kept whole and given as they arrive, so that the states
// can be worked out from the very bytes the key's digests are of, while they are read.
struct LogsRead {
  bool held = false;
  std::future<std::vector<LogSnapshot>> logs;  // once opened; none when one cannot be
  // Nothing when a log or the program cannot be read (the reading of the logs by their paths
  // then says why).
  std::future<std::optional<std::string>> key;
};
LogsRead read_logs(const std::vector<std::string>& log_paths, bool held = true);
// The logs held unless the states saved at `cache_path` are of these logs' files as they stand
// (path, identity and size), `own` and `today`, which a start most likely takes as they are.
LogsRead read_logs_beside(const std::vector<std::string>& log_paths, const std::string& cache_path,
                          std::size_t own, long today);

// Everything the history of these logs depends on, as bytes compared whole: the logs' key and
// the rest.
std::string history_key(const std::string& logs_key, const Collection& collection,
                        const Scheduler& scheduler, const StudySettings& settings, std::size_t own,
                        long today);

// read_history of the logs (without the reviews kept for the reports): from the logs held while
// they arrive, or, when they are not, taken from the file at `cache_path` when its key is the one
// of now; otherwise read from the files. Then saved there (a new file beside it renamed over it;
// from the files, only when no log changed while read). `logs_now` is read_logs of them, or
// nothing. With `saving`, the saving goes on on a thread of its own after the return, on a
// thread that takes no signal, and the future given there ends with it (its destruction waits
// for it).
History read_history_cached(const Collection& collection, const CardIndex& index,
                            const Scheduler& scheduler, const StudySettings& settings,
                            const std::vector<std::string>& log_paths, std::size_t own, long today,
                            LogsRead logs_now, const std::string& cache_path,
                            std::future<void>* saving = nullptr);

}  // namespace memora::study
