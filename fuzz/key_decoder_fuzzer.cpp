// Fuzzes the key decoder with bytes and the pauses between them: it never gives NUL (which would
// announce an extended key), never gives more keys than bytes, in UTF-8 mode never gives a byte
// of 0x80 or more, and at the end of input leaves nothing pending.

#include <chrono>
#include <cstdint>

#include "fuzz_support.hpp"
#include "terminal/key_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace memora;
  if (size == 0) return 0;
  bool utf8_input = data[0] % 2 == 0;
  KeyDecoder decoder(utf8_input);
  KeyDecoder::Clock::time_point now{};
  std::size_t bytes = 0;
  std::size_t keys = 0;
  auto drain = [&] {
    while (decoder.has_key()) {
      unsigned char key = decoder.take_key();
      ++keys;
      fuzzing::require(key != 0, "NUL key");
      fuzzing::require(!utf8_input || key < 0x80, "raw byte of a UTF-8 character");
    }
    fuzzing::require(keys <= bytes, "more keys than bytes");
  };
  // Pairs of a pause (in milliseconds, 0 to 63) and a byte.
  for (std::size_t i = 1; i + 1 < size; i += 2) {
    now += std::chrono::milliseconds(data[i] % 64);
    decoder.advance(now);
    drain();
    decoder.feed(data[i + 1], now);
    ++bytes;
    drain();
  }
  decoder.finish();
  drain();
  fuzzing::require(!decoder.deadline(), "pending after the end of input");
  return 0;
}
