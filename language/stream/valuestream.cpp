#include "language/stream/valuestream.h"

#include <cstddef>
#include <cstring>

#include "core/memory.h"
#include "core/stringutil.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "numbers/bcdcheck.h"
#include "numbers/containers.h"
#include "numbers/matrixvalues.h"
#include "numbers/packed.h"

namespace {

CasArchiveServices g_cas = {};

// Record sizes of the stored form: every reference takes 4 bytes there.
constexpr uint32_t REF_BYTES = 4;
constexpr uint32_t HEAD_BYTES = 4;
constexpr uint32_t REAL_BYTES = 16;
constexpr uint32_t INTEGER_BYTES = 16;
constexpr uint32_t COMPLEX_BYTES = 32;
constexpr uint32_t ERROR_BYTES = 8;
constexpr uint32_t STRING_HEAD_BYTES = 6;  // header, length
constexpr uint32_t MATRIX_HEAD_BYTES = 16;  // header, shape, rows, columns
constexpr uint32_t PACKED_BYTES = 8;
constexpr uint32_t LIST_HEAD_BYTES = 8;    // header, count, reserved
constexpr uint32_t NAME_HEAD_BYTES = 6;    // header, name length, reserved
constexpr uint32_t CALL_HEAD_BYTES = 12;   // header, name reference, entry reference
constexpr uint32_t UNITS_HEAD_BYTES = 10;  // header, value reference, factor byte count, reserved
constexpr uint32_t UNITS_TAIL_BYTES = 2;   // the stored record is two bytes longer than its fields
constexpr uint32_t FUNCTION_HEAD_BYTES = 8;  // header, body reference
constexpr uint32_t CAS_BYTES = 16;         // header, reserved, archive length (then 4 zero bytes)
constexpr uint32_t INTERPRETER_RECORD_BYTES = 8;  // header and one reference, written as absent
constexpr uint32_t UNIT_FACTOR_BYTES = 3;

static_assert(sizeof(BcdReal) == REAL_BYTES && sizeof(IntegerValue) == INTEGER_BYTES);
static_assert(sizeof(BcdComplex) == COMPLEX_BYTES && sizeof(ErrorObject) == ERROR_BYTES);
static_assert(sizeof(CasValue) == CAS_BYTES && sizeof(PackedReal) == PACKED_BYTES);
static_assert(offsetof(StringValue, text) == STRING_HEAD_BYTES && offsetof(NameValue, text) == NAME_HEAD_BYTES);
static_assert(HEAD_BYTES + REF_BYTES == INTERPRETER_RECORD_BYTES);
static_assert(offsetof(MatrixValue, elements) == MATRIX_HEAD_BYTES && offsetof(ListValue, items) == LIST_HEAD_BYTES);

// ---- Little-endian images ----

uint8_t* PutU8(uint8_t* p, uint8_t v) {
  *p = v;
  return p + 1;
}

uint8_t* PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  return p + 2;
}

uint8_t* PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  return p + 4;
}

uint8_t* PutU64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  return p + 8;
}

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint64_t GetU64(const uint8_t* p) { return static_cast<uint64_t>(GetU32(p)) | static_cast<uint64_t>(GetU32(p + 4)) << 32; }

uint8_t* PutHeader(uint8_t* p, const CalcValue* v) {
  p = PutU16(p, v->refCount);
  p = PutU8(p, v->typeByte);
  return PutU8(p, v->count);
}

// A reference is only a mark that a child follows.
uint8_t* PutMark(uint8_t* p, const void* reference) { return PutU32(p, reference ? 1u : 0u); }

uint8_t* PutUnits(uint8_t* p, const char16_t* text, size_t units) {
  for (size_t i = 0; i < units; ++i) p = PutU16(p, text[i]);
  return p;
}

// refCount, type byte, kind, exponent, mantissa: the 16 bytes of a real (and of each complex part).
uint8_t* PutBcd(uint8_t* p, const BcdReal* x) {
  p = PutU16(p, x->refCount);
  p = PutU8(p, x->typeByte);
  p = PutU8(p, static_cast<uint8_t>(x->kind));
  p = PutU32(p, static_cast<uint32_t>(x->exponent));
  return PutU64(p, x->mantissa);
}

