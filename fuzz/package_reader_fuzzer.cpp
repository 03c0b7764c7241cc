// Fuzzes the package reader. The first byte chooses what the rest is: even, a whole .apkg file,
// read as memora-import reads one (the zip, the collection member inflated to a private file);
// odd, the collection database itself, so that mutations reach the database, its note types,
// templates and history past the zip's checksums. A package it cannot read is refused with a
// FileRefused, never anything else.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz_support.hpp"
#include "import/package/package_collection.hpp"
#include "import/package/package_reader.hpp"
#include "import/source/findings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::string path = [] {
    const char* directory = std::getenv("TMPDIR");
    return std::string(directory && *directory ? directory : "/tmp") + "/memora-fuzz-" +
           std::to_string(::getpid()) + ".apkg";
  }();
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  using memora::import::FuriganaStyle;
  try {
    memora::import::Package package =
        data[0] % 2 == 0 ? memora::import::read_package(path, FuriganaStyle::reading)
                         : memora::import::package_of(
                               memora::import::read_package_collection(path, "collection"),
                               FuriganaStyle::reading);
    for (const memora::import::PackageDeck& deck : package.decks) {
      // A deck's cards are plain cards or cards of characters, never both.
      memora::fuzzing::require(deck.deck.cards.empty() || deck.deck.plain_cards.empty(),
                               "a deck holds plain cards and cards of characters");
      memora::fuzzing::require(
          deck.deck.cards.size() + deck.deck.plain_cards.size() == deck.marks.size(),
          "a deck's cards and marks differ in number");
    }
  } catch (const memora::import::FileRefused&) {
  }
  ::unlink(path.c_str());
  return 0;
}
