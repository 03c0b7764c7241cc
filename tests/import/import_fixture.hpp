#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "import/source/source_text.hpp"
#include "support/temporary_directory.hpp"

namespace memora::import::testing {

// The characters of a UTF-8 text, as an input file gives them.
SourceText text(std::string_view utf8);
std::vector<std::string> utf8_lines(const std::vector<SourceText>& lines);

// A directory of its own under the system's temporary directory, removed with what it holds.
class Folder {
 public:
  const std::filesystem::path& path() const { return directory_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return path() / name; }

  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  // The lines of a CP932 file of the folder, decoded, without their CR LF line ends; a line end
  // other than CR LF is kept in the line, so that a test sees it.
  std::vector<std::string> read_lines(const std::string& name) const;

 private:
  memora::testing::TemporaryDirectory directory_{"memora-import"};
};

// The fixture files of tests/import/fixtures.
std::string fixture(const std::string& name);

}  // namespace memora::import::testing
