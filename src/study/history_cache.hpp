#pragma once

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "study/card_states.hpp"
#include "study/settings.hpp"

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

// The logs as one reading of each found them, held whole, and their part of the key: each one's
// path, identity, size and the digest of those bytes, and the running program's file (device,
// inode, size, time of change), since another build may compute the states otherwise. The states
// worked out from these bytes are those of the key's logs, whatever the files do meanwhile.
struct LogsRead {
  std::string key;
  std::vector<LogSnapshot> logs;
};

// Nothing when a log or the program cannot be read (the reading of the logs by their paths then
// says why). It reads every log whole, so a caller may have it done on another thread while it
// reads the collection.
std::optional<LogsRead> read_logs(const std::vector<std::string>& log_paths);
// The same on a thread of its own, which takes none of the signals sent to the program.
std::future<std::optional<LogsRead>> read_logs_beside(std::vector<std::string> log_paths);

// Everything the history of these logs depends on, as bytes compared whole: the logs' key and
// the rest.
std::string history_key(const std::string& logs_key, const Collection& collection,
                        const Scheduler& scheduler, const StudySettings& settings, std::size_t own,
                        long today);

// read_history of the logs (without the reviews kept for the reports), taken from the file at
// `cache_path` when its key is the one of now, `logs_now` being read_logs of them; otherwise read
// from those bytes (or from the files, when they could not be read whole) and saved there (a new
// file beside it renamed over it). With `saving`, the saving goes on on a thread of its own after
// the return, on a thread that takes no signal, and the future given there ends with it (its
// destruction waits for it).
History read_history_cached(const Collection& collection, const CardIndex& index,
                            const Scheduler& scheduler, const StudySettings& settings,
                            const std::vector<std::string>& log_paths, std::size_t own, long today,
                            std::optional<LogsRead> logs_now, const std::string& cache_path,
                            std::future<void>* saving = nullptr);

}  // namespace memora::study
