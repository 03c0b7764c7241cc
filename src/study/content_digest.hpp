#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace memora::study {

// A 64-bit digest of a stream of bytes, for telling whether files are still the ones a saved
// result was computed from: four independent multiply-rotate lanes over 32-byte stripes, so that
// it keeps up with reading a file from the page cache. Not for defence against a forger.
class ContentDigest {
 public:
  void add(const void* bytes, std::size_t size);
  void add_number(std::uint64_t number) { add(&number, sizeof number); }
  // The text's length first, so that the texts of a sequence cannot run into one another.
  void add_text(std::string_view text) {
    add_number(text.size());
    add(text.data(), text.size());
  }
  std::uint64_t value() const;

 private:
  static constexpr std::size_t kStripe = 32;
  void add_stripes(const unsigned char* bytes, std::size_t stripes);

  std::array<std::uint64_t, 4> lanes_ = {0x60ea27eeadc0b5d6, 0xc2b2ae3d27d4eb4f, 0x0000000000000000,
                                         0x61c8864e7a143579};
  std::array<unsigned char, kStripe> pending_{};
  std::size_t pending_size_ = 0;
  std::uint64_t total_ = 0;
};

// What a file is now, for a saved result's key: whether it exists, its device, inode and size,
// and the digest of its bytes.
struct FileContent {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::uint64_t digest = 0;
};

// Reads the file whole; a missing file is one that does not exist. Nothing when it exists and
// cannot be read.
std::optional<FileContent> file_content(const std::string& path);

// "0123456789abcdef".
std::string hex_digest(std::uint64_t digest);

}  // namespace memora::study
