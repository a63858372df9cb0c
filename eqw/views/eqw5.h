// The full-screen editor: one formula over the screen (or the part above the soft-key bar), scrolled
// under a fixed viewport with scroll arrows and the caret. It serves as the expression editor of
// the home screen and the apps, the program editor started from a template, an app's note editor
// whose text survives in the app's note record, and a read-only viewer. Open editors form a stack;
// the selection keys act on the top one.
#pragma once

#include <cstdint>

#include "eqw/formula/formatstate.h"
#include "ui/windows/window.h"

class CFormula;
struct AppNote;
struct SoftKeySet;

constexpr int32_t EQW5_TITLE_HEIGHT = 20;
constexpr uint16_t EQW5_COLOUR_TEXT = 305;
constexpr uint16_t EQW5_COLOUR_BACKGROUND = 307;
constexpr uint16_t EQW5_COLOUR_ARROWS = 310;
constexpr int32_t EQW5_NOTE_WORD_A = 3;  // the note editor's state word A

// What the editor views of the apps ask an editor for and give back: kind, object kind, the two
// state words and the title. Allocated with two units of slack beyond its reported size.
struct EditQueryRecord {
  int16_t kind;
  int16_t objectKind;
  int16_t wordA;
  int16_t wordB;
  int32_t titleLength;  // characters, without the terminator
  char16_t title[1];    // titleLength units and a terminator
  // titleLength × 2 + 16 bytes.
  static uint32_t Size(const EditQueryRecord* record);
};
constexpr uint32_t EDIT_QUERY_HEADER_BYTES = 12;

class CEqw5 : public Cwindow {
 public:
  using ResetCallback = void (*)(CEqw5* editor);

  ~CEqw5() override;

  // Every creator takes the caller's memory word first; here each editor comes from the heap.
  // An editor of a copy of source; with adopt it also owns source until it closes. Read-only gives
  // window flag 0x40, a non-editing copy centred both ways. Pushed on the stack with the confirm keys.
  static CEqw5* CreateWithFormula(void* memory, Cbitmap* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t readOnly, CFormula* source, int32_t adopt);
  // The same over a new formula of text (an empty one for null).
  static CEqw5* CreateWithText(void* memory, Cbitmap* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t readOnly, const char16_t* text);
  // The program editor's form: a formula of the state and the text; a wrap width of −1 becomes
  // the window width − 2. Not pushed on the stack.
  static CEqw5* CreateWithStyle(void* memory, Cbitmap* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                const FormatState& state, const char16_t* text, const char16_t* title, int16_t wordA);
  // The note editor's form over an app's note record: the saved formula after the record's plain
  // text when it loads, else the plain text. Not pushed on the stack.
  static CEqw5* CreateWithRecord(void* memory, Cbitmap* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                 const FormatState& state, AppNote* record, const char16_t* title, int16_t wordA,
                                 int32_t readOnly);

  // ---- The editor stack ----
  static CEqw5* Top();
  // Links the editor on top (once) and installs the confirm keys.
  void Push();
  // Only the top editor with its flag set: unlinked, the bar's previous set restored.
  void Pop();
  bool OnStack() const { return onStack_ != 0; }
  CEqw5* Next() const { return next_; }

  // ---- Queries and commands ----
  int32_t VisibleHeight() const;
  int32_t TitleHeight() const { return title_ ? EQW5_TITLE_HEIGHT : 0; }
  int32_t CanScrollUp();
  int32_t CanScrollDown();
  void PageDown();
  void PageUp();
  void SetEditable(int32_t editable);
  void ApplyFormat(const FormatState& state, uint32_t mask);
  void ApplyFormatState(const FormatState& state, uint32_t mask);
  void ApplyFormatStateOwnMask(const FormatState& state);
  void SetFormulaMode(int32_t mode);
  void ReplaceFormula(const FormatState& state);
  // The formula's plain text and saved-formula string into the record when they changed.
  void SaveToRecord();
  // An empty document gets "EXPORT ", the title with "_" for spaces and the program body.
  void InsertProgramTemplate();
  // A new record (MemFree) of the title with the state words; null when the heap is full.
  static struct EditQueryRecord* EditQueryRecord(const CEqw5* editor);
  static void RestoreEditorState(CEqw5* editor, const struct EditQueryRecord* record);

  CFormula* Formula() const { return formula_; }
  const char16_t* Title() const { return title_; }
  AppNote* Record() const { return record_; }
  int16_t WordA() const { return wordA_; }
  int16_t WordB() const { return wordB_; }
  void SetWords(int16_t a, int16_t b) {
    wordA_ = a;
    wordB_ = b;
  }
  void SetResetCallback(ResetCallback callback) { resetCallback_ = callback; }
  ResetCallback GetResetCallback() const { return resetCallback_; }

  // ---- Window operations ----
  int32_t GetTitle(char16_t* buffer, int32_t capacity) override;
  int32_t GetHelpTopic() override;
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;
  int32_t OnText(WindowEvent* event) override;
  int32_t InsertObject(void* record) override;
  void RefreshTitleArea() override;

 private:
  CEqw5(Cbitmap* parent, int32_t x, int32_t y, int32_t width, int32_t height, const char16_t* title, int16_t wordA);
  // The formula given its area, the previous focus kept, raised and focused.
  void Finish(CFormula* formula);
  void PaintTitle();

  int16_t wordA_ = 0;
  int16_t wordB_ = 0;
  char16_t* title_ = nullptr;  // a copy, owned
  uint32_t spare_ = 0;
  ResetCallback resetCallback_ = nullptr;
  void (*secondCallback_)(CEqw5*) = nullptr;
  CFormula* formula_ = nullptr;
  AppNote* record_ = nullptr;
  CFormula* adopted_ = nullptr;
  uint8_t onStack_ = 0;
  CEqw5* next_ = nullptr;
};

// A cancel hook for the openers: the editor that escape closes is deleted; 1.
int32_t CloseEditorOnCancel(Cwindow* origin);

// The caret of a full-screen editor's formula; always 1.
int32_t CaretPositionCallback(Cwindow* window, int32_t* x, int32_t* y);

// The soft-key sets of the editors.
extern const SoftKeySet EQW5_CONFIRM_KEYS;
extern const SoftKeySet EQW5_SELECTION_KEYS;
extern const SoftKeySet EQW5_READ_KEYS;
extern const SoftKeySet EQW5_EDIT_KEYS;

// An app's note command: the open note editor, else a new one over the current app's note (its
// note keys installed, keys 0, 1, 4 and 5 blank while the exam disables notes); then the editor's
// state words from the record (when given). The editor, or null without an app or a note.
CEqw5* OpenNoteEditor(const EditQueryRecord* query);
