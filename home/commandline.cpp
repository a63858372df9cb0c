/*
 * Runs the calculator's entry line, which other windows borrow to edit their fields. The content
 * is either a CFormula or a plain text buffer with its own caret, scroll offset and selection, and
 * the methods branch on whether a formula is present. Keys and text go to the installed hook
 * first, then to the content, and to the hook again when nothing took them. BeginFieldEdit pushes
 * the line's hooks, flags and size request on a stack and EndFieldEdit pops them, so borrowings
 * nest and end in reverse order. The line also paints itself, saves its text with a view, and is
 * registered with the core and the window system by InstallHomeStartup.
 */
#include "home/commandline.h"

#include <algorithm>
#include <cstring>

#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "core/eventloop/corelinks.h"
#include "core/memory.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/richclipboard.h"
#include "core/entry/clipboard.h"
#include "eqw/nodes/eqw5node.h"
#include "home/help/helpviewer.h"
#include "home/systemviews.h"
#include "home/terminal.h"
#include "home/viewschooser.h"
#include "language/parser/parser.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/menubar.h"
#include "ui/services/uilinks.h"
#include "ui/windows/recordstream.h"

namespace {

constexpr uint32_t COLOUR_RULE = 305;
constexpr uint32_t COLOUR_FILL = 307;
constexpr int32_t FRAME_INSET = 2;

// Key codes the line handles.
namespace code {
constexpr uint8_t ESCAPE = 4;
constexpr uint8_t LEFT = 7;
constexpr uint8_t RIGHT = 8;
constexpr uint8_t DELETE = 19;
constexpr uint8_t ON = 46;
constexpr uint8_t SHIFT_ESCAPE = 55;
constexpr uint8_t SHIFT_LEFT = 58;
constexpr uint8_t SHIFT_RIGHT = 59;
constexpr uint8_t SHIFT_VIEW = 60;
constexpr uint8_t SHIFT_DELETE = 70;
constexpr uint8_t ALPHA_LEFT = 109;
constexpr uint8_t ALPHA_RIGHT = 110;
constexpr uint8_t ENTER = 30;
}  // namespace code

// Free functions that take the line as an argument, so that InstallHomeStartup can store them in
// the services table beside its other functions.
void SetLineFlags(CCommandLine* line, uint32_t mask, int32_t on) { line->SetFlags(mask, on); }
void SetUpLine(CCommandLine* line) { line->SetUp(); }

Cbitmap* ParentOf(CDesktop* d) { return d; }

Cwindow* SharedEntryLine() { return gCalcState ? gCalcState->entryLine : nullptr; }

bool TerminalShown() { return gCalcState && gCalcState->terminal && !gCalcState->terminal->IsHidden(); }
void ShowTerminal() {
  if (gCalcState && gCalcState->terminal) gCalcState->terminal->Show();
}
void HideTerminal() {
  if (gCalcState && gCalcState->terminal) gCalcState->terminal->HideAndRestoreFocus();
}

// RpnEntry asks whether RPN entry is active at this moment, while RpnSetting reads only the entry
// field of the flag word. BeginFieldEdit uses the setting, the insertion code the active state.
bool RpnEntry() { return gCalcState && CalcState::IsRpnEntryActive(gCalcState); }
bool RpnSetting() {
  return gCalcState && (gCalcState->FlagWord() & FLAGS_ENTRY_MASK) >> FLAGS_ENTRY_SHIFT == ENTRY_MODE_RPN;
}

// The operators that take "Ans" in front of them on an empty algebraic line.
bool IsAnsOperator(const char16_t* text) {
  // The whole text must equal one of these: "+" matches but "+1" does not, so an inserted
  // expression that merely starts with an operator gets no "Ans".
  static const char16_t* const OPERATORS[] = {u"+", u"-", u"*", u"/", u"^", u"▶", u"²", u"\uE004", u"^2"};
  if (!text) return false;
  for (const char16_t* op : OPERATORS)
    if (std::u16string_view(op) == std::u16string_view(text)) return true;
  return false;
}

// The plain text's characters: one unit each.
int32_t Length(const char16_t* text) { return text ? int32_t(WideLength(text)) : 0; }

LayoutContext ContextOfKind(int32_t kind) {
  LayoutContext context = EntryLineContext();
  context.textFormMode = kind;
  return context;
}

// The selection keys of the line: a temporary set, so escape pops it.
void CmdSelectBegin(const SoftKey*, int32_t);
void CmdSelectEnd(const SoftKey*, int32_t);
void ActionAll(const SoftKey*, int32_t);
void CmdCut(const SoftKey*, int32_t);
void CmdCopy(const SoftKey*, int32_t);

SoftKey MakeKey(uint32_t textId, void (*action)(const SoftKey*, int32_t)) {
  SoftKey key;
  key.labelTextId = textId;
  key.action = action;
  return key;
}

const SoftKey KEY_BEGIN = MakeKey(550, CmdSelectBegin);
const SoftKey KEY_END = MakeKey(397, CmdSelectEnd);
const SoftKey KEY_ALL = MakeKey(429, ActionAll);
const SoftKey KEY_CUT = MakeKey(1400, CmdCut);
const SoftKey KEY_COPY = MakeKey(81, CmdCopy);

// The set keeps the addresses of the KEY_ constants, which therefore need static storage. Its
// temporary mark is what InstalledSetIsTemporary tests: while these keys show, a second Shift-View
// is refused and Escape on a plain line does not empty it.
SoftKeySet MakeSelectionSet() {
  SoftKeySet set;
  set.keys[0] = &KEY_BEGIN;
  set.keys[1] = &KEY_END;
  set.keys[3] = &KEY_ALL;
  set.keys[4] = &KEY_CUT;
  set.keys[5] = &KEY_COPY;
  set.stateMask = SOFT_KEYS_TEMPORARY;
  return set;
}
const SoftKeySet SELECTION_KEYS = MakeSelectionSet();

// Begin and End: one end of the selection at the caret.
void MarkSelectionEnd(bool begin) {
  CCommandLine* line = EntryLine();
  if (!line) return;
  if (CFormula* f = line->Formula()) {
    if (f->IsEmpty()) return FlashErrorIcon();
    if (begin)
      f->SetSelectionAnchorAtCaret();
    else
      f->SetSelectionEndAtCaret();
    line->Relayout();
    return;
  }
  if (line->PlainLength() == 0) return FlashErrorIcon();
  // With no selection yet both ends are -1, and this sets them to the caret. Without it, End
  // pressed alone would leave the start at -1, which PlainTextCut refuses.
  line->SyncPlainSelection();
  (begin ? line->selectionStart : line->selectionEnd) = EditLineCursorPos(line);
  (begin ? line->selectionStartPending : line->selectionMarked) = 1;
  line->markedLength = line->PlainLength();
}
void CmdSelectBegin(const SoftKey*, int32_t) { MarkSelectionEnd(true); }
void CmdSelectEnd(const SoftKey*, int32_t) { MarkSelectionEnd(false); }

void ActionAll(const SoftKey*, int32_t) {
  CCommandLine* line = EntryLine();
  if (!line) return;
  if (CFormula* f = line->Formula()) {
    if (f->IsEmpty()) return FlashErrorIcon();  // nothing to select
    f->SelectAll();
    line->Relayout();
    return;
  }
  // The mark is only a request: SyncPlainSelection turns it into the range from 0 to the text
  // length and clears it.
  line->selectionMarkAll = 1;
  line->SyncPlainSelection();
}

// The formula's selection onto the clipboard (the rich form from a document); cut removes it.
void CutOrCopy(bool cut) {
  CCommandLine* line = EntryLine();
  if (!line) return;
  CFormula* f = line->Formula();
  if (!f) {
    if (line->PlainLength() == 0) return FlashErrorIcon();
    line->PlainTextCut(cut, true);
    return;
  }
  if (f->HasNoSelection()) return FlashErrorIcon();
  if (cut)
    CutToClipboard(f);
  else
    CopyToClipboard(f);
  // The selection may be cleared only once the clipboard has been filled from it. After that the
  // selection keys have no more use, so the temporary set is popped.
  f->ClearSelection();
  const UiLinks& ui = GetUiLinks();
  if (ui.softKeysTemporary && ui.softKeysTemporary() && ui.popSoftKeySet) ui.popSoftKeySet(1);
  line->Relayout();
}
void CmdCut(const SoftKey*, int32_t) { CutOrCopy(true); }
void CmdCopy(const SoftKey*, int32_t) { CutOrCopy(false); }

}  // namespace

