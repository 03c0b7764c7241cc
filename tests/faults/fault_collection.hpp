#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "faults/program_process.hpp"

namespace memora::testing {

// A collection for the real program in a directory of its own: index.dat with the given entry
// lines (bytes, CR LF line ends, screen height 25), an empty temp/, and the files a test adds.
class FaultCollection {
 public:
  explicit FaultCollection(const std::vector<std::string>& entry_lines);
  const std::filesystem::path& path() const { return directory_.path(); }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;

 private:
  TemporaryDirectory directory_{"memora-faults"};
};

// A DATA file of numbered questions, each with one line of question and one of answer.
std::string small_deck(int questions);

// Whether the console byte stream holds a text given in UTF-8.
bool console_shows(const std::string& console, const std::string& utf8_text);

}  // namespace memora::testing
