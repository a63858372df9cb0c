// The one shared entry line: an edit window held by the core object whose content is a formula
// (two-dimensional) or, without one, a plain UTF-16 text. The home screen owns it; form fields,
// editor cells and views borrow it with BeginFieldEdit and give it back with EndFieldEdit. Text
// arrives as text events (type 10); keys reach the owner's key hook first. Built over the desktop
// with its width, 25 pixels above its bottom edge, hidden until a view shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/windows/window.h"
#include "ui/windows/windowgone.h"

constexpr int32_t ENTRY_LINE_OFFSET = 25;  // from the desktop's bottom edge

// Entry-line flag bits (the window core's end at 0x800).
constexpr uint32_t ENTRY_LINE_RPN = 0x800;
constexpr uint32_t ENTRY_LINE_FRAMED = 0x2000;  // drawn inside a border, size +4
constexpr uint32_t ENTRY_LINE_EDITING = 0x4000;  // caret shown; set by every insertion
constexpr uint32_t ENTRY_LINE_TAKEN = 0x40000;  // the text has been taken or recorded
constexpr uint32_t ENTRY_LINE_KEEP_SHOWN = 0x80000;  // the borrower keeps the line shown after its edit
// ENTRY_LINE_STARTED (0x20000, the top rule) and the font kinds ENTRY_FONT_SMALL / _LARGE come in
// through the window headers.

// Insertion flags of a text event.
constexpr uint32_t INSERT_NO_ANS = 0x4;
constexpr uint32_t INSERT_EXECUTE = 0x8;        // fixed argument count: executed at once in RPN entry
constexpr uint32_t INSERT_BRACKETS = 0x10;      // "()" appended, cursor adjust −1
constexpr uint32_t INSERT_COMMAND_WORD = 0x20;  // a command word: a separating space in RPN entry

// Formula kinds (text-form modes) the line gives its formula.
constexpr int32_t ENTRY_KIND_PLAIN_FIELD = 1;
constexpr int32_t ENTRY_KIND_SETTINGS = 3;
constexpr int32_t ENTRY_KIND_RPN = 4;

constexpr int32_t ENTRY_FIRST_BUFFER_UNITS = 32;  // a new plain buffer, and the room added to it
constexpr int32_t ENTRY_GROW_UNITS = 16;
constexpr int32_t ENTRY_PAGE_CHARACTERS = 22;  // alpha left and right move this far

class CDesktop;
class CFormula;
class CCommandLine;
struct SoftKeySet;
struct RecordStream;

// ---- Lending the line to another window ----
// Told the line's new size after each relayout: asks the borrower to make room.
using EntryLineSizeHook = void (*)(CCommandLine* line, int32_t width, int32_t height);
using EntryLineChangedCallback = void (*)(CCommandLine* line);

// What one loan saved, restored when it ends.
struct EntryLineLoan {
  uint8_t visible = 0;
  WindowEventHook keyHook = nullptr;
  WindowTitleHook titleHook = nullptr;
  EntryLineSizeHook sizeCallback = nullptr;
  int32_t helpTopic = HELP_TOPIC_GENERAL;
  WindowCancelHook cancelHook = nullptr;
  int32_t cursorPosition = 0;
  int32_t layoutWord = 0;
  CFormula* formula = nullptr;  // a copy, owned by the record
  Cwindow* previousFocus = nullptr;
  // Among the parent's children, the borrower not counted (it is made below the line and raises
  // itself after the loan starts); −1 without a parent.
  int32_t childIndex = -1;
  const Cbitmap* borrower = nullptr;  // compared only
  int32_t layoutWords[2] = {};
  uint32_t flags = 0;
};

class CCommandLine : public Cwindow, private WindowGoneListener {
 public:
  // Over the parent's bottom edge at its full width, hidden (a bare hidden window without a parent).
  explicit CCommandLine(CDesktop* parent);
  ~CCommandLine() override;

  uint32_t Flags() const { return flags; }
  // The set-up of state load: an empty line, ready to be shown.
  void SetUp();
  bool IsSetUp() const { return setUp_; }
  int32_t X() const { return x; }
  int32_t Y() const { return y; }
  int32_t Width() const { return width; }
  int32_t Height() const { return height; }
  // The window that the line edits for (its previous focus).
  Cwindow* Owner() const { return previousFocus; }

