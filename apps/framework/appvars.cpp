/*
 * Carries out recall and store for the app variables and tells the parser which names the apps
 * define. A handler finds its app through the entry's owner and its place in the state block, or
 * its mode selector, through the entry's parameter. Stores check the value completely before they
 * ask for a writable state, so a refused value leaves the app as it was. Modes are the exception
 * in place: they live in the instance's header, not in the state block. InstallAppVariables hooks
 * the name lookups into the parser services and has to run before the parser can see app names.
 */
#include "apps/framework/appvars.h"

#include "numbers/matrixvalues.h"

#include <cstring>

#include "apps/framework/equationtemplate.h"
#include "apps/framework/plotsetup.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "language/cas/casbridge.h"
#include "language/errors.h"
#include "language/parser/parserservices.h"
#include "numbers/containers.h"
#include "numbers/matrixvalues.h"
#include "numbers/packed.h"
#include "numbers/settingsvars.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"

constexpr uint8_t ERROR_OUT_OF_BOUNDS = 18;

// The owner is held as a const void pointer, so the cast restores the writable instance. Null
// means that there is no entry or that it is bound to no app.
CAppInstance* AppOfEntry(const CommandEntry* entry) {
  return entry ? static_cast<CAppInstance*>(const_cast<void*>(entry->owner)) : nullptr;
}

