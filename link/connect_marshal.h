// The device record with which a calculator announces itself to a classroom network and confirms
// its join, and the random device text in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t DEVICE_RECORD_HEADER = 10;  // network, vendor (4), product (4), text length
constexpr size_t DEVICE_TEXT_LENGTH = 32;    // upper-case hexadecimal digits

struct DeviceRecord {
  uint8_t networkId = 0;
  uint32_t vendorId = 0;
  uint32_t productId = 0;
  std::string text;

  bool operator==(const DeviceRecord&) const = default;
};

// Writes the record from `at` of a frame of `size` bytes (the text cut to what fits); the bytes
// written.
size_t EncodeDeviceRecord(const DeviceRecord& record, uint8_t* frame, size_t at, size_t size);
// Reads a record from `at`; false when the frame ends before the record or its text does.
bool DecodeDeviceRecord(const uint8_t* frame, size_t size, size_t at, DeviceRecord* out);

// The driver's own 31-bit generator (the core's belongs to the main thread): values 1 … 2³¹ − 2.
class RfRandom {
 public:
  static constexpr uint32_t MODULUS = 0x7FFFFFFF;
  void Seed(uint32_t seed);
  uint32_t Next();

 private:
  uint32_t state_ = 1;
};

// 32 upper-case hexadecimal digits of 16 values, each value × 255 / (2³¹ − 1).
std::string MakeDeviceText(RfRandom* random);