void GetBcd(const uint8_t* p, BcdReal* x) {
  x->refCount = GetU16(p);
  x->typeByte = p[2];
  x->kind = static_cast<int8_t>(p[3]);
  x->exponent = static_cast<int32_t>(GetU32(p + 4));
  x->mantissa = GetU64(p + 8);
}

uint32_t EntryNameUnits(const CommandEntry* entry) { return static_cast<uint32_t>(WideLengthSafe(entry->name)); }

// The CAS library throws: nothing it does may leave this layer as an exception.
uint32_t CasArchiveSizeOf(const CasValue* value) {
  if (!g_cas.archiveSize) return 0;
  try {
    return g_cas.archiveSize(value);
  } catch (...) {
    return 0;
  }
}

void CasDestroy(CasValue* value) {
  if (!g_cas.destroyGen) return;
  try {
    g_cas.destroyGen(value);
  } catch (...) {
  }
}

uint32_t FunctionNameCount(const CalcValue* v) {
  return v->count + 1u + ((v->typeByte & FUNCTION_FLAG_VIEW) ? 1u : 0u);
}

// Units of the names of a function definition, terminators included.
size_t FunctionNameUnits(const FunctionValue* f) {
  const char16_t* p = f->names;
  for (uint32_t i = FunctionNameCount(&f->head); i > 0; --i) p += WideLength(p) + 1;
  return static_cast<size_t>(p - f->names);
}

uint8_t* WriteCas(const CasValue* c, uint8_t* p) {
  // The length must be the one the buffer was sized with; an archive that does not come out at
  // that length is written as zeros, which no restorer takes for an expression.
  uint32_t length = CasArchiveSizeOf(c);
  p = PutHeader(p, &c->head);
  p = PutU32(p, c->reserved);
  p = PutU32(p, length);
  p = PutU32(p, 0);
  uint32_t size = 0;
  uint8_t* archive = nullptr;
  if (length && SaveGenToBuffer(c, &size, &archive) == 2 && size == length) {
    std::memcpy(p, archive, length);
  } else if (length) {
    std::memset(p, 0, length);
  }
  MemFree(archive);
  return p + length;
}

// ---- Reading ----

struct Reader {
  const uint8_t* at;
  uint32_t left;
  uint8_t error;  // the failure's code: 55 unreadable, 38 out of memory
};

bool Fail(Reader& r, uint8_t code = ERROR_INVALID_OBJECT) {
  r.error = code;
  return false;
}

// The n bytes at the reader's position, consumed; null when fewer remain.
const uint8_t* Take(Reader& r, uint64_t n) {
  if (n > r.left) return nullptr;
  const uint8_t* bytes = r.at;
  r.at += n;
  r.left -= static_cast<uint32_t>(n);
  return bytes;
}

// A new block for a record read from the stream: zeroed, count 0, the stored type byte with the
// heap flag, the stored count byte.
CalcValue* NewRecord(Reader& r, size_t bytes, const uint8_t* stored) {
  auto* v = static_cast<CalcValue*>(ValueAlloc(bytes));
  if (!v) {
    Fail(r, ERROR_INSUFFICIENT_MEMORY);
    return nullptr;
  }
  std::memset(v, 0, bytes);
  v->refCount = 0;
  v->typeByte = static_cast<uint8_t>(stored[2] | VALUE_HEAP_FLAG);
  v->count = stored[3];
  return v;
}

bool ReadValue(Reader& r, uint32_t depth, CalcValue** out);

// Reads one child into *slot (which holds the empty value or null until then) and holds it. A null
// marker leaves the slot as it is.
bool ReadChild(Reader& r, uint32_t depth, CalcValue** slot) {
  CalcValue* child = nullptr;
  if (!ReadValue(r, depth + 1, &child)) return false;
  if (child) {
    ValueAddRef(child);
    *slot = child;
  }
  return true;
}

// The partial value goes; its unread slots hold the empty value, so destroying it is safe.
bool DropAndFail(CalcValue* partial) {
  ValueDestroyIfUnused(partial);
  return false;
}

// Kind, exponent and digits of a stored real: the engine computes only with well-formed ones.
bool StoredRealWellFormed(const uint8_t* rec) {
  BcdReal x;
  GetBcd(rec, &x);
  return BcdIsWellFormed(&x);
}

