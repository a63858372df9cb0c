// The byte cursor of the link layer, its byte-order converters and the reference-counted buffer
// in which data crosses from one thread to another.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/refcount.h"

class ByteOrder {
 public:
  virtual uint16_t Swap16(uint16_t value) const = 0;
  virtual uint32_t Swap32(uint32_t value) const = 0;

 protected:
  ~ByteOrder() = default;
};

// The identity converter (fields in memory order) and the big-endian one.
const ByteOrder* IdentityOrder();
void GetBigEndianOrder(const ByteOrder** out);

// A cursor over a byte array that it owns or that the caller owns. A request that does not fit in
// the array moves nothing and answers false (a read leaves its destination alone).
class SerialCursor {
 public:
  explicit SerialCursor(size_t size);  // owning: size bytes, zeroed
  SerialCursor(uint8_t* data, size_t size);  // over the caller's memory
  ~SerialCursor();
  SerialCursor(const SerialCursor&) = delete;
  SerialCursor& operator=(const SerialCursor&) = delete;

  void SetOrder(const ByteOrder* order) { order_ = order; }
  bool Seek(size_t pos);
  bool Write(const void* source, size_t n);
  bool Read(void* destination, size_t n);
  bool Skip(size_t n);
  // Bytes from the cursor to the end.
  size_t Size() const { return size_ - Position(); }
  size_t Position() const { return static_cast<size_t>(cursor_ - data_); }
  size_t Capacity() const { return size_; }
  uint8_t* Data() const { return data_; }

  bool WriteU8(uint8_t v) { return Write(&v, 1); }
  bool WriteU16(uint16_t v);
  bool WriteU32(uint32_t v);
  // 0 when the bytes are not there.
  uint8_t ReadU8();
  uint16_t ReadU16();
  uint32_t ReadU32();

 private:
  const ByteOrder* order_;
  uint8_t* cursor_;
  size_t size_;
  uint8_t* data_;
  bool owning_;
};

// What became of a message given to the port to send. The sender keeps it past the buffer.
enum SendOutcome : int32_t { SEND_PENDING = 0, SEND_WRITTEN = 1, SEND_FAILED = 2, SEND_UNSENT = 3 };
class CSendRecord : public CRefCount {
 public:
  std::atomic<int32_t> outcome{SEND_PENDING};
  std::atomic<uint32_t> packets{0};  // written so far
};

class CSerialBuffer : public CRefCount {
 public:
  explicit CSerialBuffer(size_t size) : cursor(size) {}
  // A record still pending when the last reference goes: the message was released unsent.
  ~CSerialBuffer() override;
  // The driver, for a buffer it sends: each packet written, then the end (written or failed).
  void NotePacketSent();
  void NoteSendEnded(bool written);
  SerialCursor cursor;
  RefHolder<CSendRecord> sendRecord;
  // A part of a larger message that later parts finish: its end does not end the record.
  bool continued = false;
};

// A buffer of size bytes with no reference yet: the creator adds those it hands out. Null when the
// heap has nothing left.
CSerialBuffer* NewSerialBuffer(size_t size);
