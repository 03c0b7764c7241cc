/*
 * Chooses the scheduling parameters for a run, and reads, checks, formats and replaces the file
 * that holds them. The choice ends either in the built-in defaults or in a read that hands the one
 * line of numbers to a parser, which checks their count and bounds. Faults in the text leave
 * through one throwing helper, so a partly valid list is never returned. Writing is separate: one
 * function makes the text, another puts it in place through a temporary file.
 */
#include "review/parameter_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "review/fsrs.hpp"
#include "review/parameter_bounds.hpp"
#include "review/small_file.hpp"
#include "textfile/failure.hpp"

namespace memora::study {

namespace {

// A word of the file as it may be shown: printable ASCII, at most 24 characters.
std::string shown(std::string_view word) {
  std::string text;
  for (char c : word.substr(0, 24)) text += (c >= ' ' && c <= '~') ? c : '?';
  if (word.size() > 24) text += "...";
  return text;
}

std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Line numbers start at 1; a line of 0 means the fault belongs to the whole file, and the message
// then names the path alone.
[[noreturn]] void refuse(const std::string& path, long line, const std::string& fault) {
  std::string where = line > 0 ? path + ":" + std::to_string(line) : path;
  throw Failure('F', where + ": " + fault +
                         "; nothing is scheduled with these parameters (mend the file, fit them "
                         "anew with --optimize, or study with --default-parameters)");
}

ParameterList parse_numbers(const std::string& path, long line_number, std::string_view line) {
  ParameterList w{};
  std::size_t count = 0;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
    std::string_view word = line.substr(at, end - at);
    at = end;
    double value = 0;
    auto [stop, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops at the first character it cannot use, so "1.5x" is caught by the stop
    // position; it also accepts "inf" and "nan", which isfinite turns away.
    if (error != std::errc() || stop != word.data() + word.size() || !std::isfinite(value)) {
      std::string fault = "\"";
      fault += shown(word);
      fault += "\" is not a number";
      refuse(path, line_number, fault);
    }
    // Surplus numbers are counted but not stored, so the array is not overrun and the message can
    // give the true count.
    if (count < kParameterCount) w[count] = value;
    ++count;
  }
  if (count != kParameterCount) {
    refuse(path, line_number,
           std::to_string(count) + " numbers where " + std::to_string(kParameterCount) +
               " are needed");
  }
  // Both bounds are themselves allowed, and the index in the message counts from w0.
  for (std::size_t i = 0; i < kParameterCount; ++i) {
    const ParameterBound& bound = kParameterBounds[i];
    if (w[i] < bound.low || w[i] > bound.high) {
      std::string fault = "w";
      fault += std::to_string(i) + " is " + number_text(w[i]) + ", outside its bounds " +
               number_text(bound.low) + " to " + number_text(bound.high);
      refuse(path, line_number, fault);
    }
  }
  return w;
}

}  // namespace

ParameterList read_parameter_file(const std::string& path) {
  const std::optional<std::string> bytes = read_small_file(path, 'E');
  if (!bytes) throw Failure('F', "cannot open", path, std::strerror(ENOENT), ENOENT);
  std::istringstream in(*bytes);
  std::optional<ParameterList> w;
  std::string line;
  long line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only a "#" in the first column makes a comment; an indented one reaches parse_numbers and is
    // refused as not a number.
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
    if (w) refuse(path, line_number, "a second line of numbers, where the file has one");
    w = parse_numbers(path, line_number, line);
  }
  if (!w) {
    refuse(path, 0, "no line of " + std::to_string(kParameterCount) + " numbers");
  }
  return *w;
}

// The default flag wins over a named file. The call to collection_parameters comes back here with
// the flag set or a path given, so the two recurse only once.
ParametersInUse parameters_in_use(const std::optional<std::string>& parameter_file,
                                  bool default_parameters) {
  ParametersInUse in_use;
  in_use.w = FsrsParameters{}.w;
  in_use.source = "defaults";
  if (default_parameters) return in_use;
  if (!parameter_file) return collection_parameters(".");
  in_use.w = read_parameter_file(*parameter_file);
  in_use.source = *parameter_file;
  in_use.defaults = false;
  return in_use;
}

ParametersInUse collection_parameters(const std::string& collection_directory) {
  std::string path = collection_directory == "." ? std::string(kParameterFileName)
                                                 : collection_directory + "/" + kParameterFileName;
  // Only existence is tested: a file that is there but cannot be used raises Failure in the read
  // instead of giving way to the defaults.
  if (::access(path.c_str(), F_OK) != 0) return parameters_in_use(std::nullopt, true);
  return parameters_in_use(path, false);
}

std::string parameter_file_text(const ParameterList& w, const std::string& comment) {
  std::string text = "# " + comment + "\n";
  for (std::size_t i = 0; i < kParameterCount; ++i) {
    char number[32];
    // Values are rounded to four decimals, so 2.30656 is written as 2.3066 and reading the file
    // back may not give the identical double.
    std::snprintf(number, sizeof number, "%.4f", w[i]);
    if (i > 0) text += ' ';
    text += number;
  }
  return text + "\n";
}

void write_parameter_file(const std::string& path, const std::string& text) {
  std::string temporary = path + ".new";
  int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) throw Failure('F', "cannot create", temporary, std::strerror(errno), errno);
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(descriptor, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += std::size_t(n);
  }
  int error = written < text.size() ? (errno ? errno : ENOSPC) : 0;
  // The contents are synced before the rename, so that after a power cut the name does not lead to
  // data that never reached the disk.
  if (!error && ::fsync(descriptor) != 0) error = errno;
  if (::close(descriptor) != 0 && !error) error = errno;
  if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temporary.c_str());
    throw Failure('F', "cannot write", path, std::strerror(error), error);
  }
  // The rename itself is made durable with the directory's entry.
  std::size_t slash = path.rfind('/');
  // The slash is kept so that "/x" gives "/" and not an empty name.
  std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  int directory_descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_descriptor >= 0) {
    ::fsync(directory_descriptor);
    ::close(directory_descriptor);
  }
}

}  // namespace memora::study
