/*
 * Grows, edits and shrinks a block of 16-bit units, and packs bytes into units and back.
 * Insertions and appends go through InsertGap, which asks Reserve for room and raises length only
 * when it got it; callers compare length before and after to learn whether they may write. Erase
 * closes the gap and lets ShrinkToFit give memory back. The record has no destructor, so its owner
 * must call Free or Clear, or hand the block on.
 */
#include "eqw/formula/eqwtextbuffer.h"

#include <cstring>

#include "core/memory.h"

namespace {

// Shared by all buffers without storage, so it must never be written.
char16_t g_emptyText[1] = {0};

// A block of units + 1 units, or null when that many cannot be counted in bytes.
char16_t* ResizeUnits(char16_t* block, uint64_t units) {
  // Computed in 64 bits: 0x7FFFFFFF units would need 0x100000000 bytes, just over the limit, and
  // are refused instead of wrapping to 0.
  uint64_t bytes = (units + 1) * sizeof(char16_t);
  if (bytes > UINT32_MAX) return nullptr;
  return static_cast<char16_t*>(MemRealloc(block, static_cast<size_t>(bytes)));
}

}  // namespace

void EqwTextBuffer::Init() {
  data = nullptr;
  length = 0;
  capacity = 0;
}

void EqwTextBuffer::Free() { MemFree(data); }

void EqwTextBuffer::Clear() {
  MemFree(data);
  Init();
}

void EqwTextBuffer::InitFromString(const char16_t* text) {
  InitFromChars(text, UINT32_MAX);
}

void EqwTextBuffer::InitFromChars(const char16_t* text, uint32_t count) {
  // The fields are reset without freeing, so the record must not own a block yet. If the text is
  // empty or the allocation fails, it stays a valid empty buffer.
  Init();
  uint32_t n = BoundedLength(text, count);
  if (n == 0) return;
  char16_t* block = ResizeUnits(nullptr, n);
  if (!block) return;
  std::memcpy(block, text, n * sizeof(char16_t));
  block[n] = 0;
  data = block;
  length = capacity = n;
}

void EqwTextBuffer::InitCopy(const EqwTextBuffer& other) { InitFromChars(other.data, other.length); }

void EqwTextBuffer::MoveFrom(EqwTextBuffer* other) {
  // Without this test a self-move would free the block and then keep using it.
  if (other == this) return;
  MemFree(data);
  *this = *other;
  other->Init();
}

const char16_t* EqwTextBuffer::Data() const { return data ? data : g_emptyText; }

const char16_t* EqwTextBuffer::UnitPointer(uint32_t index) const {
  if (!data) return g_emptyText;
  return data + (index < length ? index : length);
}

char16_t* EqwTextBuffer::Detach() {
  // Shrinking an empty buffer drops its storage, which is why a one-unit block holding just the
  // terminator may have to be made below. The closing Init gives up ownership without freeing.
  ShrinkToFit();
  char16_t* out = data;
  if (!out) {
    out = ResizeUnits(nullptr, 0);
    if (out) out[0] = 0;
  }
  Init();
  return out;
}

void EqwTextBuffer::Reserve(uint32_t n) {
  if (capacity >= n) return;
  uint32_t shortfall = n - capacity;
  // The first allocation is exact; later ones add slack. From capacity 10, a request for 12 is 2
  // short and gets 12 + 8 = 20, while a request for 50 is 40 short and gets 50 + 20 = 70.
  uint64_t extra = capacity == 0 ? 0 : shortfall < 16 ? 8 : shortfall / 2;
  uint64_t c = n + extra;
  if (c == capacity || c < length || c >= UINT32_MAX) return;
  if (c == 0) {
    Clear();
    return;
  }
  char16_t* block = ResizeUnits(data, c);
  if (!block) return;  // the text stays as it was
  // A first block has no terminator yet, and InsertGap moves the terminator along with the tail.
  if (capacity == 0) block[0] = 0;
  data = block;
  capacity = static_cast<uint32_t>(c);
}

void EqwTextBuffer::InsertGap(uint32_t index, uint32_t n) {
  if (n == 0) return;
  if (index > length) index = length;
  // Keeps length + n below UINT32_MAX, so the sums below cannot wrap.
  if (n > UINT32_MAX - 1 - length) return;
  Reserve(length + n);
  // Reserve reports nothing, so a capacity still too small is the sign that it failed; length then
  // stays as it was.
  if (capacity < length + n) return;
  // The extra unit carries the terminator along. The gap itself keeps old contents until the
  // caller fills it.
  std::memmove(data + index + n, data + index, (length - index + 1) * sizeof(char16_t));
  length += n;
}

void EqwTextBuffer::InsertAt(uint32_t index, const char16_t* text, uint32_t count) {
  uint32_t n = BoundedLength(text, count);
  if (n == 0) return;
  if (index > length) index = length;
  uint32_t before = length;
  InsertGap(index, n);
  if (length == before) return;
  std::memcpy(data + index, text, n * sizeof(char16_t));
}