uint32_t EntryLineRepeatAction(Cwindow* focus, uintptr_t argument, uint32_t keyCode);

// The line takes the lowest ENTRY_LINE_OFFSET rows of the desktop over its full width; without a
// parent it has no size. It starts hidden and without content, neither formula nor buffer, until
// SetUp or a first edit creates some.
CCommandLine::CCommandLine(CDesktop* parent)
    : Cwindow(ParentOf(parent), 0, parent ? parent->Height() - ENTRY_LINE_OFFSET : 0, parent ? parent->Width() : 0,
              parent ? ENTRY_LINE_OFFSET : 0) {
  flags |= WINDOW_HIDDEN;
  flags &= ~WINDOW_NO_TEXT;
}

void CCommandLine::SetUp() {
  // Content is created only when there is none, so a second call keeps what has been typed.
  if (!formula && !editBuffer) SetText(nullptr);
  setUp_ = true;
}

CCommandLine* EntryLine() { return gCalcState ? gCalcState->entryLine : nullptr; }

// ---- Content ----

void CCommandLine::DropContent() {
  // Both forms are dropped, whichever is present, so that the caller can build one without the
  // other staying behind and deciding the branches.
  ReleaseEditBuffer();
  scrollOffset = 0;
  CFormula::DeleteFormula(formula);
  formula = nullptr;
}

// The text is read after the old content and the cached text are freed, so it must not point into
// editBuffer or come from CachedText.
void CCommandLine::ReplaceFormula(const char16_t* text, int32_t kind) {
  DropContent();
  MemFree(cachedText_);
  cachedText_ = nullptr;
  formula = new CFormula(ContextOfKind(kind), text ? text : u"");
  // A text that leaves the formula without a root is replaced by an empty formula.
  if (!formula->root) formula->Reset();
  formula->SetFontSize(FontSize());
  if (formulaChanged) formulaChanged(this);
  Relayout();
}

void CCommandLine::SetEditFormulaText(const char16_t* text) { ReplaceFormula(text, ENTRY_KIND_PLAIN_FIELD); }

void CCommandLine::UsePlainText(const char16_t* text) {
  DropContent();
  // Inserting even an empty text allocates the buffer, and that is what makes the line a plain
  // one. The insertion also sets the editing flag, which is taken back below because nothing was
  // typed.
  InsertIntoPlain(text ? text : u"", 0, false);
  flags &= ~ENTRY_LINE_EDITING;
  if (formulaChanged) formulaChanged(this);
}

// Moves the caret of a formula only; a plain line just becomes editable here, and its caret is
// moved with SetPlainCursor.
void CCommandLine::SetEditLineCursor(int32_t position) {
  if (formula) {
    formula->SetCaretFromTextOffset(position);
    Relayout();
  }
  flags |= ENTRY_LINE_EDITING | WINDOW_REDRAW;
}

// The copy belongs to the line and must not be freed by the caller. It lasts until the next call,
// until IsEditTextEmpty refreshes it for a formula, or until the formula is replaced.
const char16_t* CCommandLine::CachedText() {
  MemFree(cachedText_);
  cachedText_ = CopyText();
  return cachedText_;
}

bool CCommandLine::IsEditTextEmpty() {
  if (formula) {
    MemFree(cachedText_);
    cachedText_ = EditLineText(this);
    return !cachedText_ || !*cachedText_;
  }
  // A plain line has no cached copy: its own text answers.
  return PlainLength() == 0;
}

// Gives a copy that the caller frees, or null for a plain line, whose text CopyText delivers
// instead.
char16_t* EditLineText(const CCommandLine* line) { return line && line->formula ? line->formula->GetText() : nullptr; }

