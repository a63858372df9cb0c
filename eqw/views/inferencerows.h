// The rows of the Inference app's results view: which rows of the method's row table show, their
// names and their values. The app fills the hooks with its state, results and number formatting.
#pragma once

#include <cstddef>
#include <cstdint>

#include "numbers/dcboperationsc.h"

inline constexpr uint8_t INFERENCE_ROW_PLAIN = 0;
inline constexpr uint8_t INFERENCE_ROW_CRITICAL_SCORE = 1;
inline constexpr uint8_t INFERENCE_ROW_LOWER = 2;  // a critical value, or an interval's lower bound
inline constexpr uint8_t INFERENCE_ROW_UPPER = 4;

struct InferenceRow {
  uint32_t textId;  // language text of the row's name; 0 = an empty row
  uint8_t slot;     // the row's slot in the app's result record
  uint8_t kind;
};
static_assert(sizeof(InferenceRow) == 8);

struct InferenceRowTable {
  uint8_t reserved;
  uint8_t rowCount;
  const InferenceRow* rows;
  const void* handler;  // the method's computation, the app's own
};

// State block bytes: 368 bit 2 the interval flag, bits 3-6 the method; 369 bits 0-1 the
// alternative hypothesis (2 = two-sided).
inline constexpr uint32_t INFERENCE_STATE_METHOD_BYTE = 368;
inline constexpr uint32_t INFERENCE_STATE_ALTERNATIVE_BYTE = 369;
inline constexpr uint8_t INFERENCE_FLAG_INTERVAL = 0x04;
inline constexpr uint8_t INFERENCE_ALTERNATIVE_TWO_SIDED = 2;
// The result slot that is 0 when H0 is rejected.
inline constexpr uint8_t INFERENCE_SLOT_REJECTION = 22;

inline constexpr uint32_t INFERENCE_TEXT_REJECT = 169;      // "Reject H₀ at α="
inline constexpr uint32_t INFERENCE_TEXT_NO_REJECT = 170;   // "Fail to reject H₀ at α="
inline constexpr uint32_t INFERENCE_TEXT_LOWER_LONG = 183;  // the long "Lower"

// What the rows read of the app and its results view.
struct InferenceViewHooks {
  const InferenceRowTable* (*rowTable)() = nullptr;  // chosen when the results view opened
  const uint8_t* (*stateBlock)() = nullptr;          // the current app's state block
  uint8_t (*detailByte)() = nullptr;                 // 0 short names, 1 long descriptions
  void (*resultValue)(uint8_t slot, BcdReal* out) = nullptr;
  // The view's number formatting into a text of at most capacity units, terminator included.
  void (*formatNumber)(const BcdReal* value, char16_t* out, size_t capacity) = nullptr;
};
const InferenceViewHooks& GetInferenceViewHooks();
InferenceViewHooks* MutableInferenceViewHooks();

// The table row of a visible row, skipping the hidden ones; null past the last visible row.
const InferenceRow* InferenceVisibleRow(uint32_t visibleIndex);
uint32_t InferenceRowCount();
bool InferenceHasRow(uint32_t visibleIndex);
// The language text id of a visible row's name (0 for none) and that text.
uint32_t InferenceRowTextId(uint32_t visibleIndex);
const char16_t* InferenceRowName(uint32_t visibleIndex);
// The text of a visible row's value, in the shared text buffer; null for no row.
const char16_t* InferenceRowValue(uint32_t visibleIndex);
