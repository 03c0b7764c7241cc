#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace memora::import {

// A field of a protobuf message: its number and, as its wire type says, a varint or bytes.
struct ProtobufField {
  std::uint32_t number = 0;
  std::uint64_t varint = 0;
  std::string_view bytes;  // a length-delimited field's bytes, a view of the message
  bool is_bytes = false;
};

// Calls field for each field of the message in order; fixed-size fields are skipped. False when
// the message is malformed (a varint or a length running past its end, an unknown wire type):
// the fields before that were given.
bool for_each_protobuf_field(std::string_view message,
                             const std::function<void(const ProtobufField&)>& field);

}  // namespace memora::import
