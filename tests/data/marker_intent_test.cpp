#include "data/marker_intent.hpp"

#include <gtest/gtest.h>

#include "encoding/cp932.hpp"
#include "encoding/utf8.hpp"

namespace memora {
namespace {

// The rule fed with the characters of a UTF-8 line, as memora-import reads it.
MarkerIntent by_code_points(std::string_view utf8) {
  MarkerIntent intent;
  while (!utf8.empty()) {
    std::optional<Utf8Character> character = decode_utf8_character(utf8);
    intent.add(marker_character(character->code_point));
    utf8.remove_prefix(character->length);
  }
  return intent;
}

// The same line in CP932, as memora-check reads it.
MarkerIntent by_cp932(std::string_view utf8) {
  std::string bytes = utf8_to_cp932(utf8);
  MarkerIntent intent;
  for (std::size_t i = 0; i < bytes.size(); i += cp932_character_length(bytes, i)) {
    intent.add(
        marker_character(std::string_view(bytes).substr(i, cp932_character_length(bytes, i))));
  }
  return intent;
}

struct Case {
  const char* line;  // UTF-8
  DataLineKind meant;
  const char*
      faults;  // b blank before, l lower case, f full width, n no closing "#", a blank after
};

std::string faults_of(const MarkerFaults& f) {
  std::string text;
  if (f.blank_before) text += 'b';
  if (f.lower_case) text += 'l';
  if (f.full_width) text += 'f';
  if (f.no_closing_hash) text += 'n';
  if (f.blank_after) text += 'a';
  return text;
}

// One rule, the same whichever way the characters come; every line it reads as a marker begins
// like one, which is what memora-import writes a backslash before.
TEST(MarkerIntent, OneRuleForBothAlphabets) {
  constexpr DataLineKind q = DataLineKind::question_marker;
  constexpr DataLineKind a = DataLineKind::answer_marker;
  constexpr DataLineKind none = DataLineKind::text;
  for (const Case& c : {
           Case{"Q#0001#", q, ""},
           Case{"A#", a, ""},
           Case{" Q#0002#", q, "b"},
           Case{"\t　A#", a, "b"},
           Case{"Q#0002# ", q, "a"},
           Case{"q#0003#", q, "l"},
           Case{"a#", a, "l"},
           Case{"Ｑ＃０００４＃", q, "f"},
           Case{"ａ＃", a, "f"},
           Case{"Q#0005＃", q, "f"},
           Case{"Q#0006", q, "n"},
           Case{" q#12　", q, "blna"},
           Case{"A#0006", none, ""},
           Case{"Q#12 34", none, ""},
           Case{"Q# is a language", none, ""},
           Case{"C#", none, ""},
           Case{"#Q#", none, ""},
           Case{"Q", none, ""},
           Case{"", none, ""},
       }) {
    for (const MarkerIntent& intent : {by_code_points(c.line), by_cp932(c.line)}) {
      std::optional<MeantMarker> marker = intent.result();
      EXPECT_EQ(marker ? marker->meant : none, c.meant) << c.line;
      if (marker) {
        EXPECT_EQ(faults_of(marker->faults), c.faults) << c.line;
        EXPECT_TRUE(intent.begins_like_marker()) << c.line;
      }
    }
  }
}

}  // namespace
}  // namespace memora
