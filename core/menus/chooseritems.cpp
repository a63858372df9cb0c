/*
 * Gives the exam chooser its item texts, putting a built-in default ahead of stored names, and
 * locates words in packed records.
 */
#include "core/menus/chooseritems.h"

#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/langtext.h"

namespace {
constexpr uint32_t TEXT_DEFAULT_EXAM = 1750;
constexpr size_t RECORD_BYTES = 12;
constexpr size_t THIRD_WORD_OFFSET = 8;
}  // namespace

const char16_t* ExamConfigItemText(const CalcState* core, int32_t index) {
  if (index == 0) return GetLangString(TEXT_DEFAULT_EXAM);
  // Item 0 never reaches the array: with a count of 3, items 1 and 2 read it.
  if (index < 0 || index >= core->examConfigCount || !core->examConfigs) return nullptr;
  return core->examConfigs[index].name;
}

uint32_t* RecordWord(void* records, int32_t i) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(records) + RECORD_BYTES * size_t(i) + THIRD_WORD_OFFSET);
}
