// Value objects: the 4-byte header every datum of the language starts with, the records of each
// type, the reference rules, the small-block pools and the user-memory budget.
#pragma once

#include <cstddef>
#include <cstdint>

#include "numbers/packed.h"

struct CommandEntry;  // the built-in command table's record, owned by the language

// Type codes: the low four bits of the type byte.
enum ValueType : uint8_t {
  VALUE_REAL = 0,
  VALUE_INTEGER = 1,
  VALUE_STRING = 2,
  VALUE_COMPLEX = 3,
  VALUE_MATRIX = 4,
  VALUE_ERROR = 5,
  VALUE_LIST = 6,
  VALUE_NAME = 7,
  VALUE_CALL = 8,
  VALUE_UNITS = 9,
  VALUE_BLOCK = 10,
  VALUE_FUNCTION = 11,
  VALUE_LIST_MAPPING = 12,
  VALUE_CONTINUATION = 13,
  VALUE_CAS = 14,
};

constexpr uint8_t VALUE_TYPE_MASK = 0x0F;
constexpr uint8_t VALUE_HEAP_FLAG = 0x10;
constexpr uint8_t VALUE_FLAGS_MASK = 0xE0;
constexpr uint8_t REAL_FLAG_DMS = 0x20;      // real shown in degree-minute-second form
constexpr uint8_t MATRIX_FLAG_COMPLEX = 0x80;
constexpr uint16_t VALUE_REF_SATURATED = 0xFFFF;  // a value held this often is never freed

// The header at the start of every value.
struct CalcValue {
  uint16_t refCount;
  uint8_t typeByte;
  uint8_t count;  // count or subtype, per type
};
static_assert(sizeof(CalcValue) == 4);

inline uint8_t ValueTypeOf(const CalcValue* v) { return v->typeByte & VALUE_TYPE_MASK; }
inline bool ValueIsHeap(const CalcValue* v) { return (v->typeByte & VALUE_HEAP_FLAG) != 0; }

// Type 1: byte 3 is the width (1 … 64, or −1 … −63 for a signed integer), type flags the base code.
struct IntegerValue {
  CalcValue head;
  uint32_t reserved;
  uint64_t bits;  // two's complement, masked to the width
};
static_assert(sizeof(IntegerValue) == 16);

// Type 2: length n, then n UTF-16 units and a zero unit.
struct StringValue {
  CalcValue head;
  uint16_t length;
  char16_t text[1];
};
static_assert(offsetof(StringValue, text) == 6);

// Type 4: shape word (1 vector, 2 matrix), rows, columns, then the packed elements in row order.
struct MatrixValue {
  CalcValue head;
  uint32_t shape;
  uint32_t rows;
  uint32_t columns;
  PackedReal elements[1];  // real then imaginary for a complex matrix
};
static_assert(offsetof(MatrixValue, elements) == 16);

// Types 6 and 10: item count, two reserved bytes, then one owned reference per item.
struct ListValue {
  CalcValue head;
  uint16_t itemCount;
  uint16_t reserved;
  CalcValue* items[1];
};
static_assert(offsetof(ListValue, items) == 8);

// Type 7: byte 3 the qualifier length q; the name length n; then qualifier, 0, name, 0.
struct NameValue {
  CalcValue head;
  uint8_t nameLength;
  uint8_t reserved;
  char16_t text[1];
};
static_assert(offsetof(NameValue, text) == 6);

// Type 8: byte 3 the argument count; a late-bound name or null; the entry or null; the arguments.
struct CallNodeValue {
  CalcValue head;
  CalcValue* name;
  const CommandEntry* entry;
  CalcValue* args[1];
};

constexpr uint8_t CALL_FLAG_STORE = 0x20;  // one spare argument slot receives the value to store

// Type 9: byte 3 the unit text length c; the number; b = 3 × factors; the text, 0; the factors.
struct UnitValue {
  CalcValue head;
  CalcValue* value;
  uint8_t factorBytes;
  uint8_t reserved;
  char16_t text[1];  // c units and a zero unit, then factorBytes signed bytes
};

// Type 11: byte 3 the parameter count k; the body; then k + 1 names (one more with flag 0x80).
struct FunctionValue {
  CalcValue head;
  CalcValue* body;
  char16_t names[1];
};
constexpr uint8_t FUNCTION_FLAG_VIEW = 0x80;

