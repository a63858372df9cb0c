/*
 * Turns a table of statistical result rows into the names and values a view lists. The table, the
 * test's state and the numbers all come through hooks that the application fills in. Callers count
 * visible rows only; TableIndex maps such an index to a table position, leaving out the rows that
 * the current test does not use. Nothing is cached, so a change of method or alternative shows in
 * the next call.
 */
#include "eqw/views/inferencerows.h"

#include <string>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/stringutil.h"
#include "eqw/views/sharedtext.h"

namespace {

// Each hook is tested before use, and a missing one has a quiet default: no rows, both flags
// false, detail 0, a zero value or an empty text.
InferenceViewHooks g_inferenceHooks;

// A formatted value never needs more than the shared buffer holds.
constexpr size_t kValueTextUnits = CORE_TEXT_BUFFER_UNITS;

struct Flags {
  bool interval;
  bool twoSided;
  bool Either() const { return interval || twoSided; }
};

Flags CurrentFlags() {
  const uint8_t* state = g_inferenceHooks.stateBlock ? g_inferenceHooks.stateBlock() : nullptr;
  if (!state) return Flags{false, false};
  // The alternative is in the low two bits of its byte, so the other bits are masked off before
  // the comparison.
  return Flags{(state[INFERENCE_STATE_METHOD_BYTE] & INFERENCE_FLAG_INTERVAL) != 0,
               (state[INFERENCE_STATE_ALTERNATIVE_BYTE] & 3) == INFERENCE_ALTERNATIVE_TWO_SIDED};
}

const InferenceRowTable* CurrentTable() { return g_inferenceHooks.rowTable ? g_inferenceHooks.rowTable() : nullptr; }

uint8_t DetailByte() { return g_inferenceHooks.detailByte ? g_inferenceHooks.detailByte() : 0; }

// Empty rows never show; the upper bound only for intervals and two-sided tests.
bool Hidden(const InferenceRow& row, const Flags& flags) {
  return row.textId == 0 || (row.kind == INFERENCE_ROW_UPPER && !flags.Either());
}

// The table position of a visible row, or -1.
int32_t TableIndex(uint32_t visibleIndex) {
  const InferenceRowTable* table = CurrentTable();
  if (!table || !table->rows) return -1;
  const Flags flags = CurrentFlags();
  uint32_t seen = 0;
  for (uint32_t i = 0; i < table->rowCount; ++i) {
    if (Hidden(table->rows[i], flags)) continue;
    // The counter moves on visible rows only: if row 1 of the table is hidden, visible index 1
    // skips it and returns 2.
    if (seen++ == visibleIndex) return static_cast<int32_t>(i);
  }
  return -1;
}

std::u16string Formatted(const BcdReal& value) {
  char16_t text[kValueTextUnits] = {};
  if (g_inferenceHooks.formatNumber) g_inferenceHooks.formatNumber(&value, text, kValueTextUnits);
  return text;
}

BcdReal ResultValue(uint8_t slot) {
  BcdReal value{};
  if (g_inferenceHooks.resultValue) g_inferenceHooks.resultValue(slot, &value);
  return value;
}

}  // namespace

const InferenceViewHooks& GetInferenceViewHooks() { return g_inferenceHooks; }
InferenceViewHooks* MutableInferenceViewHooks() { return &g_inferenceHooks; }

const InferenceRow* InferenceVisibleRow(uint32_t visibleIndex) {
  int32_t i = TableIndex(visibleIndex);
  // The result points into the hook's table and is not a copy, so it is good only as long as that
  // table is.
  return i < 0 ? nullptr : &CurrentTable()->rows[i];
}

uint32_t InferenceRowCount() {
  const InferenceRowTable* table = CurrentTable();
  if (!table || !table->rows) return 0;
  const Flags flags = CurrentFlags();
  uint32_t count = 0;
  for (uint32_t i = 0; i < table->rowCount; ++i) count += Hidden(table->rows[i], flags) ? 0 : 1;
  return count;
}

bool InferenceHasRow(uint32_t visibleIndex) { return visibleIndex < InferenceRowCount(); }

uint32_t InferenceRowTextId(uint32_t visibleIndex) {
  int32_t i = TableIndex(visibleIndex);
  if (i < 0) return 0;
  const InferenceRow& row = CurrentTable()->rows[i];
  const uint8_t detail = DetailByte();
  // The detail byte is added to the id as a number, so the longer wording must follow the short
  // one in the language tables. With textId 100 and detail 1 the id is 101, or 99 for the first
  // row after its correction by 2.
  const uint32_t id = row.textId + detail;
  // The first row names the result: "Result" or "Result of hypothesis test".
  if (i == 0) return id - 2;
  // The critical value of an interval or a two-sided test is its lower bound; the long "Lower" is
  // the language tables' own id, not the next-but-one text.
  if (row.kind == INFERENCE_ROW_LOWER && CurrentFlags().Either()) return detail ? INFERENCE_TEXT_LOWER_LONG : id + 2;
  return id;
}

const char16_t* InferenceRowName(uint32_t visibleIndex) {
  uint32_t id = InferenceRowTextId(visibleIndex);
  return id ? GetLangString(id) : nullptr;
}

const char16_t* InferenceRowValue(uint32_t visibleIndex) {
  int32_t i = TableIndex(visibleIndex);
  if (i < 0) return nullptr;
  const InferenceRow& row = CurrentTable()->rows[i];
  const Flags flags = CurrentFlags();
  BcdReal value = ResultValue(row.slot);
  std::u16string text;
  // The sign is dropped before the ± is put in front, so a critical score of −1.96 reads ±1.96 and
  // never shows both signs.
  if (row.kind == INFERENCE_ROW_CRITICAL_SCORE && flags.Either()) {
    BcdAbs(&value);
    text = u"\u00B1" + Formatted(value);
  } else if (i == 0 && DetailByte()) {
    // With detail on, the first row of an interval is a fraction shown as a percentage: 0.95 is
    // multiplied by 100 and gets a % sign.
    if (flags.interval) {
      BcdReal hundred = IntToBcdValue(100), percent{};
      BcdMul(&value, &hundred, &percent);
      text = Formatted(percent) + u"%";
    } else {
      BcdReal rejection = ResultValue(INFERENCE_SLOT_REJECTION);
      const char16_t* verdict = GetLangString(BcdIsZero(&rejection) ? INFERENCE_TEXT_REJECT : INFERENCE_TEXT_NO_REJECT);
      // For a test, the verdict goes directly before the value with no separator added here; a
      // missing language text leaves the value alone.
      text = (verdict ? verdict : u"") + Formatted(value);
    }
  } else {
    text = Formatted(value);
  }
  // The string is local, so the caller gets the pointer from SetSharedText and not one into text.
  return SetSharedText(text);
}
