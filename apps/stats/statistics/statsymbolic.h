// What the statistics apps' Symbolic views and Plot setup forms share: the cells of an analysis'
// lines, the Enter key that stores what was typed into an analysis field, the forms' title, and
// the second page of the Plot setup form (the axes, labels and grids, the cursor and, for the
// two-variable app, the connecting line and the plot method).
#pragma once

#include <cstdint>

#include "apps/framework/apprecord.h"
#include "eqw/views/equationlist.h"
#include "ui/forms/formrecords.h"
#include "ui/windows/window.h"

class CEQList;
struct WindowEvent;

namespace statistics {

EquationCellDesc StatLabelCell(const char16_t* (*label)(int32_t, int32_t));
EquationCellDesc StatFormulaCell(uint8_t width, intptr_t (*text)(int32_t, int32_t, intptr_t),
                                 void (*clear)(int32_t, int32_t), void (*store)(int32_t, int32_t, CalcValue*),
                                 const char16_t* prompt);
EquationCellDesc StatChooserCell(uint8_t width, intptr_t (*title)(int32_t, int32_t, intptr_t),
                                 int32_t (*value)(int32_t, int32_t), void (*set)(int32_t, int32_t, int32_t),
                                 void (*reset)(int32_t, int32_t), const TChooseItem* items);
// The check box of an analysis, and the list's rules for ticking it, on the current app.
EquationCellDesc StatCheckCell();
void SetStatCheckRules(EquationListDesc* list);

// The core's menu item record made a text entry with that text callback (a chooser's entries).
TChooseItem* StatChooserTextEntry(ChooseTextCallback text);
// A chooser list of count entries whose texts entry gives.
TChooseItem StatChooserList(uint32_t count, ChooseEntryCallback entry);

// The typed-text rules of a Symbolic view: which cells take what was typed, how it is stored
// (an error value keeps the line open and is shown) and how an empty line clears the cell.
struct StatSymbolicTyping {
  bool (*takes)(int32_t cell) = nullptr;
  CalcValue* (*store)(int32_t entry, int32_t cell, const char16_t* typed) = nullptr;
  void (*clear)(int32_t entry, int32_t cell) = nullptr;
};
// The entry line's key hook for list: Enter on a cell that takes typing stores it; every other
// event goes to previous.
int32_t StatSymbolicEditKeys(CEQList* list, const StatSymbolicTyping& typing, WindowEventHook previous,
                             Cwindow* line, WindowEvent* event, int32_t phase);
// The Symbolic view of the current statistics app: its first definitions given, the results no
// longer current, the list made the view window with editKeys as the entry line's key hook (the
// one before it in *previous); marks (may be null) sets the cells' marks before the list is
// focused → the list, or null.
CEQList* OpenStatSymbolicList(const EquationListDesc* desc, WindowEventHook editKeys, WindowEventHook* previous,
                              void (*marks)(CEQList* list));
// The hook put back and the view left for next.
void LeaveStatSymbolicList(const AppViewEntry* next, WindowEventHook* previous);

// What was typed stored as the definition text of slot s of analysis a of the current app, the
// analysis then checked → null, or the refusal.
CalcValue* StoreTypedDefinition(int32_t analysis, int32_t slot, const char16_t* typed);

// "◇ Plot Setup" with the app's name.
const char16_t* StatPlotSetupTitle(Cdialog* form, uint32_t textId, FormTitleRequest* request);

// The Plot setup form's second page after first: with twoVariable the "Connect" box (bit 18 of the
// flags word) and the "Method" chooser come with the framework's boxes and "Cursor".
FormPage MakeStatPlotOptionsPage(const FormPage* first, bool twoVariable);

}  // namespace statistics
