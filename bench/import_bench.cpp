#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "import/datafile/cp932_text.hpp"
#include "import/datafile/line_wrap.hpp"
#include "import/readers/delimited_deck.hpp"
#include "import/source/source_text.hpp"

namespace memora::import {

namespace {

// 9,000 lines of card text as memora-import's encoder meets them: English, or Japanese with an
// English word here and there, some of them longer than a viewer line.
std::string card_lines(bool japanese) {
  const std::vector<std::string> english = {"the", "memory", "card", "answer", "question",
                                            "of",  "study",  "word", "to",     "remember"};
  const std::vector<std::string> kana = {"日本語", "を", "勉強", "して", "います", "。",
                                         "漢字",   "の", "読み", "方",   "は",     "、"};
  std::string text;
  std::uint32_t state = 22;
  auto next = [&](std::size_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  for (int line = 0; line < 9000; ++line) {
    std::size_t words = 6 + next(40);
    for (std::size_t w = 0; w < words; ++w) {
      if (japanese && next(5) != 0) {
        text += kana[next(kana.size())];
      } else {
        text += english[next(english.size())];
        text += ' ';
      }
    }
    text += '\n';
  }
  return text;
}

// Every line encoded into CP932 by encode(encoder, line, encoded) and broken into viewer lines,
// as a DATA file is made.
template <typename Line, typename Encode>
void encode_lines(benchmark::State& state, const std::string& utf8, const std::vector<Line>& lines,
                  Encode encode) {
  std::size_t written = 0;
  for (auto _ : state) {
    TextEncoder encoder(true);
    EncodedLine encoded;
    DataLines pieces;
    for (const Line& line : lines) {
      encode(encoder, line, encoded);
      pieces.clear();
      append_wrapped_line(encoded, pieces);
      written += pieces.text.size();
    }
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(utf8.size()) *
                          static_cast<std::int64_t>(state.iterations()));
  state.SetLabel(state.range(0) != 0 ? "Japanese" : "English");
}

// The lines decoded into positioned characters first, as the readers of markup hand them over.
void BM_ImportEncoder(benchmark::State& state) {
  const std::string utf8 = card_lines(state.range(0) != 0);
  const std::vector<SourceText> lines = split_lines(decode_utf8(utf8));
  encode_lines(state, utf8, lines,
               [](TextEncoder& encoder, const SourceText& line, EncodedLine& encoded) {
                 encoder.encode_into(line, encoded);
               });
}
BENCHMARK(BM_ImportEncoder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same lines read in place, as the lines of a file of plain rows reach the encoder: from
// their UTF-8 bytes.
void BM_ImportPlainEncoder(benchmark::State& state) {
  const std::string utf8 = card_lines(state.range(0) != 0);
  std::vector<PlainLine> lines;
  int number = 1;
  for (std::size_t begin = 0, end; (end = utf8.find('\n', begin)) != std::string::npos;
       begin = end + 1) {
    lines.push_back({std::string_view(utf8).substr(begin, end - begin), {number++, 1}});
  }
  encode_lines(state, utf8, lines,
               [](TextEncoder& encoder, const PlainLine& line, EncodedLine& encoded) {
                 encoder.encode_into(line, nullptr, encoded);
               });
}
BENCHMARK(BM_ImportPlainEncoder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 9,000 tab-separated cards, read from their UTF-8 bytes into a deck as memora-import reads a
// file of rows: the rows, their fields and the cards' lines.
void BM_ImportRows(benchmark::State& state) {
  std::string japanese = card_lines(true);
  std::string english = card_lines(false);
  std::string tsv;
  for (std::size_t j = 0, e = 0; j < japanese.size() && e < english.size();) {
    std::size_t j_end = japanese.find('\n', j);
    std::size_t e_end = english.find('\n', e);
    tsv.append(japanese, j, j_end - j).append("\t").append(english, e, e_end - e).append("\n");
    j = j_end + 1;
    e = e_end + 1;
  }
  std::size_t cards = 0;
  for (auto _ : state) {
    Deck deck = read_delimited_deck(tsv, U"\t,;|", {});
    cards += deck.cards.size() + deck.plain_cards.size();
    benchmark::DoNotOptimize(cards);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(tsv.size()) *
                          static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ImportRows)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace memora::import
