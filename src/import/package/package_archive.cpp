/*
 * Takes the note collection out of a flash-card package, a zip archive, into a private temporary
 * file that the returned object owns and removes. The archive is opened with consistency checks,
 * every member name is examined, and only then is the preferred collection copied out in chunks,
 * through zstd where its format needs it. Output is counted as it is produced, so the size limit
 * holds whatever the archive declares. Packages that cannot be used end in FileRefused, trouble
 * with the temporary file in std::runtime_error. The file has one owner at a time, from
 * PrivateFile to ExtractedCollection, so that it is removed on each way out.
 */
#include "import/package/package_archive.hpp"

#include <unistd.h>
#include <zip.h>
#include <zstd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "import/files/signal_cleanup.hpp"
#include "import/source/findings.hpp"
#include "textfile/regular_file.hpp"

namespace memora::import {

namespace {

// Never returns, which is why the cases of the switch in open_archive need no break after it.
[[noreturn]] void refuse(const std::string& message) {
  throw FileRefused({0, 0}, message);
}

// Rounds down to whole units of 1,048,576 bytes: 1,572,864 bytes read "1 MB".
std::string megabytes(std::uint64_t bytes) {
  return std::to_string(bytes >> 20) + " MB";
}

// Discarding closes the archive without writing anything back, which fits one opened only for
// reading.
struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
// A member's handle belongs to its archive, so it has to be closed before the archive is;
// inflate_member does so by holding it in a local.
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct ZstdFreer {
  void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

std::unique_ptr<zip_t, ZipCloser> open_archive(const std::string& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive) return std::unique_ptr<zip_t, ZipCloser>(archive);
  switch (error) {
    case ZIP_ER_NOZIP:
      // The same error comes from a file that was never a zip and from one whose end is lost, as
      // the directory stands at the end. The first four bytes tell the two apart for the message.
      if (begins_like_zip(path)) {
        refuse("a damaged package: its zip archive is cut short or damaged (no central directory)");
      }
      refuse("not a package: it is no zip archive");
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_EOF:
      refuse("a damaged package: its zip archive is inconsistent or cut short");
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_NOENT:
      refuse(std::string("cannot be read: ") + std::strerror(errno));
    default: {
      // The remaining codes are put into words by the library. The text is copied before
      // zip_error_fini, which may free the memory it points to.
      zip_error_t described;
      zip_error_init_with_code(&described, error);
      std::string text = zip_error_strerror(&described);
      zip_error_fini(&described);
      refuse("a damaged package: " + text);
    }
  }
}

// A collection lies at the top level of a package, so a slash or backslash anywhere, or ".." at
// the start, marks a name as a path.
bool is_path_name(const std::string& name) {
  return name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
         name == ".." || name.rfind("..", 0) == 0;
}

// The temporary file the collection is taken out into, removed unless it is handed on.
class PrivateFile {
 public:
  PrivateFile() {
    const char* directory = std::getenv("TMPDIR");
    std::string pattern =
        std::string(directory && *directory ? directory : "/tmp") + "/memora-import-XXXXXX";
    // mkstemp writes the name it chose over the X's, so it needs a writable buffer that ends in a
    // zero byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    descriptor_ = ::mkstemp(name.data());
    if (descriptor_ < 0) {
      // When this throws no file exists and the destructor does not run, so there is nothing to
      // undo.
      throw std::runtime_error("cannot make a temporary file in " +
                               pattern.substr(0, pattern.rfind('/')) + ": " + std::strerror(errno));
    }
    path_ = name.data();
    // Registered as soon as the path is known, so that a signal during the long copy does not
    // leave the file behind.
    remove_on_signal(path_.c_str());
  }
  ~PrivateFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    // An empty path means the file was handed on: it must then neither be removed here nor dropped
    // from the signal cleanup.
    if (!path_.empty()) {
      ::unlink(path_.c_str());
      forget_on_signal();
    }
  }
  PrivateFile(const PrivateFile&) = delete;
  PrivateFile& operator=(const PrivateFile&) = delete;

  void write(const void* bytes, std::size_t size) {
    const char* at = static_cast<const char*>(bytes);
    // A single write may take only part of the bytes, so the loop goes on from where it stopped.
    // An interrupted call is repeated; a write of nothing counts as failure, which keeps the loop
    // from spinning.
    while (size > 0) {
      ssize_t written = ::write(descriptor_, at, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        throw std::runtime_error("cannot write the temporary file " + path_ + ": " +
                                 std::strerror(errno));
      }
      at += written;
      size -= static_cast<std::size_t>(written);
    }
  }

  // The file's path, which the caller now removes.
  std::string handed_on() {
    ::close(descriptor_);
    descriptor_ = -1;
    // Emptying path_ is what passes ownership: the destructor then leaves the file alone, and the
    // signal cleanup stays registered for the new owner.
    return std::exchange(path_, std::string());
  }

