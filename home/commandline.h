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

using EntryChangeHook = void (*)(CCommandLine* line);
// Asks the borrower to make room for the line: (window, width, height).
using EntryResizeHook = int32_t (*)(Cwindow* window, int32_t width, int32_t height);

class CCommandLine : public Cwindow {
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
  // Hands the line to borrower: soft keys, key hook, the kind of content, the room it needs. A
  // first event is delivered to OnText and its answer returned (else 0).
  int32_t BeginFieldEdit(Cwindow* borrower, const SoftKeySet* softKeys, WindowEventHook keyHook, WindowEvent* firstEvent,
                         int32_t plainField, int32_t requestedHeight, EntryResizeHook resizeHook, int32_t keep,
                         int32_t rpnKind);
  // The short form that form fields use: a field edit with the text as its first content.
  int32_t BeginFieldEdit(const char16_t* text, WindowEventHook keyHook, uint32_t flags);
  void EndFieldEdit(Cwindow* window);
  size_t FieldEditDepth() const { return fieldEdits_.size(); }

  // ---- Content ----
  // Relays the formula out and asks the borrower for room through the resize hook.
  void Refresh();
  // The content replaced by a formula of the text (an empty one when that fails).
  void SetText(const char16_t* text);
  // The same in linear text, for field editing.
  void SetEditFormulaText(const char16_t* text);
  // With a formula, the caret at that text offset (kept when beyond the end); always a redraw.
  void SetEditLineCursor(int32_t position);
  // The content as a new text the caller frees (MemFree); never null while the heap gives a unit.
  char16_t* ContentText() const;
  bool IsEditTextEmpty();
  // The content's text kept by the line until the next call (null when the heap gave none).
  const char16_t* CachedText();
  // Empties the content and the selection, keeps the kind of content.
  void Clear();
  // Plain-text content instead of a formula (form fields that take text as typed).
  void UsePlainText(const char16_t* text);
  char16_t CharBeforeCursor() const;
  int32_t CursorPosition() const;
  // The formula when there is one (the line keeps it).
  CFormula* Formula() const { return formula_; }
  const char16_t* PlainText() const { return text_; }
  int32_t PlainLength() const;
  int32_t PlainCapacity() const { return capacity_; }
  int32_t PlainCursor() const { return cursor_; }
  int32_t FirstVisible() const { return firstVisible_; }
  void SetPlainCursor(int32_t position);
  void SetFirstVisible(int32_t first) { firstVisible_ = first; }

  // ---- Plain-text selection ----
  void StartPlainSelection();
  // Both ends unset take the caret; a pending whole-text request becomes the whole-text flag.
  void SyncPlainSelection();
  void ResetPlainSelection();
  int32_t selectionStart = -1, selectionEnd = -1;
  int32_t selectionX1 = 0, selectionX2 = 0;
  int32_t markedLength = 0;
  uint8_t selectionActive = 0, selectionStartPending = 0, selectionExtend = 0, selectionMarkAll = 0,
          selectionMarked = 0;

  // ---- Saved view state ----
  // shown byte; when shown the text (count = length + 1, units) and the cursor; the font-kind word.
  // On reading, view's BeginEdit takes the text (no "Ans"); the cursor is set when it accepts.
  void TransferViewState(RecordStream* stream, Cwindow* view);

  EntryChangeHook changeHook = nullptr;
  EntryResizeHook resizeHook = nullptr;
  int32_t requestedHeight = 0;
  int32_t borrowerHeight = 0;
  // Kept and saved with the settings; what it previews is left to the views that read it.
  int32_t previewSetting = 0;

 private:
  struct FieldEdit {
    Cwindow* owner;
    WindowEventHook keyHook;
    WindowEventHook textHook;
    WindowCancelHook cancelHook;
    uint32_t flags;
    int32_t requestedHeight, borrowerHeight;
    EntryResizeHook resizeHook;
    Cwindow* borrower;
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

  char16_t* text_ = nullptr;
  char16_t* cachedText_ = nullptr;
  CFormula* formula_ = nullptr;
  int32_t firstVisible_ = 0;
  int32_t cursor_ = 0;
  int32_t capacity_ = 0;
  std::vector<FieldEdit> fieldEdits_;
  bool setUp_ = false;

  friend uint32_t EntryLineRepeatAction(Cwindow* focus, uintptr_t argument, uint32_t keyCode);
};

// The core's entry line (null before it exists).
CCommandLine* EntryLine();
// Windows of the home screen that the core object holds.
CCommandLine* BuildEntryLine();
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
// The character left of the core entry line's cursor, 0 at the start or without a line.
char16_t EntryLineCharBeforeCursor();
// A type-10 event with every payload word zero.
void InitTextEvent(WindowEvent* event);
// The generic query of a view: size 8, the request's two caller words as the record.
int32_t GenericViewQuery(const uint32_t* request, uint32_t* outSize, uint32_t* outRecord);
// The default resize hook: the borrower's height cut by the line's height.
int32_t EntryLineSizeCallback(Cwindow* window, int32_t width, int32_t height);
