// The start of the home view: the algebraic list over the desktop above the entry line, the entry
// line lent to it, and the hooks through which the entry line's keys reach the list. Also the
// services of other parts of the home screen that the list calls, each replaceable (tests record).
#pragma once

#include <cstdint>

#include "core/eventloop/windowevent.h"

class CChoose2;
class CCommandLine;
class CFormula;
class Cwindow;
struct AppViewEntry;
struct CalcValue;
struct TChooseItem;

namespace HomeScreen {

class CHomeList;

// The list flag of a home list over the RPN stack.
constexpr uint32_t HOME_LIST_RPN = 0x800;

// The open and leave hooks of the home record. The home view starts the CAS view while the
// CAS-view flag is set; otherwise its list is RPN when RPN entry is in force, else algebraic.
int32_t HomeViewOpen(const AppViewEntry* row);
// The CAS view: the flag set, the CAS history read, a CAS list above the entry line.
int32_t StartCasView();
// Closes a focused chooser and a focused message box, then the list.
void HomeViewLeave(const AppViewEntry* next);
// The view's state block: −1, 0, the caret, the first visible character, the byte length L of the
// text (0 while the line is not being edited), the UTF-16 text with its terminator. The buffer is
// a new heap block, the caller's (MemFree); null without memory.
constexpr int32_t HOME_VIEW_STATE_HEAD = 20;
void HomeViewSave(const AppViewEntry* row, uint32_t* outLength, const void** outBuffer);
// An empty block empties the entry line; otherwise text and caret come back and the line is focused.
void HomeViewRestore(const AppViewEntry* row, const void* buffer, uint32_t length);
// While the home record is current, the view the CAS-view flag asks for replaces the one open
// (after the event being handled).
void RefreshHomeView();
// The list being destroyed is forgotten.
void HomeListGone(CHomeList* list);
// The list of the home view, null while it is not open.
CHomeList* CurrentHomeList();
int32_t HomeViewIsCurrent();
int32_t AlgebraicFormulaKind();
// K_Cas and K_Home on the list: 1 when taken.
int32_t HomeViewKey(CHomeList* list, uint8_t key);
// The entry line lent to the list's mode with its soft keys and the home key hook; the first event
// (or null) delivered to the line.
int32_t LendEntryLineToHome(CHomeList* list, WindowEvent* first);
// The home key hook on the entry line: K_Up and KS_Up select in the list (after the line's own
// cursor movement), Shift+Esc and Backspace on an empty line go to the list, Shift+Abc types a
// degree mark, the CAS and Home keys switch views, K_Enter executes.
int32_t HomeKeyHook(Cwindow* window, WindowEvent* event, int32_t phase);
// The home resize hook: of the span from the list's top to the line's bottom the line takes what
// it asks for, at most two thirds, at the bottom; the list keeps the rest.
int32_t HomeResizeHeight(int32_t requested, int32_t span);
void HomeResizeHook(CCommandLine* line, int32_t width, int32_t height);
// The mark Shift+Abc types at the caret: scanning back over digits and the decimal mark, "′" after
// "°", "″" after "′", else "°".
const char16_t* DegreeMarkAt(const char16_t* text, int32_t cursor, char16_t decimalMark);
// The last text the owner's mode ran (algebraic, CAS, RPN, any other owner); null before one.
const char16_t* ModeLastText(const CHomeList* list);
void KeepModeLastText(const CHomeList* list, const char16_t* text);
void ForgetModeLastTexts();
// The row source of choosers that offer a count: row n reads n + 1, written into the core's text
// buffer.
const char16_t* NumberedRowText(CChoose2* chooser, int32_t row, int32_t);
TChooseItem* NumberedRow(CChoose2* chooser, int32_t row);
// A display-only formula of value in display form, laid out for the window.
CFormula* NewHomeFormula(const CalcValue* value, uint32_t form, Cwindow* window);

// Services of other home parts.
struct HomeServices {
  void (*clipboardSetText)(const char16_t* text) = nullptr;
  void (*showEntry)(CHomeList* list, int32_t index) = nullptr;  // "Show": the full-screen equation writer
  // The integer editor over an entry's value; changes invalidate the line.
  void (*openIntegerEditor)(CHomeList* list, int32_t index, CalcValue* value) = nullptr;
};
HomeServices& MutableHomeServices();
void HomeClipboardSetText(const char16_t* text);
void HomeShowEntry(CHomeList* list, int32_t index);
void HomeOpenIntegerEditor(CHomeList* list, int32_t index, CalcValue* value);

}  // namespace HomeScreen
