/*
 * Turns short test data into the exact bytes of a collection on disk and reads files back
 * unchanged. The index and the DATA text are built as strings with CR LF ends, then written in
 * binary mode so that no line end is altered. The member functions resolve names against the
 * folder, while the static ones take a whole path and so serve copies elsewhere too.
 */
#include "study_fixture.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace memora::study::testing {

void CollectionFolder::write(const std::string& name, const std::string& bytes) const {
  write_file(path() / name, bytes);
}

std::string CollectionFolder::read(const std::string& name) const {
  return read_file(path() / name);
}

std::string CollectionFolder::read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // A file that cannot be opened gives an empty string, not an error, so a missing log reads like
  // an empty one.
  bytes << in.rdbuf();
  return bytes.str();
}

void CollectionFolder::write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void CollectionFolder::write_index(const std::vector<std::string>& data_files) const {
  std::string index = "MEMORA\r\nscreen height: 24\r\n";
  int label = 1;
  for (const std::string& name : data_files) {
    char entry[16];
    std::snprintf(entry, sizeof entry, "#%04d ", label++);
    index += entry + name + "\r\n";
  }
  write("index.dat", index);
}

std::string data_file(const std::vector<Question>& questions) {
  std::string text = "preamble\r\n";
  int number = 1;
  for (const Question& question : questions) {
    char marker[32];
    std::snprintf(marker, sizeof marker, "Q#%04d#\r\n", number++);
    text += marker + question.text + "\r\nA#\r\n" + question.answer + "\r\n";
  }
  return text;
}

// An empty part between two separators is kept, but a separator at the end adds none: "a\t\tb\t"
// gives "a", "" and "b".
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

}  // namespace memora::study::testing