void CCommandLine::PlainTextCut(bool remove, bool toClipboard) {
  if (!editBuffer) return FlashErrorIcon();
  const int32_t length = PlainLength();
  if (selectionMarkAll) selectionStart = 0;
  // Begin without End: the caret serves as the other end of the selection.
  if (!selectionMarked && selectionStartPending) {
    selectionEnd = EditLineCursorPos(this);
    selectionMarked = 1;
  }
  if (selectionStart == selectionEnd || !selectionMarked || selectionStart < 0 || selectionEnd < 0 || length == 0)
    return FlashErrorIcon();
  // Both ends are included; the larger stops at the last character, never on the terminator.
  const int32_t low = std::min(std::min(selectionStart, selectionEnd), length - 1);
  // In "abcdef" the ends 1 and 3 give low 1, high 3 and count 3, so "bcd" is taken. An end of 6,
  // behind the last character, becomes 5.
  const int32_t high = std::min(std::max(selectionStart, selectionEnd), length - 1);
  const int32_t count = high - low + 1;
  if (toClipboard && gCalcState) {
    auto* piece = static_cast<char16_t*>(MemAlloc(size_t(count + 1) * 2));
    if (piece) {
      std::memcpy(piece, editBuffer + low, size_t(count) * 2);
      piece[count] = 0;
      ClipboardSetText(gCalcState, piece, 1, 0);
    }
  }
  if (!remove) return;
  // The tail moves with its terminator: in "abcdef" with high 3 that is 3 units, "ef" and the
  // zero, leaving "aef". A caret behind the cut moves left by count, one inside it goes to low.
  std::memmove(editBuffer + low, editBuffer + high + 1, size_t(length - high) * 2);
  if (plainCaret > high)
    plainCaret -= count;
  else if (plainCaret > low)
    plainCaret = low;
  ResetPlainSelection();
  // A plain line cut empty turns back into an empty formula.
  if (PlainLength() == 0) SetEditFormulaText(nullptr);
  flags |= WINDOW_REDRAW;
  Relayout();
}

// Writes value into the current app's state and then opens the line on text for the focused
// window. The offset counts bytes, and the caller must keep it inside that app's state.
void EditLineStartWithText(const char16_t* text, uint8_t value, uint32_t stateOffset, const SoftKeySet* keys,
                           WindowEventHook keyHook) {
  CCommandLine* line = EntryLine();
  if (!line) return;
  if (gCalcState && gCalcState->currentApp)
    if (auto* state = static_cast<uint8_t*>(CAppInstance::StateForChange(gCalcState->currentApp)))
      state[stateOffset] = value;
  // The focus is read before the edit begins, because BeginFieldEdit moves it to the line and the
  // borrower would be lost.
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  line->BeginFieldEdit(focus, keys, keyHook, nullptr, 0, 0, nullptr, 0, 0);
  // The text is set after the edit has begun, since BeginFieldEdit keeps the content it finds;
  // this replaces it, and the caret then goes to its end.
  line->SetEditFormulaText(text);
  line->SetEditLineCursor(text ? int32_t(WideLength(text)) : 0);
}

// Empties the content but keeps its form: a formula stays a formula, and a plain buffer keeps its
// memory for the next text.
void CCommandLine::Clear() {
  if (formula) {
    formula->Reset();
  } else if (editBuffer) {
    editBuffer[0] = 0;
    plainCaret = scrollOffset = 0;
  }
  ResetPlainSelection();
  if (formulaChanged) formulaChanged(this);
  Relayout();
}

int32_t CCommandLine::PlainLength() const { return Length(editBuffer); }

void CCommandLine::SetPlainCursor(int32_t position) {
  // Callers may pass a position out of range, as the page keys do; it stops at the start or behind
  // the last character.
  plainCaret = std::clamp(position, 0, PlainLength());
  flags |= WINDOW_REDRAW;
}

char16_t CCommandLine::CharBeforeCursor() const {
  if (formula) {
    // Zero is returned when nothing stands before the caret. GetText delivers a copy, which is
    // freed here.
    int32_t at = formula->CursorTextOffset();
    if (at <= 0) return 0;
    char16_t* text = formula->GetText();
    char16_t c = text && at <= Length(text) ? text[at - 1] : 0;
    MemFree(text);
    return c;
  }
  return plainCaret > 0 && plainCaret <= PlainLength() ? editBuffer[plainCaret - 1] : 0;
}

int32_t CCommandLine::FontSize() const { return EntryLineFontSize(flags); }

int32_t CCommandLine::GetTitle(char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 1;
  char16_t* text = CopyText();
  WideCopyN(buffer, text ? text : u"", size_t(capacity));
  MemFree(text);
  return 1;
}

// ---- Text events ----

int32_t CCommandLine::OnText(WindowEvent* event) {
  // The hook may see an event twice: with 1 before the line handles it, when it can claim it, and
  // with 0 once the line has refused it.
  if (textHook && textHook(this, event, 1)) return 1;
  const char16_t* text = EventText(*event);
  int32_t done = 0;
  if (formula) {
    done = InsertIntoFormula(event);
  } else if (text) {
    // words[1] holds the insertion flags and the low half of words[2] a signed caret adjustment;
    // the cast below turns 0xFFFF back into -1.
    const bool ans = PlainLength() == 0 && !RpnEntry() && !(event->words[1] & INSERT_NO_ANS) && IsAnsOperator(text);
    done = InsertIntoPlain(text, int16_t(event->words[2] & 0xFFFF), ans);
    // Only the plain path reports the change here, as InsertIntoFormula does so itself.
    if (done && formulaChanged) formulaChanged(this);
  }
  if (done) return 1;
  return textHook && textHook(this, event, 0) ? 1 : 0;
}

int32_t CCommandLine::InsertIntoFormula(const WindowEvent* event) {
  const char16_t* text = EventText(*event);
  if (!text) return 0;
  const uint32_t insertion = event->words[1];
  const bool rpn = RpnEntry();
  WindowEvent typed = *event;
  // In RPN a command word must stand apart from what precedes it: DUP typed after "5" is inserted
  // as " DUP". At the start of the line or after a space nothing is added.
  if (rpn && (insertion & INSERT_COMMAND_WORD)) {
    char16_t before = CharBeforeCursor();
    if (before != 0 && before != u' ') {
      // The text is often the core's buffer itself (choosers deliver there): copy it aside first.
      char16_t spaced[CORE_TEXT_BUFFER_UNITS];
      spaced[0] = u' ';
      WideCopyN(spaced + 1, text, CORE_TEXT_BUFFER_UNITS - 1);
      WideCopyN(gCalcState->textBuffer, spaced, CORE_TEXT_BUFFER_UNITS);
      typed = MakeTextEvent(gCalcState->textBuffer, insertion, int16_t(event->words[2] & 0xFFFF));
    }
  }
  // "Ans" goes in as an insertion of its own, so "+" on an empty line gives "Ans+". It goes
  // straight to the formula and so passes neither the hooks nor this test again.
  if (formula->IsEmpty() && !rpn && !(insertion & INSERT_NO_ANS) && IsAnsOperator(text)) {
    WindowEvent ans = MakeTextEvent(u"Ans", INSERT_NO_ANS, 0);
    formula->InsertTyped(&ans, this);
  }
  if (!formula->InsertTyped(&typed, this)) return 0;
  flags |= ENTRY_LINE_EDITING;
  if (formulaChanged) formulaChanged(this);
  Relayout();
  // The inserted command runs at once through a made-up Enter key, which the key hook sees like a
  // pressed one. Entry kinds 0, 1 and 3 leave the text waiting. The hook may change the line, so
  // nothing after this relies on its content.
  if (rpn && (insertion & INSERT_EXECUTE)) {
    int32_t kind = formula->EntryKind();
    if (kind != 0 && kind != 1 && kind != 3) {
      WindowEvent enter;
      enter.type = EVENT_KEY;
      enter.words[0] = code::ENTER;
      OnKey(&enter);
    }
  }
  return 1;
}