bool ReadReal(Reader& r, CalcValue** out) {
  const uint8_t* rec = Take(r, REAL_BYTES);
  if (!rec || !StoredRealWellFormed(rec)) return Fail(r);
  CalcValue* v = NewRecord(r, REAL_BYTES, rec);
  if (!v) return false;
  BcdReal* x = AsReal(v);
  uint8_t typeByte = v->typeByte;
  GetBcd(rec, x);
  x->refCount = 0;
  x->typeByte = typeByte;
  *out = v;
  return true;
}

bool ReadInteger(Reader& r, CalcValue** out) {
  const uint8_t* rec = Take(r, INTEGER_BYTES);
  if (!rec) return Fail(r);
  CalcValue* v = NewRecord(r, INTEGER_BYTES, rec);
  if (!v) return false;
  AsInteger(v)->reserved = GetU32(rec + 4);
  AsInteger(v)->bits = GetU64(rec + 8);
  *out = v;
  return true;
}

bool ReadComplex(Reader& r, CalcValue** out) {
  const uint8_t* rec = Take(r, COMPLEX_BYTES);
  if (!rec || !StoredRealWellFormed(rec) || !StoredRealWellFormed(rec + REAL_BYTES)) return Fail(r);
  CalcValue* v = NewRecord(r, COMPLEX_BYTES, rec);
  if (!v) return false;
  BcdComplex* z = AsComplex(v);
  uint8_t typeByte = v->typeByte;
  GetBcd(rec, &z->re);
  GetBcd(rec + REAL_BYTES, &z->im);
  z->re.refCount = 0;
  z->re.typeByte = typeByte;
  *out = v;
  return true;
}

bool ReadString(Reader& r, CalcValue** out) {
  if (r.left < STRING_HEAD_BYTES) return Fail(r);
  uint32_t n = GetU16(r.at + 4);
  const uint8_t* rec = Take(r, 2ull * n + 8);
  if (!rec) return Fail(r);
  if (GetU16(rec + STRING_HEAD_BYTES + 2 * n) != 0) return Fail(r);  // the zero unit after the text
  CalcValue* v = NewRecord(r, 2u * n + 8, rec);
  if (!v) return false;
  StringValue* s = AsString(v);
  s->length = static_cast<uint16_t>(n);
  for (uint32_t i = 0; i < n; ++i) s->text[i] = GetU16(rec + STRING_HEAD_BYTES + 2 * i);
  s->text[n] = 0;
  *out = v;
  return true;
}

bool ReadMatrix(Reader& r, CalcValue** out) {
  if (r.left < MATRIX_HEAD_BYTES) return Fail(r);
  const uint8_t* head = r.at;
  uint32_t shape = GetU32(head + 4);
  uint32_t rows = GetU32(head + 8);
  uint32_t columns = GetU32(head + 12);
  // A vector is one row; nothing else reads a matrix with an empty dimension.
  if (rows == 0 || columns == 0) return Fail(r);
  if (shape != MATRIX_SHAPE_MATRIX && !(shape == MATRIX_SHAPE_VECTOR && rows == 1)) return Fail(r);
  uint64_t words = static_cast<uint64_t>(rows) * columns * ((head[2] & MATRIX_FLAG_COMPLEX) ? 2u : 1u);
  // rows × columns < 2^64 and the length left is below 2^32, so the test cannot overflow.
  if (words > (r.left - MATRIX_HEAD_BYTES) / PACKED_BYTES) return Fail(r);
  const uint8_t* rec = Take(r, MATRIX_HEAD_BYTES + words * PACKED_BYTES);
  CalcValue* v = NewRecord(r, MATRIX_HEAD_BYTES + words * PACKED_BYTES, rec);
  if (!v) return false;
  MatrixValue* m = reinterpret_cast<MatrixValue*>(v);
  m->shape = shape;
  m->rows = rows;
  m->columns = columns;
  for (uint64_t i = 0; i < words; ++i) {
    m->elements[i] = PackedRealFromBytes(rec + MATRIX_HEAD_BYTES + PACKED_BYTES * i);
    if (!PackedWellFormed(m->elements[i].word)) {
      ValueDestroyIfUnused(v);
      return Fail(r);
    }
  }
  *out = v;
  return true;
}

