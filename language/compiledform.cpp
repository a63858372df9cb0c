/*
 * Builds the variable-length records of the compiled form, with one allocation sized for a fixed
 * part plus the trailing slots or text. Calls share BuildCall, and blocks and lists share
 * NewItemRecord, while names, unit values and function definitions lay out their own packed text.
 * Children gain a reference when they are put into a record. Failures come back as error values,
 * so callers must test the result before casting it.
 */
#include "language/compiledform.h"

#include <cstddef>
#include <cstring>

#include "core/stringutil.h"
#include "language/errors.h"
#include "numbers/containers.h"

namespace {

constexpr uint32_t CALL_MAX_ARGS = 255;  // the count byte
constexpr uint32_t COUNT_BYTE_MAX = 255;

CalcValue* OutOfMemory() { return MakeError(ERROR_INSUFFICIENT_MEMORY); }

void HoldIfPresent(CalcValue* v) {
  if (v) ValueAddRef(v);
}

// The call node itself, once the count has been checked: count ≥ 0 arguments, store form when
// store is set (one spare slot, null until the interpreter fills it).
CalcValue* BuildCall(CalcValue* name, const CommandEntry* entry, CalcValue* const* args, uint32_t count, bool store) {
  // The store form has one slot more than its count says: count 2 with store allocates 3 slots,
  // yet head.count stays 2, so the spare slot is args[count]. A call without slots still gets room
  // for one.
  uint32_t slots = count + (store ? 1u : 0u);
  size_t bytes = offsetof(CallNodeValue, args) + sizeof(CalcValue*) * (slots ? slots : 1);
  auto* call = static_cast<CallNodeValue*>(ValueAlloc(bytes));
  if (!call) return OutOfMemory();
  ValueInitHeader(&call->head, VALUE_CALL);
  if (store) call->head.typeByte |= CALL_FLAG_STORE;
  call->head.count = static_cast<uint8_t>(count);
  call->name = name;
  HoldIfPresent(name);
  call->entry = entry;
  for (uint32_t i = 0; i < count; ++i) {
    // A null array gives null slots, and single null entries are kept as they are.
    call->args[i] = args ? args[i] : nullptr;
    HoldIfPresent(call->args[i]);
  }
  if (store) call->args[count] = nullptr;
  return &call->head;
}

// Splits the encoded count: n arguments, and whether it is the store form.
bool DecodeCount(int32_t count, uint32_t* n, bool* store) {
  *store = count < 0;
  // Store counts are -(n + 1), which keeps a store without arguments distinct from a plain call:
  // -1 gives 0 and -3 gives 2. Widening to 64 bits first keeps the negation of the smallest
  // int32_t from overflowing.
  int64_t args = *store ? -static_cast<int64_t>(count) - 1 : count;
  if (args > CALL_MAX_ARGS) return false;
  *n = static_cast<uint32_t>(args);
  return true;
}

// Blocks and lists share one layout and differ in the type alone. A negative count makes an empty
// record; too large a count fails before anything is allocated or referenced.
CalcValue* NewItemRecord(uint8_t type, CalcValue* const* items, int32_t count) {
  uint32_t n = count > 0 ? static_cast<uint32_t>(count) : 0;
  if (n > static_cast<uint32_t>(LIST_MAX_ITEMS)) return OutOfMemory();
  size_t bytes = offsetof(ListValue, items) + sizeof(CalcValue*) * (n ? n : 1);
  auto* list = static_cast<ListValue*>(ValueAlloc(bytes));
  if (!list) return OutOfMemory();
  ValueInitHeader(&list->head, type);
  list->head.count = 0;
  // The length goes into the 16-bit itemCount because a list can be longer than the count byte
  // could express; readers must not take it from head.count, which is 0 here.
  list->itemCount = static_cast<uint16_t>(n);
  list->reserved = 0;
  for (uint32_t i = 0; i < n; ++i) {
    list->items[i] = items[i];
    HoldIfPresent(list->items[i]);
  }
  return &list->head;
}

uint32_t UnitsOf(const char16_t* text) { return static_cast<uint32_t>(WideLengthSafe(text)); }

}  // namespace

CalcValue* MakeCallNode(const CommandEntry* entry, CalcValue* const* args, int32_t count) {
  uint32_t n;
  bool store;
  if (!DecodeCount(count, &n, &store)) return MakeError(ERROR_BAD_ARGUMENT_COUNT);
  // The encoded count is split first, so a store form is checked by its arguments without the
  // spare slot.
  if (entry && (n < entry->minArgs || n > entry->maxArgs)) return MakeError(ERROR_BAD_ARGUMENT_COUNT);
  return BuildCall(nullptr, entry, args, n, store);
}

