#pragma once

#include <optional>
#include <string>
#include <vector>

namespace memora::study {

// The log of a collection studied on one machine; read as one device's log beside the others.
inline constexpr const char* kLogFileName = "memora-study.log";

// Whether a run may make the state directory and keep a new id there (a session, which appends)
// or only reads what is there already (a report, which leaves no trace).
enum class StateUse { made_when_needed, read_only };

// The name of this machine's log: the name given (--device), else the host name, "-" and a short
// random id made once and kept in the state directory (as "device-id"), since many machines keep
// their system's default host name. Made safe for a file name: ASCII letters, digits, "-" and "_"
// stay, any other byte becomes "-"; at most 64 bytes. With StateUse::read_only an id not made yet
// is not made, and the name is the host name alone.
std::string device_name(const std::optional<std::string>& given,
                        StateUse state = StateUse::made_when_needed);

// "memora-study.NAME.log", the log a device appends to.
std::string device_log_file_name(const std::string& device);

// Where a device's review log lives, the one its sessions append to: memora-study.DEVICE.log in
// the collection when it is there (whether it can be written or not) or the collection can be
// written; otherwise under
// $XDG_STATE_HOME/memora/ (by default ~/.local/state/memora/), in a file named after the
// collection's absolute path with "%" written "%25" and "/" written "%2F". A name that would be
// longer than a file name may be keeps its first 200 bytes and adds "-", the 16 hex digits of the
// path's FNV-1a hash and ".log". The state directory is created when needed, unless read_only.
std::string default_log_path(const std::string& collection_directory, const std::string& device,
                             StateUse state = StateUse::made_when_needed);

// $XDG_STATE_HOME/memora, by default ~/.local/state/memora: this machine's own files of
// memora-study, which no sync tool carries to another machine.
std::string state_directory();

// The collection's log in the state directory, whether it exists or not; nothing is created.
std::string state_log_path(const std::string& collection_directory);

// Every review log the collection has, the one list that memora-study and memora-import read:
// each "memora-study*.log" of the collection (the single log of before, the devices' logs, a sync
// tool's copies of them) sorted by name, then the collection's log in the state directory when it
// is there. Anything of such a name is listed, links and FIFOs too, for its reader to refuse.
std::vector<std::string> collection_log_paths(const std::string& collection_directory);

// The file name for a collection's absolute path in the state directory.
std::string state_log_name(const std::string& absolute_collection_path);

}  // namespace memora::study