  // ---- Window operations ----
  // The content as text, cut to the buffer.
  int32_t GetTitle(char16_t* buffer, int32_t capacity) override;
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;
  // Text events: the borrower's text hook, then the insertion rules.
  int32_t OnText(WindowEvent* event) override;
  // The borrower's cancel hook, else the end of its field edit.
  int32_t Cancel(Cwindow* origin) override;

  // ---- Lending ----
  // Saves the line's state and hands it to the borrower with its own help topic (1257: none) and
  // hooks; the line starts with an empty formula.
  void Lend(Cwindow* borrower, int32_t helpTopic, WindowEventHook keyHook, WindowTitleHook titleHook,
            EntryLineSizeHook sizeCallback);
  // Ends the newest loan: the text dropped, then the saved state back.
  void EndLend();
  int32_t LoanCount() const { return int32_t(loans_.size()); }
  void ResetEditState();

  // Hands the line to borrower: soft keys, key hook, the kind of content, the room it needs. A
  // first event is delivered to OnText and its answer returned (else 0).
  int32_t BeginFieldEdit(Cwindow* borrower, const SoftKeySet* softKeys, WindowEventHook keyHook, WindowEvent* firstEvent,
                         int32_t plainField, int32_t requestedHeight, EntryLineSizeHook resizeHook, int32_t keep,
                         int32_t rpnKind);
  // The short form that form fields use: a field edit with the text as its first content.
  int32_t BeginFieldEdit(const char16_t* text, WindowEventHook keyHook, uint32_t flags);
  void EndFieldEdit(Cwindow* window);
  size_t FieldEditDepth() const { return fieldEdits_.size(); }

  // ---- Content ----
  // The formula laid out again and its size told to the size callback.
  void Relayout();
  // The edit buffer released and a new formula of the text (null: empty) in the line's style.
  void SetText(const char16_t* text);
  // The same in linear text, for field editing.
  void SetEditFormulaText(const char16_t* text);
  // With a formula, the caret at that text offset (kept when beyond the end); always a redraw.
  void SetEditLineCursor(int32_t position);
  // The content as a new text the caller frees (MemFree); never null while the heap gives a unit.
  char16_t* CopyText() const;
  // With a formula the cached text is refreshed first; null or empty counts as empty.
  bool IsEditTextEmpty();
  // The plain-text selection (both ends included) onto the clipboard when asked, and removed with
  // remove; the error icon when no range is set. A text cut to nothing becomes an empty formula.
  void PlainTextCut(bool remove, bool toClipboard);
  // The content as stored with a view or by the home list: a formula's saved-formula string (its
  // tree, style and caret), a plain line's text; a new text the caller frees (null: no heap).
  char16_t* SavedContentText() const;
  // The content from such a text: the formula it holds, else an empty formula in the line's style.
  void SetContentFromSavedText(const char16_t* text);
  // The content's text kept by the line until the next call (null when the heap gave none).
  const char16_t* CachedText();
  // Empties the content and the selection, keeps the kind of content.
  void Clear();
  // Plain-text content instead of a formula (form fields that take text as typed).
  void UsePlainText(const char16_t* text);
  char16_t CharBeforeCursor() const;
  int32_t CursorPosition() const;
  // The formula when there is one (the line keeps it).
  CFormula* Formula() const { return formula; }
  const char16_t* PlainText() const { return editBuffer; }
  int32_t PlainLength() const;
  int32_t PlainCapacity() const { return editCapacity; }
  int32_t PlainCursor() const { return plainCaret; }
  int32_t FirstVisible() const { return scrollOffset; }
  void SetPlainCursor(int32_t position);
  void SetFirstVisible(int32_t first) { scrollOffset = first; }

  CFormula* formula = nullptr;  // when present it is the content
  char16_t* editBuffer = nullptr;  // the plain text
  int32_t editCapacity = 0;
  int32_t plainCaret = 0;
  int32_t scrollOffset = 0;  // the first character shown of the plain text
  int32_t layoutWords[3] = {};

  // ---- Plain-text selection ----
  void StartPlainSelection();
  // Both ends unset take the caret; a pending whole-text request becomes the whole-text flag.
  void SyncPlainSelection();
  void ResetPlainSelection();
  int32_t selectionStart = -1, selectionEnd = -1;  // −1: not set
  int32_t selectionX1 = 0, selectionX2 = 0;
  int32_t markedLength = 0;
  uint8_t selectionActive = 0, selectionStartPending = 0, selectionExtend = 0, selectionMarkAll = 0,
          selectionMarked = 0;