CalcValue* MakeCallNode2(const CommandEntry* entry, CalcValue* a, CalcValue* b) {
  CalcValue* args[2] = {a, b};
  int32_t count = a ? (b ? 2 : 1) : 0;
  return MakeCallNode(entry, args, count);
}

// The null entry is what marks the call as bound late; Derive, for instance, then looks the name
// up itself.
CalcValue* NewCallValue(CalcValue* name, CalcValue* const* args, int32_t count) {
  uint32_t n;
  bool store;
  if (!DecodeCount(count, &n, &store)) return MakeError(ERROR_BAD_ARGUMENT_COUNT);
  return BuildCall(name, nullptr, args, n, store);
}

CalcValue* NewBlockFromItems(CalcValue* const* items, int32_t count) { return NewItemRecord(VALUE_BLOCK, items, count); }

CalcValue* NewListFromItems(CalcValue* const* items, int32_t count) { return NewItemRecord(VALUE_LIST, items, count); }

CalcValue* MakePair(CalcValue* a, CalcValue* b) {
  CalcValue* items[2] = {a, b};
  return NewListFromItems(items, 2);
}

CalcValue* NewNameValue(const char16_t* text, int32_t length) {
  if (!text) text = u"";
  uint32_t n = 0;
  if (length < 0) {
    while (n < NAME_VALUE_MAX_UNITS && text[n]) ++n;
  } else {
    n = static_cast<uint32_t>(length) < NAME_VALUE_MAX_UNITS ? static_cast<uint32_t>(length) : NAME_VALUE_MAX_UNITS;
  }
  // The qualifying character is the decimal mark: with the decimal comma, "Function.F1" is one name.
  const char16_t mark = DecimalMarkChar();
  // Without a mark both stay 0 and the whole text is the name. With '.' as the mark, "Function.F1"
  // gives qualifier 8, nameStart 9 and nameUnits 2, stored as 12 units: two zero-terminated
  // strings back to back. A second mark stays part of the name.
  uint32_t qualifier = 0;
  uint32_t nameStart = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (text[i] == mark) {
      qualifier = i;
      nameStart = i + 1;
      break;
    }
  }
  uint32_t nameUnits = n - nameStart;
  size_t bytes = offsetof(NameValue, text) + sizeof(char16_t) * (qualifier + 1 + nameUnits + 1);
  auto* v = static_cast<NameValue*>(ValueAlloc(bytes));
  if (!v) return OutOfMemory();
  ValueInitHeader(&v->head, VALUE_NAME);
  // The qualifier's length also locates the name behind it, and 0 means a plain name. The limit of
  // 65 units keeps both lengths within a byte.
  v->head.count = static_cast<uint8_t>(qualifier);
  v->nameLength = static_cast<uint8_t>(nameUnits);
  v->reserved = 0;
  std::memcpy(v->text, text, sizeof(char16_t) * qualifier);
  v->text[qualifier] = 0;
  std::memcpy(v->text + qualifier + 1, text + nameStart, sizeof(char16_t) * nameUnits);
  v->text[qualifier + 1 + nameUnits] = 0;
  return &v->head;
}

const char16_t* NameValueQualifier(const CalcValue* name) { return AsName(name)->text; }

// Skips the qualifier and its terminating zero; for a plain name that is just the one zero at the
// front.
const char16_t* NameValueName(const CalcValue* name) { return AsName(name)->text + name->count + 1; }

bool IsPlainName(const CalcValue* v) { return v && ValueTypeOf(v) == VALUE_NAME && v->count == 0; }

