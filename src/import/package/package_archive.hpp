#pragma once

#include <cstdint>
#include <string>

namespace memora::import {

// The collection of a package is inflated to at most this many bytes: 2 GiB, some forty times the
// largest real collections, whose free pages compress so well that no ratio of sizes tells a
// real collection from a zip bomb.
inline constexpr std::uint64_t kMostCollectionBytes = std::uint64_t{2} << 30;

// The collection database of a package (.apkg, .colpkg), taken out into a private temporary
// file (mode 0600, under $TMPDIR or /tmp) that is removed when the object goes, and on a signal.
class ExtractedCollection {
 public:
  ExtractedCollection() = default;
  ExtractedCollection(std::string path, std::string member)
      : path_(std::move(path)), member_(std::move(member)) {}
  ~ExtractedCollection();
  ExtractedCollection(ExtractedCollection&& other) noexcept;
  ExtractedCollection& operator=(ExtractedCollection&&) = delete;
  ExtractedCollection(const ExtractedCollection&) = delete;

  const std::string& path() const { return path_; }
  // The member it came from: "collection.anki21b", "collection.anki21" or "collection.anki2".
  const std::string& member() const { return member_; }

 private:
  std::string path_;
  std::string member_;
};

// Whether the file begins as a zip archive does, with a local file header: no text file does.
bool begins_like_zip(const std::string& path);

// Opens the zip archive and takes out its newest collection: collection.anki21b (zstd), else
// collection.anki21, else collection.anki2 (which beside either of the others is a placeholder
// and never read). Only that member is inflated, and to no more than most_bytes. A member name
// that is a path ("..", "/", "\") refuses the whole package, since nothing a package holds is
// ever named so. Throws FileRefused with what is wrong: not a zip archive, a damaged one, no
// collection in it, a collection that inflates to more than most_bytes.
ExtractedCollection extract_collection(const std::string& package_path,
                                       std::uint64_t most_bytes = kMostCollectionBytes);

}  // namespace memora::import
