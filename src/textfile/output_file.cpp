#include "textfile/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textfile/failure.hpp"
#include "textfile/file_name.hpp"

namespace memora {

namespace {

// Far larger than the 128-byte blocks of the format's origin; the file's content is the same.
constexpr std::size_t kBlockSize = 64 * 1024;

std::string reason() {
  return std::strerror(errno);
}

// Sets the console back as the selected device when a line has been written, also when writing
// it failed.
class ConsoleReselect {
 public:
  explicit ConsoleReselect(OutputLayer& layer) : layer_(layer) {}
  ~ConsoleReselect() { layer_.select(OutputLayer::Device::console); }
  ConsoleReselect(const ConsoleReselect&) = delete;
  ConsoleReselect& operator=(const ConsoleReselect&) = delete;

 private:
  OutputLayer& layer_;
};

}  // namespace

OutputFile::~OutputFile() {
  try {
    close();
  } catch (const Failure&) {
    // Nothing more can be done for a file that cannot be written while the program ends.
  }
}

void OutputFile::create(std::string_view name) {
  close();
  name_ = normalise_file_name(name);
  if (!lies_in_temp(name_)) {
    throw Failure('F', "refusing to create " + name_ + ": files are written only into temp/");
  }
  const std::string path = host_path(name_);
  // An existing file is replaced by a new one of the same name rather than truncated: emptying a
  // file in place makes ext4 write it out to disk when it is closed, a wait per work file that a
  // new file does not have. Where the old file cannot be removed, it is emptied after all.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  flags |= (::unlink(path.c_str()) == 0 || errno == ENOENT) ? O_EXCL : O_TRUNC;
  descriptor_ = ::open(path.c_str(), flags, 0644);
  if (descriptor_ < 0) throw Failure('F', "cannot create " + name_ + ": " + reason());
  buffer_.clear();
  buffer_.reserve(kBlockSize);
}

int OutputFile::write_line(std::string_view text) {
  layer_.attach_output_file(this);
  ConsoleReselect reselect(layer_);
  layer_.select(OutputLayer::Device::output_file);
  int breaks = layer_.print(text);
  layer_.new_line();
  return breaks + 1;
}

int OutputFile::write_part(std::string_view text) {
  layer_.attach_output_file(this);
  ConsoleReselect reselect(layer_);
  layer_.select(OutputLayer::Device::output_file);
  return layer_.print(text);
}

void OutputFile::end_line() {
  layer_.attach_output_file(this);
  ConsoleReselect reselect(layer_);
  layer_.select(OutputLayer::Device::output_file);
  layer_.new_line();
}

void OutputFile::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kBlockSize) flush();
}

void OutputFile::flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t written = ::write(descriptor_, buffer_.data() + done, buffer_.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      std::string why = written < 0 ? reason() : "nothing written";
      buffer_.clear();
      ::close(descriptor_);
      descriptor_ = -1;
      throw Failure('F', "cannot write " + name_ + ": " + why);
    }
    done += static_cast<std::size_t>(written);
  }
  buffer_.clear();
}

void OutputFile::close() {
  if (descriptor_ < 0) return;
  flush();
  int result = ::close(descriptor_);
  descriptor_ = -1;
  if (result != 0) throw Failure('F', "cannot close " + name_ + ": " + reason());
}

}  // namespace memora
