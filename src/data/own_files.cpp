#include "data/own_files.hpp"

#include <sys/stat.h>

#include "data/list_file.hpp"
#include "textfile/failure.hpp"
#include "textfile/file_name.hpp"

namespace memora {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Whether entry, a name in TEMP, is one the conversion of a DATA file of this base name writes:
// BASE.001 to BASE.999, BASE.TMP or BASE.TMP.NEW, ignoring ASCII case as names are matched.
bool is_conversion_file_name(std::string_view entry, std::string_view base) {
  if (entry.size() <= base.size() ||
      !equal_ignoring_ascii_case(entry.substr(0, base.size()), base)) {
    return false;
  }
  std::string_view rest = entry.substr(base.size());
  std::string list_suffix = ".tmp";
  if (equal_ignoring_ascii_case(rest, list_suffix) ||
      equal_ignoring_ascii_case(rest, list_file_temporary_name(list_suffix))) {
    return true;
  }
  return rest.size() == 4 && rest[0] == '.' && is_digit(rest[1]) && is_digit(rest[2]) &&
         is_digit(rest[3]) && rest != ".000";
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

void refuse_data_file_among_its_own_files(const ChosenDataFile& chosen, const TempDirectory& temp) {
  struct stat data {};
  if (::stat(host_path(chosen.normalised_data_file_name).c_str(), &data) != 0) return;
  for (const std::string& entry : temp.entry_names()) {
    if (!is_conversion_file_name(entry, chosen.base_name)) continue;
    const std::string path = temp.path() + "/" + entry;
    struct stat itself {};
    struct stat followed {};
    if ((::lstat(path.c_str(), &itself) == 0 && same_file(itself, data)) ||
        (::stat(path.c_str(), &followed) == 0 && same_file(followed, data))) {
      throw Failure('F', chosen.data_file_name + " is one of the files its conversion writes in " +
                             "temp/ (" + entry + "): it is not converted");
    }
  }
}

}  // namespace memora
