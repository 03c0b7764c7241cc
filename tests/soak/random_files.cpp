/*
 * Builds file contents and key sequences from draws on the caller's generator. Each draw advances
 * that generator, so adding, removing or moving one changes everything made after it in the same
 * run. DATA files are put together line by line from the small helpers, the index from fixed
 * header lines and numbered entries.
 */
#include "soak/random_files.hpp"

#include <array>

#include "encoding/cp932.hpp"

namespace memora::testing {

namespace {

int pick(std::mt19937& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

std::string ascii_text(std::mt19937& random, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(pick(random, 0x20, 0x7E));
  return text;
}

std::string four_digits(std::mt19937& random) {
  // Adding 10000 gives five digits, and dropping the first keeps the leading zeros: 42 becomes
  // 10042, then "0042".
  std::string digits = std::to_string(pick(random, 0, 9999) + 10000);
  return digits.substr(1);
}

std::string random_data_line(std::mt19937& random) {
  static const std::string kJapanese = utf8_to_cp932("問題と解答の文章です。表示");
  // The bounds below are cumulative percentages: 0 to 7 is 8 in 100, 8 to 14 is 7 in 100, and the
  // last return takes the remaining 66.
  int kind = pick(random, 0, 99);
  if (kind < 8) return "Q#" + four_digits(random) + "#";
  if (kind < 15) return "A#" + ascii_text(random, pick(random, 0, 6)) + "#";
  if (kind < 16) return pick(random, 0, 1) ? "Q#" : "A#";
  if (kind < 18) return "Q#" + four_digits(random) + "# ";  // a text line after all
  if (kind < 22) return "";
  if (kind < 24) return ascii_text(random, pick(random, 120, 300));
  // The text is 13 characters of two bytes each, so an even length never splits one: a pick of 3
  // keeps 6 bytes.
  if (kind < 34) return kJapanese.substr(0, 2 * static_cast<std::size_t>(pick(random, 1, 13)));
  return ascii_text(random, pick(random, 0, 90));
}

}  // namespace

std::string random_data_file(std::mt19937& random, int line_count) {
  // CR LF stands here twice, so that half of the lines end with it.
  static const std::array<std::string, 4> kLineEnds{"\r\n", "\r\n", "\n", "\r"};
  std::string file;
  for (int i = 0; i < line_count; ++i) {
    file += random_data_line(random) + kLineEnds[static_cast<std::size_t>(pick(random, 0, 3))];
  }
  if (pick(random, 0, 3) == 0) file += "Q#9999#";  // an unfinished last line is never read
  return file;
}

std::string random_well_formed_data_file(std::mt19937& random, int question_count) {
  std::string file;
  for (int q = 1; q <= question_count; ++q) {
    file += "Q#" + four_digits(random) + "#\r\n";
    for (int i = pick(random, 0, 3); i > 0; --i)
      file += ascii_text(random, pick(random, 0, 60)) + "\r\n";
    file += "A#\r\n";
    for (int i = pick(random, 0, 12); i > 0; --i)
      file += ascii_text(random, pick(random, 0, 60)) + "\r\n";
  }
  return file;
}

std::string random_index_file(std::mt19937& random, const std::vector<std::string>& data_names) {
  static const std::array<int, 8> kHeights{7, 8, 11, 16, 20, 25, 40, 99};
  std::string height =
      std::to_string(kHeights[static_cast<std::size_t>(pick(random, 0, 7))] + 100).substr(1);
  std::string file = "; random catalogue\r\nMEMORA\r\n;\r\nscreen height: " + height + "\r\n";
  // data_names must not be empty, or the ranges drawn from here and below would be reversed. Names
  // are drawn with repetition, so some may come twice and others not at all.
  int entries = pick(random, 1, 2 * static_cast<int>(data_names.size()));
  for (int e = 1; e <= entries; ++e) {
    if (pick(random, 0, 4) == 0) file += "; a comment between entries\r\n";
    const std::string& name = data_names[static_cast<std::size_t>(
        pick(random, 0, static_cast<int>(data_names.size()) - 1))];
    // Four digits up to entry 9999: entry 7 becomes 10007, then "0007".
    std::string label = std::to_string(e + 10000).substr(1);
    if (pick(random, 0, 1)) {
      file += "#" + label + " " + name + "  Deck " + std::to_string(e) + "\r\n";
    } else {
      file += "L" + four_digits(random) + "  " + label + " " + name + "  Deck " +
              std::to_string(e) + "\r\n";
    }
  }
  return file;
}

std::string random_keys(std::mt19937& random, std::size_t count) {
  static const std::string kActedOn = "123456789NMBVnmbv\r \tJjFfEe";
  static const std::string kArrows{'\x0a', '\x0b', '\x0c', '\x08'};
  static const std::string kScanCodes = "HPKM";
  std::string keys;
  // Tests the size instead of counting passes, since a pass may add one byte, two or none. An
  // extended key drawn at count - 1 bytes makes one too many, and the resize then leaves its NUL
  // alone at the end.
  while (keys.size() < count) {
    int kind = pick(random, 0, 99);
    if (kind < 80) {
      keys += kActedOn[static_cast<std::size_t>(
          pick(random, 0, static_cast<int>(kActedOn.size()) - 1))];
    } else if (kind < 88) {
      keys += kArrows[static_cast<std::size_t>(pick(random, 0, 3))];
    } else if (kind < 93) {
      keys += '\0';
      keys += kScanCodes[static_cast<std::size_t>(pick(random, 0, 3))];
    } else {
      char byte = static_cast<char>(pick(random, 0, 255));
      if (byte != '\x1b' && byte != 'Y' && byte != 'y') keys += byte;
    }
  }
  keys.resize(count);
  return keys;
}

}  // namespace memora::testing
