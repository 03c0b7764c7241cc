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
// follow from: the program, every log's path, the bytes of whole lines it covers and their digest,
// the parameters and their digest, every setting, the time zone and the collection's cards; none
// of it is bound to the study day. A file whose key differs, or that is damaged or no such file,
// is not used and is made anew; a log that only grew is applied on top from where it ended.

// Where the states of the collection in `collection_directory` (of the DATA files chosen, none
// for all) are saved.
std::string history_cache_path(const std::string& collection_directory,
                               const std::vector<std::string>& chosen_data_files);

// What one reading of a log found: the file, the bytes read, and the digests of its whole lines
// and of its first bytes up to where it is held from.
struct LogDigests {
  std::uint64_t size = 0;         // bytes read
  std::uint64_t whole_lines = 0;  // bytes up to the last line end
  std::uint64_t whole_lines_digest = 0;
  std::uint64_t start_digest = 0;  // of the bytes before the held ones
};

// The logs as one reading of each finds them. The logs are read on a thread of its own (which
// takes none of the signals sent to the program), each to the size it has when opened, and
// digested as they are read; each one's bytes from `held_from` (none: from its start; a log
// shorter than that is held whole) are kept and given as they arrive, so that the states can be
// worked out from the very bytes the digests are of, while they are read. `start_lines` are the
// lines before those bytes.
struct LogsRead {
  std::future<std::vector<LogSnapshot>> logs;  // once opened; none when one cannot be
  // Nothing when a log cannot be read (the reading of the logs by their paths then says why).
  std::future<std::optional<std::vector<LogDigests>>> digests;
  bool continues = false;  // held from where saved states end (read_logs_beside)
};
LogsRead read_logs(const std::vector<std::string>& log_paths,
                   std::vector<std::uint64_t> held_from = {}, std::vector<long> start_lines = {});
// The logs held from where the states saved at `cache_path` end, when they are of this program
// and these logs and no log is shorter now, which the start then most likely continues from (or
// takes as they are); otherwise held whole.
LogsRead read_logs_beside(const std::vector<std::string>& log_paths, const std::string& cache_path);

// Everything the history depends on but the logs' bytes and the program, as bytes compared whole:
// the own log, the parameters, every setting, the time zone and the cards.
std::string history_key(const Collection& collection, const Scheduler& scheduler,
                        const StudySettings& settings, std::size_t own);

// read_history of the logs (without the reviews kept for the reports). When the file at
// `cache_path` is of this key, this program and these logs' paths, and each log still begins
// with the bytes it was saved for (the digest of that many of its first bytes the same), its
// states are taken, and the lines after those bytes applied on top of them (continue_history)
// when there are any; otherwise the logs are read whole. A history read or continued is saved
// there (a new file beside it renamed over it) with what the reading leaves. `logs_now` is
// read_logs of them, or nothing. With `saving`, the saving goes on on a thread of its own after
// the return, on a thread that takes no signal, and the future given there ends with it (its
// destruction waits for it).
// Where read_history_cached took the states from: the saved file alone, the saved file and the
// lines after it, or the logs read whole.
enum class StatesSource { saved, continued, read };
History read_history_cached(const Collection& collection, const CardIndex& index,
                            const Scheduler& scheduler, const StudySettings& settings,
                            const std::vector<std::string>& log_paths, std::size_t own, long today,
                            LogsRead logs_now, const std::string& cache_path,
                            std::future<void>* saving = nullptr, StatesSource* source = nullptr);

}  // namespace memora::study
