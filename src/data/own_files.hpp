#pragma once

#include "data/chosen_data_file.hpp"
#include "textfile/temp_directory.hpp"

namespace memora {

// Failure 'F' when the chosen DATA file is one of the files its own conversion removes or writes
// in TEMP (a work file, the list file or the list file's temporary name), as that entry, as
// another name of it (a hard link) or through a link: converting it would replace the very file
// being read. Compared by file identity (device and inode), so that any way of naming the DATA
// file is caught; temp is the TEMP directory read at the start of the conversion.
void refuse_data_file_among_its_own_files(const ChosenDataFile& chosen, const TempDirectory& temp);

}  // namespace memora
