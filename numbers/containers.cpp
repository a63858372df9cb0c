/*
 * Builds and edits the heap records behind calculator values, each starting with a common header
 * that the rest of the code sees as a CalcValue. Constructors check the size, allocate, write the
 * header with a reference count of 0, then fill the payload, so a new value belongs to nobody
 * until something such as a list slot adds a reference. Failure is reported in two ways, as an
 * error constant or as null, so callers must test for the one their constructor uses. Integers
 * pass through one masking step whether created or changed, which keeps the stored bits consistent
 * with the width in the header.
 */
#include "numbers/containers.h"

#include <cstring>

#include "core/memory.h"
#include "numbers/errorobject.h"

namespace {

constexpr char16_t QUOTE = 34;

uint32_t UnitCount(const char16_t* text) {
  uint32_t n = 0;
  while (text[n]) ++n;
  return n;
}

size_t ListBytes(uint32_t count) { return offsetof(ListValue, items) + sizeof(CalcValue*) * count; }

// A list record of count slots, not yet filled; null when no memory.
ListValue* AllocList(uint32_t count) {
  auto* list = static_cast<ListValue*>(ValueAlloc(ListBytes(count)));
  if (!list) return nullptr;
  ValueInitHeader(&list->head, VALUE_LIST);
  list->head.count = 0;
  list->itemCount = static_cast<uint16_t>(count);
  list->reserved = 0;
  return list;
}

// Expects a width already clamped by IntegerClampWidth. For value 0xFF, width 8 keeps 255, while
// width -8 finds bit 7 set and fills the upper bits, giving -1.
uint64_t MaskToWidth(uint64_t value, int32_t width) {
  uint32_t bits = static_cast<uint32_t>(width < 0 ? -width : width);
  // Shifting a 64-bit one by 64 is undefined, so full width leaves before the mask is built.
  if (bits >= 64) return value;
  uint64_t mask = (uint64_t{1} << bits) - 1;
  value &= mask;
  // A signed integer whose top bit within its width is set is negative: fill the bits above.
  if (width < 0 && (value >> (bits - 1)) & 1) value |= ~mask;
  return value;
}

}  // namespace

// ---- Strings ----

CalcValue* NewString(uint32_t n) {
  if (n > STRING_MAX_UNITS) return ErrorConstant(ERROR_INSUFFICIENT_MEMORY);
  auto* s = static_cast<StringValue*>(ValueAlloc(2u * n + 8));
  if (!s) return ErrorConstant(ERROR_INSUFFICIENT_MEMORY);
  ValueInitHeader(&s->head, VALUE_STRING);
  s->head.count = 0;
  s->length = static_cast<uint16_t>(n);
  s->text[n] = 0;
  return &s->head;
}

CalcValue* NewStringFromTextN(const char16_t* text, int32_t count, bool unescape) {
  if (count > static_cast<int32_t>(STRING_MAX_UNITS)) return nullptr;
  uint32_t limit = count < 0 ? UINT32_MAX : static_cast<uint32_t>(count);
  if (!text) limit = 0;
  // First pass: the source units used and the length they make.
  uint32_t used = 0, length = 0;
  // The text a""b uses 4 source units and makes a length of 3. A quotation mark whose partner lies
  // beyond the limit counts as a single unit.
  while (used < limit && text[used]) {
    if (unescape && text[used] == QUOTE && used + 1 < limit && text[used + 1] == QUOTE) ++used;
    ++used;
    ++length;
  }
  if (length > STRING_MAX_UNITS) return nullptr;
  auto* s = static_cast<StringValue*>(ValueAlloc(2u * length + 8));
  if (!s) return nullptr;
  ValueInitHeader(&s->head, VALUE_STRING);
  s->head.count = 0;
  s->length = static_cast<uint16_t>(length);
  uint32_t out = 0;
  // This pass must pair quotation marks exactly as the counting pass did, or it would write a
  // different number of units than were allocated.
  for (uint32_t i = 0; i < used; ++i) {
    if (unescape && text[i] == QUOTE && i + 1 < used && text[i + 1] == QUOTE) ++i;
    s->text[out++] = text[i];
  }
  s->text[length] = 0;
  return &s->head;
}

