// Picks of the menus and choosers that type a text into the focused window: units, commands and
// the order of the catalog's items.
#pragma once

#include <cstdint>

class CalcState;

// Types the unit's text. Into the entry line a leading "_" goes first unless the unit before the
// cursor is "_", "(", "*", "/" or an SI prefix letter (then it continues what was typed).
int32_t UnitPick(CalcState* core, const char16_t* unitText);
// A command's name with "()" and the cursor between, through the core's text buffer (cut to fit).
int32_t CommandPick(CalcState* core, const char16_t* name);
// The catalog's pick of a built-in entry at a list position: its name, a function's with "()" and
// the cursor between; the position is kept for the next opening. 0 for an entry that is not built
// in (nothing typed).
int32_t CatalogPick(CalcState* core, int32_t position, uint32_t entryNumber);
// The position of the catalog's last pick (0 before the first).
int32_t CatalogPickPosition();
// The Vars menu's pick: the variable's name; a program's exported function gets "()".
int32_t VarsPick(CalcState* core, const char16_t* name, int32_t exportedFunction);
// Catalog order of two item names: unit by unit, a leading unit above 127 (a symbol) skipped.
int32_t CatalogNameOrder(const char16_t* a, const char16_t* b);
// The column text pick of a chooser entry: for a chooser of kind 1 or 5 the entry's text copied
// into the core's text buffer (cut at 33 units), whose address is the answer; for other kinds the
// entry's leading word in the answer's place (such a chooser reads it back as a number).
const char16_t* ColumnTextPick(CalcState* core, uint32_t chooserKind, const char16_t* text, uint32_t leadingWord);
