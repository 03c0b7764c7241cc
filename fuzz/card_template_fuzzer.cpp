// Fuzzes the card template renderer: the input is a template, a byte 0x1E, and the note's fields
// separated by 0x1F (named F0, F1, ...); both sides are rendered for a standard card and for
// cloze card 1. Sections nested too deep and sides too large are refused, nothing else; a side
// never grows past its bound, and the answer proper is a part of the answer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "import/package/card_template.hpp"

namespace memora::fuzzing {
namespace {

void render_both_sides(std::string_view format, const import::TemplateValues& given) {
  import::TemplateValues values = given;
  try {
    import::RenderedSide question = import::render_side(format, values, true);
    require(question.html.size() <= import::kMostRenderedBytes, "question past its bound");
    values.front_side = question.html;
    import::RenderedSide answer = import::render_side(format, values, false);
    std::string_view proper = import::answer_proper(answer.html);
    require(proper.size() <= answer.html.size() &&
                answer.html.compare(answer.html.size() - proper.size(), proper.size(), proper) == 0,
            "the answer proper is no end of the answer");
  } catch (const import::TemplateRefused&) {
  }
}

}  // namespace
}  // namespace memora::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t split = input.find('\x1e');
  std::string_view format = input.substr(0, split);
  std::vector<std::string> fields;
  std::vector<std::string> names;
  if (split != std::string_view::npos) {
    std::string_view rest = input.substr(split + 1);
    for (std::size_t start = 0;;) {
      std::size_t end = rest.find('\x1f', start);
      fields.emplace_back(rest.substr(start, end == std::string_view::npos ? end : end - start));
      names.push_back("F" + std::to_string(names.size()));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }
  memora::import::TemplateValues values;
  values.field_names = &names;
  values.fields = &fields;
  values.tags = " a b ";
  values.deck = "A::B";
  values.card = "Card 1";
  values.note_type = "Basic";
  memora::fuzzing::render_both_sides(format, values);
  values.cloze_number = 1;
  memora::fuzzing::render_both_sides(format, values);
  return 0;
}