// Inserts at the caret and moves it behind the new text plus adjust: "f()" with -1 in an empty
// line puts it at 2, between the brackets. The text must not lie in editBuffer, which can move
// before it is copied.
int32_t CCommandLine::InsertIntoPlain(const char16_t* text, int32_t adjust, bool withAns) {
  const int32_t n = Length(text);
  const int32_t inserted = n + (withAns ? 3 : 0);
  const int32_t length = PlainLength();
  flags |= ENTRY_LINE_EDITING;
  if (!editBuffer) {
    auto* buffer = static_cast<char16_t*>(MemAlloc(size_t(inserted + ENTRY_FIRST_BUFFER_UNITS) * 2));
    if (!buffer) return 0;
    buffer[0] = 0;
    editBuffer = buffer;
    editCapacity = inserted + ENTRY_FIRST_BUFFER_UNITS;
  } else if (editCapacity < length + inserted + 1) {
    // The capacity counts the terminator: 5 characters and 3 new ones need 9 units. The extra room
    // saves a reallocation for each typed character, and on failure the old buffer and capacity
    // stay in place.
    const int32_t room = length + inserted + ENTRY_GROW_UNITS;
    auto* buffer = static_cast<char16_t*>(MemRealloc(editBuffer, size_t(room) * 2));
    if (!buffer) return 0;
    editBuffer = buffer;
    editCapacity = room;
  }
  plainCaret = std::clamp(plainCaret, 0, length);
  // The tail moves with its terminator: with "ab", the caret at 1 and 3 units coming in, "b" and
  // the zero move from 1 to 4.
  std::memmove(editBuffer + plainCaret + inserted, editBuffer + plainCaret, size_t(length - plainCaret + 1) * 2);
  int32_t at = plainCaret;
  if (withAns) {
    // Six bytes are the three letters without a terminator, which would cut off the tail.
    std::memcpy(editBuffer + at, u"Ans", 6);
    at += 3;
  }
  if (n) std::memcpy(editBuffer + at, text, size_t(n) * 2);
  // Units up to 0x000D, tabs and line ends among them, become spaces, since the plain text is
  // drawn as a single row.
  for (int32_t i = plainCaret; editBuffer[i]; ++i)
    if (editBuffer[i] <= 0x000D) editBuffer[i] = u' ';
  // The adjustment comes from the sender: the cursor stays inside the text.
  plainCaret = std::clamp(plainCaret + inserted + adjust, 0, length + inserted);
  flags |= WINDOW_REDRAW;
  return 1;
}

// ---- Keys ----

bool CCommandLine::InstalledSetIsTemporary() const {
  Cmenu* bar = MenuBar();
  return bar && (bar->KeySet().stateMask & SOFT_KEYS_TEMPORARY);
}

// Carries out one step of a key for RunKeyAction. The argument is 1 from FormulaKey and 0 from
// PlainKey and must fit the content. Zero means that the key has nothing more to do, such as Left
// at the start of the text. Only the key code arrives, so the event is built anew.
uint32_t EntryLineRepeatAction(Cwindow* focus, uintptr_t argument, uint32_t keyCode) {
  auto* line = dynamic_cast<CCommandLine*>(focus);
  if (!line) return 0;
  WindowEvent key;
  key.type = EVENT_KEY;
  key.words[0] = keyCode;
  if (argument) {  // formula content
    if (!line->formula || !line->formula->HandleKey(&key, line)) return 0;
    line->flags |= ENTRY_LINE_EDITING;
    if (line->formulaChanged) line->formulaChanged(line);
    line->Relayout();
    return 1;
  }
  switch (keyCode) {
    case code::LEFT:
      if (line->plainCaret <= 0) return 0;
      line->SetPlainCursor(line->plainCaret - 1);
      return 1;
    case code::RIGHT:
      if (line->plainCaret >= line->PlainLength()) return 0;
      line->SetPlainCursor(line->plainCaret + 1);
      return 1;
    case code::DELETE:
      if (!line->DeleteBeforeCursor()) return 0;
      // The deletion has been done either way; 0 here says that no text is left to delete.
      return line->PlainLength() > 0 ? 1 : 0;
    default: return 0;
  }
}

int32_t CCommandLine::DeleteBeforeCursor() {
  if (plainCaret <= 0 || !editBuffer) return 0;
  const int32_t length = PlainLength();
  // In "abc" with the caret at 2, "c" and the terminator move down one place, which leaves "ac".
  std::memmove(editBuffer + plainCaret - 1, editBuffer + plainCaret, size_t(length - plainCaret + 1) * 2);
  --plainCaret;
  // The first visible character may never lie behind the caret.
  if (scrollOffset > plainCaret) scrollOffset = plainCaret;
  flags |= WINDOW_REDRAW;
  if (formulaChanged) formulaChanged(this);
  return 1;
}

// Here the larger end is not included, unlike in PlainTextCut: ends 1 and 3 in "abcdef" remove
// "bc" and leave "adef".
void CCommandLine::DeletePlainSelection() {
  const int32_t length = PlainLength();
  int32_t a = std::clamp(std::min(selectionStart, selectionEnd), 0, length);
  int32_t b = std::clamp(std::max(selectionStart, selectionEnd), 0, length);
  if (editBuffer && b > a) {
    std::memmove(editBuffer + a, editBuffer + b, size_t(length - b + 1) * 2);
    plainCaret = a;
    scrollOffset = std::min(scrollOffset, a);
  }
  ResetPlainSelection();
  flags |= WINDOW_REDRAW;
  if (formulaChanged) formulaChanged(this);
}

