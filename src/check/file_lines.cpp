#include "check/file_lines.hpp"

#include <filesystem>
#include <fstream>

#include "textfile/file_name.hpp"
#include "textfile/input_file.hpp"

namespace memora::check {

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
  if (size != static_cast<std::uintmax_t>(-1) && size > input.position()) {
    result.unread_bytes = size - input.position();
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(input.position()));
    std::string rest(static_cast<std::size_t>(result.unread_bytes), '\0');
    file.read(rest.data(), static_cast<std::streamsize>(rest.size()));
    result.nul_ends_file = rest.find('\0') != std::string::npos;
  }
  return result;
}

}  // namespace memora::check
