/*
 * Reads a whole file into lines through InputFile, then compares the position reached with the
 * size on disk to find what that reading left out. It also words the reason when a file cannot be
 * read.
 */
#include "check/file_lines.hpp"

#include <filesystem>
#include <fstream>

#include "textfile/failure.hpp"
#include "textfile/file_name.hpp"
#include "textfile/input_file.hpp"

namespace memora::check {

namespace {

constexpr std::string_view kDosEndOfFileMark = "\x1A";

}  // namespace

FileLines read_file_lines(std::string_view name) {
  FileLines result;
  InputFile input;
  input.open(name);
  std::string path = host_path(input.name());
  while (std::optional<std::string> line = input.read_line()) {
    result.lines.push_back(std::move(*line));
  }
  std::error_code ignored;
  std::uintmax_t size = std::filesystem::file_size(path, ignored);
  // file_size gives -1 on failure, and the unread part then stays 0. With 120 bytes on disk and
  // reading stopped at 100, the last 20 are fetched and searched for a NUL.
  if (size != static_cast<std::uintmax_t>(-1) && size > input.position()) {
    result.unread_bytes = size - input.position();
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(input.position()));
    std::string rest(static_cast<std::size_t>(result.unread_bytes), '\0');
    file.read(rest.data(), static_cast<std::streamsize>(rest.size()));
    result.nul_ends_file = rest.find('\0') != std::string::npos;
    // Old MS-DOS editors end a file with this mark after its last line end; it hides no line.
    if (rest == kDosEndOfFileMark) result.unread_bytes = 0;
  }
  return result;
}

// A failure without a file carries the name inside its text: only what follows "NAME: " is
// returned, or the whole text if that is not found.
std::string failure_reason(const Failure& failure, std::string_view name) {
  if (!failure.file().empty()) return failure.cause();
  std::string what = failure.what();
  std::string named = normalise_file_name(name) + ": ";
  std::size_t at = what.find(named);
  return at == std::string::npos ? what : what.substr(at + named.size());
}

}  // namespace memora::check
