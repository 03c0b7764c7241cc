#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace memora {

// The entries of the TEMP directory, read once, so that the many files a conversion creates there
// are matched to their names without listing the directory for each one (which made a conversion
// cost grow with the square of its work files). The rule is host_path's: a name's exact entry
// first, else the first entry equal to it ignoring ASCII case, else the name itself, which is what
// a new file is created under. The owner keeps it up to date as it creates, replaces and removes
// files; what another program changes in TEMP meanwhile is not seen, which at worst makes a new
// file take its name in capitals beside an entry spelt otherwise.
class TempDirectory {
 public:
  // Reads the entries of TEMP, found as host_path finds it; none when it cannot be read.
  void read();
  void forget();
  bool is_read() const { return read_; }

  // The host path of a normalised name that lies directly in TEMP ("TEMP\X").
  std::string host_path(std::string_view normalised_name) const;
  // The host path of TEMP itself.
  const std::string& path() const { return path_; }
  // Whether TEMP held an entry of that host path from host_path() when it was read or since.
  bool has_entry(std::string_view host_path) const;
  // The names of the entries, in no particular order.
  std::vector<std::string> entry_names() const;

  // An entry of TEMP, given by its host path from host_path(), now exists, or no longer does.
  void added(std::string_view host_path);
  void removed(std::string_view host_path);

 private:
  bool read_ = false;
  std::string path_;
  // Entry names by ascii_case_key, each list in the directory's order.
  std::unordered_map<std::string, std::vector<std::string>> entries_;
};

}  // namespace memora
