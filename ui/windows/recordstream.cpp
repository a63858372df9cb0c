/*
 * Moves state between variables and a byte buffer through one cursor, with the same calls serving
 * to count, write and read. Each transfer asks Room for its bytes, copies them at the cursor and
 * then advances; in measure mode only the size grows. A failed stream stays failed, so an exchange
 * may run through all its fields and test once at the end. SaveStreamedState runs an exchange
 * twice, first to size the block and then to fill it, and RestoreStreamedState runs it once to
 * read.
 */
#include "ui/windows/recordstream.h"

#include <cstring>

#include "core/memory.h"

namespace {

void Fail(RecordStream* stream) {
  stream->size = 0;
  stream->cursor = nullptr;
}

// True when n bytes can be moved; fails the stream otherwise. Measure mode only counts.
bool Room(RecordStream* stream, uint32_t n) {
  if (stream->mode == STREAM_MEASURE) {
    stream->size += n;
    return false;
  }
  // The null test is what makes a failure last: with size 0 alone, a later transfer of zero bytes
  // would still pass.
  if (stream->cursor == nullptr || stream->size < n) {
    Fail(stream);
    return false;
  }
  return true;
}

void Advance(RecordStream* stream, uint32_t n) {
  stream->cursor += n;
  stream->size -= n;
}

// Low byte first whatever the machine's own order: 0x1234 in 2 bytes is stored as 34 12.
void PutLe(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLe(const uint8_t* at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
  return value;
}

// A little-endian field of 2 or 4 bytes; answers false when the stream failed (or measures).
bool TransferLe(RecordStream* stream, uint32_t* value, int bytes) {
  if (!Room(stream, static_cast<uint32_t>(bytes))) return false;
  if (stream->mode == STREAM_READ) {
    *value = GetLe(stream->cursor, bytes);
  } else {
    PutLe(stream->cursor, *value, bytes);
  }
  Advance(stream, static_cast<uint32_t>(bytes));
  return true;
}

size_t TextUnits(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

void MakeEmpty(char16_t** text) {
  if (*text != nullptr) (*text)[0] = 0;
}

}  // namespace

RecordStream MakeRecordStream(int32_t mode, uint8_t* buffer, uint32_t size) {
  RecordStream stream;
  stream.mode = mode;
  stream.cursor = buffer;
  stream.size = mode == STREAM_MEASURE ? 0 : size;
  return stream;
}

void RecordStream::Transfer(RecordStream* stream, uint32_t n, void* variable) {
  if (!Room(stream, n)) return;
  // A transfer of zero bytes skips memcpy, which must not be given a null pointer even for a
  // length of 0.
  if (n != 0) {
    if (stream->mode == STREAM_READ) {
      std::memcpy(variable, stream->cursor, n);
    } else {
      std::memcpy(stream->cursor, variable, n);
    }
  }
  Advance(stream, n);
}

void RecordStream::TransferWord(RecordStream* stream, void* variable) {
  uint32_t word = 0;
  // Copying through a local word lets the variable be any 4-byte type without breaking alignment
  // or aliasing rules.
  if (stream->mode != STREAM_READ) std::memcpy(&word, variable, 4);
  if (TransferLe(stream, &word, 4) && stream->mode == STREAM_READ) std::memcpy(variable, &word, 4);
}

void RecordStream::TransferText(RecordStream* stream, char16_t** text) {
  uint32_t count = 0;
  if (stream->mode != STREAM_READ && *text != nullptr) {
    count = static_cast<uint32_t>(TextUnits(*text) + 1);
  }
  if (stream->mode == STREAM_MEASURE) {
    // Must match what write mode stores: "ab" has count 3 with its zero, so 4 + 2 * 3 = 10 bytes;
    // a null text takes 4.
    stream->size += 4 + 2 * count;
    return;
  }
  if (!TransferLe(stream, &count, 4)) {
    if (stream->mode == STREAM_READ) MakeEmpty(text);
    return;
  }
  if (stream->mode != STREAM_READ) {
    if (!Room(stream, 2 * count)) return;
    for (uint32_t i = 0; i < count; ++i) PutLe(stream->cursor + 2 * i, (*text)[i], 2);
    Advance(stream, 2 * count);
    return;
  }
  if (count == 0) {
    // Count 0 stands for a null text, so a restored null stays distinct from an empty text, whose
    // count is 1.
    if (*text != nullptr) MemFreeRaw(*text);
    *text = nullptr;
    return;
  }
  // The count comes from stored (or linked) data: check it against what is left before
  // allocating, so a huge or wrapping count allocates nothing.
  if (count > stream->size / 2) {
    Fail(stream);
    MakeEmpty(text);
    return;
  }
  // The result is held apart until it is known to be non-null, so on failure *text still names the
  // old block for MakeEmpty.
  auto* units = static_cast<char16_t*>(HeapRealloc(*text, size_t{count} * 2));
  if (units == nullptr) {
    Fail(stream);
    MakeEmpty(text);
    return;
  }
  *text = units;
  for (uint32_t i = 0; i < count; ++i) units[i] = static_cast<char16_t>(GetLe(stream->cursor + 2 * i, 2));
  // The last unit is forced to zero, so the text is terminated whatever the data held.
  units[count - 1] = 0;
  Advance(stream, 2 * count);
}

void RecordStream::TransferEntry(RecordStream* stream, StreamEntry* record) {
  if (stream->mode == STREAM_MEASURE) {
    stream->size += 10;
    return;
  }
  uint32_t half = record->half;
  // The chain stops at the first field that fails; the half word then reads 0, which lets a
  // caller's marker test reject a short record.
  const bool ok = TransferLe(stream, &record->first, 4) && TransferLe(stream, &record->second, 4) &&
                  TransferLe(stream, &half, 2);
  if (stream->mode != STREAM_READ) return;
  record->half = ok ? static_cast<uint16_t>(half) : 0;
}

void SaveStreamedState(StateExchange exchange, void* object, uint32_t* length, const void** buffer) {
  *length = 0;
  *buffer = nullptr;
  if (!object) return;
  RecordStream measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
  // The exchange must transfer the same fields in both passes, because the block is sized by this
  // one.
  exchange(object, &measure);
  auto* out = static_cast<uint8_t*>(MemAlloc(measure.size));
  if (!out) return;
  RecordStream write = MakeRecordStream(STREAM_WRITE, out, measure.size);
  exchange(object, &write);
  *length = measure.size;
  *buffer = out;
}

void RestoreStreamedState(StateExchange exchange, void* object, const void* buffer, uint32_t length) {
  if (!object || !buffer) return;
  RecordStream read = MakeRecordStream(STREAM_READ, static_cast<uint8_t*>(const_cast<void*>(buffer)), length);
  exchange(object, &read);
}
