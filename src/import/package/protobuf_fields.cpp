/*
 * Walks a protobuf message's wire format without a schema: each key gives a field's number and
 * wire type, which decides how far to advance and whether the callback runs.
 */
#include "import/package/protobuf_fields.hpp"

namespace memora::import {

namespace {

// Seven bits per byte, lowest group first, until a byte without the high bit: AC 02 gives 0x2C +
// (2 << 7) = 300. Ten bytes at most.
bool read_varint(std::string_view message, std::size_t& at, std::uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64 && at < message.size(); shift += 7) {
    auto byte = static_cast<unsigned char>(message[at++]);
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

}  // namespace

bool for_each_protobuf_field(std::string_view message,
                             const std::function<void(const ProtobufField&)>& field) {
  std::size_t at = 0;
  while (at < message.size()) {
    std::uint64_t key = 0;
    if (!read_varint(message, at, key)) return false;
    ProtobufField read;
    // The low three bits are the wire type: key 0x12 is field 2, type 2.
    read.number = static_cast<std::uint32_t>(key >> 3);
    switch (key & 7) {
      case 0:
        if (!read_varint(message, at, read.varint)) return false;
        break;
      case 1:
        if (message.size() - at < 8) return false;
        at += 8;
        continue;
      case 2: {
        std::uint64_t length = 0;
        // Compared with the bytes left, since at + length could wrap around.
        if (!read_varint(message, at, length) || length > message.size() - at) return false;
        read.bytes = message.substr(at, static_cast<std::size_t>(length));
        read.is_bytes = true;
        at += static_cast<std::size_t>(length);
        break;
      }
      case 5:
        if (message.size() - at < 4) return false;
        at += 4;
        continue;
      default:
        return false;
    }
    field(read);
  }
  return true;
}

}  // namespace memora::import
