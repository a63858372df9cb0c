// The views the checkable-equation apps share: the Symbolic view (the equation list of their
// numbered definitions with check marks and colours, one or two formulas an entry), the way a text
// typed into a list's cell is stored on Enter, and the Plot Setup and Num Setup forms made from a
// table of number fields over the app's state words.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

struct AppViewEntry;
struct CalcValue;
struct CommandEntry;
struct EquationCellDesc;
struct EquationListDesc;
struct FormEditField;
struct FormPage;
class CAppInstance;
class CEQList;
class Cdialog;

// ---- The Symbolic view of an equation app ----

// One formula an entry (labelled label), or an X and a Y formula (label, secondLabel) on two lines;
// ◇ in a label stands for the entry's digit. What is typed goes through the app's own definition
// variables.
struct SymbolicViewKind {
  uint32_t appIndex;
  const CommandEntry* definitions;  // the app's definition variables, in any order
  const char16_t* label;
  int32_t helpTopic;
  const char16_t* secondLabel = nullptr;  // the Y line's label; null: one formula an entry
  uint8_t definitionCount = 10;
  uint8_t formulaWidth = 6;
  bool colours = true;  // the colour chooser ends the first line
};
const EquationListDesc* EquationSymbolicList(const SymbolicViewKind* kind);
int32_t OpenEquationSymbolicView(const SymbolicViewKind* kind);
void LeaveEquationSymbolicView(const AppViewEntry* next);
// The colour chooser cell that ends an entry's line: the current app's entry colours over the
// equation apps' palette, titled "Choose graph color".
const EquationCellDesc& EquationColourCell();

// The hooks of an equation app's views table: Symbolic (0), Plot and the two split views (1, 6,
// 7), Numeric (2), Plot Setup (4) and Num Setup (5) with their leave, save and restore hooks and
// help topics (VIEW_HELP_NONE keeps the row's); rows 8 to 11, where the table has them, the
// framework's autoscale and the Decimal, Integer and Trig windows. A null opener leaves its rows.
struct EquationViewHooks {
  int32_t (*symbolic)(const AppViewEntry*);
  int32_t (*plot)(const AppViewEntry*);
  int32_t (*numeric)(const AppViewEntry*);
  int32_t (*plotSetup)(const AppViewEntry*);
  int32_t (*numSetup)(const AppViewEntry*);
  uint32_t helpTopics[6];  // rows 0 to 5
  // The Symbolic view's leave hook; null: LeaveEquationSymbolicView.
  void (*symbolicLeave)(const AppViewEntry* next) = nullptr;
};
void InstallEquationViews(uint32_t appIndex, const EquationViewHooks& hooks);

// ---- Any app's list as its Symbolic view ----

// Enter in a cell being edited: the typed text (empty when the user cleared it) stored into the
// cell. False: the cell is not one the app stores (the list's own keys go on); true with a refusal
// (an error value, shown) to keep the line open, or null when it was taken.
using SymbolicCommit = bool (*)(int32_t entry, int32_t cell, const char16_t* typed, CalcValue** refusal);
// The list made the current view window with the view's title, Enter going to commit, the focus
// and the cursor on the first entry's first selectable cell after its check box; prepare (may be
// null) sees the list before it is shown. Null when it could not be made.
CEQList* OpenSymbolicList(const EquationListDesc* desc, SymbolicCommit commit, void (*prepare)(CEQList*) = nullptr);
// The leave hook of such a view.
void LeaveSymbolicList(const AppViewEntry* next);
// The list open as a Symbolic view; null when none is.
CEQList* OpenedSymbolicList();
// The text stored through a definition variable's own store (as name lookup gives it, owned by
// the instance): null when it was taken, else the refusal.
CalcValue* StoreTypedDefinition(const CommandEntry* definition, CAppInstance* owner, const char16_t* text);

// ---- Setup forms ----

// The language text with ◇ replaced by the current app's name, written to buffer.
const char16_t* TitleWithAppName(uint32_t textId, char16_t* buffer, int32_t units);
// A number field with its label (null: the second of a pair) and help line.
FormEditField SetupNumberField(int32_t x, int32_t y, int32_t width, const char16_t* label, const char16_t* help);
bool IsPositiveReal(const BcdReal& x);

// A Plot Setup form: the X and Y range pairs (fields labelled "X Rng" and "Y Rng", whose word is 0)
// go through the plot setup's range store; every other field edits its state word. Each accepted
// change reaches the app at once, a refused one puts the app's value back.
struct PlotSetupKind {
  const FormEditField* fields;
  uint32_t fieldCount;
  const uint32_t* words;  // a field's state word; 0 for the fields of a range pair
  // The message that refuses a value of a field, null when it is accepted.
  const char16_t* (*refusal)(uint32_t field, const BcdReal* value);
  int32_t helpTopic;
};
// The page of the kind, made on first use (the kind outlives it).
const FormPage* PlotSetupPageOf(const PlotSetupKind* kind);

// A Num Setup form of the app: the "Num Type" chooser over the app's NumType word, then the number
// fields over their state words, reset to the app's defaults with the page.
struct NumSetupKind {
  uint32_t appIndex;
  const FormEditField* fields;
  uint32_t fieldCount;
  const uint32_t* words;
  const char16_t* (*refusal)(uint32_t field, const BcdReal* value);
  int32_t helpTopic;
};
const FormPage* NumSetupPageOf(const NumSetupKind* kind);
// The three fields Num Start, Num Step and Num Zoom of the apps whose table has one variable, and
// the refusals of their step and zoom.
extern const FormEditField NUM_SETUP_START_STEP_ZOOM[3];
const char16_t* NumStartStepZoomRefusal(uint32_t field, const BcdReal* value);