void EqwTextBuffer::InsertStringAt(uint32_t index, const char16_t* text) { InsertAt(index, text, UINT32_MAX); }

void EqwTextBuffer::InsertBuffer(uint32_t index, const EqwTextBuffer& other) {
  if (other.length == 0) return;
  // Opening a gap in the same buffer would split the source characters and raise other.length
  // before they are read, hence the separate copy.
  if (&other == this) {
    EqwTextBuffer copy;
    copy.InitCopy(other);
    InsertBuffer(index, copy);
    copy.Free();
    return;
  }
  uint32_t before = length;
  if (index > length) index = length;
  InsertGap(index, other.length);
  if (length == before) return;
  std::memcpy(data + index, other.data, other.length * sizeof(char16_t));
}

void EqwTextBuffer::AppendChars(const char16_t* text, uint32_t count) { InsertAt(length, text, count); }

void EqwTextBuffer::AppendString(const char16_t* text) { AppendChars(text, UINT32_MAX); }

void EqwTextBuffer::AppendRange(const EqwTextBuffer& other, uint32_t start, uint32_t count) {
  // Rejecting a start at or past the end first keeps the subtraction below from wrapping.
  if (count == 0 || start >= other.length) return;
  uint32_t n = other.length - start;
  if (count < n) n = count;
  if (&other == this) {
    EqwTextBuffer copy;
    copy.InitFromChars(other.data + start, n);
    AppendBuffer(copy);
    copy.Free();
    return;
  }
  uint32_t before = length;
  InsertGap(length, n);
  if (length == before) return;
  std::memcpy(data + before, other.data + start, n * sizeof(char16_t));
}

void EqwTextBuffer::AppendBuffer(const EqwTextBuffer& other) { AppendRange(other, 0, other.length); }

void EqwTextBuffer::AppendUnit(char16_t unit) {
  uint32_t before = length;
  InsertGap(length, 1);
  if (length != before) data[before] = unit;
}

void EqwTextBuffer::AppendBytes(const void* bytes, uint32_t n) {
  uint32_t units = static_cast<uint32_t>((uint64_t(n) + 1) / 2);
  if (units == 0) return;
  uint32_t before = length;
  InsertGap(length, units);
  if (length == before) return;
  const auto* b = static_cast<const uint8_t*>(bytes);
  for (uint32_t i = 0; i < units; ++i) {
    uint32_t low = b[2 * i];
    // The low byte comes first, and an odd count is padded with 0: bytes 11 22 33 (hex) become the
    // units 2211 and 0033.
    uint32_t high = 2 * i + 1 < n ? b[2 * i + 1] : 0;
    data[before + i] = static_cast<char16_t>(low | (high << 8));
  }
}

void EqwTextBuffer::AppendU32(uint32_t value) {
  // Splitting by shifts fixes the byte order whatever the machine's own: 0x12345678 is stored as
  // the units 0x5678 and 0x1234, as ReadU32 expects.
  uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  AppendBytes(bytes, 4);
}

void EqwTextBuffer::Erase(uint32_t index, uint32_t count) {
  if (count == 0 || index >= length) return;
  // Comparing with the remainder avoids index + count, which could wrap for a count of 0xFFFFFFFF.
  if (count > length - index) count = length - index;
  // Erasing 2 units at index 1 of "abcdef" moves 6 - 1 - 2 + 1 = 4 units: "def" and the
  // terminator.
  std::memmove(data + index, data + index + count, (length - index - count + 1) * sizeof(char16_t));
  length -= count;
  ShrinkToFit();
}

void EqwTextBuffer::ShrinkToFit() {
  if (length == 0) {
    if (capacity != 0) Clear();
    return;
  }
  // Shrinks once at least a quarter is unused: capacity 20 is cut at length 15 but kept at 16.
  // Blocks under 4 units are left alone unless empty.
  if (capacity >= 4 && uint64_t(capacity) * 3 / 4 >= length) {
    char16_t* block = ResizeUnits(data, length);
    if (!block) return;
    data = block;
    capacity = length;
  }
}

uint32_t EqwTextBuffer::BoundedLength(const char16_t* text, uint32_t count) {
  if (!text) return 0;
  uint32_t n = 0;
  while (n < count && text[n] != 0) ++n;
  return n;
}

void ReadBytes(const char16_t** position, void* out, uint32_t n) {
  auto* b = static_cast<uint8_t*>(out);
  const char16_t* p = *position;
  for (uint32_t i = 0; i < n; ++i) {
    // Two bytes share a unit: an even i takes the low half and an odd i the high half, mirroring
    // AppendBytes.
    char16_t unit = p[i / 2];
    b[i] = static_cast<uint8_t>(i % 2 == 0 ? unit & 0xFF : unit >> 8);
  }
  *position = p + (uint64_t(n) + 1) / 2;
}

uint32_t ReadU32(const char16_t** position) {
  uint8_t b[4];
  ReadBytes(position, b, 4);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
