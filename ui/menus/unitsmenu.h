// The units menu (a list of the 18 unit categories, each a grid: the prefixes, then the units of
// the unit table) and the three constants menus. Their picks go to the callbacks the caller gives.
#pragma once

#include <cstdint>
#include <string>

#include "ui/choosers/chooser.h"
#include "ui/menus/menutables.h"

class CalcState;

using UnitPickHandler = int32_t (*)(CalcState* core, const char16_t* unitText);
using ConstantPickHandler = int32_t (*)(CalcState* core, const ConstantRecord* constant);

// The units list description (text 855, help 1080).
extern const TChooseItem UNITS_MENU;
// The n-th unit record's symbol of category (1-17), null past the last; the prefix character of
// category 0 in a one-character text.
const char16_t* UnitOfCategory(int32_t category, int32_t n);
int32_t UnitCountOfCategory(int32_t category);
// The symbol a unit cell shows: without its outer parentheses.
std::u16string UnitCellText(const char16_t* symbol);
// The units menu above the soft key; picks go to pick.
CChoose2* OpenUnitsMenu(int32_t softKey, UnitPickHandler pick, uint32_t initialSelection = 0);

// The constants list (the three groups) and one entry's text: symbol, ":" and value, the first
// "." made "," under the decimal comma.
extern const TChooseItem CONSTANTS_MENU;
std::u16string ConstantEntryText(const ConstantRecord& constant, bool decimalComma);
CChoose2* OpenConstantsMenu(int32_t softKey, ConstantPickHandler pick, uint32_t initialSelection = 0);
// The toolbox's own constants pick: the value, with "_" and its unit while the core's value flag
// is set.
int32_t ToolboxConstantPick(CalcState* core, const ConstantRecord* constant);
