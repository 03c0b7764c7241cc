/*
 * Computes a 64-bit digest of bytes fed in pieces, and uses it to describe a file's present
 * content. Whole 32-byte stripes go straight into four lanes, while a shorter tail waits in a
 * buffer for the next call, so the result depends on the bytes and not on how they were split.
 * Taking the value folds lanes, length and tail together. Files are read block by block through
 * the same path.
 */
#include "study/content_digest.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "textfile/regular_file.hpp"

namespace memora::study {

namespace {

// The multipliers are odd, so multiplying modulo 2^64 loses no information.
constexpr std::uint64_t kPrime1 = 0x9e3779b185ebca87;
constexpr std::uint64_t kPrime2 = 0xc2b2ae3d27d4eb4f;
constexpr std::uint64_t kPrime3 = 0x165667b19e3779f9;

// The bit count must be from 1 to 63: with 0 the right shift would be by 64, which is undefined.
std::uint64_t rotate(std::uint64_t value, int bits) {
  return (value << bits) | (value >> (64 - bits));
}

// Copied because the bytes need not be aligned for a 64-bit read. The word has the machine's byte
// order, so digests differ between machines of different order.
std::uint64_t word_at(const unsigned char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

std::uint64_t round(std::uint64_t lane, std::uint64_t word) {
  return rotate(lane + word * kPrime2, 31) * kPrime1;
}

// A block a file is read by: small enough to stay in the cache between the copy and the digest.
constexpr std::size_t kBlock = 256 * 1024;

}  // namespace

void ContentDigest::add_stripes(const unsigned char* bytes, std::size_t stripes) {
  std::uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
  for (std::size_t i = 0; i < stripes; ++i, bytes += kStripe) {
    a = round(a, word_at(bytes));
    b = round(b, word_at(bytes + 8));
    c = round(c, word_at(bytes + 16));
    d = round(d, word_at(bytes + 24));
  }
  lanes_ = {a, b, c, d};
}

void ContentDigest::add(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  total_ += size;
  if (pending_size_ > 0) {
    // Between calls fewer than 32 bytes are pending. With 20 pending and 50 added, 12 complete the
    // stripe, one more stripe is taken from the remaining 38, and 6 wait.
    std::size_t taken = std::min(size, kStripe - pending_size_);
    std::memcpy(pending_.data() + pending_size_, bytes, taken);
    pending_size_ += taken;
    bytes += taken;
    size -= taken;
    // Without this return, a stripe not yet full would be digested and its bytes then dropped from
    // the buffer.
    if (pending_size_ < kStripe) return;
    add_stripes(pending_.data(), 1);
    pending_size_ = 0;
  }
  add_stripes(bytes, size / kStripe);
  std::size_t rest = size % kStripe;
  std::memcpy(pending_.data(), bytes + size - rest, rest);
  pending_size_ = rest;
}

// Changes no member, so more bytes may be added afterwards and the value taken again.
std::uint64_t ContentDigest::value() const {
  std::uint64_t digest =
      rotate(lanes_[0], 1) + rotate(lanes_[1], 7) + rotate(lanes_[2], 12) + rotate(lanes_[3], 18);
  for (std::uint64_t lane : lanes_) digest = (digest ^ round(0, lane)) * kPrime1 + kPrime3;
  digest += total_;
  std::size_t at = 0;
  // The tail goes in as whole words, then single bytes: 13 pending bytes make one word and five
  // bytes.
  for (; at + 8 <= pending_size_; at += 8) {
    digest = rotate(digest ^ round(0, word_at(&pending_[at])), 27) * kPrime1 + kPrime3;
  }
  for (; at < pending_size_; ++at) digest = rotate(digest ^ (pending_[at] * kPrime3), 11) * kPrime1;
  digest ^= digest >> 33;
  digest *= kPrime2;
  digest ^= digest >> 29;
  digest *= kPrime3;
  digest ^= digest >> 32;
  return digest;
}

std::optional<FileContent> file_content(const std::string& path) {
  FileContent content;
  // A FIFO or a device (a time zone named by TZ may be anything) is never waited for or read.
  const RegularFileOpening opening = open_if_regular(path, FileUse::read, Links::followed);
  if (!opening.opened()) {
    // Only a missing file gives a result with exists false; other failures to open give nothing.
    if (opening.outcome == RegularFileOpening::Outcome::cannot_open && opening.error == ENOENT) {
      return content;
    }
    return std::nullopt;
  }
  const int descriptor = opening.descriptor;
  const struct stat& status = opening.status;
  content.exists = true;
  content.device = static_cast<std::uint64_t>(status.st_dev);
  content.inode = static_cast<std::uint64_t>(status.st_ino);
  ContentDigest digest;
  std::vector<unsigned char> block(kBlock);
  for (;;) {
    ssize_t got = ::read(descriptor, block.data(), block.size());
    // A read interrupted by a signal took no bytes, so it is simply repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(descriptor);
      return std::nullopt;
    }
    if (got == 0) break;
    digest.add(block.data(), static_cast<std::size_t>(got));
    // Counted from the bytes read, not taken from the file's status, so size and digest describe
    // the same bytes.
    content.size += static_cast<std::uint64_t>(got);
  }
  ::close(descriptor);
  content.digest = digest.value();
  return content;
}

std::string hex_digest(std::uint64_t digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  // Filled from the last digit backwards, lowest four bits first; leading zeros stay, so 0x2a ends
  // a text of 16 characters.
  for (int i = 15; i >= 0; --i, digest >>= 4)
    text[static_cast<std::size_t>(i)] = kDigits[digest & 15];
  return text;
}

}  // namespace memora::study