CalcValue* ConcatStrings(const char16_t* a, const char16_t* b) {
  uint32_t na = a ? UnitCount(a) : 0, nb = b ? UnitCount(b) : 0;
  // The sum is widened to 64 bits so that two very long texts cannot wrap round to a small total.
  if (static_cast<uint64_t>(na) + nb > STRING_MAX_UNITS) return ErrorConstant(ERROR_INSUFFICIENT_MEMORY);
  CalcValue* v = NewString(na + nb);
  // The length has already passed the limit, so an error here can only mean that allocation
  // failed.
  if (ValueIsError(v)) return nullptr;
  auto* s = AsString(v);
  if (na) std::memcpy(s->text, a, 2u * na);
  if (nb) std::memcpy(s->text + na, b, 2u * nb);
  return v;
}

char16_t* StringToHeapText(const CalcValue* s) {
  // The stored length governs the copy, so zero units inside the string are carried over too.
  uint32_t n = AsString(s)->length;
  auto* text = static_cast<char16_t*>(MemAlloc(2u * (n + 1)));
  if (!text) return nullptr;
  std::memcpy(text, AsString(s)->text, 2u * n);
  text[n] = 0;
  return text;
}

// ---- Lists ----

CalcValue* NewList(int32_t n) {
  if (n > LIST_MAX_ITEMS) return ErrorConstant(ERROR_INSUFFICIENT_MEMORY);
  if (n < 0) n = 0;
  ListValue* list = AllocList(static_cast<uint32_t>(n));
  if (!list) return ErrorConstant(ERROR_INSUFFICIENT_MEMORY);
  // Every slot gets a value because ListReplaceItem releases whatever a slot held before.
  for (int32_t i = 0; i < n; ++i) list->items[i] = EmptyValue();
  return &list->head;
}

void ListSetItem(CalcValue* list, uint32_t i, CalcValue* v) {
  AsList(list)->items[i] = v;
  ValueAddRef(v);
}

void ListReplaceItem(CalcValue* list, uint32_t i, CalcValue* v) {
  // Taking the new reference first keeps v alive when it is the item already in this slot and the
  // list holds its last reference.
  ValueAddRef(v);
  CalcValue* old = AsList(list)->items[i];
  AsList(list)->items[i] = v;
  ValueRelease(old);
}

void ListSetItemUnshared(CalcValue* list, uint32_t i, CalcValue* v) {
  if (ValueContains(list, v)) {
    CalcValue* copy = ValueCopy(v);
    // The list itself is still being stored into, held or not.
    if (v != list) ValueDestroyIfUnused(v);
    v = copy;
  }
  ListReplaceItem(list, i, v);
}

CalcValue* ListRemoveRange(CalcValue* list, int32_t start, int32_t end) {
  // A reversed range would keep more items than the list has.
  if (end != 0 && start > end) return ErrorConstant(ERROR_INVALID_INPUT);
  // With 5 items, start 1 and end 3 keep one leading item and resume at index 3, leaving items 0,
  // 3 and 4. Start 2 with end 0 keeps the first 3.
  uint32_t count = AsList(list)->itemCount;
  uint32_t s = start < 0 ? 0 : static_cast<uint32_t>(start);
  uint32_t e = end < 0 ? 0 : static_cast<uint32_t>(end);
  if (s > count) s = count;
  if (e > count) e = count;
  uint32_t keepHead, skipTo;
  if (end == 0) {
    keepHead = count - s;  // the last start items go
    skipTo = count;
  } else {
    keepHead = s;
    skipTo = e;
  }
  uint32_t kept = keepHead + (count - skipTo);
  ListValue* result = AllocList(kept);
  if (!result) return ErrorConstant(ERROR_INSUFFICIENT_MEMORY);
  uint32_t out = 0;
  for (uint32_t i = 0; i < keepHead; ++i) ListSetItem(&result->head, out++, AsList(list)->items[i]);
  for (uint32_t i = skipTo; i < count; ++i) ListSetItem(&result->head, out++, AsList(list)->items[i]);
  return &result->head;
}

