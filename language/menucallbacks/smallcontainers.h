// Small containers of the choosers' views: an array of fixed records, a text with a 16-bit value,
// a resizable pointer array and the empty operation (their sorts compare with CompareIntegers).
#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "core/memory.h"

// count records in one heap block, each made on creation, copied one by one and destroyed one by
// one before the block goes. A block that cannot be had leaves the array empty.
template <class Record>
class FixedRecordArray {
 public:
  explicit FixedRecordArray(int32_t count) { Make(count, nullptr); }
  FixedRecordArray(const FixedRecordArray& other) { Make(other.count_, other.records_); }
  FixedRecordArray& operator=(const FixedRecordArray& other) {
    if (this != &other) {
      Destroy();
      Make(other.count_, other.records_);
    }
    return *this;
  }
  ~FixedRecordArray() { Destroy(); }

  int32_t Count() const { return count_; }
  Record& operator[](int32_t i) { return records_[i]; }
  const Record& operator[](int32_t i) const { return records_[i]; }

 private:
  void Make(int32_t count, const Record* from) {
    count_ = 0;
    records_ = count > 0 ? static_cast<Record*>(MemAlloc(size_t(count) * sizeof(Record))) : nullptr;
    if (!records_) return;
    for (; count_ < count; ++count_) {
      if (from)
        new (&records_[count_]) Record(from[count_]);
      else
        new (&records_[count_]) Record();
    }
  }
  void Destroy() {
    for (int32_t i = 0; i < count_; ++i) records_[i].~Record();
    MemFree(records_);
    records_ = nullptr;
    count_ = 0;
  }

  int32_t count_ = 0;
  Record* records_ = nullptr;
};

// A text and a 16-bit value; a null text is held as the empty text.
struct TextValuePair {
  TextValuePair(const char16_t* text = nullptr, uint16_t value = 0) : text(text ? text : u""), value(value) {}
  std::u16string text;
  uint16_t value;
};

// A count of entries and their storage.
struct PointerArray {
  int32_t count = 0;
  void** items = nullptr;
};
// The storage resized to count entries (MemRealloc; new entries null) and then the count set: 1.
// When the storage cannot grow, the entries and the count stay as they were: 0.
int32_t ResizePointerArray(PointerArray* array, int32_t count);

// The operation that does nothing.
void EmptyOperation();
