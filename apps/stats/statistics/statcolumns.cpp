/*
 * Keeps the data columns of both statistics apps and turns each analysis's definitions into column
 * records that the calculations can read. Columns live in the app's state block as a count and a
 * buffer of packed reals, and the column variables read and replace them. Preparing an analysis
 * resolves its definitions into a record that borrows a column's buffer or owns a constant or list
 * copy; flags tell which. Stores into columns clear the results-current bit, and since they may
 * free or move a borrowed buffer, analyses must be prepared again before their records are read.
 */
#include "apps/stats/statistics/statcolumns.h"

#include <algorithm>
#include <cstring>

#include "apps/framework/appvars.h"
#include "apps/framework/equationtemplate.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "language/errors.h"
#include "language/interpreter/interpreter.h"
#include "language/parser/parser.h"
#include "numbers/containers.h"
#include "numbers/numbertext.h"
#include "numbers/stats.h"
#include "numbers/valueconversions.h"

namespace statistics {

namespace {

// The apps share the code below and differ in this table: column letter, places in the state
// block, ownership bits and slots per analysis. The 0 or 2 is the byte where the flags half sits
// in a record's first word.
constexpr StatLayout kLayouts[] = {
    {STAT1VAR_APP, u'D', 472, 240, 0, REF1_DATA_OWNED, REF1_FREQ_OWNED, 2},
    {STAT2VAR_APP, u'C', 280, 360, 2, REF2_X_OWNED, REF2_Y_OWNED, 3},
};

// Halves are read and written byte by byte, low byte first, so their offset needs no alignment.
uint16_t HalfAt(const void* state, uint32_t at) {
  const uint8_t* p = static_cast<const uint8_t*>(state) + at;
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void SetHalfAt(void* state, uint32_t at, uint16_t h) {
  uint8_t* p = static_cast<uint8_t*>(state) + at;
  p[0] = static_cast<uint8_t>(h);
  p[1] = static_cast<uint8_t>(h >> 8);
}

// Rounds up to whole blocks: with blocks of 16, 1 and 16 give 16, 17 gives 32, and 0 stays 0.
uint32_t Capacity(uint32_t n) { return (n + COLUMN_BLOCK - 1) / COLUMN_BLOCK * COLUMN_BLOCK; }

CAppInstance* Owner(const CommandEntry* entry) { return AppOfEntry(entry); }

// A value as a real (real, integer, complex with zero imaginary part), packed.
bool PackValue(const CalcValue* v, PackedReal* out) {
  BcdReal x{};
  if (!v || !ObjectToBcd(v, &x)) return false;
  out->word = BcdToPacked(&x);
  return true;
}

PackedReal* NewConstant(const PackedReal& value) {
  auto* buffer = static_cast<PackedReal*>(MemAlloc(sizeof(PackedReal)));
  if (buffer) *buffer = value;
  return buffer;
}

// Plot types 0 and 1 use the second definition as frequencies; for the others it is ignored and
// each entry counts once.
bool UsesFrequency(uint16_t plotType) { return plotType <= 1; }

}  // namespace

const StatLayout* StatLayoutOf(uint32_t appIndex) {
  for (const StatLayout& l : kLayouts)
    if (l.appIndex == appIndex) return &l;
  return nullptr;
}

uint32_t StatColumnRefOffset(const StatLayout& layout, int32_t analysis) {
  return layout.refs + STAT_REF_BYTES * static_cast<uint32_t>(analysis);
}

// A record holds two halves in its first word, the count at byte 4 and the two buffer pointers at
// 8 and 12. The flags half is at 0 or 2 depending on the app, and the exclusive or with 2 finds
// the other one.
StatColumnRef ReadStatColumnRef(const void* state, const StatLayout& layout, int32_t analysis) {
  const uint32_t at = StatColumnRefOffset(layout, analysis);
  StatColumnRef ref;
  ref.flags = HalfAt(state, at + layout.flagsAt);
  ref.other = HalfAt(state, at + (layout.flagsAt ^ 2));
  ref.count = StateWordAt(state, at + 4);
  ref.first = static_cast<PackedReal*>(StatePointer(state, at + 8));
  ref.second = static_cast<PackedReal*>(StatePointer(state, at + 12));
  return ref;
}

// When a pointer cannot be stored, both pointers, the flags and the count are cleared, so no
// ownership bit is left without its buffer. The other half keeps its value. On false the buffers
// have not been freed.
bool WriteStatColumnRef(void* state, const StatLayout& layout, int32_t analysis, const StatColumnRef& ref) {
  const uint32_t at = StatColumnRefOffset(layout, analysis);
  SetHalfAt(state, at + layout.flagsAt, ref.flags);
  SetHalfAt(state, at + (layout.flagsAt ^ 2), ref.other);
  SetStateWordAt(state, at + 4, ref.count);
  if (SetStatePointer(state, at + 8, ref.first) && SetStatePointer(state, at + 12, ref.second)) return true;
  SetStatePointer(state, at + 8, nullptr);
  SetStatePointer(state, at + 12, nullptr);
  SetHalfAt(state, at + layout.flagsAt, 0);
  SetStateWordAt(state, at + 4, 0);
  return false;
}

uint32_t ColumnCount(const void* state, const StatLayout& layout, int32_t k) {
  return StateWordAt(state, layout.columns + 8 * static_cast<uint32_t>(k));
}

PackedReal* ColumnEntries(const void* state, const StatLayout& layout, int32_t k) {
  return static_cast<PackedReal*>(StatePointer(state, layout.columns + 8 * static_cast<uint32_t>(k) + 4));
}

// A null buffer forces the count to 0 whatever n says. On failure the column is left empty and the
// buffer still belongs to the caller.
bool SetColumnData(void* state, const StatLayout& layout, int32_t k, PackedReal* buffer, uint32_t n) {
  const uint32_t at = layout.columns + 8 * static_cast<uint32_t>(k);
  if (!SetStatePointer(state, at + 4, buffer)) {
    SetStatePointer(state, at + 4, nullptr);
    SetStateWordAt(state, at, 0);
    return false;
  }
  SetStateWordAt(state, at, buffer ? n : 0);
  return true;
}

void ClearColumnData(void* state, const StatLayout& layout, int32_t k) {
  // Fetched first, because the next call overwrites the only pointer to it.
  PackedReal* old = ColumnEntries(state, layout, k);
  SetColumnData(state, layout, k, nullptr, 0);
  MemFree(old);
}

void ClearResultsCurrent(CAppInstance* instance) {
  if (void* state = CAppInstance::StateForWrite(instance))
    SetStateWordAt(state, STAT_FLAGS_WORD, StateWordAt(state, STAT_FLAGS_WORD) & ~STAT_RESULTS_CURRENT);
}

// ---- Column variables ----
namespace {

struct ColumnPlace {
  CAppInstance* instance;
  const StatLayout* layout;
  int32_t column;
};

// The column number travels in the entry's parameter. The place is filled in even when the answer
// is false, so its fields may be used only after true.
bool FindColumn(const CommandEntry* entry, ColumnPlace* place) {
  place->instance = Owner(entry);
  place->layout = place->instance ? StatLayoutOf(place->instance->header.appIndex) : nullptr;
  place->column = entry ? entry->parameter : -1;
  return place->layout && place->column >= 0 && place->column < COLUMN_COUNT;
}

// The column's buffer replaced by buffer holding n entries (the old one freed).
bool ReplaceColumn(void* state, const ColumnPlace& place, PackedReal* buffer, uint32_t n) {
  const uint32_t at = place.layout->columns + 8 * static_cast<uint32_t>(place.column);
  PackedReal* old = ColumnEntries(state, *place.layout, place.column);
  // When the buffer is already the column's own, just the count changes; freeing it here would
  // destroy the live data. On false the new buffer remains the caller's to free.
  if (buffer != old) {
    if (!SetStatePointer(state, at + 4, buffer)) return false;
    MemFree(old);
  }
  SetStateWordAt(state, at, n);
  return true;
}

// Every successful store: the block changed and the results no longer current.
CalcValue* Stored(const ColumnPlace& place, CalcValue* value) {
  ClearResultsCurrent(place.instance);
  return value;
}

// Packs the entire list before touching the column, so an item that is not a real leaves the old
// data in place. An empty list passes a null buffer with count 0 and thereby empties the column.
CalcValue* StoreWholeColumn(const ColumnPlace& place, CalcValue* value) {
  if (ValueTypeOf(value) != VALUE_LIST) return MakeError(STAT_ERR_INVALID_INPUT);
  const ListValue* list = AsList(value);
  const uint32_t n = list->itemCount;
  if (n > COLUMN_MAX_ENTRIES) return MakeError(STAT_ERR_INVALID_INPUT);
  PackedReal* buffer = nullptr;
  if (n) {
    buffer = static_cast<PackedReal*>(MemAlloc(sizeof(PackedReal) * Capacity(n)));
    if (!buffer) return MakeError(ERROR_INSUFFICIENT_MEMORY);
    for (uint32_t i = 0; i < n; ++i) {
      if (!PackValue(list->items[i], &buffer[i])) {
        MemFree(buffer);
        return MakeError(STAT_ERR_INVALID_INPUT);
      }
    }
    // The unused rest of the last block is zeroed: 20 entries in blocks of 16 leave 12 zeros.
    for (uint32_t i = n; i < Capacity(n); ++i) buffer[i] = PackedReal{0};
  }
  void* state = CAppInstance::StateForWrite(place.instance);
  if (!state || !ReplaceColumn(state, place, buffer, n)) {
    MemFree(buffer);
    return MakeError(ERROR_INSUFFICIENT_MEMORY);
  }
  return Stored(place, value);
}

// Index 1 to n overwrites an entry and index 0 appends one. Other indexes are refused, so a column
// cannot get gaps, and so is an append to a full column.
CalcValue* StoreEntry(const ColumnPlace& place, CalcValue* value, CalcValue* index) {
  int32_t i = 0;
  if (!ObjectToInt(index, &i, false)) return MakeError(STAT_ERR_BAD_ARGUMENT);
  PackedReal packed{};
  if (!PackValue(value, &packed)) return MakeError(STAT_ERR_INVALID_INPUT);
  void* state = CAppInstance::StateForWrite(place.instance);
  if (!state) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  const uint32_t n = ColumnCount(state, *place.layout, place.column);
  PackedReal* entries = ColumnEntries(state, *place.layout, place.column);
  if (i >= 1 && static_cast<uint32_t>(i) <= n && entries) {
    entries[i - 1] = packed;
    return Stored(place, value);
  }
  if (i != 0 || n >= COLUMN_MAX_ENTRIES) return MakeError(STAT_ERR_INVALID_INPUT);
  // Append: the buffer grows to the next block of 16 when the new count needs it.
  PackedReal* buffer = entries;
  // With blocks of 16, going from 5 to 6 entries stays within 16 and reuses the buffer, while
  // going from 16 to 17 needs 32 and reallocates.
  if (!buffer || Capacity(n + 1) != Capacity(n)) {
    buffer = static_cast<PackedReal*>(MemRealloc(entries, sizeof(PackedReal) * Capacity(n + 1)));
    if (!buffer) return MakeError(ERROR_INSUFFICIENT_MEMORY);
    for (uint32_t k = n; k < Capacity(n + 1); ++k) buffer[k] = PackedReal{0};
    const uint32_t at = place.layout->columns + 8 * static_cast<uint32_t>(place.column);
    if (!SetStatePointer(state, at + 4, buffer)) {
      // The old block was moved: the column cannot name it again, so it gives up its data.
      MemFree(buffer);
      SetStateWordAt(state, at, 0);
      return MakeError(ERROR_INSUFFICIENT_MEMORY);
    }
  }
  buffer[n] = packed;
  // The count is raised after the entry is written, so it does not cover an unset entry.
  SetStateWordAt(state, place.layout->columns + 8 * static_cast<uint32_t>(place.column), n + 1);
  return Stored(place, value);
}

}  // namespace

// With an argument, answers the one entry at that 1-based index; 0, which appends in a store, is
// an error here. Without one, answers the whole column as a list, empty when there is no buffer.
CalcValue* RecallStatColumn(const CommandEntry* entry, CalcValue** args, int32_t count) {
  ColumnPlace place;
  if (count < 0 || !FindColumn(entry, &place)) return MakeError(STAT_ERR_INVALID_INPUT);
  void* state = CAppInstance::State(place.instance);
  if (!state) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  const uint32_t n = ColumnCount(state, *place.layout, place.column);
  const PackedReal* entries = ColumnEntries(state, *place.layout, place.column);
  if (count >= 1) {
    int32_t i = 0;
    if (!ObjectToInt(args[0], &i, false)) return MakeError(STAT_ERR_BAD_ARGUMENT);
    if (i < 1 || static_cast<uint32_t>(i) > n || !entries) return MakeError(STAT_ERR_INVALID_INPUT);
    return PackedToObject(entries[i - 1].Low(), entries[i - 1].High());
  }
  const uint32_t items = entries ? n : 0;
  CalcValue* list = NewList(static_cast<int32_t>(items));
  if (ValueIsError(list)) return list;
  for (uint32_t i = 0; i < items; ++i) {
    CalcValue* item = PackedToObject(entries[i].Low(), entries[i].High());
    if (ValueIsError(item)) {
      // The partly filled list is given up, since the error is returned in its place.
      ValueDestroyIfUnused(list);
      return item;
    }
    ListSetItem(list, i, item);
  }
  return list;
}

CalcValue* StoreStatColumn(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count) {
  ColumnPlace place;
  if (!value || !FindColumn(entry, &place)) return MakeError(STAT_ERR_INVALID_INPUT);
  return count >= 1 ? StoreEntry(place, value, args[0]) : StoreWholeColumn(place, value);
}

namespace {

constexpr uint16_t FEATURE_ONE_VAR = 44, FEATURE_TWO_VAR = 75;
// Table rows run 7 8 9 4 5 6 1 2 3 0, so row 0 is D7 or C7 with parameter 6. To get the column,
// use an entry's parameter, not its row.
constexpr int32_t KEYPAD_ORDER[COLUMN_COUNT] = {6, 7, 8, 3, 4, 5, 0, 1, 2, 9};

constexpr CommandEntry ColumnEntry(const char16_t* name, int32_t column, uint16_t feature) {
  CommandEntry e = AppVarEntry(name, RecallStatColumn, StoreStatColumn, column, feature);
  // The one argument is the entry index.
  e.maxArgs = 1;
  return e;
}

struct ColumnTable {
  CommandEntry rows[COLUMN_COUNT];
};
constexpr ColumnTable Columns(const char16_t* const names[COLUMN_COUNT], uint16_t feature) {
  ColumnTable t{};
  for (int32_t k = 0; k < COLUMN_COUNT; ++k) t.rows[k] = ColumnEntry(names[KEYPAD_ORDER[k]], KEYPAD_ORDER[k], feature);
  return t;
}
constexpr const char16_t* D_NAMES[COLUMN_COUNT] = {u"D1", u"D2", u"D3", u"D4", u"D5",
                                                   u"D6", u"D7", u"D8", u"D9", u"D0"};
constexpr const char16_t* C_NAMES[COLUMN_COUNT] = {u"C1", u"C2", u"C3", u"C4", u"C5",
                                                   u"C6", u"C7", u"C8", u"C9", u"C0"};
constexpr ColumnTable kD = Columns(D_NAMES, FEATURE_ONE_VAR);
constexpr ColumnTable kC = Columns(C_NAMES, FEATURE_TWO_VAR);

}  // namespace

// An array cannot be initialised from another array, so the macro lists the ten rows one by one.
#define STAT_COPY10(t) {t.rows[0], t.rows[1], t.rows[2], t.rows[3], t.rows[4], t.rows[5], t.rows[6], t.rows[7], t.rows[8], t.rows[9]}
const CommandEntry STAT1VAR_COLUMN_ENTRIES[COLUMN_COUNT] = STAT_COPY10(kD);
const CommandEntry STAT2VAR_COLUMN_ENTRIES[COLUMN_COUNT] = STAT_COPY10(kC);
#undef STAT_COPY10

// ---- Records ----
PackedReal StatColumnEntry(const void* state, int32_t analysis, int32_t row) {
  // The one-variable layout is fixed here, so state must be a block of that app. The row is not
  // compared with the count, so the caller has to keep it in range.
  const StatColumnRef ref = ReadStatColumnRef(state, *StatLayoutOf(STAT1VAR_APP), analysis);
  if (!ref.first) return PackedReal{0};
  // A constant's buffer holds a single entry, which serves for all rows.
  return ref.first[(ref.flags & REF_FIRST_CONSTANT) ? 0 : row];
}

PackedReal StatFreqEntry(const void* state, int32_t analysis, int32_t row) {
  const StatColumnRef ref = ReadStatColumnRef(state, *StatLayoutOf(STAT1VAR_APP), analysis);
  // Without a frequency buffer each row counts once, so the answer is a packed 1.
  if (!ref.second) {
    BcdReal one{};
    BcdFromInt(&one, 1);
    return PackedReal{BcdToPacked(&one)};
  }
  return ref.second[(ref.flags & REF_SECOND_CONSTANT) ? 0 : row];
}

// Forgets the buffers without freeing them. The other half, which holds the plot type, is read and
// written back unchanged.
void ClearStatColumn(void* state, const StatLayout& layout, int32_t analysis) {
  StatColumnRef ref = ReadStatColumnRef(state, layout, analysis);
  ref.flags = 0;
  ref.count = 0;
  ref.first = ref.second = nullptr;
  WriteStatColumnRef(state, layout, analysis, ref);
}

// The ownership bits separate constants and list copies made for this analysis from buffers
// borrowed from a column; freeing a borrowed one would take the column's data away.
void FreeStatColumnBuffers(void* state, const StatLayout& layout, int32_t analysis) {
  const StatColumnRef ref = ReadStatColumnRef(state, layout, analysis);
  if (ref.flags & layout.firstOwned) MemFree(ref.first);
  if (ref.flags & layout.secondOwned) MemFree(ref.second);
  ClearStatColumn(state, layout, analysis);
}

int32_t ColumnOfText(const char16_t* text, char16_t letter) {
  // The text must be exactly a letter and a digit: C1 gives 0, C0 gives 9, and C12 gives -1.
  if (!text || text[0] != letter || text[1] < u'0' || text[1] > u'9' || text[2] != 0) return -1;
  return text[1] == u'0' ? 9 : text[1] - u'1';
}

// Tries a definition in turn as a column name, a single real and an expression yielding a list.
// The result goes into the first or second half of the record according to series, and the other
// half's buffer and flags stay as they are.
int32_t ResolveStatColumn(void* state, const StatLayout& layout, int32_t analysis, CalcValue* definition, int32_t series,
                          bool defaultToOne) {
  StatColumnRef ref = ReadStatColumnRef(state, layout, analysis);
  const uint16_t owned = series == 1 ? layout.firstOwned : layout.secondOwned;
  const uint16_t constant = series == 1 ? REF_FIRST_CONSTANT : REF_SECOND_CONSTANT;
  PackedReal*& buffer = series == 1 ? ref.first : ref.second;
  // Whatever this series held before is released first, and its bits are cleared, so an old
  // ownership bit cannot apply to the new buffer.
  if (ref.flags & owned) MemFree(buffer);
  buffer = nullptr;
  ref.flags = static_cast<uint16_t>(ref.flags & ~(owned | constant));
  int32_t status = 0;
  if (!definition) {
    // A constant leaves ref.count alone, so after a first series of 10 entries the count remains
    // 10.
    if (defaultToOne) {
      BcdReal one{};
      BcdFromInt(&one, 1);
      buffer = NewConstant(PackedReal{BcdToPacked(&one)});
      if (buffer) ref.flags |= owned | constant;
    }
  } else if (char16_t* text = ValueToShortText(definition); ColumnOfText(text, layout.letter) >= 0) {
    // The buffer is borrowed, so the owned bit stays clear. An empty column has no buffer and
    // gives count 0.
    const int32_t k = ColumnOfText(text, layout.letter);
    MemFree(text);
    buffer = ColumnEntries(state, layout, k);
    ref.count = buffer ? ColumnCount(state, layout, k) : 0;
  } else {
    // The text was declared in the condition above and is still in scope here, so both branches
    // must free it.
    MemFree(text);
    PackedReal single{};
    if (PackValue(definition, &single)) {
      buffer = NewConstant(single);
      if (buffer) ref.flags |= owned | constant;
    } else {
      // The extra reference keeps the definition alive through the evaluation; the release below
      // balances it.
      ValueAddRef(definition);
      CalcValue* result = EvaluateObject(definition);
      // Assumed until a list of reals has been copied, so another kind of result or an item that
      // will not pack ends in this error.
      status = STAT_ERR_INVALID_INPUT;
      if (result && ValueTypeOf(result) == VALUE_LIST) {
        const ListValue* list = AsList(result);
        const uint32_t n = list->itemCount;
        PackedReal* copy = n ? static_cast<PackedReal*>(MemAlloc(sizeof(PackedReal) * Capacity(n))) : nullptr;
        // An empty list is accepted with a null buffer and count 0; the caller decides whether
        // that is enough data.
        bool ok = n == 0 || copy;
        for (uint32_t i = 0; ok && i < n; ++i) ok = PackValue(list->items[i], &copy[i]);
        if (ok) {
          buffer = copy;
          if (copy) ref.flags |= owned;
          ref.count = n;
          status = 0;
        } else {
          MemFree(copy);
        }
      }
      // What the evaluation made and nobody holds is freed; the slot keeps the definition.
      if (result && result != definition) ValueDestroyIfUnused(result);
      ValueRelease(definition);
    }
  }
  WriteStatColumnRef(state, layout, analysis, ref);
  return status;
}

namespace {

CalcValue* SlotDefinition(void* state, const StatLayout& layout, int32_t analysis, int32_t slot) {
  // Slots of all analyses lie in one row: with two slots each, slot 1 of analysis 3 is number 7.
  const uint32_t at = STAT_SLOTS + EQ_SLOT_BYTES * static_cast<uint32_t>(analysis * layout.slotsPerAnalysis + slot);
  return EquationSlotValue(state, at);
}

}  // namespace

// Resolves both definitions and reconciles their lengths. The record is emptied first, so an
// unchecked analysis ends up empty with status 0, and a failure empties it again so that no
// half-prepared record remains.
int32_t PrepareStatAnalysis(CAppInstance* instance, int32_t analysis) {
  const StatLayout* layout = instance ? StatLayoutOf(instance->header.appIndex) : nullptr;
  void* state = layout ? CAppInstance::StateForWrite(instance) : nullptr;
  if (!state || analysis < 0 || analysis >= ANALYSIS_COUNT) return STAT_ERR_INVALID_INPUT;
  FreeStatColumnBuffers(state, *layout, analysis);
  const bool checked = (StateWordAt(state, STAT_CHECK_WORD) >> analysis) & 1;
  CalcValue* first = SlotDefinition(state, *layout, analysis, 0);
  CalcValue* second = SlotDefinition(state, *layout, analysis, 1);
  // The one-variable app can do without its second definition, the frequency; the two-variable app
  // needs both.
  const bool defined = layout->appIndex == STAT1VAR_APP ? first != nullptr : first && second;
  if (!checked || !defined) return checked ? STAT_ERR_INSUFFICIENT_DATA : 0;
  int32_t status = ResolveStatColumn(state, *layout, analysis, first, 1, false);
  const StatColumnRef firstRef = ReadStatColumnRef(state, *layout, analysis);
  // Kept now because resolving the second series may overwrite the count in the record.
  const uint32_t firstCount = firstRef.count;
  // A constant X is every row's x: the rows are Y's.
  const bool firstConstant = layout->appIndex == STAT2VAR_APP && (firstRef.flags & REF_FIRST_CONSTANT);
  if (status == 0) {
    if (layout->appIndex == STAT1VAR_APP) {
      const uint16_t plotType = ReadStatColumnRef(state, *layout, analysis).other;
      // Passing null makes the frequency the constant 1, which also happens when the slot itself
      // is empty.
      status = ResolveStatColumn(state, *layout, analysis, UsesFrequency(plotType) ? second : nullptr, 2, true);
    } else {
      status = ResolveStatColumn(state, *layout, analysis, second, 2, false);
    }
  }
  // A first series with no entries fails, except for a constant in the two-variable app, whose
  // rows then come from the second series.
  if (status == 0 && firstCount == 0 && !firstConstant) status = STAT_ERR_INSUFFICIENT_DATA;
  if (status == 0) {
    StatColumnRef ref = ReadStatColumnRef(state, *layout, analysis);
    const bool constant = ref.flags & (REF_FIRST_CONSTANT | REF_SECOND_CONSTANT);
    if (ref.count == firstCount || constant) {
      // A constant has no length of its own, so the larger count wins: constant X with 12 Y values
      // gives max(12, 0) = 12. Two lists of 10 and 8 entries do not reach this line and end as
      // unequal sizes.
      ref.count = std::max(ref.count, firstCount);
      WriteStatColumnRef(state, *layout, analysis, ref);
      return 0;
    }
    status = STAT_ERR_SIZE_NOT_EQUAL;
  }
  FreeStatColumnBuffers(state, *layout, analysis);
  return status;
}

// A null instance means the current app. Works in analysis order and stops at the first failure,
// so later analyses are not prepared and may still hold older records.
int32_t PrepareStatAnalyses(CAppInstance* instance, int32_t* failing) {
  if (!instance) instance = gCalcState ? gCalcState->currentApp : nullptr;
  if (failing) *failing = -1;
  if (!instance || !StatLayoutOf(instance->header.appIndex) || !CAppInstance::StateForWrite(instance))
    return STAT_ERR_INVALID_INPUT;
  // Must come before the loop, which would otherwise find the first analysis without its starting
  // definitions.
  EnsureFirstDefinitions(instance);
  for (int32_t a = 0; a < ANALYSIS_COUNT; ++a) {
    const int32_t status = PrepareStatAnalysis(instance, a);
    if (status >= 2) {
      if (failing) *failing = a;
      return status;
    }
  }
  return 0;
}

namespace {

struct ColumnData {
  const PackedReal* entries;
  StatPoint point;
};

// Supplies one row at a time for the summary. The pointer returned is to the point inside the
// context, so the next call overwrites it.
const StatPoint* ColumnRow(void* context, const void*, int32_t, int32_t index) {
  auto* data = static_cast<ColumnData*>(context);
  data->point.x = LoadPackedReal(data->entries[index]);
  BcdFromInt(&data->point.y, 1);
  return &data->point;
}

}  // namespace

// Works straight on a column of the current app, without a prepared analysis.
int32_t StatColumnSummary(int32_t column, BcdReal* mean, BcdReal* deviation, BcdReal* n) {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  const StatLayout* layout = app ? StatLayoutOf(app->header.appIndex) : nullptr;
  void* state = layout ? CAppInstance::State(app) : nullptr;
  if (!state || column < 0 || column >= COLUMN_COUNT) return STAT_ERR_INVALID_INPUT;
  const uint32_t count = ColumnCount(state, *layout, column);
  const PackedReal* entries = ColumnEntries(state, *layout, column);
  // The sample deviation divides by n - 1, so two entries are the least that will do.
  if (!entries || count < 2) return STAT_ERR_INSUFFICIENT_DATA;
  ColumnData data{entries, {}};
  StatSummaryOutputs out;
  out.mean = mean;
  out.sampleDeviation = deviation;
  return StatSummary(&data, nullptr, static_cast<int32_t>(count), ColumnRow, STAT_MODE_X, out, n);
}

// Gives the first analysis D1, or C1 and C2, one time per state block. The top byte of the check
// word is the stamp: once it is not zero, this returns at once, so definitions cleared later are
// not put back.
void EnsureFirstDefinitions(CAppInstance* instance) {
  const StatLayout* layout = instance ? StatLayoutOf(instance->header.appIndex) : nullptr;
  void* state = layout ? CAppInstance::State(instance) : nullptr;
  if (!state || (StateWordAt(state, STAT_CHECK_WORD) >> 24) != 0) return;
  state = CAppInstance::StateForWrite(instance);
  const char16_t* first[2][2] = {{u"D1", nullptr}, {u"C1", u"C2"}};
  const int32_t which = layout->appIndex == STAT1VAR_APP ? 0 : 1;
  for (int32_t s = 0; s < 2; ++s) {
    const char16_t* text = first[which][s];
    const uint32_t slot = STAT_SLOTS + EQ_SLOT_BYTES * static_cast<uint32_t>(s);
    // Either word of a slot being set means it is in use, and a definition already there is kept.
    if (!text || StatePointer(state, slot) || StatePointer(state, slot + 4)) continue;
    CalcValue* value = ParseText(text, nullptr, nullptr, nullptr, nullptr, 0);
    if (!value || ValueIsError(value) || !SetSlotValue(instance, 0, s, value)) {
      // A parsed value that the slot did not take has no owner, so it is dropped here.
      if (value && !ValueIsError(value)) ValueDestroyIfUnused(value);
    }
  }
  // The stamp marks the texts built: the first definitions are given once.
  const uint32_t key = DisplayFormatKey(instance);
  // Read after the stores above, so changes they made to its low 24 bits are kept. A key of 0 is
  // stamped as 1, since a zero byte would look like a block not yet set up.
  const uint32_t check = StateWordAt(state, STAT_CHECK_WORD);
  SetStateWordAt(state, STAT_CHECK_WORD, (check & 0x00FFFFFF) | (key ? key : 1) << 24);
  SetStateWordAt(state, EQ_FORM_BITS, 0);
}

// Finds the first analysis with points whose plot attribute matches, or -1. Counts come from the
// prepared records, so an analysis that has not been prepared is passed over.
int32_t FindStatEntryByAttribute(CAppInstance* instance, int32_t attribute) {
  if (!instance) instance = gCalcState ? gCalcState->currentApp : nullptr;
  const StatLayout* layout = instance ? StatLayoutOf(instance->header.appIndex) : nullptr;
  void* state = layout ? CAppInstance::StateForWrite(instance) : nullptr;
  if (!state) return -1;
  for (int32_t a = 0; a < ANALYSIS_COUNT; ++a) {
    const StatColumnRef ref = ReadStatColumnRef(state, *layout, a);
    // The one-variable app compares the whole half, the two-variable app its low byte: a half of
    // 0x0302 matches attribute 2 there.
    const int32_t kind = layout->appIndex == STAT1VAR_APP ? ref.other : ref.other & 0xFF;
    if (ref.count != 0 && kind == attribute) return a;
  }
  return -1;
}

}  // namespace statistics