bool ReadError(Reader& r, CalcValue** out) {
  const uint8_t* rec = Take(r, ERROR_BYTES);
  if (!rec) return Fail(r);
  if (rec[3] >= ERROR_CODE_COUNT) return Fail(r);  // no such error
  CalcValue* v = NewRecord(r, ERROR_BYTES, rec);
  if (!v) return false;
  AsError(v)->level = static_cast<int32_t>(GetU32(rec + 4));
  *out = v;
  return true;
}

// Lists and statement blocks: the head, then the items from the last down to the initial one.
bool ReadItems(Reader& r, uint32_t depth, CalcValue** out) {
  if (r.left < LIST_HEAD_BYTES) return Fail(r);
  uint32_t count = GetU16(r.at + 4);
  if (count > static_cast<uint32_t>(LIST_MAX_ITEMS)) return Fail(r);
  const uint8_t* rec = Take(r, LIST_HEAD_BYTES + REF_BYTES * count);
  if (!rec) return Fail(r);
  CalcValue* v = NewRecord(r, offsetof(ListValue, items) + sizeof(CalcValue*) * (count ? count : 1), rec);
  if (!v) return false;
  ListValue* list = AsList(v);
  list->itemCount = static_cast<uint16_t>(count);
  list->reserved = GetU16(rec + 6);
  for (uint32_t i = 0; i < count; ++i) list->items[i] = EmptyValue();
  for (uint32_t i = count; i-- > 0;) {
    if (GetU32(rec + LIST_HEAD_BYTES + REF_BYTES * i) == 0) continue;
    if (!ReadChild(r, depth, &list->items[i])) return DropAndFail(v);
  }
  *out = v;
  return true;
}

bool ReadName(Reader& r, CalcValue** out) {
  if (r.left < NAME_HEAD_BYTES) return Fail(r);
  uint32_t q = r.at[3];
  uint32_t n = r.at[4];
  uint32_t units = q + 1 + n + 1;
  const uint8_t* rec = Take(r, NAME_HEAD_BYTES + 2ull * units);
  if (!rec) return Fail(r);
  const uint8_t* text = rec + NAME_HEAD_BYTES;
  if (GetU16(text + 2 * q) != 0 || GetU16(text + 2 * (q + 1 + n)) != 0) return Fail(r);
  CalcValue* v = NewRecord(r, NAME_HEAD_BYTES + 2u * units, rec);
  if (!v) return false;
  auto* name = reinterpret_cast<NameValue*>(v);
  name->nameLength = static_cast<uint8_t>(n);
  name->reserved = rec[5];
  for (uint32_t i = 0; i < units; ++i) name->text[i] = GetU16(text + 2 * i);
  *out = v;
  return true;
}

