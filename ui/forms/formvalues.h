// Turning a message window's fields into values: all fields at once, one typed field, and the
// MAKELIST form that fills a data column of the statistics editor.
#pragma once

#include <cstdint>

class CMessageWindow;

// Where the statistics editor takes a new data column: its selected column replaced by count
// packed reals (an array of capacity elements from MemAlloc, the editor's from then on) and
// redrawn; 0 when it refused them (the caller frees the array). Installed by the editor; null
// while there is none.
struct StatColumnTarget {
  int32_t (*replaceSelectedColumn)(uint64_t* packed, uint32_t count, uint32_t capacity) = nullptr;
};
const StatColumnTarget& GetStatColumnTarget();
void InstallStatColumnTarget(const StatColumnTarget& target);

constexpr uint32_t TEXT_SIZE_LIMIT_REACHED = 1397;
constexpr uint32_t MAKELIST_FIELD_COUNT = 5;
constexpr uint32_t MAKELIST_MAX_ITEMS = 999;
constexpr uint32_t COLUMN_BLOCK = 16;

// With commit, every field becomes a value (a number field's real, a text field's text parsed
// and evaluated); the earliest error keeps every old value, flashes the error icon and answers 0;
// otherwise the new values replace the old and the window is marked as set. 1 without commit.
int32_t FormFieldsToValues(CMessageWindow* form, int32_t commit);
// With commit, field index's text parsed (a list typed into it evaluated) into the field's held
// value; a value of another type than the field requires is evaluated and converted (complex,
// real). A parse error or a type still wrong flashes the error icon, puts previousText back and
// answers 0.
int32_t CommitTypedField(CMessageWindow* form, uint32_t index, const char16_t* previousText, int32_t commit);
// With commit, MAKELIST of the five field texts (expression, variable, start, end, step) into the
// statistics editor's selected column; a syntax error shows 669, a result that is not a list of
// 1 to 999 numbers 671, more items 1397. 1 when the column was replaced.
int32_t MakeListIntoColumn(CMessageWindow* form, int32_t commit);
