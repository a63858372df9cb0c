// The item providers of the home, plot, chat and data-editor choosers: each resets the core
// object's shared descriptor to the kind it serves, sets its label (bits 3-14) and the operations
// it needs, and returns it. With them the item texts those descriptors point at.
#pragma once

#include <cstdint>

#include "core/uishared/chooseitem.h"

class CalcState;
struct SoftKey;

// Labels the providers set.
constexpr uint32_t TEXT_PASTE_VALUE = 210, TEXT_PASTE_FORMULA = 1728, TEXT_PASTE_FORMAT = 549;
constexpr uint32_t TEXT_PASTE_VALUE_FORMAT = 2517, TEXT_PASTE_FORMULA_FORMAT = 2518;
constexpr uint32_t TEXT_ALIGN_LEFT = 552, TEXT_ALIGN_CENTER = 551, TEXT_ALIGN_RIGHT = 553;
constexpr uint32_t TEXT_FONT_SIZE = 569;
constexpr uint32_t TEXT_EDIT_KEY = 13, TEXT_VIEW_KEY = 606;
// The spreadsheet's view, whose paste chooser offers the format choices.
constexpr int32_t SPREADSHEET_VIEW_TYPE = 16, SPREADSHEET_VIEW_SUBTYPE = 2;
constexpr int32_t FONT_SIZE_CHOICES = 8;  // 8, 10, … 22
constexpr int32_t CLIPBOARD_LIST_SELECTION_UNITS = 32;
constexpr int32_t STYLE_CHOOSER_VALUES = 6;

// ---- Item texts ----
// The clipboard text list: item 0 the clipboard's text (the selection copied last, at most 32
// units, in the core's text buffer) when there is one, then the non-empty recent entries; null
// past the end.
const char16_t* ClipboardTextItem(CChoose2* chooser, int32_t index, int32_t);
int32_t ClipboardTextCount(CChoose2* chooser, const TChooseItem* description);
// The font size of position 0-7 as decimal text in the core's text buffer; null outside.
const char16_t* FontSizeItemText(CChoose2* chooser, int32_t position, int32_t);
// The program editor's edit key: "View" while exam mode keeps new programs from being made, else
// "Edit".
const char16_t* ProgramEditKeyLabel(const SoftKey* key);
// Position p of the style chooser's table of six values (its owner gives the table); 0 outside.
int32_t StyleChooserValue(const int32_t* table, int32_t position);

// ---- Providers ----
// A choice of the "Paste" chooser: in the spreadsheet's view 0 "Value", 1 "Formula", 2 "Format",
// 3 "Value + Format", others "Formula + Format"; elsewhere 0 "Value", others "Formula". Its items
// are the clipboard text list.
TChooseItem* PasteChoiceItem(CChoose2* chooser, int32_t choice);
// Index 0 "Left", 1 "Center", 2 "Right" (rows that show their label); null outside.
TChooseItem* AlignmentItem(CChoose2* chooser, int32_t index);
// The "Font Size" list of the eight sizes.
TChooseItem* FontSizeItem(CChoose2* chooser, int32_t index);
// A list over a constant item table (the table read to its end: item count 0).
TChooseItem* ItemTableDescriptor(CalcState* core, const TChooseItem* const* table);

// The list menu of the views with three modes: what the view tells it.
struct ThreeModeList {
  int32_t mode = 0;
  int32_t (*appBaseCount)() = nullptr;
  int32_t groupCount = 0;
  int32_t (*groupItemCount)(int32_t group) = nullptr;
  int32_t (*selectedAppEntryCount)() = nullptr;
  TChooseItem* defaultDescriptor = nullptr;
};
// Mode 0: a list of 10 items for indexes 0-2, 5 for 3 and 27 for 4 (null beyond); mode 1: the
// app's base count plus its variable groups'; mode 2: the selected app's entries; any other mode
// the view's default descriptor.
TChooseItem* ThreeModeListItem(const ThreeModeList& list, int32_t index);

// The wireless network popup: a list whose item texts are the link manager's networks.
struct NetworkListSource {
  int32_t (*count)() = nullptr;
  const char16_t* (*name)(int32_t index) = nullptr;  // the source keeps the text
};
void InstallNetworkListSource(const NetworkListSource& source);
TChooseItem* WirelessNetworkPopup(CChoose2* chooser, int32_t index);

// The geometry app's variables: each entry a counted text (units, its length in unit 0), the
// language text shown when the length is 0, and its sub-items (each a leading word and a text).
struct GeometrySubItem {
  uint32_t word = 0;
  const char16_t* text = nullptr;
};
struct GeometryVarEntry {
  const char16_t* counted = nullptr;
  uint32_t textId = 0;
  int32_t subItemCount = 0;
  const GeometrySubItem* subItems = nullptr;
};
struct GeometryVarList {
  int32_t count = 0;
  const GeometryVarEntry* entries = nullptr;
};
// The geometry app gives the list of the chooser it opened.
using GeometryVarSource = const GeometryVarList* (*)(CChoose2* chooser);
void InstallGeometryVarSource(GeometryVarSource source);
// Entry a's sub-menu: null when a is not below the number of entries; else a list (kind 0, every
// operation, the count and the value cleared) whose texts are the geometry entry texts, whose
// count is the entry's sub-items and whose positions are the sub-item descriptor.
TChooseItem* GeometryVarsSubmenu(CChoose2* chooser, int32_t a);
// The text of position p: its own text when its length is not zero (in the core's text buffer),
// else its identifier's language text; null outside the list.
const char16_t* GeometryEntryText(CChoose2* chooser, int32_t p, int32_t);
// Whatever the position: a text list (kind 1) whose item texts are the column text pick of the
// open entry's sub-items.
TChooseItem* GeometrySubItemDescriptor(CChoose2* chooser, int32_t position);
const char16_t* GeometrySubItemText(CChoose2* chooser, int32_t index, int32_t);