CalcValue* ListFindError(CalcValue* list) {
  const ListValue* l = AsList(list);
  for (uint32_t i = 0; i < l->itemCount; ++i) {
    CalcValue* item = l->items[i];
    if (!ValueIsError(item)) continue;
    // The error outlives the list it came from.
    ValueAddRef(item);
    ValueDestroyIfUnused(list);
    ValueDecRef(item);
    return item;
  }
  return list;
}

// ---- Integers ----

int32_t IntegerClampWidth(int32_t width) {
  if (width == 0 || width > INTEGER_WIDTH_MAX) return INTEGER_WIDTH_MAX;
  // Limits of 64 and -63 let the width fit the signed byte in the header; a request for -100
  // becomes -63.
  if (width < -INTEGER_SIGNED_WIDTH_MAX) return -INTEGER_SIGNED_WIDTH_MAX;
  return width;
}

CalcValue* NewInteger(uint32_t low, uint32_t high, int32_t width, uint8_t base) {
  auto* v = static_cast<IntegerValue*>(ValueAlloc(sizeof(IntegerValue)));
  if (!v) return ErrorConstant(ERROR_INSUFFICIENT_MEMORY);
  width = IntegerClampWidth(width);
  v->head.refCount = 0;
  // The base occupies the top three bits of the type byte, where IntegerBaseOf reads it back.
  v->head.typeByte = static_cast<uint8_t>(VALUE_INTEGER | VALUE_HEAP_FLAG | (base & 7) << 5);
  v->head.count = static_cast<uint8_t>(static_cast<int8_t>(width));
  v->reserved = 0;
  v->bits = MaskToWidth(uint64_t{high} << 32 | low, width);
  return &v->head;
}

void IntegerSetValue(CalcValue* v, uint32_t low, uint32_t high) {
  // The width stays and the value wraps to it: storing 300 in an unsigned 8-bit integer leaves 44.
  AsInteger(v)->bits = MaskToWidth(uint64_t{high} << 32 | low, IntegerClampWidth(IntegerWidth(v)));
}

void IntegerSetBase(CalcValue* v, uint8_t base) {
  v->typeByte = static_cast<uint8_t>(VALUE_INTEGER | VALUE_HEAP_FLAG | (base & 7) << 5);
}

// ---- Complex and real values ----

CalcValue* NewComplex(const BcdComplex* z, uint32_t form) {
  auto* c = static_cast<BcdComplex*>(ValueAlloc(sizeof(BcdComplex)));
  if (!c) return ErrorConstant(ERROR_INSUFFICIENT_MEMORY);
  std::memcpy(c, z, sizeof *c);
  // Rounding works on the copy, so the caller's z keeps its working digits.
  BcdRound12(BCD_INEXACT, &c->re, 0);
  BcdRound12(BCD_INEXACT, &c->im, 0);
  // The real part's header serves as the header of the whole value, so the fields copied from z
  // are overwritten.
  c->re.refCount = 0;
  // Bit 0 of form is ignored; form 4 gives 2 in the flag bits and a type byte of 0x53.
  c->re.typeByte = static_cast<uint8_t>(0x13 | ((form >> 1) & 3) << 5);
  return reinterpret_cast<CalcValue*>(c);
}

void RealValueFromBcd(CalcValue* v, const BcdReal* x) {
  BcdReal* r = AsReal(v);
  // Keeps the top three bits, sets bit 4 and clears the low four, so 0x40 becomes 0x50.
  uint8_t typeByte = static_cast<uint8_t>(((x->typeByte >> 4) | 1) << 4);
  std::memcpy(r, x, sizeof *r);
  r->refCount = 0;
  r->typeByte = typeByte;
}

void RealValueSetNumber(CalcValue* v, const BcdReal* x) {
  BcdReal* r = AsReal(v);
  // All three fields are read before any is written, so x may be the same record as v.
  int8_t kind = x->kind;
  int32_t exponent = x->exponent;
  uint64_t mantissa = x->mantissa;
  r->kind = kind;
  r->exponent = exponent;
  r->mantissa = mantissa;
}
