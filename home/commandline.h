// The entry line as far as start-up needs it: built over the desktop with its width, 25 pixels
// above its bottom edge, hidden until a view shows it. Its flags word holds ENTRY_LINE_STARTED from
// state load on, which draws the rule across its top.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/windows/window.h"

constexpr int32_t ENTRY_LINE_OFFSET = 25;  // from the desktop's bottom edge

class CDesktop;
class CCommandLine;
class CFormula;

// ---- Lending the line to another window ----
constexpr uint32_t ENTRY_LINE_FRAMED = 0x2000;  // the size callback is told 4 pixels more each way
// Told the line's new size after each relayout.
using EntryLineSizeCallback = void (*)(CCommandLine* line, int32_t width, int32_t height);
using EntryLineChangedCallback = void (*)(CCommandLine* line);

// What one loan saved, restored when it ends.
struct EntryLineLoan {
  uint8_t visible = 0;
  WindowEventHook keyHook = nullptr;
  WindowTitleHook titleHook = nullptr;
  EntryLineSizeCallback sizeCallback = nullptr;
  int32_t helpTopic = HELP_TOPIC_GENERAL;
  WindowCancelHook cancelHook = nullptr;
  int32_t cursorPosition = 0;
  int32_t layoutWord = 0;
  CFormula* formula = nullptr;  // a copy, owned by the record
  Cwindow* previousFocus = nullptr;
  int32_t childIndex = -1;  // among the parent's children; −1 without a parent
  int32_t layoutWords[2] = {};
  uint32_t flags = 0;
};

class CCommandLine : public Cwindow {
 public:
  // Over the parent's bottom edge at its full width, hidden (a bare hidden window without a parent).
  explicit CCommandLine(CDesktop* parent);
  uint32_t Flags() const { return flags; }
  // The set-up of state load: an empty line, ready to be shown.
  void SetUp();
  bool IsSetUp() const { return setUp_; }
  // Filled with colour 307, the rule in colour 305 across the top while ENTRY_LINE_STARTED is set.
  void Paint() override;
  int32_t X() const { return x; }
  int32_t Y() const { return y; }
  int32_t Width() const { return width; }
  int32_t Height() const { return height; }

  // ---- Lending ----
  ~CCommandLine() override;
  // Saves the line's state and hands it to the borrower with its own help topic (1257: none) and
  // hooks; the line starts with an empty formula.
  void Lend(Cwindow* borrower, int32_t helpTopic, WindowEventHook keyHook, WindowTitleHook titleHook,
            EntryLineSizeCallback sizeCallback);
  // Ends the newest loan: the text dropped, then the saved state back.
  void EndLend();
  int32_t LoanCount() const { return int32_t(loans_.size()); }
  // The formula laid out again and its size told to the size callback.
  void Relayout();
  void ResetEditState();
  // The edit buffer released and a new formula of the text (null: empty) in the line's style.
  void SetText(const char16_t* text);
  // The text a borrower reads: a copy the caller frees (MemFree).
  char16_t* CopyText() const;
  int32_t CursorPosition() const;

  CFormula* formula = nullptr;
  char16_t* editBuffer = nullptr;
  int32_t editCapacity = 0;
  int32_t plainCaret = 0;
  int32_t selectionStart = -1, selectionEnd = -1;  // −1: not set
  int32_t scrollOffset = 0;
  int32_t layoutWords[3] = {};
  EntryLineSizeCallback sizeCallback = nullptr;
  EntryLineChangedCallback formulaChanged = nullptr;

 private:
  void ReleaseEditBuffer();
  std::vector<EntryLineLoan> loans_;

  bool setUp_ = false;
};

// Windows of the home screen that the core object holds.
CCommandLine* BuildEntryLine();
// The window system's and the forms' links to the shared entry line's lending.
void InstallEntryLineLending();
// Fills the home screen's entries of the start-up services.
void InstallHomeStartup();
