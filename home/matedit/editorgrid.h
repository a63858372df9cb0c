// What the matrix and list editors share: the cell edit protocol on the shared entry line, the
// evaluation of a typed cell value, the modal run's bracket, the grid's text helpers and the
// little-endian words of their saved states.
#pragma once

#include <cstdint>
#include <string>

#include "ui/windows/window.h"

struct CalcState;
struct CalcValue;
struct VariableList;
class CCommandLine;
class Cmenu;

namespace matedit {

// An editor that lends the entry line to a cell: the cell key hook commits or ends through it.
class CellEditor {
 public:
  virtual ~CellEditor() = default;
  virtual int32_t Commit() = 0;
  virtual void EndCellEdit() = 0;
};

// The key hook of the entry line while it edits a cell of a CellEditor: Enter commits; ON, or
// Esc on an empty line, ends the edit unless the desktop keeps it; dialog navigation keys are
// swallowed.
int32_t CellKeyHook(Cwindow* window, WindowEvent* event, int32_t phase);

// The entry line lent to owner for a cell: whether it is; lending it (a first text event, or
// null) with the typing keys and a third of the owner's height, or handing the text on while it
// is lent already; ending the loan (true when one ended).
bool CellEditActive(const Cwindow* owner);
void BeginCellEditFor(Cwindow* owner, WindowEvent* first);
bool EndCellEditFor(Cwindow* owner);
// For a saved view state: while owner edits, 1 with the caret and a copy of the text (MemFree it);
// else 0. Reopening lends the line again with the text and puts the caret back.
int32_t SaveCellEdit(const Cwindow* owner, int32_t* caret, char16_t** text);
void ReopenCellEdit(Cwindow* owner, const char16_t* text, int32_t caret);
// A record's CAS copy replaced by fresh (the old one released) and assigned to its CAS variable.
int32_t ReplaceCasRecord(VariableList* list, int32_t record, void* fresh);

// The entry line's value for a home cell: through the RPN line while RPN entry is active, else
// the algebraic evaluation; null for no result. The caller owns the value.
CalcValue* EvaluateCellEntry(CalcState* core, CCommandLine* line);
// The text evaluated by the CAS: a new copy, or null after the error was shown (a syntax error
// moves the entry line's caret to the fault first).
void* EvaluateCasCellText(const char16_t* text);

// The modal run's bracket: the soft-key menu pushed, the entry line's content saved and emptied,
// the terminal hidden; End puts the menu and the content back.
constexpr int32_t MODAL_EDITOR_COVERED_MOST = 8;
struct ModalEditorRun {
  Cmenu* bar = nullptr;
  CCommandLine* line = nullptr;
  char16_t* saved = nullptr;
  bool shown = false;
  // The windows under the editor, hidden while it runs: a touch goes to the first window in the
  // desktop's list that holds the point, and the editor comes last.
  Cwindow* covered[MODAL_EDITOR_COVERED_MOST] = {};
  int32_t coveredCount = 0;
};
bool BeginModalEditor(ModalEditorRun* run);
void EndModalEditor(ModalEditorRun* run);

// The editors' window height (the soft-key bar's top) and font index of the Home font-size
// setting (large 2, medium 1, otherwise 0).
int32_t EditorWindowHeight();
int32_t EditorFontIndex();

// A yes/no question box with the question image; the callback gets the answer (1 yes).
using QuestionCallback = int32_t (*)(Cwindow* previousFocus, int32_t result, void* buffer);
void AskQuestion(const char16_t* text, QuestionCallback callback);

// a ÷ b to the nearest whole number, halves away from zero (b > 0).
int32_t RoundedQuotient(int32_t a, int32_t b);

// Text attributes of a grid text: font size, field width and extra flags, no length limit.
uint32_t GridTextAttributes(int32_t size, int32_t width, uint32_t extra);
// The text as it fits the field: whole, or its end after "…".
std::u16string FitTextEnd(const char16_t* text, int32_t field, int32_t size);
std::u16string NumberText(int32_t n);

// 32-bit little-endian words and a zero-terminated UTF-16 text of a saved state.
void PutStateWord(uint8_t* out, uint32_t at, int32_t v);
int32_t GetStateWord(const uint8_t* in, uint32_t at);
uint32_t StateTextLength(const char16_t* text);
void PutStateText(uint8_t* out, uint32_t at, const char16_t* text, uint32_t length);
// The text from at up to its terminator or the record's end, cut to the capacity.
void GetStateText(const uint8_t* in, uint32_t at, uint32_t length, char16_t* text, uint32_t capacity);

}  // namespace matedit
