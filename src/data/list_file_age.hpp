#pragma once

#include <ctime>
#include <string>

#include "data/chosen_data_file.hpp"

namespace memora {

// Whether the list file of the chosen DATA file was written before the DATA file last changed:
// its modification time is not later than the DATA file's modification or change time. Equal
// times count as changed: on a file system of coarse times an edit just after the list file was
// written gets the list file's time, and a conversion dates its list file strictly later than the
// DATA file it read (date_list_file_after). False when either file is missing: a missing list
// file is rejected when it is read, and a missing DATA file has nothing to compare.
bool list_file_is_older_than_data_file(const ChosenDataFile& chosen);

// Sets the modification time of the file of that name (the list file written) to the present time
// until that is later than moment, the last change of the DATA file its lines were read from. At
// once for a DATA file changed a while ago; within a clock tick of the file system (a few
// milliseconds, one or two seconds where times are coarse) for one changed just before. A moment in
// the future is not waited for: that list file is then older than its DATA file, and a reuse
// converts it again. Failure 'F' when the time cannot be set.
void date_list_file_after(const std::string& name, const timespec& moment);

}  // namespace memora
