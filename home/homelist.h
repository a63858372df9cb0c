// The history list of the home screen: a scrolling list of numbered groups (an input with its
// results, or a lone result) above the entry line, with a selection, sideways scrolling of long
// lines, copying and deleting. What depends on the history shown goes through the eleven mode
// operations that the home modes override. The same window serves as the "Get from" pop-up.
#pragma once

#include <cstdint>

#include "ui/windows/keycodes.h"
#include "ui/windows/window.h"

class CFormula;
struct SoftKeySet;

namespace HomeScreen {

// Key codes the list and its modes read.
constexpr uint8_t K_HOME = 5;
constexpr uint8_t K_CAS = 10;
constexpr uint8_t K_ABC = 18;
constexpr uint8_t K_BKSP = 19;
constexpr uint8_t K_ENTER = 30;
constexpr uint8_t KS_UP = 53;
constexpr uint8_t KS_ESC = 55;
constexpr uint8_t KS_LEFT = 58;
constexpr uint8_t KS_RIGHT = 59;
constexpr uint8_t KS_VIEW = 60;
constexpr uint8_t KS_DOWN = 63;
constexpr uint8_t KS_ABC = 69;
constexpr uint8_t KS_BKSP = 70;
constexpr uint8_t KS_MUL = 91;
constexpr uint8_t KS_MINUS = 96;
constexpr uint8_t KA_UP = 104;
constexpr uint8_t KA_DOWN = 114;

constexpr int32_t HOME_LIST_LINES = 128;
constexpr int32_t LEVEL_COLUMN_WIDTH = 24;
constexpr int32_t ARROW_MARK_SIZE = 7;
constexpr int32_t GROUP_GAP = 3;  // background, separator, background
constexpr int32_t MAX_LINE_OFFSET = 0xFFFF;  // what bits 3-18 of an id hold
constexpr int32_t LIST_HELP_TOPIC = 3;

// Line record flags.
constexpr uint8_t LINE_LAID_OUT = 4;
constexpr uint8_t LINE_GROUP_FIRST = 2;
constexpr uint8_t LINE_GROUP_LAST = 1;

// Colours of the list (theme colour ids).
constexpr uint32_t COLOUR_TEXT = 305;
constexpr uint32_t COLOUR_BACKGROUND = 307;
constexpr uint32_t COLOUR_SELECTION = 309;
constexpr uint32_t COLOUR_SHADOW_INNER = 311;
constexpr uint32_t COLOUR_SEPARATOR = 312;

constexpr uint32_t TEXT_GET_FROM_HOME = 1745;
constexpr uint32_t TEXT_GET_FROM_CAS = 1746;

struct HomeLine {
  char16_t* text;          // owned, printed form (plain display)
  uint32_t formulaSerial;  // 0 none
  int32_t width;
  uint16_t x;
  uint16_t height;
  uint16_t y;  // inside the group
  uint8_t flags;
  uint8_t groupLines;
  int32_t groupHeight;
};

constexpr int32_t NOT_A_POPUP = -1;

class CHomeList : public Cwindow {
 public:
  // The full list takes the entry line and the focus; a pop-up of kind 0 (home) or 1 (CAS) is set
  // up by its creator.
  CHomeList(Cbitmap* parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t popupKind = NOT_A_POPUP);
  ~CHomeList() override;

  int32_t GetHelpTopic() override;
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;
  int32_t OnText(WindowEvent* event) override;  // the entry line takes text typed here
  int32_t Cancel(Cwindow* origin) override;
  void RefreshTitleArea() override;

  // ---- Mode operations ----
  virtual int32_t ShowsLevels() { return 0; }
  virtual char16_t* EntryText(int32_t) { return nullptr; }  // new string (MemFree)
  virtual uint32_t* EntryIdRef(int32_t) { return nullptr; }
  virtual int32_t DeleteEntry(int32_t) { return 0; }
  virtual int32_t EntryCount() { return 0; }
  virtual int32_t ModeKey(int32_t, int32_t) { return 0; }
  virtual CFormula* MakeFormula(int32_t) { return nullptr; }
  virtual int32_t Execute(const char16_t*, int32_t*, int32_t, int32_t) { return 0; }
  virtual const SoftKeySet* MenuNoSelection() { return nullptr; }
  virtual const SoftKeySet* MenuSelection() { return nullptr; }
  virtual int32_t BeginEdit(void*) override { return 0; }

