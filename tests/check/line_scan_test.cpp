#include "check/line_scan.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace memora::check {
namespace {

// memora-check reads a long line in pieces; whether it is UTF-8 must not depend on where they
// are cut, nor on a piece of ASCII alone between the bytes of one character.
TEST(LineScanner, TellsUtf8AcrossPieces) {
  struct Case {
    const char* what;
    std::vector<std::string_view> pieces;
    bool utf8;
  };
  for (const Case& c : {
           Case{"a character cut by a piece's end", {"x\xE3", "\x81\x82y"}, true},
           Case{"ASCII where the cut character goes on", {"\xE3\x81", "abc", "\x82"}, false},
           Case{"CP932 text", {"\x82\xA0", "abc"}, false},
       }) {
    LineScanner scanner;
    scanner.begin(true);
    for (std::string_view piece : c.pieces) scanner.add(piece);
    EXPECT_EQ(scanner.finish(c.pieces.front()).utf8, c.utf8) << c.what;
  }
}

}  // namespace
}  // namespace memora::check
