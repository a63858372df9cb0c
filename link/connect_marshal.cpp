/*
 * Packs device records into frame bytes and reads them back, with numbers most significant byte
 * first whatever the host's order, and draws the random device text from a generator the caller
 * seeds.
 */
#include "link/connect_marshal.h"

#include <algorithm>
#include <cstring>

namespace {

void PutU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

size_t EncodeDeviceRecord(const DeviceRecord& record, uint8_t* frame, size_t at, size_t size) {
  if (at + DEVICE_RECORD_HEADER > size) return 0;
  uint8_t* p = frame + at;
  p[0] = record.networkId;
  PutU32(p + 1, record.vendorId);
  PutU32(p + 5, record.productId);
  // The length must fit one byte and the text the frame: 32 characters at 0 of a 30-byte frame are
  // cut to 20.
  const size_t n = std::min({record.text.size(), size - at - DEVICE_RECORD_HEADER, size_t(255)});
  p[9] = uint8_t(n);
  std::memcpy(p + DEVICE_RECORD_HEADER, record.text.data(), n);
  return DEVICE_RECORD_HEADER + n;
}

bool DecodeDeviceRecord(const uint8_t* frame, size_t size, size_t at, DeviceRecord* out) {
  // Testing at first keeps the subtraction from wrapping; out is untouched on every failure.
  if (at > size || size - at < DEVICE_RECORD_HEADER) return false;
  const uint8_t* p = frame + at;
  const size_t n = p[9];
  if (size - at - DEVICE_RECORD_HEADER < n) return false;  // claims more text than the frame holds
  out->networkId = p[0];
  out->vendorId = GetU32(p + 1);
  out->productId = GetU32(p + 5);
  out->text.assign(reinterpret_cast<const char*>(p + DEVICE_RECORD_HEADER), n);
  return true;
}

void RfRandom::Seed(uint32_t seed) {
  state_ = seed % MODULUS;
  // Zero would stay zero under multiplication.
  if (state_ == 0) state_ = 1;
}

uint32_t RfRandom::Next() {
  // The product exceeds 32 bits, hence the 64-bit step.
  state_ = static_cast<uint32_t>(uint64_t(state_) * 16807 % MODULUS);
  return state_;
}

std::string MakeDeviceText(RfRandom* random) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    // Next stays below MODULUS, so the value is 0 to 254.
    const uint32_t byte = static_cast<uint32_t>(uint64_t(random->Next()) * 255 / RfRandom::MODULUS);
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}