namespace {

// Reads one field of a packed parameter: 0x016A gives 106 for byte 0 and 1 for byte 1. A word
// index packed this way cannot exceed 255.
uint32_t ParameterByte(const CommandEntry* entry, int byte) {
  return (static_cast<uint32_t>(entry->parameter) >> (8 * byte)) & 0xFF;
}

// The state block to read; null when the entry is not bound or the block cannot be had.
const void* ReadState(const CommandEntry* entry) {
  CAppInstance* app = AppOfEntry(entry);
  return app ? CAppInstance::State(app) : nullptr;
}

// Called after the new value has passed its checks, and null under the same conditions as
// ReadState.
void* WriteState(const CommandEntry* entry) {
  CAppInstance* app = AppOfEntry(entry);
  return app ? CAppInstance::StateForWrite(app) : nullptr;
}

// Tells the two causes of a null state apart: a bound entry means that the block could not be had,
// an unbound one that the call itself was invalid.
CalcValue* NoState(const CommandEntry* entry) {
  return MakeError(AppOfEntry(entry) ? ERROR_INSUFFICIENT_MEMORY : ERROR_INVALID_INPUT);
}

// The stored number as a value: the value itself when it is that real, else a new real.
CalcValue* StoredReal(CalcValue* value, const BcdReal* x) {
  // A value of another type that converts to a real, such as an integer, is answered with a new
  // real, so the result shows what was stored.
  return ValueTypeOf(value) == VALUE_REAL ? value : BcdToObject(x, 0, 0);
}

using RealTest = bool (*)(const BcdReal* x);

// Common path of the real stores: convert, test, then write. A null `test` accepts every value
// that converts. A value that does not convert is a type error, one that fails the test is out of
// bounds, and neither touches the state.
CalcValue* StoreTestedReal(const CommandEntry* entry, CalcValue* value, RealTest test) {
  BcdReal x;
  if (!value || !ObjectToBcd(value, &x)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  if (test && !test(&x)) return MakeError(ERROR_OUT_OF_BOUNDS);
  void* state = WriteState(entry);
  if (!state) return NoState(entry);
  SetStateReal(state, static_cast<uint32_t>(entry->parameter), x);
  return StoredReal(value, &x);
}

bool IsPositive(const BcdReal* x) { return BcdGreater(x, &kBcdZero); }
bool IsAboveOne(const BcdReal* x) { return BcdGreater(x, &kBcdOne); }
bool IsPositiveInteger(const BcdReal* x) { return BcdIsPositiveFiniteInteger(x); }
bool IsCount(const BcdReal* x) { return BcdIsNonNegativeInteger(x); }
// Decides by the kind alone, so plus infinity is accepted.
bool IsNonNegative(const BcdReal* x) { return x->kind == BCD_KIND_POSITIVE || x->kind == BCD_KIND_PLUS_INFINITY; }
// Both ends are excluded: 0.5 passes, 0 and 1 do not.
bool IsFraction(const BcdReal* x) { return BcdGreater(x, &kBcdZero) && BcdLess(x, &kBcdOne); }

// The integer of a value that must be one: false for anything else.
bool IntegerOf(const CalcValue* value, int64_t* n) { return value && ObjectToInt64(value, n, false); }

// A 2-bit field of the plot flags.
CalcValue* RecallPlotField(const CommandEntry* entry, uint32_t shift) {
  // The word is always PLOT_FLAGS; the entry serves only to find the app, and its parameter is not
  // read.
  const void* state = ReadState(entry);
  if (!state) return NoState(entry);
  return IntToObject(static_cast<int32_t>((StateWord(state, PLOT_FLAGS) >> shift) & 3), 0);
}

CalcValue* StorePlotField(const CommandEntry* entry, CalcValue* value, uint32_t shift) {
  int64_t n;
  if (!IntegerOf(value, &n)) return MakeError(ERROR_INVALID_INPUT);
  // Two bits could hold 3, but only the choices 0 to 2 can be stored.
  if (n < 0 || n > 2) return MakeError(ERROR_OUT_OF_BOUNDS);
  void* state = WriteState(entry);
  if (!state) return NoState(entry);
  // The old field is cleared first, since OR alone would mix the values: 1 stored over 2 would
  // read back as 3. The other flags in the word keep their bits.
  uint32_t flags = StateWord(state, PLOT_FLAGS) & ~(3u << shift);
  SetStateWord(state, PLOT_FLAGS, flags | static_cast<uint32_t>(n) << shift);
  return value;
}

// The four mode words of the header copy, as the settings variables take them.
struct ModeWords {
  int32_t words[APP_MODE_WORD_COUNT];
};

// The order here is what gives a selector its meaning, and WriteModeWords must use the same one.
ModeWords ReadModeWords(const AppHeader& h) {
  return ModeWords{{static_cast<int32_t>(h.angleMode), static_cast<int32_t>(h.numberFormat),
                    static_cast<int32_t>(h.digits), static_cast<int32_t>(h.complexMode)}};
}

// Writes all four words, so the caller fills `m` from the same header first and changes just the
// one it means to.
void WriteModeWords(AppHeader* h, const ModeWords& m) {
  h->angleMode = static_cast<uint32_t>(m.words[0]);
  h->numberFormat = static_cast<uint32_t>(m.words[1]);
  h->digits = static_cast<uint32_t>(m.words[2]);
  h->complexMode = static_cast<uint32_t>(m.words[3]);
}

}  // namespace

// The parameter is the word index of the real in the state block.
CalcValue* RecallAppVar(const CommandEntry* entry, CalcValue**, int32_t) {
  const void* state = ReadState(entry);
  if (!state) return NoState(entry);
  BcdReal x = StateReal(state, static_cast<uint32_t>(entry->parameter));
  return BcdToObject(&x, 0, 0);
}

CalcValue* StoreAppVar(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  return StoreTestedReal(entry, value, nullptr);
}
CalcValue* StoreAppVarPositive(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  return StoreTestedReal(entry, value, IsPositive);
}
CalcValue* StoreAppVarAboveOne(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  return StoreTestedReal(entry, value, IsAboveOne);
}
CalcValue* StoreAppVarPositiveInteger(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  return StoreTestedReal(entry, value, IsPositiveInteger);
}
// Unlike StoreAppVarPositiveInteger, this one also takes 0.
CalcValue* StoreAppVarCount(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  return StoreTestedReal(entry, value, IsCount);
}
CalcValue* StoreAppVarNonNegative(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  return StoreTestedReal(entry, value, IsNonNegative);
}
CalcValue* StoreAppVarFraction(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  return StoreTestedReal(entry, value, IsFraction);
}

// ---- Flags ----

namespace {

// Without a default state the default bit counts as 0, and the flag variable then equals the raw
// bit.
uint32_t DefaultFlagBit(const CommandEntry* entry, uint32_t word, uint32_t bit) {
  const void* defaults = CAppInstance::DefaultState(AppOfEntry(entry));
  return defaults ? (StateWord(defaults, word) >> bit) & 1 : 0;
}

}  // namespace

CalcValue* RecallAppFlag(const CommandEntry* entry, CalcValue**, int32_t) {
  const void* state = ReadState(entry);
  if (!state) return NoState(entry);
  uint32_t word = ParameterByte(entry, 0), bit = ParameterByte(entry, 1);
  uint32_t current = (StateWord(state, word) >> bit) & 1;
  // The value is 1 when the bit differs from the default. With a default bit of 1, a set bit
  // recalls as 0 and a cleared bit as 1.
  return IntToObject(current != DefaultFlagBit(entry, word, bit) ? 1 : 0, 0);
}

CalcValue* StoreAppFlag(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  BcdReal x;
  if (!value || !ObjectToBcd(value, &x)) return MakeError(ERROR_INVALID_INPUT);
  void* state = WriteState(entry);
  if (!state) return NoState(entry);
  uint32_t word = ParameterByte(entry, 0), bit = ParameterByte(entry, 1);
  bool changed = !BcdIsZero(&x);
  // Inverse of the recall: with a default bit of 1, storing 1 gives 1 ^ 1 = 0, which RecallAppFlag
  // reports as 1 again. Storing 0 puts the default back.
  uint32_t target = DefaultFlagBit(entry, word, bit) ^ (changed ? 1u : 0u);
  uint32_t flags = StateWord(state, word) & ~(1u << bit);
  SetStateWord(state, word, flags | target << bit);
  // Any nonzero number counts as 1, so storing 5 returns 1, the same as a later recall.
  return IntToObject(changed ? 1 : 0, 0);
}

CalcValue* RecallPlotCursor(const CommandEntry* entry, CalcValue**, int32_t) {
  return RecallPlotField(entry, PLOT_CURSOR_SHIFT);
}
CalcValue* StorePlotCursor(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  return StorePlotField(entry, value, PLOT_CURSOR_SHIFT);
}
CalcValue* RecallPlotMethod(const CommandEntry* entry, CalcValue**, int32_t) {
  return RecallPlotField(entry, PLOT_METHOD_SHIFT);
}
CalcValue* StorePlotMethod(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  return StorePlotField(entry, value, PLOT_METHOD_SHIFT);
}

// ---- NumType ----

CalcValue* RecallNumType(const CommandEntry* entry, CalcValue**, int32_t) {
  const void* state = ReadState(entry);
  if (!state) return NoState(entry);
  return IntToObject(static_cast<int32_t>(StateWord(state, ParameterByte(entry, 0))), 0);
}

CalcValue* StoreNumType(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  int64_t n;
  // Byte 1 of the parameter is the largest choice: with 1, only 0 and 1 pass. Here a number
  // outside the range is reported as invalid input, not as out of bounds.
  uint32_t maximum = ParameterByte(entry, 1);
  if (!IntegerOf(value, &n)) return MakeError(ERROR_INVALID_INPUT);
  // The word is a choice of the Num view; without a maximum any 32-bit integer is taken.
  if (maximum ? n < 0 || n > static_cast<int64_t>(maximum) : n < INT32_MIN || n > INT32_MAX)
    return MakeError(ERROR_INVALID_INPUT);
  void* state = WriteState(entry);
  if (!state) return NoState(entry);
  // A negative number is kept in two's complement: -1 is stored as 0xFFFFFFFF, and the signed cast
  // in RecallNumType turns it back into -1.
  SetStateWord(state, ParameterByte(entry, 0), static_cast<uint32_t>(static_cast<int32_t>(n)));
  return value;
}

// ---- NumIndep ----

CalcValue* RecallNumIndep(const CommandEntry* entry, CalcValue**, int32_t) {
  const void* state = ReadState(entry);
  if (!state) return NoState(entry);
  // `b` is a byte offset, as StatePointer takes it, whereas StateWord takes a word index; hence
  // the division by 4.
  uint32_t b = static_cast<uint32_t>(entry->parameter);
  uint32_t n = StateWord(state, (b + NUM_INDEP_COUNT_OFFSET) / 4);
  const auto* array = static_cast<const uint8_t*>(StatePointer(state, b + NUM_INDEP_ARRAY_OFFSET));
  // The count means nothing without its array, so the result is then an empty list.
  if (!array) n = 0;
  CalcValue* list = NewList(static_cast<int32_t>(n));
  if (ValueIsError(list)) return list;
  for (uint32_t i = 0; i < n; ++i) {
    PackedReal p = PackedRealFromBytes(array + 8 * i);
    CalcValue* item = PackedToObject(p.Low(), p.High());
    if (ValueIsError(item)) {
      // The partly filled list is given up and the item's error becomes the result.
      ValueDestroyIfUnused(list);
      return item;
    }
    ListReplaceItem(list, i, item);
  }
  return list;
}

// The new array (MemAlloc, taken) and count in place of the old ones: the value, or the error
// with the old ones kept.
static CalcValue* ReplaceNumIndep(const CommandEntry* entry, CalcValue* value, uint8_t* array, uint32_t count) {
  // Owns `array` from here on: it ends up in the state or is freed. The old pointer is read before
  // it is overwritten and freed only once the new one is in place, so a failed SetStatePointer
  // leaves the old array and count valid together.
  void* state = WriteState(entry);
  const uint32_t b = static_cast<uint32_t>(entry->parameter);
  void* old = state ? StatePointer(state, b + NUM_INDEP_ARRAY_OFFSET) : nullptr;
  if (!state || !SetStatePointer(state, b + NUM_INDEP_ARRAY_OFFSET, array)) {
    MemFree(array);
    return state ? MakeError(ERROR_INSUFFICIENT_MEMORY) : NoState(entry);
  }
  MemFree(old);
  // Written last, when nothing can fail any more. An empty list leaves a null array and a count of
  // 0.
  SetStateWord(state, (b + NUM_INDEP_COUNT_OFFSET) / 4, count);
  return value;
}

// Checks every item before allocating, so one wrong item refuses the whole list. Items must
// already be reals; they are not converted as the single-number stores do.
CalcValue* StoreNumIndep(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  if (!value || ValueTypeOf(value) != VALUE_LIST) return MakeError(ERROR_INVALID_INPUT);
  const ListValue* list = AsList(value);
  uint32_t n = list->itemCount;
  for (uint32_t i = 0; i < n; ++i)
    if (ValueTypeOf(list->items[i]) != VALUE_REAL) return MakeError(ERROR_INVALID_INPUT);
  // Eight bytes for each packed real. An empty list needs no block, so a null pointer is an error
  // only when `n` is not 0.
  auto* array = n ? static_cast<uint8_t*>(MemAlloc(8 * n)) : nullptr;
  if (n && !array) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  for (uint32_t i = 0; i < n; ++i)
    PackedRealToBytes(PackedReal{BcdToPacked(AsReal(list->items[i]))}, array + 8 * i);
  return ReplaceNumIndep(entry, value, array, n);
}

// The relation app's points: count/2 vectors [x, y] from the pairs of stored reals.
CalcValue* RecallNumPoints(const CommandEntry* entry, CalcValue**, int32_t) {
  const void* state = ReadState(entry);
  if (!state) return NoState(entry);
  const uint32_t b = static_cast<uint32_t>(entry->parameter);
  // The stored count is in reals, two to a point: 6 gives three points, and an odd last real would
  // be dropped.
  uint32_t n = StateWord(state, (b + NUM_INDEP_COUNT_OFFSET) / 4) / 2;
  const auto* array = static_cast<const uint8_t*>(StatePointer(state, b + NUM_INDEP_ARRAY_OFFSET));
  if (!array) n = 0;
  CalcValue* list = NewList(static_cast<int32_t>(n));
  if (ValueIsError(list)) return list;
  for (uint32_t i = 0; i < n; ++i) {
    // A point takes 16 bytes, x before y: point 1 has x at byte 16 and y at byte 24.
    const PackedReal pair[2] = {PackedRealFromBytes(array + 16 * i), PackedRealFromBytes(array + 16 * i + 8)};
    CalcValue* item = NewRealVector(pair, 2);
    if (ValueIsError(item)) {
      ValueDestroyIfUnused(list);
      return item;
    }
    ListReplaceItem(list, i, item);
  }
  return list;
}

// A list of real vectors [x, y] only; the state is untouched otherwise.
CalcValue* StoreNumPoints(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  if (!value || ValueTypeOf(value) != VALUE_LIST) return MakeError(ERROR_INVALID_INPUT);
  const ListValue* list = AsList(value);
  const uint32_t n = list->itemCount;
  for (uint32_t i = 0; i < n; ++i) {
    const CalcValue* item = list->items[i];
    // The type and complex tests come first, because the shape and the elements are read from the
    // item as a matrix. A vector [x, y] has one row and two columns.
    if (ValueTypeOf(item) != VALUE_MATRIX || MatrixIsComplex(item)) return MakeError(ERROR_INVALID_INPUT);
    const MatrixValue* m = AsMatrix(item);
    if (m->shape != MATRIX_SHAPE_VECTOR || m->rows != 1 || m->columns != 2) return MakeError(ERROR_INVALID_INPUT);
  }
  auto* array = n ? static_cast<uint8_t*>(MemAlloc(16 * size_t(n))) : nullptr;
  if (n && !array) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  for (uint32_t i = 0; i < n; ++i) {
    const MatrixValue* m = AsMatrix(list->items[i]);
    PackedRealToBytes(m->elements[0], array + 16 * i);
    PackedRealToBytes(m->elements[1], array + 16 * i + 8);
  }
  // The count goes back in reals, so three points store 6, matching the halving in
  // RecallNumPoints.
  return ReplaceNumIndep(entry, value, array, 2 * n);
}

// ---- Modes ----

CalcValue* RecallAppMode(const CommandEntry* entry, CalcValue**, int32_t) {
  CAppInstance* app = AppOfEntry(entry);
  if (!app) return MakeError(ERROR_INVALID_INPUT);
  // The modes come from the instance's header, so no state block is needed and NoState plays no
  // part.
  ModeWords m = ReadModeWords(app->header);
  return RunAppModeVariable(m.words, entry->parameter);
}

// The instance's flags stay as they are: the modes reach the app file with its next write.
CalcValue* StoreAppMode(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  CAppInstance* app = AppOfEntry(entry);
  int32_t selector = entry->parameter;
  // A negative limit refuses the selector, and this check is what keeps the index into `m.words`
  // below within its range. The limit itself is still an accepted value.
  int32_t limit = AppModeWordLimit(selector);
  BcdReal x;
  if (!app || limit < 0 || !value || !ObjectToBcd(value, &x) || !BcdIsNonNegativeInteger(&x) ||
      BcdToInt(&x) > limit)
    return MakeError(ERROR_INVALID_INPUT);
  ModeWords m = ReadModeWords(app->header);
  m.words[selector] = BcdToInt(&x);
  WriteModeWords(&app->header, m);
  // Runs after the header has taken the new word, so that the settings are not passed on before
  // the change.
  CopySettingsToCas(gCalcState);
  return value;
}

// ---- Services ----

namespace {

// The current app's name hook at the parser's cursor: the units it claims and the entry it made.
uint32_t CurrentAppToken(const void*, const char16_t* text, const CommandEntry** entry) {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  const AppRecord* record = app ? app->header.record : nullptr;
  if (!record || !record->nameHook || AppNamesLocked(app)) return 0;
  CommandEntry* made = nullptr;
  int32_t units = record->nameHook(text, &made, app);
  // Units count only together with an entry. An entry made without a match is freed here, and
  // `*entry` is then left untouched.
  if (units <= 0 || !made) {
    if (made) Free64(made);
    return 0;
  }
  // Marks the entry as made at run time before it is handed to the parser.
  made->kindFlags |= CMD_RUNTIME;
  *entry = made;
  return static_cast<uint32_t>(units);
}

// The name hook of the app a qualifier names, asked for its token after the mark (no entry).
uint32_t QualifiedAppToken(const char16_t* qualifier, uint32_t qualifierUnits, const char16_t* text) {
  char16_t name[APP_INSTANCE_NAME_UNITS];
  // The length must leave room for the terminator added below, as the qualifier is a stretch of
  // the parsed text given by its length.
  if (!gCalcState || qualifierUnits == 0 || qualifierUnits >= APP_INSTANCE_NAME_UNITS) return 0;
  std::memcpy(name, qualifier, qualifierUnits * sizeof(char16_t));
  name[qualifierUnits] = 0;
  CAppInstance* app = FindAppInstance(gCalcState, name);
  const AppRecord* record = app ? app->header.record : nullptr;
  if (!record || !record->nameHook || AppNamesLocked(app)) return 0;
  // With a null out entry the hook only measures the name, so there is nothing to free.
  int32_t units = record->nameHook(text, nullptr, app);
  return units > 0 ? static_cast<uint32_t>(units) : 0;
}

}  // namespace

namespace {

// Copies of an app share its tables, so the listed instances cover every app's names.
bool IsAppVariableName(const char16_t* name) {
  const CalcState* core = gCalcState;
  if (!core || !core->appInstances || !name) return false;
  // Stops at the first app that knows the name; empty places in the instance list are skipped.
  for (int32_t i = 0; i < core->persistent.appEntryCount; ++i)
    if (const CAppInstance* app = core->appInstances[i]; app && FindAppVariable(app, name, 0)) return true;
  return false;
}

}  // namespace

void InstallAppVariables() {
  // Starts from the services in force and replaces three of them, so that the others stay
  // installed.
  ParserServices parser = CurrentParserServices();
  parser.isAppVariableName = IsAppVariableName;
  parser.appName = CurrentAppToken;
  parser.qualifiedAppName = QualifiedAppToken;
  SetParserServices(&parser);
}