void CCommandLine::StartSelectionKeys() {
  if (Cmenu* bar = MenuBar()) bar->SetKeySet(&SELECTION_KEYS, 1);
}

// Meant for a plain line: it touches no formula and does no relayout, only a redraw. The buffer is
// kept for reuse.
void CCommandLine::EmptyLine() {
  if (editBuffer) editBuffer[0] = 0;
  plainCaret = scrollOffset = 0;
  ResetPlainSelection();
  flags |= WINDOW_REDRAW;
  if (formulaChanged) formulaChanged(this);
}

int32_t CCommandLine::FormulaKey(uint8_t key, WindowEvent* event) {
  switch (key) {
    case code::LEFT:
    case code::RIGHT:
    case code::DELETE:
    // These keys go through the repeat action, which reports the change and lays the line out
    // itself, so nothing more is done here.
    case code::SHIFT_DELETE: return RunKeyAction(event, this, EntryLineRepeatAction, 1) ? 1 : 0;
    case code::SHIFT_VIEW:
      // Selection starts only on the focused line and not while a temporary key set shows, or the
      // selection keys would be installed over themselves.
      if (!gDesktop || !gDesktop->IsFocused(this) || InstalledSetIsTemporary()) return 0;
      formula->StartSelection();
      StartSelectionKeys();
      Relayout();
      return 1;
    default:
      if (!formula->HandleKey(event, this)) return 0;
      flags |= ENTRY_LINE_EDITING;
      if (formulaChanged) formulaChanged(this);
      Relayout();
      return 1;
  }
}

int32_t CCommandLine::PlainKey(uint8_t key, WindowEvent* event) {
  const int32_t length = PlainLength();
  switch (key) {
    case code::LEFT:
    // The key counts as handled even when the caret cannot move, so Left at the start does not
    // reach the hook or the window's own handling.
    case code::RIGHT: RunKeyAction(event, this, EntryLineRepeatAction, 0); return 1;
    case code::SHIFT_LEFT: SetPlainCursor(0); return 1;
    case code::SHIFT_RIGHT: SetPlainCursor(length); return 1;
    // The first press goes just behind the first visible character, the next one a page further:
    // with scrollOffset 10 the caret goes from 25 to 11, then to 11 less ENTRY_PAGE_CHARACTERS.
    case code::ALPHA_LEFT:
      // One page back, never before the start.
      SetPlainCursor(plainCaret != scrollOffset + 1 ? scrollOffset + 1 : plainCaret - ENTRY_PAGE_CHARACTERS);
      return 1;
    case code::ALPHA_RIGHT: SetPlainCursor(plainCaret + ENTRY_PAGE_CHARACTERS); return 1;
    case code::DELETE:
      // While a selection is active, Delete removes the selected text instead of the character
      // before the caret.
      if (selectionActive) {
        DeletePlainSelection();
        return 1;
      }
      RunKeyAction(event, this, EntryLineRepeatAction, 0);
      return 1;
    case code::SHIFT_ESCAPE:
      EmptyLine();
      if (InstalledSetIsTemporary()) {
        // This may be a line other than the shared one, which is then cleared as well.
        CCommandLine* core = EntryLine();
        if (core && core != this) core->Clear();
      }
      return 1;
    case code::SHIFT_VIEW:
      if (!gDesktop || !gDesktop->IsFocused(this) || InstalledSetIsTemporary()) return 0;
      StartPlainSelection();
      StartSelectionKeys();
      return 1;
    case code::ON:
    case code::ESCAPE:
      // With a temporary key set or an empty line the key is left unhandled, so that the window's
      // own handling and the hook get it.
      if (InstalledSetIsTemporary() || length == 0) return 0;
      EmptyLine();
      flags &= ~ENTRY_LINE_EDITING;
      if (gDesktop) gDesktop->HideCaret();
      return 1;
    default: return 0;
  }
}

int32_t CCommandLine::OnKey(WindowEvent* event) {
  // The hook is kept aside because it is taken off the line during the window's own handling.
  WindowEventHook hook = keyHook;
  if (hook && hook(this, event, 1)) return 1;
  const uint8_t key = EventKeyCode(*event);
  if (formula ? FormulaKey(key, event) : PlainKey(key, event)) return 1;
  // The window's own handling without the hook, which has run already.
  keyHook = nullptr;
  int32_t handled = Cwindow::OnKey(event);
  // The old hook returns only if the handling installed none; one set meanwhile, by a new edit for
  // example, must not be overwritten.
  if (!keyHook) keyHook = hook;
  if (handled) return 1;
  return keyHook && keyHook(this, event, 0) ? 1 : 0;
}

int32_t CCommandLine::OnPointer(WindowEvent* event, int32_t grabbed) {
  if (formula) {
    // The formula path calls the pointer hook itself, before and after; a plain line leaves the
    // pointer to the window class.
    if (pointerHook && pointerHook(this, event, 1)) return 1;
    if (formula->HandlePointer(event, this)) {
      flags |= WINDOW_REDRAW;
      return 1;
    }
    return pointerHook && pointerHook(this, event, 0) ? 1 : 0;
  }
  return Cwindow::OnPointer(event, grabbed);
}

int32_t CCommandLine::Cancel(Cwindow* origin) {
  // A cancel hook replaces the default entirely, so it must end the edit itself if that is wanted.
  if (cancelHook) return cancelHook(origin);
  EndFieldEdit(previousFocus);
  return 1;
}

// ---- Plain-text selection ----

void CCommandLine::ResetPlainSelection() {
  // -1 means that an end is not set, as 0 is a valid position before the first character.
  selectionStart = selectionEnd = -1;
  selectionX1 = selectionX2 = 0;
  markedLength = 0;
  selectionActive = selectionStartPending = selectionExtend = selectionMarkAll = selectionMarked = 0;
}

void CCommandLine::StartPlainSelection() {
  ResetPlainSelection();
  selectionActive = 1;
  // Both ends start at the caret; PaintPlain then lets the end follow the caret until End marks
  // it.
  selectionStart = selectionEnd = plainCaret;
  flags |= WINDOW_REDRAW;
}