  // ---- List operations ----
  int32_t Select(int32_t index, int32_t direction);
  int32_t LayoutGroup(int32_t first);
  void InsertLines(int32_t n);
  void DeleteLine(int32_t index);
  void InvalidateLine(int32_t index);
  CFormula* FormulaFor(int32_t index);
  // Scrolls line index sideways by d pixels within 0 … width − window width (clamped to 65,535).
  void ScrollLine(int32_t index, int32_t d);
  void SetLineOffset(int32_t index, int32_t offset);
  // The line under (x, y) of the window, −1 for none.
  int32_t LineAt(int32_t x, int32_t y);
  // The navigation keys (arrows, shifted and alpha arrows): 1 when the key was one of them.
  int32_t NavigationKey(WindowEvent* event);
  // A pop-up hands the selected entry's text to the window it was opened over and closes.
  void TakeSelectedEntry();
  // Back to the entry line (selection −1); focuses it when it holds text or when asked.
  void ReturnToEntryLine(int32_t focusAlways);
  // Enter with no selection: the entry line's text, or the mode's last text repeated, executed
  // (shifted: with Shift+Enter).
  int32_t EnterEntryLine(int32_t shifted = 0);
  // The entry's text into the entry line, which gets the focus.
  void CopyEntryToEntryLine(int32_t index);
  // The soft keys of the selection state.
  void RefreshSoftKeys();

  // Geometry of the content area (below the 20-pixel title bar; inset for a pop-up).
  int32_t ContentX() const { return popup ? 1 : 0; }
  int32_t ContentY() const { return popup ? 21 : TITLE_STRIP_HEIGHT; }
  int32_t ContentWidth() const { return popup ? width - 4 : width; }
  int32_t ContentHeight() const { return popup ? height - 24 : height - TITLE_STRIP_HEIGHT; }
  int32_t LineSpan() const { return ContentWidth() - (ShowsLevelsConst() ? LEVEL_COLUMN_WIDTH : 0); }

  int32_t newestVisible = 0;
  int32_t oldestVisible = 0;
  uint8_t newestCut = 0;
  uint8_t oldestCut = 0;
  int32_t scroll = 0;
  int32_t contentAbove = 0;
  int32_t selectionShown = -1;
  int32_t selection = -1;
  uint8_t popup = 0;
  uint8_t popupKind = 0;
  uint8_t filled = 0;  // a pop-up whose soft keys are installed
  // A line being run (a program may open another view meanwhile), and a view left while it ran:
  // the list goes once the line has ended.
  uint8_t executing = 0;
  uint8_t leftWhileExecuting = 0;
  // The entry line lent to the list comes back (its soft keys with it) while the list stays.
  void ReleaseEntryLine();
  HomeLine lines[HOME_LIST_LINES] = {};
  int32_t dragAxis = 0;
  // Where the current touch went down, for the drag's line and the tap's copy.
  int32_t pressX = 0, pressY = 0;

 protected:
  // Mode hook for the const geometry helpers.
  int32_t ShowsLevelsConst() const { return const_cast<CHomeList*>(this)->ShowsLevels(); }
  void FreeLineText(int32_t index);
  void ClearLine(int32_t index);
  void PaintLine(int32_t index, int32_t top);
  // The entry line's unfinished text into the core's text slot 0, the line emptied.
  void SaveEntryLineText();
};

// The focused window when it is a home list that is not a pop-up and the home view is not busy.
int32_t FocusIsIdleHomeList();
// Before a save: the home view's unfinished entry text into text slot 0, the line left as it is.
void KeepHomeEditText();

}  // namespace HomeScreen
