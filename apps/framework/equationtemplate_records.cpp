// The app-file records of the equation apps and their release hook. Record 0 is the head of the
// state block; then one record per definition slot (the value's stream); then the extra records:
// the NumIndep list, Solve's length and buffer, or the ten data columns of the statistics apps.
#include <algorithm>
#include <cstring>

#include "apps/framework/equationtemplate.h"
#include "core/memory.h"
#include "language/stream/valuestream.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"

namespace {

constexpr uint32_t SEQUENCE_CACHE_POINTER = 516;  // the Sequence app's owned cache
constexpr uint32_t COLUMN_COUNT = 10;
constexpr uint32_t COLUMN_CAPACITY_STEP = 16;     // values
constexpr uint64_t COLUMN_MAX_VALUES = 999;
constexpr uint32_t ANALYSIS_COUNT = 5;
constexpr uint32_t COLUMN_REF_BYTES = 16;



// Buffer flags of a statistics analysis record: where the flags halfword lies and which bits say
// that the first and second series are owned.
struct ColumnRefFlags {
  uint32_t offset;
  uint16_t firstOwned;
  uint16_t secondOwned;
};

ColumnRefFlags RefFlags(const EquationAppLayout* layout) {
  return layout->appIndex == 2 ? ColumnRefFlags{0, 0x04, 0x08} : ColumnRefFlags{2, 0x08, 0x10};
}

uint16_t Half(const void* state, uint32_t offset) {
  const uint8_t* p = static_cast<const uint8_t*>(state) + offset;
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void SetHalf(void* state, uint32_t offset, uint16_t h) {
  uint8_t* p = static_cast<uint8_t*>(state) + offset;
  p[0] = static_cast<uint8_t>(h);
  p[1] = static_cast<uint8_t>(h >> 8);
}

// Calls f(offset) for every word of record 0 that stands for heap data (a reference word).
template <typename F>
void ForEachReferenceWord(const EquationAppLayout* layout, F f) {
  for (uint32_t s = 0; s < EquationSlotCount(layout); ++s) {
    f(layout->slots + EQ_SLOT_BYTES * s);
    f(layout->slots + EQ_SLOT_BYTES * s + 4);
  }
  switch (layout->extraKind) {
    case EQ_EXTRA_LIST:
      f(layout->extra + 4u);
      break;
    case EQ_EXTRA_SOLVE_BUFFER:
      f(EQ_SOLVE_BUFFER_POINTER);
      break;
    case EQ_EXTRA_COLUMNS:
      for (uint32_t k = 0; k < COLUMN_COUNT; ++k) f(layout->extra + 8 * k + 4);
      for (uint32_t a = 0; a < ANALYSIS_COUNT; ++a) {
        f(layout->columnRefs + COLUMN_REF_BYTES * a + 8);
        f(layout->columnRefs + COLUMN_REF_BYTES * a + 12);
      }
      break;
  }
  if (layout->checkRule == EQ_CHECK_SEQUENCE) f(SEQUENCE_CACHE_POINTER);
}

// The analysis records hold no buffer afterwards; their plot types and fit words stay.
void ClearColumnRefs(const EquationAppLayout* layout, void* state, bool freeOwned) {
  ColumnRefFlags flags = RefFlags(layout);
  for (uint32_t a = 0; a < ANALYSIS_COUNT; ++a) {
    uint32_t ref = layout->columnRefs + COLUMN_REF_BYTES * a;
    uint16_t bits = Half(state, ref + flags.offset);
    if (freeOwned) {
      if (bits & flags.firstOwned) MemFree(StatePointer(state, ref + 8));
      if (bits & flags.secondOwned) MemFree(StatePointer(state, ref + 12));
      SetStatePointer(state, ref + 8, nullptr);
      SetStatePointer(state, ref + 12, nullptr);
    }
    // Empty as a record that was never prepared: no bit, no count.
    SetHalf(state, ref + flags.offset, 0);
    SetStateWordAt(state, ref + 4, 0);
  }
}

uint32_t ExtraRecordCount(const EquationAppLayout* layout) {
  switch (layout->extraKind) {
    case EQ_EXTRA_SOLVE_BUFFER:
      return 2;
    case EQ_EXTRA_COLUMNS:
      return COLUMN_COUNT;
    default:
      return 1;
  }
}

// Record 0 as written: the head of the block with its reference words as 0.
int32_t WriteHead(const EquationAppLayout* layout, const void* state, uint32_t* outLength, void** outData) {
  uint8_t* copy = static_cast<uint8_t*>(MemAlloc(layout->record0Bytes));
  if (!copy) return APP_RECORD_FAILED;
  std::memcpy(copy, state, layout->record0Bytes);
  ForEachReferenceWord(layout, [copy](uint32_t offset) { SetStateWordAt(copy, offset, 0); });
  // The analysis records are working data, made again before each use.
  if (layout->extraKind == EQ_EXTRA_COLUMNS) ClearColumnRefs(layout, copy, false);
  *outLength = layout->record0Bytes;
  *outData = copy;
  return APP_RECORD_WRITE_AND_FREE;
}

int32_t WriteSlot(const EquationAppLayout* layout, void* state, uint32_t s, uint32_t* outLength, void** outData) {
  // A text not parsed yet is parsed now, so that the definition is stored.
  CalcValue* value = EquationSlotValue(state, layout->slots + EQ_SLOT_BYTES * s);
  if (!value) {
    *outLength = 0;
    *outData = nullptr;
    return APP_RECORD_WRITE;
  }
  uint32_t size = 0;
  uint8_t* buffer = nullptr;
  if (ValueSerialize(value, &size, &buffer) != 2) return APP_RECORD_FAILED;
  *outLength = size;
  *outData = buffer;
  return APP_RECORD_WRITE_AND_FREE;
}

// An array the state keeps: count values of 8 bytes (count × 8 bytes for the lists and columns).
int32_t WriteArray(const void* state, uint32_t bytes, uint32_t pointerOffset, uint32_t* outLength, void** outData) {
  void* array = StatePointer(state, pointerOffset);
  *outLength = array ? bytes : 0;
  *outData = array;
  return APP_RECORD_WRITE;
}

int32_t ReadHead(const EquationAppLayout* layout, void* data, uint32_t length, AppHeader* header) {
  if (length != layout->record0Bytes || !data) {
    MemFree(data);
    return 0;
  }
  uint8_t* block = static_cast<uint8_t*>(MemAlloc(layout->blockBytes));
  if (!block) {
    MemFree(data);
    return 0;
  }
  // The bytes after record 0 are working data: they start as in the default block.
  const AppHeader* builtIn = BuiltInAppHeader(layout->appIndex);
  if (builtIn && builtIn->state)
    std::memcpy(block, builtIn->state, layout->blockBytes);
  else
    std::memset(block, 0, layout->blockBytes);
  std::memcpy(block, data, length);
  MemFree(data);
  // The words were handles of another time: cleared, for the following records to fill.
  ForEachReferenceWord(layout, [block](uint32_t offset) { SetStateWordAt(block, offset, 0); });
  SetStateWordAt(block, EQ_FORM_BITS, 0);
  switch (layout->extraKind) {
    case EQ_EXTRA_LIST:
      SetStateWordAt(block, layout->extra, 0);
      break;
    case EQ_EXTRA_SOLVE_BUFFER:
      SetStateWordAt(block, EQ_SOLVE_BUFFER_LENGTH, 0);
      break;
    case EQ_EXTRA_COLUMNS:
      ClearColumnRefs(layout, block, false);
      break;
  }
  header->state = block;
  return 1;
}

int32_t ReadSlot(const EquationAppLayout* layout, void* state, uint32_t s, void* data, uint32_t length) {
  if (data) {
    uint32_t remaining = length;
    const uint8_t* at = static_cast<const uint8_t*>(data);
    CalcValue* value = ReadValueFromStream(&remaining, &at);
    if (value && !ValueIsError(value)) {
      uint32_t slot = layout->slots + EQ_SLOT_BYTES * s;
      if (IsNumberOrCall(value) && SetStatePointer(state, slot + 4, value))
        ValueAddRef(value);
      else
        ValueDestroyIfUnused(value);
    }
  }
  MemFree(data);
  return 1;
}

// Column k's record: a buffer of the count rounded up to 16 values, the record copied in.
uint64_t ColumnCapacity(uint64_t count) {
  return (count + COLUMN_CAPACITY_STEP - 1) / COLUMN_CAPACITY_STEP * COLUMN_CAPACITY_STEP;
}

int32_t ReadColumn(const EquationAppLayout* layout, void* state, uint32_t k, void* data, uint32_t length) {
  uint32_t at = layout->extra + 8 * k;
  uint64_t count = StateWordAt(state, at);
  if (length > ColumnCapacity(count) * 8) {
    // Refused: this column and the ones after it hold nothing.
    MemFree(data);
    for (uint32_t j = k; j < COLUMN_COUNT; ++j) SetStateWordAt(state, layout->extra + 8 * j, 0);
    return 0;
  }
  // A record of more values than a column can hold gives an empty column: every reader of the
  // columns expects at most 999 entries.
  if (count == 0 || !data || length / 8 > COLUMN_MAX_VALUES) {
    MemFree(data);
    SetStateWordAt(state, at, 0);
    return 1;
  }
  // The column holds the values its record holds: a larger count in record 0 sizes nothing.
  count = std::min<uint64_t>({count, length / 8, COLUMN_MAX_VALUES});
  size_t bytes = static_cast<size_t>(ColumnCapacity(count) * 8);
  uint8_t* buffer = count ? static_cast<uint8_t*>(MemAlloc(bytes)) : nullptr;
  if (!buffer || !SetStatePointer(state, at + 4, buffer)) {
    MemFree(buffer);
    MemFree(data);
    SetStateWordAt(state, at, 0);
    return 1;
  }
  std::memset(buffer, 0, bytes);
  std::memcpy(buffer, data, std::min<size_t>(length, bytes));
  MemFree(data);
  SetStateWordAt(state, at, static_cast<uint32_t>(count));
  return 1;
}

}  // namespace

int32_t EquationWriteRecord(uint32_t* outLength, void** outData, int32_t recordNumber, AppHeader* header) {
  const EquationAppLayout* layout = header ? EquationLayout(header->appIndex) : nullptr;
  if (!layout || !header->state || recordNumber < 0) return APP_RECORD_END;
  void* state = header->state;
  uint32_t n = static_cast<uint32_t>(recordNumber);
  uint32_t slots = EquationSlotCount(layout);
  if (n == 0) return WriteHead(layout, state, outLength, outData);
  if (n <= slots)
    return WriteSlot(layout, state, n - 1, outLength, outData);
  uint32_t extra = n - slots - 1;
  if (extra >= ExtraRecordCount(layout)) return APP_RECORD_END;
  switch (layout->extraKind) {
    case EQ_EXTRA_LIST:
      return WriteArray(state, 8 * StateWordAt(state, layout->extra), layout->extra + 4, outLength, outData);
    case EQ_EXTRA_SOLVE_BUFFER: {
      uint32_t bytes = StatePointer(state, EQ_SOLVE_BUFFER_POINTER) ? StateWordAt(state, EQ_SOLVE_BUFFER_LENGTH) : 0;
      if (extra == 1) return WriteArray(state, bytes, EQ_SOLVE_BUFFER_POINTER, outLength, outData);
      uint8_t* word = static_cast<uint8_t*>(MemAlloc(4));
      if (!word) return APP_RECORD_FAILED;
      SetStateWordAt(word, 0, bytes);
      *outLength = 4;
      *outData = word;
      return APP_RECORD_WRITE_AND_FREE;
    }
    default:
      return WriteArray(state, 8 * StateWordAt(state, layout->extra + 8 * extra), layout->extra + 8 * extra + 4, outLength,
                        outData);
  }
}

int32_t EquationReadRecord(int32_t recordNumber, void* data, uint32_t length, AppHeader* header) {
  const EquationAppLayout* layout = header ? EquationLayout(header->appIndex) : nullptr;
  if (!layout || recordNumber < 0) {
    MemFree(data);
    return 0;
  }
  uint32_t n = static_cast<uint32_t>(recordNumber);
  if (n == 0) return ReadHead(layout, data, length, header);
  void* state = header->state;
  if (!state) {
    MemFree(data);
    return 0;
  }
  uint32_t slots = EquationSlotCount(layout);
  if (n <= slots) return ReadSlot(layout, state, n - 1, data, length);
  uint32_t extra = n - slots - 1;
  if (extra >= ExtraRecordCount(layout)) {
    MemFree(data);
    return 0;
  }
  switch (layout->extraKind) {
    case EQ_EXTRA_LIST:
      if (data && !SetStatePointer(state, layout->extra + 4, data)) {
        MemFree(data);
        return 1;
      }
      SetStateWordAt(state, layout->extra, data ? length / 8 : 0);
      return 1;
    case EQ_EXTRA_SOLVE_BUFFER:
      if (extra == 0) {
        uint32_t expected = data && length == 4 ? StateWordAt(data, 0) : 0;
        MemFree(data);
        SetStateWordAt(state, EQ_SOLVE_BUFFER_LENGTH, expected);
        return 1;
      }
      if (length == StateWordAt(state, EQ_SOLVE_BUFFER_LENGTH) && (data || length == 0) &&
          (!data || SetStatePointer(state, EQ_SOLVE_BUFFER_POINTER, data)))
        return 1;
      MemFree(data);
      SetStateWordAt(state, EQ_SOLVE_BUFFER_LENGTH, 0);
      SetStatePointer(state, EQ_SOLVE_BUFFER_POINTER, nullptr);
      return 0;
    default:
      return ReadColumn(layout, state, extra, data, length);
  }
}

void EquationReleaseBlock(const EquationAppLayout* layout, void* state) {
  if (!layout || !state) return;
  for (uint32_t s = 0; s < EquationSlotCount(layout); ++s) EquationEmptySlot(state, layout->slots + EQ_SLOT_BYTES * s);
  switch (layout->extraKind) {
    case EQ_EXTRA_LIST:
      MemFree(StatePointer(state, layout->extra + 4));
      SetStatePointer(state, layout->extra + 4, nullptr);
      SetStateWordAt(state, layout->extra, 0);
      break;
    case EQ_EXTRA_SOLVE_BUFFER:
      MemFree(StatePointer(state, EQ_SOLVE_BUFFER_POINTER));
      SetStatePointer(state, EQ_SOLVE_BUFFER_POINTER, nullptr);
      SetStateWordAt(state, EQ_SOLVE_BUFFER_LENGTH, 0);
      break;
    case EQ_EXTRA_COLUMNS:
      ClearColumnRefs(layout, state, true);
      for (uint32_t k = 0; k < COLUMN_COUNT; ++k) {
        MemFree(StatePointer(state, layout->extra + 8 * k + 4));
        SetStatePointer(state, layout->extra + 8 * k + 4, nullptr);
        SetStateWordAt(state, layout->extra + 8 * k, 0);
      }
      break;
  }
  if (layout->checkRule == EQ_CHECK_SEQUENCE) {
    MemFree(StatePointer(state, SEQUENCE_CACHE_POINTER));
    SetStatePointer(state, SEQUENCE_CACHE_POINTER, nullptr);
  }
}

void EquationRelease(CAppInstance* instance) {
  if (!instance) return;
  EquationReleaseBlock(EquationLayoutOf(instance), instance->header.state);
}
