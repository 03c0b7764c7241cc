/*
 * Turns a count of lines and questions into the bytes of index.dat and the DATA file. The lines
 * are first divided between preamble and questions, then generate_data_file() spends them in
 * order, drawing all text from one generator, so an extra or reordered draw changes everything
 * after it. The long-line file instead repeats a fixed pattern and draws nothing.
 */
#include "data_set.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace memora::bench {

namespace {

constexpr int kPreambleLines = 3;
constexpr int kLinesPerQuestionAtLeast = 4;  // marker, question text, marker, answer text
constexpr int kLargestQuestionFactor = 6;
constexpr std::size_t kShortestLine = 20;
constexpr std::size_t kLongestLine = 110;
constexpr int kIndexEntries = 30;

// A small deterministic generator, so every run measures the same bytes.
class Lcg {
 public:
  std::uint32_t next() {
    // Unsigned arithmetic wraps modulo 2^32. The low bits of such a generator repeat after short
    // periods, so eight are dropped, leaving 0 to 16777215.
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  std::uint32_t below(std::uint32_t bound) { return next() % bound; }

 private:
  std::uint32_t state_ = 12345u;
};

// A text line of ASCII words and double-byte characters (hiragana and kanji of the first level),
// never a marker line.
std::string text_line(Lcg& random) {
  std::size_t length = kShortestLine + random.below(kLongestLine - kShortestLine + 1);
  std::string line;
  // Each pass adds exactly two bytes, so an odd length comes out one shorter: 21 gives 20 bytes.
  // The bytes are lowercase letters, spaces or 0x80 and above, so no '#' of a marker can appear.
  while (line.size() + 2 <= length) {
    switch (random.below(3)) {
      case 0:
        line += static_cast<char>('a' + random.below(26));
        line += static_cast<char>(random.below(4) == 0 ? ' ' : 'a' + random.below(26));
        break;
      case 1:
        line += '\x82';
        line += static_cast<char>(0x9F + random.below(83));
        break;
      default:
        line += static_cast<char>(0x89 + random.below(23));
        line += static_cast<char>(0x80 + random.below(0x7D));
        break;
    }
  }
  return line;
}

std::string four_digits(int value) {
  // The added 10000 keeps the leading zeros and is then cut off: 7 becomes 10007, then 0007. The
  // value must not be negative.
  std::string digits = std::to_string(10000 + value % 10000);
  return digits.substr(1);
}

int preamble_lines(DataSetShape shape) {
  return std::clamp(shape.lines - shape.questions * kLinesPerQuestionAtLeast, 0, kPreambleLines);
}

// Lines of each question, from the first: equal shares, except the largest one.
std::vector<int> question_sizes(DataSetShape shape) {
  const int body = shape.lines - preamble_lines(shape);
  const int count = shape.questions;
  if (count < 1 || body < count * kLinesPerQuestionAtLeast) {
    throw std::invalid_argument("a DATA file needs four lines for each question");
  }
  std::vector<int> sizes(static_cast<std::size_t>(count));
  // Returning here also keeps count - 1, a divisor below, from being zero.
  if (count == 1) {
    sizes[0] = body;
    return sizes;
  }
  // Six average shares, capped so that every other question keeps four lines. For {32767, 699} the
  // body is 32764 and the average 46, so the largest gets 276; the other 698 share 32488, which is
  // 46 each and one more for the first 380.
  const int largest =
      std::min(body - kLinesPerQuestionAtLeast * (count - 1),
               std::max(kLinesPerQuestionAtLeast, kLargestQuestionFactor * (body / count)));
  const int rest = body - largest;
  const int largest_index = largest_question(shape) - 1;
  for (int q = 0, other = 0; q < count; ++q) {
    if (q == largest_index) {
      sizes[static_cast<std::size_t>(q)] = largest;
      continue;
    }
    sizes[static_cast<std::size_t>(q)] = rest / (count - 1) + (other < rest % (count - 1) ? 1 : 0);
    ++other;
  }
  return sizes;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
  if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::string index_file(DataSetShape shape) {
  std::string text;
  text += "; generated for the benchmarks\r\n";
  text += "MEMORA\r\n";
  text += "SCREEN HEIGHT =" + std::to_string(kScreenHeight) + "\r\n";
  // Without the cap, four_digits() would turn 32767 into 2767.
  const std::string expected = four_digits(std::min(shape.lines, 9999));
  for (int entry = 1; entry <= kIndexEntries; ++entry) {
    text += "L" + expected + "  " + four_digits(entry) + " " + kDataFileName +
            "  \x83\x78\x83\x93\x83\x60\x83\x7D\x81\x5B\x83\x4E " + std::to_string(entry) + "\r\n";
  }
  return text;
}

// What the long line repeats: words and double-byte characters, a multiple of 120 bytes so that
// every work-file line of it is the same.
std::string long_line_pattern() {
  std::string pattern;
  while (pattern.size() < 120 * 512) {
    pattern += "memora ";
    pattern += "\x88\x9f\x82\xa0\x8a\xbf";  // 亜, あ, 漢
  }
  // The repeated unit is 13 bytes, so the cut at 61440 falls two bytes into its ASCII word and
  // splits no double-byte character.
  pattern.resize(120 * 512);
  return pattern;
}

}  // namespace

int largest_question(DataSetShape shape) {
  return (shape.questions + 1) / 2;
}

std::string generate_data_file(DataSetShape shape) {
  Lcg random;
  std::string data;
  for (int i = 0; i < preamble_lines(shape); ++i) data += text_line(random) + "\r\n";
  const std::vector<int> sizes = question_sizes(shape);
  for (int q = 1; q <= shape.questions; ++q) {
    const int size = sizes[static_cast<std::size_t>(q - 1)];
    // One to three lines by question number, less where the two markers and one answer line would
    // not fit: a question of four lines gets one.
    const int question_text = std::min(1 + q % 3, size - 3);
    const std::string number = four_digits(q);
    data += "Q#" + number + "#\r\n";
    for (int i = 0; i < question_text; ++i) data += text_line(random) + "\r\n";
    data += "A#" + number + "#\r\n";
    for (int i = 0; i < size - 2 - question_text; ++i) data += text_line(random) + "\r\n";
  }
  return data;
}

void write_long_line_data_set(const std::filesystem::path& directory, std::size_t line_bytes) {
  std::filesystem::create_directories(directory / "temp");
  // Four lines: marker, long line, marker, answer.
  write_file(directory / "index.dat", index_file(DataSetShape{4, 1}));
  std::ofstream file(directory / kDataFileName, std::ios::binary);
  file << "Q#0001#\r\n";
  const std::string pattern = long_line_pattern();
  // Written in pieces, so the long line is never held in memory whole: 32 MiB is 546 full patterns
  // and a last piece of 8192 bytes.
  for (std::size_t left = line_bytes; left > 0;) {
    const std::size_t piece = std::min(left, pattern.size());
    file.write(pattern.data(), static_cast<std::streamsize>(piece));
    left -= piece;
  }
  file << "\r\nA#0001#\r\nanswer\r\n";
  if (!file.flush())
    throw std::runtime_error("cannot write " + (directory / kDataFileName).string());
}

void write_data_set(const std::filesystem::path& directory, DataSetShape shape) {
  std::filesystem::create_directories(directory / "temp");
  write_file(directory / "index.dat", index_file(shape));
  write_file(directory / kDataFileName, generate_data_file(shape));
}

}  // namespace memora::bench