bool SameText(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// A built-in entry of that name: the entry of exactly that name (the writer wrote it so), else the
// command table's entry as name lookup finds it. Null when none.
const CommandEntry* FindEntryByName(const char16_t* name) {
  for (const CommandEntry& e : BuiltinEntries())
    if (e.name && e.name[0] && SameText(e.name, name)) return &e;
  return FindCommandEntry(name, CommandTable());
}

// The zero-terminated entry name after a call node's name value.
bool ReadEntryName(Reader& r, const CommandEntry** entry) {
  char16_t name[VALUE_STREAM_ENTRY_NAME_MAX + 1];
  uint32_t n = 0;
  for (;;) {
    const uint8_t* unit = Take(r, 2);
    if (!unit) return Fail(r);
    char16_t c = GetU16(unit);
    if (c == 0) break;
    if (n == VALUE_STREAM_ENTRY_NAME_MAX) return Fail(r);
    name[n++] = c;
  }
  name[n] = 0;
  *entry = n ? FindEntryByName(name) : nullptr;
  return *entry ? true : Fail(r);
}

// The head, the name value when marked, the entry's name when marked, then the arguments from the
// last down to the initial one.
bool ReadCall(Reader& r, uint32_t depth, CalcValue** out) {
  if (r.left < HEAD_BYTES) return Fail(r);
  uint32_t count = r.at[3];
  bool store = (r.at[2] & CALL_FLAG_STORE) != 0;
  const uint8_t* rec = Take(r, CALL_HEAD_BYTES + REF_BYTES * count);
  if (!rec) return Fail(r);
  uint32_t slots = count + (store ? 1u : 0u);
  CalcValue* v = NewRecord(r, offsetof(CallNodeValue, args) + sizeof(CalcValue*) * (slots ? slots : 1), rec);
  if (!v) return false;
  CallNodeValue* call = AsCall(v);
  call->name = nullptr;
  call->entry = nullptr;
  for (uint32_t i = 0; i < count; ++i) call->args[i] = EmptyValue();
  if (store) call->args[count] = nullptr;  // the value to store arrives at run time
  if (GetU32(rec + 4) != 0) {
    if (!ReadChild(r, depth, &call->name)) return DropAndFail(v);
    if (call->name && ValueTypeOf(call->name) != VALUE_NAME) {
      Fail(r);
      return DropAndFail(v);
    }
  }
  if (GetU32(rec + 8) != 0) {
    const CommandEntry* entry = nullptr;
    if (!ReadEntryName(r, &entry)) return DropAndFail(v);
    if (count < entry->minArgs || count > entry->maxArgs) {
      Fail(r);
      return DropAndFail(v);
    }
    call->entry = entry;
  }
  for (uint32_t i = count; i-- > 0;) {
    if (GetU32(rec + CALL_HEAD_BYTES + REF_BYTES * i) == 0) continue;
    if (!ReadChild(r, depth, &call->args[i])) return DropAndFail(v);
  }
  *out = v;
  return true;
}

bool ReadUnits(Reader& r, uint32_t depth, CalcValue** out) {
  if (r.left < UNITS_HEAD_BYTES) return Fail(r);
  uint32_t c = r.at[3];
  uint32_t b = r.at[8];
  if (b % UNIT_FACTOR_BYTES != 0) return Fail(r);
  const uint8_t* rec = Take(r, 2ull * c + b + UNITS_HEAD_BYTES + 2 + UNITS_TAIL_BYTES);
  if (!rec) return Fail(r);
  const uint8_t* text = rec + UNITS_HEAD_BYTES;
  if (GetU16(text + 2 * c) != 0) return Fail(r);
  CalcValue* v = NewRecord(r, offsetof(UnitValue, text) + 2u * (c + 1) + b, rec);
  if (!v) return false;
  auto* u = reinterpret_cast<UnitValue*>(v);
  u->value = EmptyValue();
  u->factorBytes = static_cast<uint8_t>(b);
  u->reserved = rec[9];
  for (uint32_t i = 0; i <= c; ++i) u->text[i] = GetU16(text + 2 * i);
  std::memcpy(u->text + c + 1, text + 2 * (c + 1), b);
  if (GetU32(rec + 4) != 0) {
    if (!ReadChild(r, depth, &u->value)) return DropAndFail(v);
    if (ValueTypeOf(u->value) == VALUE_UNITS) {  // units never carry units
      Fail(r);
      return DropAndFail(v);
    }
  }
  *out = v;
  return true;
}

bool ReadFunction(Reader& r, uint32_t depth, CalcValue** out) {
  if (r.left < FUNCTION_HEAD_BYTES) return Fail(r);
  // The record ends after its last name: the function's, the parameters', the view text.
  const uint8_t* start = r.at;
  uint32_t names = start[3] + 1u + ((start[2] & FUNCTION_FLAG_VIEW) ? 1u : 0u);
  uint32_t end = FUNCTION_HEAD_BYTES;
  for (uint32_t k = 0; k < names; ++k) {
    for (;;) {
      if (r.left - end < 2) return Fail(r);
      end += 2;
      if (GetU16(start + end - 2) == 0) break;
    }
  }
  const uint8_t* rec = Take(r, end);
  uint32_t units = (end - FUNCTION_HEAD_BYTES) / 2;
  CalcValue* v = NewRecord(r, offsetof(FunctionValue, names) + 2u * units, rec);
  if (!v) return false;
  auto* f = reinterpret_cast<FunctionValue*>(v);
  f->body = EmptyValue();
  for (uint32_t i = 0; i < units; ++i) f->names[i] = GetU16(rec + FUNCTION_HEAD_BYTES + 2 * i);
  if (GetU32(rec + 4) != 0 && !ReadChild(r, depth, &f->body)) return DropAndFail(v);
  *out = v;
  return true;
}

bool ReadCas(Reader& r, CalcValue** out) {
  if (r.left < CAS_BYTES) return Fail(r);
  uint32_t length = GetU32(r.at + 8);
  if (length > r.left - CAS_BYTES || !g_cas.restoreGenFromBuffer) return Fail(r);
  const uint8_t* rec = Take(r, CAS_BYTES + static_cast<uint64_t>(length));
  // Until the expression is restored the block is a plain record: freeing it must not reach the
  // CAS library.
  CalcValue* v = NewRecord(r, CAS_BYTES, rec);
  if (!v) return false;
  uint8_t typeByte = v->typeByte;
  v->typeByte = VALUE_REAL | VALUE_HEAP_FLAG;
  uint64_t gen = 0;
  int restored = 0;
  try {
    restored = g_cas.restoreGenFromBuffer(rec + CAS_BYTES, length, &gen);
  } catch (...) {
    restored = 0;
  }
  if (restored != 1) {
    Fail(r);
    return DropAndFail(v);
  }
  auto* c = reinterpret_cast<CasValue*>(v);
  c->head.typeByte = typeByte;
  c->reserved = GetU32(rec + 4);
  c->gen = gen;  // the length word is now the expression
  *out = v;
  return true;
}

bool ReadValue(Reader& r, uint32_t depth, CalcValue** out) {
  *out = nullptr;
  if (depth > VALUE_STREAM_MAX_DEPTH) return Fail(r);
  if (r.left == REF_BYTES && GetU32(r.at) == VALUE_STREAM_NULL_MARKER) {
    Take(r, REF_BYTES);
    return true;
  }
  if (r.left < HEAD_BYTES) return Fail(r);
  switch (r.at[2] & VALUE_TYPE_MASK) {
    case VALUE_REAL:
      return ReadReal(r, out);
    case VALUE_INTEGER:
      return ReadInteger(r, out);
    case VALUE_STRING:
      return ReadString(r, out);
    case VALUE_COMPLEX:
      return ReadComplex(r, out);
    case VALUE_MATRIX:
      return ReadMatrix(r, out);
    case VALUE_ERROR:
      return ReadError(r, out);
    case VALUE_LIST:
    case VALUE_BLOCK:
      return ReadItems(r, depth, out);
    case VALUE_NAME:
      return ReadName(r, out);
    case VALUE_CALL:
      return ReadCall(r, depth, out);
    case VALUE_UNITS:
      return ReadUnits(r, depth, out);
    case VALUE_FUNCTION:
      return ReadFunction(r, depth, out);
    case VALUE_CAS:
      return ReadCas(r, out);
    default:  // the interpreter's own records never travel; 15 is no type
      return Fail(r);
  }
}

const ValueLanguageServices kValueServices = {EntryNameUnits, CasArchiveSizeOf, CasDestroy, WriteValueToStream};

struct InstallOnLink {
  InstallOnLink() { InstallValueStreamServices(); }
};
const InstallOnLink g_installOnLink;

}  // namespace