  // ---- Saved view state ----
  // shown byte; when shown the text (count = length + 1, units) and the cursor; the font-kind word.
  // On reading, view's BeginEdit takes the text (no "Ans"); the cursor is set when it accepts.
  // shown −1: by the line's visibility; 0 or 1 as the caller knows it (a form: editing its field).
  void TransferViewState(RecordStream* stream, Cwindow* view, int32_t shownOverride = -1);

  EntryLineChangedCallback formulaChanged = nullptr;
  EntryLineSizeHook sizeCallback = nullptr;
  int32_t requestedHeight = 0;
  int32_t borrowerHeight = 0;
  // Kept and saved with the settings; what it previews is left to the views that read it.
  int32_t previewSetting = 0;

 private:
  // A saved loan whose owner is gone ends with it; no restored loan names it.
  void WindowGone(Cwindow* window) override;
  struct FieldEdit {
    Cwindow* owner;
    WindowEventHook keyHook;
    WindowEventHook textHook;
    WindowCancelHook cancelHook;
    uint32_t flags;
    int32_t requestedHeight, borrowerHeight;
    EntryLineSizeHook sizeCallback;
    Cwindow* borrower;
    bool visible;
  };
  void ReplaceFormula(const char16_t* text, int32_t kind);
  void DropContent();
  int32_t InsertIntoFormula(const WindowEvent* event);
  int32_t InsertIntoPlain(const char16_t* text, int32_t adjust, bool withAns);
  int32_t PlainKey(uint8_t code, WindowEvent* event);
  int32_t FormulaKey(uint8_t code, WindowEvent* event);
  int32_t DeleteBeforeCursor();
  void DeletePlainSelection();
  void StartSelectionKeys();
  bool InstalledSetIsTemporary() const;
  void PaintPlain(int32_t left, int32_t top, int32_t contentWidth, int32_t contentHeight);
  int32_t FontSize() const;
  void EmptyLine();

  void ReleaseEditBuffer();
  char16_t* cachedText_ = nullptr;
  std::vector<FieldEdit> fieldEdits_;
  std::vector<EntryLineLoan> loans_;
  bool setUp_ = false;

  friend uint32_t EntryLineRepeatAction(Cwindow* focus, uintptr_t argument, uint32_t keyCode);
};

// The core's entry line (null before it exists).
CCommandLine* EntryLine();
// Windows of the home screen that the core object holds.
CCommandLine* BuildEntryLine();
// The window system's and the forms' links to the shared entry line's lending.
void InstallEntryLineLending();
// Fills the home screen's entries of the start-up services.
void InstallHomeStartup();

// The services other subsystems call on the entry line.
// Null outside RPN entry; otherwise flag 0x40000 set and the text parsed as an RPN entry.
struct CalcValue;
CalcValue* TakeRpnEntry(CCommandLine* line);
int32_t EditLineCursorPos(Cwindow* line);
// The line's text; with take, the caller owns it (MemFree) and the line restarts empty with a
// 32-unit buffer, flag 0x4000 and the core's three alpha bytes cleared.
char16_t* GetEditBuffer(CCommandLine* line, int32_t take);
// With a formula a new text of it (MemFree); null without one.
char16_t* EditLineText(const CCommandLine* line);
// Field editing of text on the focused window: value into the current app's state byte at
// stateOffset, the line lent with keys and keyHook, the text in linear form, the caret at its end.
void EditLineStartWithText(const char16_t* text, uint8_t value, uint32_t stateOffset, const SoftKeySet* keys,
                           WindowEventHook keyHook);
// The character left of the core entry line's cursor, 0 at the start or without a line.
char16_t EntryLineCharBeforeCursor();
// A type-10 event with every payload word zero.
void InitTextEvent(WindowEvent* event);
// The generic query of a view: size 8, the request's two caller words as the record.
int32_t GenericViewQuery(const uint32_t* request, uint32_t* outSize, uint32_t* outRecord);
// The default size hook: the owner and the line share the owner's top to the line's bottom, the
// line taking the requested height less the reserve kept for the owner.
void EntryLineSizeCallback(CCommandLine* line, int32_t ignored, int32_t requested);
