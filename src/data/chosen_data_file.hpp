#pragma once

#include <string>

#include "data/catalogue.hpp"

namespace memora {

// The DATA file chosen on the selection screen and the names of its work files and list file.
struct ChosenDataFile {
  std::string data_file_name;   // the file field up to its first blank
  std::string base_name;        // between the last separator before the first "." and that "."
  std::string work_file_base;   // "temp\" + base name + "."; work file k adds k in three digits
  std::string list_file_name;   // "temp\" + base name + ".tmp"
  int expected_line_count = 0;  // from the catalogue entry; 0 when it gives none
  int index_line = 0;           // the line of index.dat that names the DATA file
  // The DATA file's name as files are opened by it (normalise_file_name), made once: compared
  // and looked up in this form.
  std::string normalised_data_file_name;
};

// Builds the names from a catalogue entry. "\" and "/" both separate directories (never the second
// byte of a double-byte character); a name without "." takes all of it after its last separator as
// its base name. Where the first "." stands in a directory part ("./x.dat", "../x.dat"), the base
// name is taken after the last separator, up to the next ".". An empty file field, and a name that
// still gives an empty base name (".x.dat"), raise Failure 'F': such names would share hidden work
// files.
ChosenDataFile choose_data_file(const CatalogueEntry& entry);

// The name of work file number k of the chosen DATA file.
std::string work_file_name(const ChosenDataFile& chosen, int k);

}  // namespace memora