void InstallValueStreamServices() { SetValueLanguageServices(&kValueServices); }

void SetCasArchiveServices(const CasArchiveServices* services) { g_cas = services ? *services : CasArchiveServices{}; }

const CasArchiveServices& CurrentCasArchiveServices() { return g_cas; }

int SaveGenToBuffer(const CasValue* value, uint32_t* sizeOut, uint8_t** bufferOut) {
  *sizeOut = 0;
  *bufferOut = nullptr;
  if (!value || !g_cas.saveGenToBuffer) return 0;
  uint32_t size = 0;
  uint8_t* buffer = nullptr;
  int result = 0;
  try {
    result = g_cas.saveGenToBuffer(value, &size, &buffer);
  } catch (...) {
    result = 0;
  }
  if (result != 2 || !buffer || size == 0) {
    MemFree(buffer);
    return 0;
  }
  *sizeOut = size;
  *bufferOut = buffer;
  return 2;
}

uint8_t* WriteValueToStream(const CalcValue* value, uint8_t* p) {
  if (!value) return p;
  switch (ValueTypeOf(value)) {
    case VALUE_REAL:
      return PutBcd(p, AsReal(value));
    case VALUE_INTEGER:
      p = PutHeader(p, value);
      p = PutU32(p, AsInteger(value)->reserved);
      return PutU64(p, AsInteger(value)->bits);
    case VALUE_STRING: {
      const StringValue* s = AsString(value);
      p = PutHeader(p, value);
      p = PutU16(p, s->length);
      p = PutUnits(p, s->text, s->length);
      return PutU16(p, 0);
    }
    case VALUE_COMPLEX:
      p = PutBcd(p, &AsComplex(value)->re);
      return PutBcd(p, &AsComplex(value)->im);
    case VALUE_MATRIX: {
      auto* m = reinterpret_cast<const MatrixValue*>(value);
      p = PutHeader(p, value);
      p = PutU32(p, m->shape);
      p = PutU32(p, m->rows);
      p = PutU32(p, m->columns);
      uint64_t words = static_cast<uint64_t>(m->rows) * m->columns * ((value->typeByte & MATRIX_FLAG_COMPLEX) ? 2u : 1u);
      for (uint64_t i = 0; i < words; ++i, p += PACKED_BYTES) PackedRealToBytes(m->elements[i], p);
      return p;
    }
    case VALUE_ERROR:
      p = PutHeader(p, value);
      return PutU32(p, static_cast<uint32_t>(AsError(value)->level));
    case VALUE_LIST:
    case VALUE_BLOCK: {
      const ListValue* list = AsList(value);
      p = PutHeader(p, value);
      p = PutU16(p, list->itemCount);
      p = PutU16(p, list->reserved);
      for (uint32_t i = 0; i < list->itemCount; ++i) p = PutMark(p, list->items[i]);
      for (uint32_t i = list->itemCount; i-- > 0;) p = WriteValueToStream(list->items[i], p);
      return p;
    }
    case VALUE_NAME: {
      const NameValue* name = AsName(value);
      p = PutHeader(p, value);
      p = PutU8(p, name->nameLength);
      p = PutU8(p, name->reserved & ~NAME_FLAG_APP_TOKEN);
      return PutUnits(p, name->text, value->count + 1u + name->nameLength + 1u);
    }
    case VALUE_CALL: {
      const CallNodeValue* call = AsCall(value);
      p = PutHeader(p, value);
      p = PutMark(p, call->name);
      p = PutMark(p, call->entry);
      for (uint32_t i = 0; i < value->count; ++i) p = PutMark(p, call->args[i]);
      p = WriteValueToStream(call->name, p);
      if (call->entry) {
        p = PutUnits(p, call->entry->name, EntryNameUnits(call->entry));
        p = PutU16(p, 0);
      }
      for (uint32_t i = value->count; i-- > 0;) p = WriteValueToStream(call->args[i], p);
      return p;
    }
    case VALUE_UNITS: {
      const UnitValue* u = AsUnits(value);
      p = PutHeader(p, value);
      p = PutMark(p, u->value);
      p = PutU8(p, u->factorBytes);
      p = PutU8(p, u->reserved);
      p = PutUnits(p, u->text, value->count + 1u);
      std::memcpy(p, UnitFactors(value), u->factorBytes);
      p += u->factorBytes;
      p = PutU16(p, 0);
      return WriteValueToStream(u->value, p);
    }
    case VALUE_FUNCTION: {
      const FunctionValue* f = AsFunction(value);
      p = PutHeader(p, value);
      p = PutMark(p, f->body);
      p = PutUnits(p, f->names, FunctionNameUnits(f));
      return WriteValueToStream(f->body, p);
    }
    case VALUE_LIST_MAPPING:
    case VALUE_CONTINUATION:
      // Interpreter records: their size is counted, their reference is written as absent.
      p = PutHeader(p, value);
      return PutU32(p, 0);
    case VALUE_CAS:
      return WriteCas(reinterpret_cast<const CasValue*>(value), p);
    default:
      return p;
  }
}

CalcValue* ReadValueFromStream(uint32_t* remaining, const uint8_t** position) {
  if (!remaining || !position || !*position) return MakeError(ERROR_INVALID_OBJECT);
  Reader r{*position, *remaining, ERROR_INVALID_OBJECT};
  CalcValue* v = nullptr;
  if (!ReadValue(r, 1, &v)) return MakeError(r.error);
  *position = r.at;
  *remaining = r.left;
  return v;
}

CalcValue* ValueFromImage(const void* image, uint32_t bytes) {
  const uint8_t* at = static_cast<const uint8_t*>(image);
  CalcValue* v = ReadValueFromStream(&bytes, &at);
  if (v && ValueIsError(v) && !ValueIsHeap(v)) return nullptr;  // the reader's failure
  return v;
}