// Takes value over: on failure it is destroyed unless something else holds it, so a caller without
// its own reference must not use it after an error. On success the new record holds one reference
// to it.
CalcValue* NewUnitValue(const char16_t* unitText, int32_t textLength, const int8_t* factors, int32_t byteCount,
                        CalcValue* value) {
  if (!value || ValueTypeOf(value) == VALUE_UNITS) {
    ValueDestroyIfUnused(value);
    return MakeError(ERROR_INVALID_INPUT);
  }
  uint32_t kept = 0;
  // Whole triples are counted, so one or two stray bytes at the end are ignored. Of two factors
  // with exponents 1 and 0, the first alone is kept and kept becomes 3.
  uint32_t factorCount = byteCount > 0 ? static_cast<uint32_t>(byteCount) / 3 : 0;
  for (uint32_t f = 0; f < factorCount; ++f)
    if (factors[3 * f + 2] != 0) kept += 3;
  if (kept == 0) return value;  // every factor cancelled: the plain number
  // The factor bytes must fit a byte-sized length field: 85 factors take 255 bytes, an 86th would
  // need 258. Overlong text is cut further down instead of being refused.
  if (kept > COUNT_BYTE_MAX) {
    ValueDestroyIfUnused(value);
    return MakeError(ERROR_INVALID_INPUT);
  }
  if (!unitText) textLength = 0;
  uint32_t c = textLength < 0 ? UnitsOf(unitText) : static_cast<uint32_t>(textLength);
  if (c > COUNT_BYTE_MAX) c = COUNT_BYTE_MAX;
  size_t bytes = offsetof(UnitValue, text) + sizeof(char16_t) * (c + 1) + kept;
  auto* u = static_cast<UnitValue*>(ValueAlloc(bytes));
  if (!u) {
    ValueDestroyIfUnused(value);
    return OutOfMemory();
  }
  ValueInitHeader(&u->head, VALUE_UNITS);
  u->head.count = static_cast<uint8_t>(c);
  u->value = value;
  ValueAddRef(value);
  u->factorBytes = static_cast<uint8_t>(kept);
  u->reserved = 0;
  if (c) std::memcpy(u->text, unitText, sizeof(char16_t) * c);
  u->text[c] = 0;
  // The factors start right behind the text's zero, and UnitFactors finds them from the count
  // byte, so that byte must hold the length after cutting.
  auto* out = reinterpret_cast<int8_t*>(u->text + c + 1);
  for (uint32_t f = 0; f < factorCount; ++f) {
    if (factors[3 * f + 2] == 0) continue;
    std::memcpy(out, factors + 3 * f, 3);
    out += 3;
  }
  return &u->head;
}

// Goes over the names twice, first to check and measure them, then to copy, so a bad name fails
// before anything is allocated. With two parameters, items[0] to items[2] are names and items[3]
// is the body.
CalcValue* NewFunctionDefinition(CalcValue* const* items, int32_t parameterCount, const char16_t* viewText) {
  if (parameterCount < 0 || static_cast<uint32_t>(parameterCount) > COUNT_BYTE_MAX) return MakeError(ERROR_SYNTAX);
  uint32_t names = static_cast<uint32_t>(parameterCount) + 1;
  size_t units = 0;
  for (uint32_t i = 0; i < names; ++i) {
    if (!IsPlainName(items[i])) return MakeError(ERROR_SYNTAX);
    // The extra unit is the terminating zero: names F, X and Y need 6 units.
    units += AsName(items[i])->nameLength + 1u;
  }
  if (viewText) units += UnitsOf(viewText) + 1u;
  CalcValue* body = items[names];
  size_t bytes = offsetof(FunctionValue, names) + sizeof(char16_t) * units;
  auto* f = static_cast<FunctionValue*>(ValueAlloc(bytes));
  if (!f) return OutOfMemory();
  ValueInitHeader(&f->head, VALUE_FUNCTION);
  f->head.count = static_cast<uint8_t>(parameterCount);
  if (viewText) f->head.typeByte |= FUNCTION_FLAG_VIEW;
  f->body = body;
  HoldIfPresent(body);
  char16_t* p = f->names;
  for (uint32_t i = 0; i < names; ++i) {
    const NameValue* name = AsName(items[i]);
    // The terminating zero is copied along, because FunctionDefinitionName depends on it to step
    // from one name to the next.
    std::memcpy(p, NameValueName(items[i]), sizeof(char16_t) * (name->nameLength + 1u));
    p += name->nameLength + 1u;
  }
  if (viewText) std::memcpy(p, viewText, sizeof(char16_t) * (UnitsOf(viewText) + 1));
  return &f->head;
}

const char16_t* FunctionDefinitionName(const CalcValue* function, uint32_t k) {
  // The view text counts as one more name when its flag is set, so with two parameters k may run
  // from 0 to 3. The bound is checked before walking because nothing marks the end of the packed
  // names.
  uint32_t names = function->count + 1u + ((function->typeByte & FUNCTION_FLAG_VIEW) ? 1u : 0u);
  if (k >= names) return nullptr;
  const char16_t* p = AsFunction(function)->names;
  for (uint32_t i = 0; i < k; ++i) p += UnitsOf(p) + 1;
  return p;
}