void CCommandLine::SyncPlainSelection() {
  if (selectionStart < 0 && selectionEnd < 0) selectionStart = selectionEnd = plainCaret;
  if (selectionMarkAll) {
    selectionStart = 0;
    selectionEnd = PlainLength();
    selectionMarked = 1;
    selectionMarkAll = 0;
  }
}

// ---- Painting ----

void CCommandLine::Paint() {
  const uint16_t rule = DesktopThemeColour(COLOUR_RULE);
  const uint16_t fill = DesktopThemeColour(COLOUR_FILL);
  // Without a frame, row 0 is left free for the rule. A frame takes FRAME_INSET on every side, so
  // a width of 100 leaves 96 for the content.
  int32_t left = 0, top = 1, contentWidth = width, contentHeight = height - 1;
  if (flags & ENTRY_LINE_FRAMED) {
    DrawRect(0, 0, width, height, rule, fill);
    left = top = FRAME_INSET;
    contentWidth = width - 2 * FRAME_INSET;
    contentHeight = height - 2 * FRAME_INSET;
  } else {
    DrawRect(0, 0, width, height, fill, fill);
    if (flags & ENTRY_LINE_STARTED) DrawHLine(0, width - 1, 0, rule);
  }
  const bool caret = gDesktop && gDesktop->IsFocused(this) && (flags & ENTRY_LINE_EDITING);
  if (formula) {
    // The size must be set before drawing, and the caret is placed afterwards from the formula's
    // own coordinates, shifted by the content's corner.
    formula->SetSize(contentWidth, contentHeight);
    formula->Draw(this, left, top, left, top, left + contentWidth, top + contentHeight,
                   DesktopThemeColour(COLOUR_RULE));
    if (caret) {
      gDesktop->ShowLineCaret(left + formula->CursorScreenX(), top + formula->CursorScreenY(),
                              formula->CaretHeight(), 1);
    } else if (gDesktop && gDesktop->IsFocused(this)) {
      gDesktop->HideCaret();
    }
    return;
  }
  PaintPlain(left, top, contentWidth, contentHeight);
}

// Painting also updates state: it clamps the caret, moves scrollOffset, lets an open selection's
// end follow the caret and stores the highlight's pixel bounds. The page-back key relies on the
// scrollOffset left here.
void CCommandLine::PaintPlain(int32_t left, int32_t top, int32_t contentWidth, int32_t contentHeight) {
  const int32_t size = FontSize();
  const uint16_t ink = DesktopThemeColour(COLOUR_RULE);
  const int32_t length = PlainLength();
  plainCaret = std::clamp(plainCaret, 0, length);
  int32_t ellipsis = 0;
  MeasureText(this, u"…", &ellipsis, nullptr, size, 1000, 1, 0, 0, 0);
  auto widthOf = [&](int32_t from, int32_t count) {
    int32_t w = 0;
    if (count > 0) MeasureText(this, editBuffer + from, &w, nullptr, size, 100000, count, 0, 0, 0);
    return w;
  };
  // The first visible character follows the cursor: walk back from it while the glyphs fit.
  scrollOffset = std::clamp(scrollOffset, 0, plainCaret);
  const int32_t room = contentWidth - 2;
  // The text scrolls only when the caret no longer fits to the right of the current offset, so
  // small moves leave it still. The ellipsis takes room only when something is hidden on the left.
  if (widthOf(scrollOffset, plainCaret - scrollOffset) + (scrollOffset ? ellipsis : 0) > room) {
    int32_t first = plainCaret;
    while (first > 0 && widthOf(first - 1, plainCaret - first + 1) + ellipsis <= room) --first;
    scrollOffset = first;
  }
  const TextStyle style = MakeTextStyle(uint32_t(size) << TEXT_SIZE_SHIFT, uint32_t(contentWidth), ink, 0, 127);
  int32_t x = left;
  if (scrollOffset > 0) {
    DrawText(this, u"…", x, top, (style.attributes & ~TEXT_WIDTH_MASK) | uint32_t(ellipsis + 1), style.colours);
    x += ellipsis;
  }
  const int32_t textX = x;
  if (editBuffer) {
    // The width is held within its bit field, so that it cannot spill into the other attributes.
    TextStyle rest = MakeTextStyle(uint32_t(size) << TEXT_SIZE_SHIFT,
                                   uint32_t(std::clamp(left + contentWidth - x, 0, int32_t(TEXT_WIDTH_MASK))), ink, 0,
                                   127);
    DrawText(this, editBuffer + scrollOffset, x, top, rest.attributes | TEXT_CLIP, rest.colours);
  }
  // The selection, highlighted between its pixel bounds.
  if (selectionActive || selectionMarked) {
    // An active selection extends from its start to the cursor until its end is marked.
    if (!selectionMarked) selectionEnd = plainCaret;
    // The part scrolled off to the left is not highlighted: with scrollOffset 4, a selection from
    // 2 to 6 is drawn from 4 to 6.
    int32_t a = std::clamp(std::min(selectionStart, selectionEnd), scrollOffset, length);
    int32_t b = std::clamp(std::max(selectionStart, selectionEnd), scrollOffset, length);
    selectionX1 = textX + widthOf(scrollOffset, a - scrollOffset);
    selectionX2 = textX + widthOf(scrollOffset, b - scrollOffset);
    if (selectionX2 > selectionX1) InvertRect(selectionX1, top, selectionX2 - selectionX1, contentHeight);
  }
  if (gDesktop && gDesktop->IsFocused(this)) {
    if (flags & ENTRY_LINE_EDITING)
      gDesktop->ShowLineCaret(textX + widthOf(scrollOffset, plainCaret - scrollOffset), top, contentHeight, 1);
    else
      gDesktop->HideCaret();
  }
}

// ---- Lending ----

