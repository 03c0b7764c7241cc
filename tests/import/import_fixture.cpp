/*
 * Feeds the import tests their input and reads back what an import wrote. Files are opened in
 * binary mode, so line ends arrive as they are stored. A test writes bytes into a Folder, runs an
 * import and compares the CP932 result as UTF-8 lines. Reading a file that cannot be opened throws
 * and names it.
 */
#include "import_fixture.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "encoding/cp932.hpp"

namespace memora::import::testing {

SourceText text(std::string_view utf8) {
  return decode_utf8(utf8);
}

std::vector<std::string> utf8_lines(const std::vector<SourceText>& lines) {
  std::vector<std::string> result;
  for (const SourceText& line : lines) result.push_back(to_utf8(line));
  return result;
}

void Folder::write(const std::string& name, const std::string& bytes) const {
  // An ofstream makes no directories, so the parents of a name like "sub/a.txt" must exist first.
  std::filesystem::create_directories((path() / name).parent_path());
  std::ofstream(path() / name, std::ios::binary) << bytes;
}

std::string Folder::read(const std::string& name) const {
  std::ifstream input(path() / name, std::ios::binary);
  if (!input) throw std::runtime_error("missing " + (path() / name).string());
  return std::string(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

std::vector<std::string> Folder::read_lines(const std::string& name) const {
  std::string bytes = read(name);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "a\r\nb\r\n" gives a and b and leaves start at 6, the size, so the step after the loop adds
  // nothing.
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(cp932_to_utf8(bytes.substr(start, end - start)));
  }
  // Without the mark, an unended last line would compare equal to an ended one.
  if (start < bytes.size()) lines.push_back(cp932_to_utf8(bytes.substr(start)) + "<no CR LF>");
  return lines;
}

std::string fixture(const std::string& name) {
  std::ifstream input(std::string(MEMORA_IMPORT_FIXTURES) + "/" + name, std::ios::binary);
  if (!input) throw std::runtime_error("missing fixture " + name);
  return std::string(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

}  // namespace memora::import::testing
