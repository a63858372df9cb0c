/*
 * Lends the calculator's one entry line to the cells of a grid editor and prepares the screen for
 * a modal one. BeginCellEditFor attaches CellKeyHook to the line; the hook then sends Enter to the
 * owner's Commit and the leaving keys to its EndCellEdit. The evaluation functions turn the typed
 * text into a value. BeginModalEditor and EndModalEditor work as a pair around a run and share a
 * ModalEditorRun that records what was put aside. The remaining helpers fit texts into cells and
 * write saved state as bytes in a fixed order.
 */
#include "home/matedit/editorgrid.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "home/commandline.h"
#include "home/homeerrorbox.h"
#include "home/matedit/matrixeditmenus.h"
#include "home/rpnline.h"
#include "home/terminal.h"
#include "language/cas/casbridge.h"
#include "ui/display/desktop.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"

namespace matedit {
namespace {

constexpr uint8_t K_ESC = 4, K_ENTER = 30, K_ON = 46;
constexpr uint32_t TEXT_SYNTAX_ERROR = 669;
constexpr uint32_t ERROR_TEXT_BASE = 647;  // the message of error code n is text 647 + n
constexpr uint8_t CAS_PARSE_FAILED = 24;

constexpr int32_t FONT_SETTING_MEDIUM = 3, FONT_SETTING_LARGE = 4;
constexpr int32_t DEFAULT_WINDOW_HEIGHT = 219;

int32_t TextWidth(const char16_t* text, int32_t size) {
  int32_t w = 0;
  // The INT_MAX limits keep the measured width from being cut to a field.
  MeasureText(nullptr, text, &w, nullptr, size, INT_MAX, INT_MAX, 0, 0, 0);
  return w;
}

}  // namespace

// Acts in phase 1 only. A result of 1 consumes the key, and 0 leaves it to the entry line.
int32_t CellKeyHook(Cwindow*, WindowEvent* event, int32_t phase) {
  if (phase != 1 || !event || event->type != EVENT_KEY) return 0;
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  auto* editor = line ? dynamic_cast<CellEditor*>(line->Owner()) : nullptr;
  if (!editor) return 0;
  const uint8_t key = EventKeyCode(*event);
  if (key == K_ENTER) {
    // The result of Commit is not needed: an editor that refuses the entry can keep the line lent,
    // and the key is consumed either way.
    editor->Commit();
    return 1;
  }
  // Escape leaves the cell only when the line is empty; otherwise it goes on to the line. The On
  // key leaves whatever has been typed.
  if (key == K_ON || (key == K_ESC && line->IsEditTextEmpty())) {
    // While the desktop has this flag set, the key is consumed but the edit stays open.
    if (!(gDesktop && (gDesktop->Flags() & DESKTOP_UNCHANGED))) editor->EndCellEdit();
    return 1;
  }
  if (IsDialogNavKey(event)) return 1;
  return 0;
}

bool CellEditActive(const Cwindow* owner) {
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  // Both tests are needed: the line must be in a field edit, and that edit must belong to this
  // owner.
  return line && line->FieldEditDepth() > 0 && line->Owner() == owner;
}

void BeginCellEditFor(Cwindow* owner, WindowEvent* first) {
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  if (!line || !owner) return;
  // A second call for the same owner adds its text to the running edit instead of nesting another
  // one.
  if (CellEditActive(owner)) {
    if (first) line->OnText(first);
    return;
  }
  line->BeginFieldEdit(owner, TypingKeys(), CellKeyHook, first, 0, owner->height / 3, nullptr, 0, 1);
}

bool EndCellEditFor(Cwindow* owner) {
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  if (!line || !CellEditActive(owner)) return false;
  line->EndFieldEdit(owner);
  return true;
}

// On 1 the caller gets a copy of the text and must free it. On 0 the text is null and caret is not
// written.
int32_t SaveCellEdit(const Cwindow* owner, int32_t* caret, char16_t** text) {
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  *text = nullptr;
  if (!line || !CellEditActive(owner)) return 0;
  *caret = line->CursorPosition();
  *text = line->CopyText();
  return 1;
}

void ReopenCellEdit(Cwindow* owner, const char16_t* text, int32_t caret) {
  WindowEvent e = MakeTextEvent(text ? text : u"", INSERT_NO_ANS, 0);
  BeginCellEditFor(owner, text && *text ? &e : nullptr);
  // The caret is set last, because inserting the text moves it.
  if (CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr) line->SetEditLineCursor(caret);
}

// A null value changes nothing, so a failed evaluation can be passed straight in. record must be a
// valid index into the list's entries.
int32_t ReplaceCasRecord(VariableList* list, int32_t record, void* fresh) {
  if (!fresh || !list) return 0;
  VariableListEntry& e = list->entries[record];
  // Releasing the old value when it is the same object would destroy the one being kept. The
  // variable is assigned in both cases, which covers a value changed in place.
  if (e.value != fresh) {
    CasValueRelease(e.value);
    e.value = fresh;
  }
  CasAssignVariable(e.name, fresh);
  return 1;
}

CalcValue* EvaluateCellEntry(CalcState* core, CCommandLine* line) {
  if (!core || !line) return nullptr;
  // In RPN entry the line's text is evaluated on its own from a copy; otherwise the core evaluates
  // its edit line directly.
  if (!CalcState::IsRpnEntryActive(core)) return CalcState::EvaluateEditLine(core, 0);
  char16_t* text = line->CopyText();
  CalcValue* value = HomeScreen::EvaluateRpnLine(core, text);
  MemFree(text);
  return value;
}

// Shows the error message itself, so a caller that gets null has only to stop.
void* EvaluateCasCellText(const char16_t* text) {
  CasSyntaxError error;
  uint8_t code = 0;
  void* value = CasEvaluateToCopy(text, &error, &code);
  if (value) return value;
  if (code == CAS_PARSE_FAILED) {
    if (CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr) {
      int32_t length = 0;
      while (text && text[length]) ++length;
      // Columns count from 1 and the caret from 0, so an error in column 5 puts the caret at 4. An
      // error at the end, or without a usable column, puts it after the last character.
      line->SetEditLineCursor(error.atEnd || error.column <= 0 ? length : error.column - 1);
    }
    HomeScreen::ShowErrorText(GetLangString(TEXT_SYNTAX_ERROR));
  } else {
    HomeScreen::ShowErrorText(GetLangString(ERROR_TEXT_BASE + code));
  }
  return nullptr;
}

bool BeginModalEditor(ModalEditorRun* run) {
  CalcState* core = gCalcState;
  // Returns before anything has been changed, so a failed begin needs no EndModalEditor.
  if (!run || !core || !gDesktop) return false;
  run->bar = MenuBar();
  if (run->bar) run->bar->PushKeySet();
  run->line = core->entryLine;
  // The content and the visibility are recorded before the line is cleared and hidden, as neither
  // could be read afterwards.
  run->saved = run->line ? run->line->SavedContentText() : nullptr;
  run->shown = run->line && run->line->IsVisible();
  if (run->line) {
    run->line->Clear();
    run->line->Hide();
  }
  if (core->terminal && core->terminal->IsVisible()) core->terminal->HideAndRestoreFocus();
  const int32_t bottom = EditorWindowHeight();
  for (Cbitmap* c = gDesktop->firstChild; c && run->coveredCount < MODAL_EDITOR_COVERED_MOST; c = c->nextSibling) {
    auto* w = dynamic_cast<Cwindow*>(c);
    // Windows already hidden are not recorded, so EndModalEditor will not bring them up. Those
    // starting at or below the editor's bottom edge stay visible.
    if (!w || w == run->bar || w->IsHidden() || w->y >= bottom) continue;
    w->SetFlags(WINDOW_HIDDEN, 1);
    run->covered[run->coveredCount++] = w;
  }
  return true;
}

void EndModalEditor(ModalEditorRun* run) {
  if (!run) return;
  if (run->bar) run->bar->PopKeySet(1);
  if (run->line) {
    // The old content goes back before the line is shown again.
    run->line->SetContentFromSavedText(run->saved);
    if (run->shown) run->line->Show();
  }
  MemFree(run->saved);
  run->saved = nullptr;
  // Only windows that still live among the desktop's children are shown again.
  for (Cbitmap* c = gDesktop ? gDesktop->firstChild : nullptr; c; c = c->nextSibling)
    for (int32_t i = 0; i < run->coveredCount; ++i)
      if (c == run->covered[i]) {
        // The recorded pointer is used only after it matched a living child, since a window may
        // have been destroyed during the run.
        run->covered[i]->SetFlags(WINDOW_HIDDEN, 0);
        MarkWindowTreeForRedraw(run->covered[i]);
      }
  run->coveredCount = 0;
}

int32_t EditorWindowHeight() {
  Cmenu* bar = MenuBar();
  // The editor ends where the menu bar begins; the fixed height serves when there is no bar or its
  // top is not below 0.
  return bar && bar->Top() > 0 ? bar->Top() : DEFAULT_WINDOW_HEIGHT;
}

int32_t EditorFontIndex() {
  const int32_t size = gCalcState ? gCalcState->persistent.fontSize : 0;
  return size == FONT_SETTING_LARGE ? 2 : size == FONT_SETTING_MEDIUM ? 1 : 0;
}

void AskQuestion(const char16_t* text, QuestionCallback callback) {
  // The box keeps the address of its text.
  static const char16_t* question = nullptr;
  // The static pointer outlives this call, but there is only one, so a new question replaces the
  // text of an earlier one.
  question = text;
  CFFMessageBox::Create(&IMAGE_QUESTION_ICON, &question, nullptr, callback, 1);
}

int32_t RoundedQuotient(int32_t a, int32_t b) {
  // Rounds to the nearest whole, with halves away from zero, for a positive b: 10 over 20 gives 40
  // / 40 = 1, and -9 over 20 gives 0. The sign is put back afterwards because integer division
  // cuts toward zero.
  const int32_t q = (2 * std::abs(a) + b) / (2 * b);
  return a < 0 ? -q : q;
}

uint32_t GridTextAttributes(int32_t size, int32_t width, uint32_t extra) {
  return uint32_t(size) << TEXT_SIZE_SHIFT | (uint32_t(width) & TEXT_WIDTH_MASK) |
         uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT | extra;
}

std::u16string FitTextEnd(const char16_t* text, int32_t field, int32_t size) {
  std::u16string s(text ? text : u"");
  if (TextWidth(s.c_str(), size) <= field) return s;
  // Drops one more unit from the front on each pass until the rest fits behind the ellipsis, so
  // 123456 may become …3456. If not even the last unit fits, the ellipsis stands alone.
  for (size_t k = 1; k < s.size(); ++k) {
    std::u16string cut = u"\u2026" + s.substr(k);
    if (TextWidth(cut.c_str(), size) <= field) return cut;
  }
  return u"\u2026";
}

std::u16string NumberText(int32_t n) {
  std::u16string s;
  for (char c : std::to_string(n)) s.push_back(char16_t(c));
  return s;
}

void PutStateWord(uint8_t* out, uint32_t at, int32_t v) {
  // The lowest byte comes first whatever the processor's own order: 258 is written as 2, 1, 0, 0.
  const uint32_t u = uint32_t(v);
  out[at] = uint8_t(u);
  out[at + 1] = uint8_t(u >> 8);
  out[at + 2] = uint8_t(u >> 16);
  out[at + 3] = uint8_t(u >> 24);
}

int32_t GetStateWord(const uint8_t* in, uint32_t at) {
  // Each byte is widened to unsigned before its shift, so a high top byte does not overflow a
  // signed int.
  return int32_t(uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24);
}

uint32_t StateTextLength(const char16_t* text) {
  uint32_t n = 0;
  while (text && text[n]) ++n;
  return n;
}

void PutStateText(uint8_t* out, uint32_t at, const char16_t* text, uint32_t length) {
  // The loop includes length itself to write the closing zero, so out needs 2 * (length + 1) bytes
  // from at. With length 0 the text is not read and may be null.
  for (uint32_t i = 0; i <= length; ++i) {
    const uint16_t unit = i < length ? uint16_t(text[i]) : 0;
    out[at + 2 * i] = uint8_t(unit);
    out[at + 2 * i + 1] = uint8_t(unit >> 8);
  }
}

void GetStateText(const uint8_t* in, uint32_t at, uint32_t length, char16_t* text, uint32_t capacity) {
  if (!text || capacity == 0) return;
  uint32_t n = 0;
  // Stops at the end of the buffer even without a closing zero, ignores an odd last byte and keeps
  // one unit of text free for the terminator.
  for (; at + 1 < length && n + 1 < capacity; at += 2) {
    const char16_t unit = char16_t(in[at] | in[at + 1] << 8);
    if (!unit) break;
    text[n++] = unit;
  }
  text[n] = 0;
}

}  // namespace matedit