// Type 12: lives only inside an interpreter frame.
struct ListMappingValue {
  CalcValue head;
  CalcValue* call;
  uint16_t nextIndex;
  uint16_t itemCount;
  CalcValue* results;
};

// Type 13: the value the interpreter evaluates next.
struct ContinuationValue {
  CalcValue head;
  CalcValue* next;
};

// Type 14: a reserved word, then the CAS library's value.
struct CasValue {
  CalcValue head;
  uint32_t reserved;
  uint64_t gen;
};
static_assert(sizeof(CasValue) == 16);

// What the language layer knows about its own values: the value layer reaches call-node entries,
// CAS expressions and the value stream only through these. A null member counts as absent.
struct ValueLanguageServices {
  uint32_t (*entryNameUnits)(const CommandEntry* entry);    // length of the command's name
  uint32_t (*casArchiveSize)(const CasValue* value);         // archive bytes of the expression
  void (*casDestroy)(CasValue* value);                       // releases the CAS library's value
  uint8_t* (*writeValueToStream)(const CalcValue* value, uint8_t* position);
};
void SetValueLanguageServices(const ValueLanguageServices* services);

// The empty value: the constant real 0. It fills unused list slots; releasing it changes nothing.
CalcValue* EmptyValue();

// Allocation. Values of at most 16 bytes come from the eight 16-byte pools while a block is free.
void* ValueAlloc(size_t size);
void ValueInitHeader(CalcValue* value, uint8_t type);

// Reference rules. Constants (no heap flag) are never counted: both return 1 for them.
uint16_t ValueAddRef(CalcValue* value);
uint16_t ValueDecRef(CalcValue* value);
void ValueRelease(CalcValue* value);
void ValueDestroyIfUnused(CalcValue* value);

// Holders of one value pointer.
void AssignValueRef(CalcValue** holder, CalcValue* value);
void ValueSlotSet(CalcValue** holder, CalcValue* value);
void ValueSlotCopy(CalcValue** dst, CalcValue* const* src);
void ValueSlotRelease(CalcValue** holder);

// The run-time command entries of name lookup: zeroed blocks from the pool of 8 or the heap. The
// device's entries are 64 bytes; with this host's 8-byte pointers an entry needs more, so a block is
// RUNTIME_ENTRY_BYTES long (stored sizes still count the device's 64).
constexpr size_t RUNTIME_ENTRY_BYTES = 96;
void* Alloc64();
void Free64(void* block);

// Stored size in bytes (the device's form, with 4-byte references), children included.
uint32_t ValueStorageSize(const CalcValue* value);

// Deep copy with count 0; types above 11 give the constant "Invalid input", a failed allocation
// the constant "Insufficient memory".
CalcValue* ValueCopy(const CalcValue* value);

// The value's stream in a new heap buffer: 2 on success; 0 with size 0 and a null buffer when the
// buffer cannot be had.
int ValueSerialize(const CalcValue* value, uint32_t* sizeOut, uint8_t** bufferOut);

// Replaces each occurrence of value inside container by a deep copy, so storing value there
// cannot make a cycle.
CalcValue* ValueUnshareSelf(CalcValue* container, CalcValue* value);

// True when v (the same object) is tree or occurs inside it.
bool ValueContains(const CalcValue* tree, const CalcValue* v);

// User memory: 256 KiB less everything stored, never below 0. Each owner of user data (home
// matrices and lists, history, notes, programs, apps) adds a source that reports its bytes.
constexpr uint32_t USER_MEMORY_BYTES = 262144;
using UserMemorySource = uint64_t (*)();
void AddUserMemorySource(UserMemorySource source);
void RemoveUserMemorySource(UserMemorySource source);
uint32_t FreeUserMemory();

// Pool and heap accounting, for leak checks.
struct ValuePoolCounts {
  uint32_t pool16InUse;   // 16-byte blocks handed out
  uint32_t pool64InUse;   // 64-byte blocks handed out
  uint32_t heapValues;    // value blocks that came from the heap and are still live
  uint32_t heap64;        // 64-byte requests served by the heap and still live
  uint64_t heapRequests;  // heap allocations made by this layer since start
};
ValuePoolCounts GetValuePoolCounts();
bool ValueInPool16(const void* block);
bool ValueInPool64(const void* block);
