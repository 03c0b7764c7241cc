#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "data/chosen_data_file.hpp"
#include "textfile/file_identity.hpp"

namespace memora {

// Whether a list file, whose first line is header and which is the file list_file, was written
// from the chosen DATA file as it is now. Its header must name that DATA file (compared as names
// are normalised), so that another DATA file of the same base name, whose conversion writes the
// same list file, never has its questions shown under this one's entry. Then, when the DATA file
// is there:
// - a header that records the DATA file's size, modification and change time must record them as
//   they are now: an edit, a replacement (a copy with the old times kept is a new inode, with a
//   new change time) or a touch since the conversion changes one of them, whatever the clocks of
//   the machines that wrote the two files said;
// - a header of an earlier version, which records none of them, is taken by the date rule: the
//   list file's modification time must be later than the DATA file's modification and change
//   time. Equal times count as changed: on a file system of coarse times an edit just after the
//   list file was written gets the list file's time, and a conversion dates its list file strictly
//   later than the DATA file it read (date_list_file_after).
// A missing DATA file has nothing to compare.
bool list_file_is_of_data_file(std::string_view header, const FileIdentity& list_file,
                               const ChosenDataFile& chosen);

// Sets the modification time of the file of that name (the list file written) to the present time
// until that is later than moment, the last change of the DATA file its lines were read from. At
// once for a DATA file changed a while ago; within a clock tick of the file system (a few
// milliseconds, one or two seconds where times are coarse) for one changed just before. A moment in
// the future is not waited for: that list file is then older than its DATA file, and a reuse
// converts it again. Failure 'F' when the time cannot be set.
void date_list_file_after(const std::string& name, const timespec& moment);

}  // namespace memora
