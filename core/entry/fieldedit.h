// A field of a view edited in the shared entry line (a cell of a numeric view, an input of an
// app): the core's commit of the typed value into the field and its key handling.
#pragma once

#include <cstdint>

class CalcState;
struct CalcValue;
struct WindowEvent;

// The view's store of a value into field n: 1 when accepted (the view adds its own reference when
// it keeps the value), 0 when refused.
using FieldStoreFunction = int32_t (*)(void* view, int32_t field, CalcValue* value);

struct FieldEditTarget {
  void* view = nullptr;
  int32_t field = 0;
  FieldStoreFunction store = nullptr;  // from the view's field table
  void (*refresh)(void* view) = nullptr;
  void (*nextField)(void* view) = nullptr;
};

constexpr uint8_t FIELD_KEY_ESC = 4;
constexpr uint8_t FIELD_KEY_ENTER = 30;
constexpr uint8_t FIELD_KEY_ON = 46;
constexpr uint32_t ENTRY_LINE_SOFT_MENU_OPEN = 0x2000;  // a soft menu is open over the entry line

// Commits the entry line into the field → 1 when stored. An empty entry ends the edit. The value is
// the evaluated RPN entry in RPN entry, else the entry line's evaluation without pushing; an error
// ends here (its message shown); a value that is no real, integer, complex, matrix or call, or one
// the store refuses, shows "Invalid input" (the first also ends the edit). A stored value pushes
// the text, ends the edit, refreshes the view and moves to its next field.
int32_t CommitEntryToField(CalcState* core, const FieldEditTarget* target);
// The entry line's key hook while it edits the field → 1 when the key was taken.
int32_t FieldEditKeyHandler(CalcState* core, const FieldEditTarget* target, const WindowEvent* key);
// The entry line's field edit closed; the view's focused equation list gets its selection back.
void EndFieldEdit(CalcState* core);