int32_t CCommandLine::BeginFieldEdit(Cwindow* borrower, const SoftKeySet* softKeys, WindowEventHook hook,
                                     WindowEvent* firstEvent, int32_t plainField, int32_t height_,
                                     EntryLineSizeHook resize, int32_t keep, int32_t rpnKind) {
  // The state is saved before anything changes, visibility included, because Show follows. The
  // text and cancel hooks are saved but not replaced: a borrower that needs its own sets them
  // after this call, and the end of the edit puts the former ones back.
  fieldEdits_.push_back(FieldEdit{previousFocus, keyHook, textHook, cancelHook, flags, requestedHeight,
                                  borrowerHeight, sizeCallback, borrower, IsVisible() != 0});
  Relayout();
  Show();
  previousFocus = borrower;
  if (Cmenu* bar = MenuBar()) bar->SetKeySet(softKeys, 1);
  Raise();
  if (gDesktop) gDesktop->SetFocus(this);
  keyHook = hook;
  flags = keep ? flags | ENTRY_LINE_KEEP_SHOWN : flags & ~ENTRY_LINE_KEEP_SHOWN;
  if (height_ > 0 || resize) {
    requestedHeight = height_ > 0 ? height_ : 0;
    // The borrower's height is noted so that EndFieldEdit can give it back after the line has
    // grown or shrunk.
    borrowerHeight = borrower ? borrower->height : 0;
    sizeCallback = resize ? resize : EntryLineSizeCallback;
  }
  // A plain field goes before the RPN request, and that request counts only when the RPN setting
  // is on.
  const int32_t kind = plainField ? ENTRY_KIND_PLAIN_FIELD : rpnKind && RpnSetting() ? ENTRY_KIND_RPN : ENTRY_KIND_SETTINGS;
  // Content already there is kept: a formula only changes its mode, and a plain buffer stays as it
  // is.
  if (!formula && !editBuffer) {
    ReplaceFormula(nullptr, kind);
  } else if (formula) {
    formula->SetTextFormMode(kind);
    Relayout();
  }
  if (!firstEvent) return 0;
  return OnText(firstEvent);
}

int32_t CCommandLine::BeginFieldEdit(const char16_t* text, WindowEventHook hook, uint32_t editFlags) {
  Cwindow* field = gDesktop ? gDesktop->GetFocus(1) : nullptr;
  // INSERT_NO_ANS keeps a text of "-" from becoming "Ans-". In editFlags bit 0 means a plain
  // field, bit 1 keeps the line shown and bit 2 asks for the RPN kind; with 5 the plain field
  // wins. An empty text sends no event.
  WindowEvent first = MakeTextEvent(text ? text : u"", INSERT_NO_ANS, 0);
  return BeginFieldEdit(field, nullptr, hook, text && *text ? &first : nullptr, int32_t(editFlags & 1), 0, nullptr,
                        int32_t(editFlags & 2), int32_t(editFlags & 4));
}

void CCommandLine::EndFieldEdit(Cwindow* window) {
  const bool terminal = TerminalShown();
  // Hiding the terminal restores a focus of its own, so it comes before the focus is set below;
  // the terminal is shown again at the very end.
  if (terminal) HideTerminal();
  if (!(flags & ENTRY_LINE_KEEP_SHOWN)) Hide();
  if (gDesktop && window) gDesktop->SetFocus(window);
  if (Cmenu* bar = MenuBar(); bar && bar->SavedSetCount()) bar->PopKeySet(1);
  // The size request and the borrower must be read now, because restoring the saved edit
  // overwrites them.
  const bool requested = requestedHeight > 0 || sizeCallback;
  Cwindow* borrower = previousFocus;
  if (requested && borrower) borrower->SetGeometry(borrower->width, borrowerHeight, borrower->x, borrower->y);
  if (!fieldEdits_.empty()) {
    const FieldEdit saved = fieldEdits_.back();
    fieldEdits_.pop_back();
    previousFocus = saved.owner;
    keyHook = saved.keyHook;
    textHook = saved.textHook;
    cancelHook = saved.cancelHook;
    requestedHeight = saved.requestedHeight;
    borrowerHeight = saved.borrowerHeight;
    sizeCallback = saved.sizeCallback;
    // Only the keep-shown bit comes back from the saved flags; other changes made during the edit,
    // such as the font size, remain.
    flags = (flags & ~ENTRY_LINE_KEEP_SHOWN) | (saved.flags & ENTRY_LINE_KEEP_SHOWN);
    // Back inside an outer edit the line shows as that edit had it.
    if (saved.visible && !fieldEdits_.empty()) Unhide();
  } else {
    // An end with no edit saved still drops the cancel hook and any size request.
    cancelHook = nullptr;
    if (requested) {
      sizeCallback = nullptr;
      requestedHeight = borrowerHeight = 0;
    }
  }
  // The text is not part of the saved state: a borrower must take it before ending the edit, and
  // an outer edit comes back to an empty line.
  Clear();
  flags &= ~ENTRY_LINE_EDITING;
  if (terminal) ShowTerminal();
}

void CCommandLine::WindowGone(Cwindow* window) {
  // A borrower gone without ending its edit leaves its size request behind: no other window is
  // resized for it (the tree has given the line another owner already).
  if (!fieldEdits_.empty() && fieldEdits_.back().borrower == window) {
    sizeCallback = nullptr;
    requestedHeight = borrowerHeight = 0;
  }
  // Each saved edit holds the line as it was before that edit began. The one saved over the gone
  // window's own edit is dropped, so that the next end goes back to the line before that window
  // took it (its own end will not come); any other saved owner that is gone becomes none, and the
  // hooks it had installed go with it.
  for (size_t i = fieldEdits_.size(); i-- > 0;) {
    FieldEdit& saved = fieldEdits_[i];
    // Say A edits, B borrows from A and C from B, and B goes: the record with owner B is erased,
    // so C's end restores the one below and the line returns to A. Walking down from the end keeps
    // the lower indices valid during an erase.
    if (saved.owner == window && i > 0 && fieldEdits_[i - 1].borrower == window) {
      fieldEdits_.erase(fieldEdits_.begin() + std::ptrdiff_t(i));
      continue;
    }
    if (saved.owner == window) {
      saved.owner = nullptr;
      saved.keyHook = saved.textHook = nullptr;
      saved.cancelHook = nullptr;
      saved.sizeCallback = nullptr;
      saved.requestedHeight = saved.borrowerHeight = 0;
    }
    // A cleared borrower cannot be mistaken for a later window created at the same address.
    if (saved.borrower == window) saved.borrower = nullptr;
  }
  // A loan saved over a gone owner gives back a hidden, empty line that serves no one, not the
  // gone owner's line.
  for (EntryLineLoan& loan : loans_)
    if (loan.previousFocus == window) {
      loan.previousFocus = nullptr;
      loan.keyHook = nullptr;
      loan.titleHook = nullptr;
      loan.cancelHook = nullptr;
      loan.sizeCallback = nullptr;
      loan.visible = 0;
      loan.cursorPosition = 0;
      // The loan owns its formula, so it is deleted here and set to null to prevent a second
      // delete.
      CFormula::DeleteFormula(loan.formula);
      loan.formula = nullptr;
    }
}

