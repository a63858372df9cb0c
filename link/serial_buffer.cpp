/*
 * Moves bytes and integer fields through a bounded cursor and records how a sent message ended.
 * The field methods convert the value and go through Write or Read, where the space is checked.
 * The outcome leaves SEND_PENDING at most once, by compare-exchange, so the driver's report and
 * the buffer's destructor may both try and the first one counts.
 */
#include "link/serial_buffer.h"

#include <cstring>
#include <new>

namespace {

class IdentityConverter final : public ByteOrder {
 public:
  uint16_t Swap16(uint16_t value) const override { return value; }
  uint32_t Swap32(uint32_t value) const override { return value; }
};

class BigEndianConverter final : public ByteOrder {
 public:
  // The shift is done in int, so 0x1234 becomes 0x123412 and the cast keeps 0x3412.
  uint16_t Swap16(uint16_t value) const override { return static_cast<uint16_t>(value << 8 | value >> 8); }
  uint32_t Swap32(uint32_t value) const override {
    return value << 24 | (value & 0xFF00) << 8 | (value >> 8 & 0xFF00) | value >> 24;
  }
};

const IdentityConverter g_identity;
const BigEndianConverter g_bigEndian;

}  // namespace

const ByteOrder* IdentityOrder() { return &g_identity; }
void GetBigEndianOrder(const ByteOrder** out) { *out = &g_bigEndian; }

// Size 0 still allocates one byte, so the data pointer is real while the capacity stays 0.
SerialCursor::SerialCursor(size_t size)
    : order_(&g_identity), cursor_(nullptr), size_(size), data_(new uint8_t[size ? size : 1]()), owning_(true) {
  // cursor_ is declared before data_ and so initialized earlier; it can take the address only
  // here.
  cursor_ = data_;
}

// Null memory counts as empty whatever size is given, so each later access of one byte or more is
// refused.
SerialCursor::SerialCursor(uint8_t* data, size_t size)
    : order_(&g_identity), cursor_(data), size_(data ? size : 0), data_(data), owning_(false) {}

SerialCursor::~SerialCursor() {
  if (owning_) delete[] data_;
}

bool SerialCursor::Seek(size_t pos) {
  // The end itself is a valid position, with nothing left to read or write.
  if (pos > size_) return false;
  cursor_ = data_ + pos;
  return true;
}

bool SerialCursor::Write(const void* source, size_t n) {
  if (n > Size()) return false;
  if (n) std::memcpy(cursor_, source, n);
  cursor_ += n;
  return true;
}

bool SerialCursor::Read(void* destination, size_t n) {
  if (n > Size()) return false;
  if (n) std::memcpy(destination, cursor_, n);
  cursor_ += n;
  return true;
}

bool SerialCursor::Skip(size_t n) {
  if (n > Size()) return false;
  cursor_ += n;
  return true;
}

bool SerialCursor::WriteU16(uint16_t v) {
  uint16_t swapped = order_->Swap16(v);
  return Write(&swapped, 2);
}

bool SerialCursor::WriteU32(uint32_t v) {
  uint32_t swapped = order_->Swap32(v);
  return Write(&swapped, 4);
}

uint8_t SerialCursor::ReadU8() {
  uint8_t v = 0;
  return Read(&v, 1) ? v : 0;
}

uint16_t SerialCursor::ReadU16() {
  uint16_t v = 0;
  return Read(&v, 2) ? order_->Swap16(v) : 0;
}

uint32_t SerialCursor::ReadU32() {
  uint32_t v = 0;
  return Read(&v, 4) ? order_->Swap32(v) : 0;
}

CSerialBuffer::~CSerialBuffer() {
  // Dropping one part says nothing about the whole message, so the record stays pending for the
  // parts that follow.
  if (continued) return;
  if (CSendRecord* r = sendRecord.get()) {
    int32_t pending = SEND_PENDING;
    r->outcome.compare_exchange_strong(pending, SEND_UNSENT);
  }
}

void CSerialBuffer::NotePacketSent() {
  if (CSendRecord* r = sendRecord.get()) r->packets.fetch_add(1);
}

void CSerialBuffer::NoteSendEnded(bool written) {
  // A written part leaves the record pending, but a failed one ends it at once, and no later part
  // can turn that into success.
  if (continued && written) return;
  if (CSendRecord* r = sendRecord.get()) {
    int32_t pending = SEND_PENDING;
    r->outcome.compare_exchange_strong(pending, written ? SEND_WRITTEN : SEND_FAILED);
  }
}

CSerialBuffer* NewSerialBuffer(size_t size) { return new (std::nothrow) CSerialBuffer(size); }