 private:
  int descriptor_ = -1;
  std::string path_;
};

// Reads the member into the file, zstd-decompressed when compressed is set, refusing it past
// most_bytes of output.
void inflate_member(zip_t* archive, zip_uint64_t index, const std::string& member, bool compressed,
                    std::uint64_t most_bytes, PrivateFile& file) {
  std::unique_ptr<zip_file_t, ZipFileCloser> input(zip_fopen_index(archive, index, 0));
  if (!input) refuse(member + ": cannot be read: " + zip_strerror(archive));
  std::unique_ptr<ZSTD_DCtx, ZstdFreer> zstd(compressed ? ZSTD_createDCtx() : nullptr);
  if (compressed && !zstd) throw std::bad_alloc();
  std::vector<char> in(1 << 16);
  std::vector<char> out(compressed ? ZSTD_DStreamOutSize() : 0);
  std::uint64_t total = 0;
  std::size_t last_result = 0;
  // Called before each write, so the file never holds more than most_bytes.
  auto count = [&](std::size_t bytes) {
    total += bytes;
    if (total > most_bytes) {
      refuse(member + ": the collection inflates to more than " + megabytes(most_bytes) +
             ", more than memora-import reads (a damaged package, or a zip bomb)");
    }
  };
  for (;;) {
    zip_int64_t got = zip_fread(input.get(), in.data(), in.size());
    if (got < 0) {
      refuse("a damaged package: " + member + ": " + zip_file_strerror(input.get()));
    }
    if (got == 0) break;
    if (!compressed) {
      count(static_cast<std::size_t>(got));
      file.write(in.data(), static_cast<std::size_t>(got));
      continue;
    }
    ZSTD_inBuffer source{in.data(), static_cast<std::size_t>(got), 0};
    // One chunk of input can expand to many buffers of output, so the decoder is called until the
    // chunk is used up, with a fresh output buffer each time.
    while (source.pos < source.size) {
      ZSTD_outBuffer target{out.data(), out.size(), 0};
      last_result = ZSTD_decompressStream(zstd.get(), &target, &source);
      if (ZSTD_isError(last_result)) {
        refuse("a damaged package: " + member +
               " is no zstd data: " + ZSTD_getErrorName(last_result));
      }
      count(target.pos);
      file.write(out.data(), target.pos);
    }
  }
  // The decoder returns 0 only when a frame is fully decoded and flushed. Any other last result
  // means the data stopped early, even though no call reported an error.
  if (compressed && last_result != 0) {
    refuse("a damaged package: " + member + " ends inside its zstd frame");
  }
  if (total == 0) refuse("a damaged package: " + member + " is empty");
}

}  // namespace

bool begins_like_zip(const std::string& path) {
  const RegularFileOpening opening = open_if_regular(path, FileUse::read, Links::followed);
  // Anything that is not a regular file, or cannot be opened, just counts as no zip.
  if (!opening.opened()) return false;
  char magic[4] = {};
  // A file shorter than four bytes gives a short read and so the answer false.
  const bool read = ::pread(opening.descriptor, magic, sizeof magic, 0) == sizeof magic;
  ::close(opening.descriptor);
  return read && std::string_view(magic, 4) == std::string_view("PK\x03\x04", 4);
}

// Removes the temporary file, so its path may be used only while this object lives. A moved-from
// object has an empty path and does nothing.
ExtractedCollection::~ExtractedCollection() {
  if (path_.empty()) return;
  ::unlink(path_.c_str());
  forget_on_signal();
}

// The exchange is needed because a moved-from string is not certain to be empty, and a path left
// there would have the file removed while the new owner still uses it.
ExtractedCollection::ExtractedCollection(ExtractedCollection&& other) noexcept
    : path_(std::exchange(other.path_, std::string())), member_(std::move(other.member_)) {}

ExtractedCollection extract_collection(const std::string& package_path, std::uint64_t most_bytes) {
  std::unique_ptr<zip_t, ZipCloser> archive = open_archive(package_path);
  // In order of preference: the first of these the package holds is taken, whatever the order in
  // the archive. Only the first is zstd-compressed, which the test k == 0 below relies on.
  static constexpr std::array<const char*, 3> kMembers = {"collection.anki21b", "collection.anki21",
                                                          "collection.anki2"};
  std::array<std::optional<zip_uint64_t>, 3> found;
  zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    // The raw bytes are asked for, so names are compared as stored, without conversion of their
    // encoding.
    const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!raw) refuse("a damaged package: " + std::string(zip_strerror(archive.get())));
    std::string name = raw;
    if (is_path_name(name)) {
      refuse("holds a member named \"" + name +
             "\", a path, which no package has: a damaged or hostile package");
    }
    for (std::size_t k = 0; k < kMembers.size(); ++k) {
      // Of several members with the same name the first counts.
      if (name == kMembers[k] && !found[k]) found[k] = static_cast<zip_uint64_t>(i);
    }
  }
  for (std::size_t k = 0; k < kMembers.size(); ++k) {
    if (!found[k]) continue;
    std::string member = kMembers[k];
    zip_stat_t status;
    zip_stat_init(&status);
    if (zip_stat_index(archive.get(), *found[k], 0, &status) != 0) {
      refuse("a damaged package: " + member + ": " + zip_strerror(archive.get()));
    }
    // Refuses early, before a temporary file is made, when the declared size is already too large.
    // For a zstd member this is the size before decompression, so the count in inflate_member is
    // still needed.
    if ((status.valid & ZIP_STAT_SIZE) != 0 && status.size > most_bytes) {
      refuse(member + ": the collection inflates to " + megabytes(status.size) + ", more than " +
             megabytes(most_bytes) + ", which memora-import reads at most");
    }
    // Should inflating throw, this object's destructor removes the half-written file.
    PrivateFile file;
    inflate_member(archive.get(), *found[k], member, k == 0, most_bytes, file);
    return ExtractedCollection(file.handed_on(), member);
  }
  refuse(
      "holds no collection (collection.anki21b, collection.anki21 or collection.anki2): not a "
      "flash-card package");
}

}  // namespace memora::import
