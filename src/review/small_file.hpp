#pragma once

#include <optional>
#include <string>

namespace memora::study {

// The bytes of a file of a few lines (the settings, the parameters), read whole; nothing when
// there is none. Failure 'F' "cannot open" naming the path when it cannot be opened or is no
// regular file: a FIFO is never waited for, nor a device read, even one put under the name a
// moment ago. Failure read_failure "cannot read" when reading fails, a directory's included.
std::optional<std::string> read_small_file(const std::string& path, char read_failure);

}  // namespace memora::study
