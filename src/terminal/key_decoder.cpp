#include "terminal/key_decoder.hpp"

#include "encoding/utf8.hpp"

namespace memora {

namespace {

// A sequence longer than this is no key: it is dropped as one unrecognised key.
constexpr std::size_t kLongestSequence = 32;

// The PC-9801 code of a cursor key final byte (A up, B down, C right, D left), or nothing.
std::optional<unsigned char> arrow(unsigned char final_byte) {
  switch (final_byte) {
    case 'A':
      return KeyDecoder::kUp;
    case 'B':
      return KeyDecoder::kDown;
    case 'C':
      return KeyDecoder::kRight;
    case 'D':
      return KeyDecoder::kLeft;
    default:
      return std::nullopt;
  }
}

}  // namespace

void KeyDecoder::feed(unsigned char byte, Clock::time_point now) {
  advance(now);
  last_byte_ = now;
  switch (state_) {
    case State::ground:
      ground_byte(byte);
      return;
    case State::escape:
      if (byte == '[') {
        state_ = State::csi;
        parameters_.clear();
      } else if (byte == 'O') {
        state_ = State::ss3;
        parameters_.clear();
      } else if (byte == kEsc) {
        deliver(kEsc);  // the first Esc stood alone; the second may start a sequence
      } else {
        // Alt with a key: one key the program does not know, never Esc and a letter.
        deliver(kUnrecognisedKey);
        state_ = State::ground;
      }
      return;
    case State::csi:
      if (byte == '[' && parameters_.empty()) {
        state_ = State::csi_bracket;
      } else if (byte == 'M' && parameters_.empty()) {
        state_ = State::mouse;
        bytes_left_ = 3;
      } else if (byte >= 0x20 && byte <= 0x3F && parameters_.size() < kLongestSequence) {
        parameters_ += static_cast<char>(byte);
      } else if (byte >= 0x40 && byte <= 0x7E) {
        csi_final(byte);
        state_ = State::ground;
      } else {
        // Not part of a sequence: the broken sequence is one unknown key, the byte starts anew.
        deliver(kUnrecognisedKey);
        state_ = State::ground;
        ground_byte(byte);
      }
      return;
    case State::ss3:
      if ((byte >= '0' && byte <= '9') || byte == ';') {
        if (parameters_.size() < kLongestSequence) {
          parameters_ += static_cast<char>(byte);
          return;
        }
      } else if (byte >= 0x40 && byte <= 0x7E) {
        ss3_final(byte);
        state_ = State::ground;
        return;
      }
      deliver(kUnrecognisedKey);
      state_ = State::ground;
      ground_byte(byte);
      return;
    case State::csi_bracket:
      deliver(kUnrecognisedKey);
      state_ = State::ground;
      return;
    case State::mouse:
      if (--bytes_left_ == 0) {
        deliver(kUnrecognisedKey);
        state_ = State::ground;
      }
      return;
    case State::utf8:
      if (!is_utf8_continuation(byte)) {
        // The character broke off: it counts as one key, and this byte is read on its own.
        deliver(kUnrecognisedKey);
        state_ = State::ground;
        ground_byte(byte);
      } else if (--bytes_left_ == 0) {
        deliver(kUnrecognisedKey);
        state_ = State::ground;
      }
      return;
  }
}

void KeyDecoder::ground_byte(unsigned char byte) {
  if (byte == kEsc) {
    state_ = State::escape;
  } else if (byte == 0x7F) {
    deliver(kLeft);  // Backspace: the original keyboard sends BS
  } else if (byte == 0x00) {
    deliver(kUnrecognisedKey);  // Ctrl-Space; a NUL would announce an extended key
  } else if (utf8_input_ && utf8_sequence_length(byte) > 1) {
    state_ = State::utf8;
    bytes_left_ = utf8_sequence_length(byte) - 1;
  } else if (utf8_input_ && byte >= 0x80) {
    deliver(kUnrecognisedKey);  // a byte that starts no UTF-8 character
  } else {
    deliver(byte);
  }
}

void KeyDecoder::csi_final(unsigned char final_byte) {
  if (std::optional<unsigned char> code = arrow(final_byte)) {
    // A bare arrow or one with modifiers (ESC [ 1 ; 5 C); private parameters (ESC [ ? ...) make
    // it a report, not a key.
    if (parameters_.find_first_not_of("0123456789;") == std::string::npos) {
      deliver(*code);
      return;
    }
  }
  if (final_byte == '~') {
    std::string number = parameters_.substr(0, parameters_.find(';'));
    if (number == "5") return deliver(kLeft);   // Page Up: the previous page
    if (number == "6") return deliver(kRight);  // Page Down: the next page
  }
  deliver(kUnrecognisedKey);
}

void KeyDecoder::ss3_final(unsigned char final_byte) {
  deliver(arrow(final_byte).value_or(kUnrecognisedKey));
}

void KeyDecoder::advance(Clock::time_point now) {
  if (state_ != State::ground && now - last_byte_ >= kEscapeTimeout) settle_pending();
}

void KeyDecoder::finish() {
  settle_pending();
}

void KeyDecoder::settle_pending() {
  if (state_ == State::escape) {
    deliver(kEsc);
  } else if (state_ != State::ground) {
    deliver(kUnrecognisedKey);
  }
  state_ = State::ground;
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::deadline() const {
  if (state_ == State::ground) return std::nullopt;
  return last_byte_ + kEscapeTimeout;
}

unsigned char KeyDecoder::take_key() {
  unsigned char key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace memora