void EntryLineSizeCallback(CCommandLine* line, int32_t, int32_t requested) {
  if (!line || !line->Owner()) return;
  Cwindow* owner = line->Owner();
  const int32_t total = line->y - owner->y + line->height;
  const int32_t h = std::max(0, std::min(requested, total - line->requestedHeight));
  const int32_t screen = gDesktop ? gDesktop->Width() : line->width;
  owner->SetGeometry(screen, total - h, owner->x, owner->y);
  line->SetGeometry(screen, h, 0, owner->y + total - h);
}

// ---- View state ----

void CCommandLine::TransferViewState(RecordStream* stream, Cwindow* view, int32_t shownOverride) {
  // Reading and writing run through the same steps, so their order is the record's layout: the
  // shown byte, the text and cursor only when shown, then the font word. A negative override means
  // the line's real state.
  uint8_t shown = shownOverride >= 0 ? uint8_t(shownOverride ? 1 : 0) : IsHidden() ? 0 : 1;
  RecordStream::Transfer(stream, 1, &shown);
  if (shown) {
    char16_t* text = stream->mode == STREAM_READ ? nullptr : CopyText();
    int32_t cursor = CursorPosition();
    RecordStream::TransferText(stream, &text);
    RecordStream::TransferWord(stream, &cursor);
    if (stream->mode == STREAM_READ && !RecordStreamFailed(*stream)) {
      // The view takes the text through its own edit start, which lends it the line.
      WindowEvent event = MakeTextEvent(text ? text : u"", INSERT_NO_ANS, 0);
      if (view && view->BeginEdit(&event)) {
        // The view's edit start decides which form the line now has, so the form is asked only
        // here.
        if (formula)
          SetEditLineCursor(cursor);
        else
          SetPlainCursor(cursor);
      }
    }
    MemFree(text);
  }
  // The two font flags are packed into bits 0 and 1, which keeps the record independent of the
  // flags' own values.
  uint32_t fonts = ((flags & ENTRY_FONT_SMALL) ? 1u : 0u) | ((flags & ENTRY_FONT_LARGE) ? 2u : 0u);
  RecordStream::TransferWord(stream, &fonts);
  if (stream->mode == STREAM_READ && !RecordStreamFailed(*stream)) {
    SetFlags(ENTRY_FONT_SMALL, fonts & 1);
    SetFlags(ENTRY_FONT_LARGE, fonts & 2);
    Relayout();
  }
}

// ---- Services ----

CalcValue* TakeRpnEntry(CCommandLine* line) {
  // Null stands for RPN entry not being active, for an empty line and for a text that does not
  // parse. Otherwise the value is handed to the caller.
  if (!line || !gCalcState || !CalcState::IsRpnEntryActive(gCalcState)) return nullptr;
  line->SetFlags(ENTRY_LINE_TAKEN, 1);
  char16_t* text = line->CopyText();
  CalcValue* value = nullptr;
  if (text && *text) {
    const char16_t* error = nullptr;
    value = ParseText(text, &error, nullptr, nullptr, nullptr, 0);
    // The parser may deliver a value together with an error; it is released, so that a half-read
    // entry is not used.
    if (error) {
      ValueRelease(value);
      value = nullptr;
    }
  }
  MemFree(text);
  return value;
}

int32_t EditLineCursorPos(Cwindow* window) {
  auto* line = dynamic_cast<CCommandLine*>(window);
  // A window that is no command line, or null, gives position 0.
  return line ? line->CursorPosition() : 0;
}

// Ownership depends on take: with it the caller gets a copy to free and the line is left as an
// empty plain one with shift and alpha off; without it the text is the line's cached copy, which
// must not be freed.
char16_t* GetEditBuffer(CCommandLine* line, int32_t take) {
  if (!line) return nullptr;
  char16_t* text = line->CopyText();
  if (!take) {
    MemFree(text);
    return const_cast<char16_t*>(line->CachedText());
  }
  line->UsePlainText(nullptr);
  line->ResetPlainSelection();
  line->SetFlags(ENTRY_LINE_EDITING, 0);
  if (gCalcState) gCalcState->shift = gCalcState->alpha = gCalcState->alphaLock = 0;
  return text;
}

char16_t EntryLineCharBeforeCursor() {
  CCommandLine* line = EntryLine();
  return line ? line->CharBeforeCursor() : 0;
}

void InitTextEvent(WindowEvent* event) {
  if (!event) return;
  *event = WindowEvent{};
  event->type = EVENT_TEXT;
}

int32_t GenericViewQuery(const uint32_t* request, uint32_t* outSize, uint32_t* outRecord) {
  // The answer is the request's first two words sent back, 8 bytes in all.
  if (outSize) *outSize = 8;
  if (outRecord && request) {
    outRecord[0] = request[0];
    outRecord[1] = request[1];
  }
  return 1;
}

CCommandLine* BuildEntryLine() { return gDesktop ? new CCommandLine(gDesktop) : nullptr; }

void InstallHomeStartup() {
  StartupServices* s = MutableStartupServices();
  s->buildEntryLine = BuildEntryLine;
  s->buildTerminal = BuildTerminal;
  s->terminalAppendChar = TerminalAppendChar;
  s->terminalClear = TerminalClear;
  s->entryLineSetFlags = SetLineFlags;
  s->entryLineSetUp = SetUpLine;
  // The terminal and the entry line are home's windows: the core and the window system reach them here.
  CoreLinks links = Links();
  links.showTerminal = ShowTerminal;
  links.hideTerminal = HideTerminal;
  InstallCoreLinks(links);
  // Both link tables are copied, changed and installed again, so that entries set earlier by
  // others are kept.
  UiLinks ui = GetUiLinks();
  ui.entryLine = SharedEntryLine;
  // The state is looked up at each call, so the links can be installed before it exists.
  ui.terminalWindow = [] { return static_cast<Cwindow*>(gCalcState ? gCalcState->terminal : nullptr); };
  ui.openViewsChooser = [] { return gCalcState ? HomeScreen::OpenViewsChooser(gCalcState->currentApp) : 0; };
  InstallUiLinks(ui);
  InstallSystemViews();
  InstallEntryLineLending();
  _help::InstallHelpViewer();
}
