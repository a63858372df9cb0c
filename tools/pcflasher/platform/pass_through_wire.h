// The cable between an image drive and its simulated device: a Unix-domain stream socket per open
// drive handle. The drive sends a hello, then one request per pass-through phase; the device
// answers each request. All words little-endian.
//   hello:   u32 PASS_THROUGH_HELLO, u32 drive index
//   request: u8 direction (0 out, 1 in), u8 CDB length, 16 bytes CDB, u32 data length, OUT data
//   answer:  u8 outcome (1 the phase went through, 0 transport failure), u32 data length, IN data
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/pcflasher/platform/byte_order.h"

namespace passthroughwire {

constexpr uint32_t PASS_THROUGH_HELLO = 0x31575450;
constexpr size_t HELLO_SIZE = 8;
constexpr size_t REQUEST_HEAD_SIZE = 22;
constexpr size_t ANSWER_HEAD_SIZE = 5;
constexpr uint32_t MAX_PHASE_DATA = 65536;

using byteorder::GetLe32;
using byteorder::PutLe32;

}  // namespace passthroughwire
