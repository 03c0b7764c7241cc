#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/temporary_directory.hpp"

namespace memora::study::testing {

// A collection directory of its own, made the current directory while the object lives, and
// removed with what it holds.
class CollectionFolder {
 public:
  const std::filesystem::path& path() const { return directory_.path(); }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  // Any file's bytes, and a file written whole.
  static std::string read_file(const std::filesystem::path& path);
  static void write_file(const std::filesystem::path& path, const std::string& bytes);
  // index.dat listing the files, one "#" entry each.
  void write_index(const std::vector<std::string>& data_files) const;

 private:
  memora::testing::TemporaryDirectory directory_{"memora-study"};
  memora::testing::EnteredDirectory entered_{directory_.path()};
};

// A DATA file of questions "Q#nnnn#", question text, "A#", answer text, CR LF line ends.
struct Question {
  std::string text;
  std::string answer;
};
std::string data_file(const std::vector<Question>& questions);

// The parts of text between separators (a report's lines, a line's fields).
std::vector<std::string> split(const std::string& text, char separator);

}  // namespace memora::study::testing
