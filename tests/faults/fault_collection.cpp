/*
 * Lays out a collection on disk for the program to run in, and searches the console bytes
 * undecoded by turning the sought text into CP932.
 */
#include "faults/fault_collection.hpp"

#include <fstream>

#include "encoding/cp932.hpp"
#include "support/workspace.hpp"

namespace memora::testing {

FaultCollection::FaultCollection(const std::vector<std::string>& entry_lines) {
  std::string index = "MEMORA\r\nscreen height: 25\r\n";
  for (const std::string& line : entry_lines) index += line + "\r\n";
  write("index.dat", index);
  std::filesystem::create_directory(path() / "temp");
}

void FaultCollection::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path() / name, std::ios::binary) << bytes;
}

std::string FaultCollection::read(const std::string& name) const {
  return read_file(path() / name);
}

std::string small_deck(int questions) {
  std::string data;
  for (int q = 1; q <= questions; ++q) {
    // Pads to four digits: 7 becomes 10007, and dropping the first digit leaves 0007.
    std::string number = std::to_string(q + 10000).substr(1);
    data += "Q#" + number + "#\r\nquestion " + number + "\r\nA#\r\nanswer " + number + "\r\n";
  }
  return data;
}

bool console_shows(const std::string& console, const std::string& utf8_text) {
  return console.find(utf8_to_cp932(utf8_text)) != std::string::npos;
}

}  // namespace memora::testing
