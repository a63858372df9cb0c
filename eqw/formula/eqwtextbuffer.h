// The growable UTF-16 buffer of the equation writer: the characters of every text node, the linear
// text form and the serialized form of a tree. Once storage exists a 0 unit follows the last unit,
// so the data is always a zero-terminated string. Nothing is reported when the heap is full: the
// buffer then keeps its text and stays consistent.
#pragma once

#include <cstdint>

struct EqwTextBuffer {
  char16_t* data;     // null until the first growth; capacity + 1 units
  uint32_t length;    // units in use, terminator not counted
  uint32_t capacity;  // units that fit before growing, terminator not counted

  void Init();
  void Free();   // the record must be initialised again before reuse
  void Clear();  // frees and sets all three fields to 0
  void InitFromString(const char16_t* text);
  void InitFromChars(const char16_t* text, uint32_t count);
  void InitCopy(const EqwTextBuffer& other);
  void MoveFrom(EqwTextBuffer* other);

  const char16_t* Data() const;  // never null
  int IsEmpty() const { return length == 0; }
  // The unit at index, clamped to the terminator.
  const char16_t* UnitPointer(uint32_t index) const;
  // The text as a string the caller frees (MemFree); the buffer is left empty. Null only when the
  // heap cannot give even the terminator.
  char16_t* Detach();

  void Reserve(uint32_t n);
  void InsertGap(uint32_t index, uint32_t n);
  void InsertAt(uint32_t index, const char16_t* text, uint32_t count);
  void InsertStringAt(uint32_t index, const char16_t* text);
  void InsertBuffer(uint32_t index, const EqwTextBuffer& other);
  void AppendChars(const char16_t* text, uint32_t count);
  void AppendString(const char16_t* text);
  void AppendRange(const EqwTextBuffer& other, uint32_t start, uint32_t count);
  void AppendBuffer(const EqwTextBuffer& other);
  void AppendUnit(char16_t unit);
  void AppendBytes(const void* bytes, uint32_t n);
  void AppendU32(uint32_t value);
  // count 0xFFFFFFFF (or beyond the end) removes to the end.
  void Erase(uint32_t index, uint32_t count);
  void ShrinkToFit();

  static uint32_t BoundedLength(const char16_t* text, uint32_t count);
};

// Readers of the serialized form walk a pointer to units. Each copies n bytes and advances by
// (n + 1) / 2 units; the caller has checked that the units are there.
void ReadBytes(const char16_t** position, void* out, uint32_t n);
uint32_t ReadU32(const char16_t** position);
// The line other subsystems name for the same reader.
inline uint32_t StreamReadWord(const char16_t** position) { return ReadU32(position); }
