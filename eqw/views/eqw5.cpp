/*
 * Runs a formula editor window that shows, scrolls, formats and edits one CFormula and can keep it
 * in a note record. The creators prepare a formula and hand it to Finish, which lays it out and
 * takes the focus; the editor owns it from then on. Input and format calls change the formula and
 * set WINDOW_REDRAW, and Paint later draws it below the title strip. Pushed editors form a linked
 * stack from g_top, and Push and Pop change the menu bar's key sets along with it. The destructor
 * saves to the record before it frees the formula, then unlinks the editor and hands back the
 * focus.
 */
#include "eqw/views/eqw5.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/richclipboard.h"
#include "eqw/formula/savedformula.h"
#include "eqw/nodes/eqw5node.h"
#include "eqw/views/scrollarrows.h"
#include "ui/display/desktop.h"
#include "ui/gfx/blits.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/menubar.h"
#include "ui/titlebar/titlestrip.h"
#include "ui/windows/keycodes.h"

namespace {

constexpr uint8_t KEY_CODE_ESCAPE = 4;
constexpr uint8_t KEY_CODE_DELETE = 19;
constexpr uint8_t KEY_CODE_SHIFT_DELETE = 70;
constexpr uint8_t KEY_CODE_SELECT = 60;  // the shifted form of key 9
constexpr int32_t CENTRE_BOTH_WAYS = 15;

// Layout contexts of CreateWithText: caret, selection, editing, document, text form, alignment, size.
constexpr LayoutContext EDITABLE_TEXT_CONTEXT = {1, 1, 1, 0, 3, 0, -1};
constexpr LayoutContext READ_ONLY_TEXT_CONTEXT = {0, 0, 0, 0, 4, 0, -1};

// Head of the list linked through next_, null when no editor is pushed. The list does not own its
// editors, so the destructor has to unlink them.
CEqw5* g_top = nullptr;

Cmenu* Bar() { return MenuBar(); }

// The length of a text that may be null.
size_t Units(const char16_t* text) { return text ? WideLength(text) : 0; }

// The caller frees the copy with MemFree. The size includes the terminator, so a text of 2 units
// takes 6 bytes. A null answer means either a null text or a failed allocation.
char16_t* CopyOf(const char16_t* text) {
  if (!text) return nullptr;
  size_t n = WideLength(text);
  auto* copy = static_cast<char16_t*>(MemAlloc((n + 1) * 2));
  if (copy) std::memcpy(copy, text, (n + 1) * 2);
  return copy;
}

}  // namespace

// ---- Construction ----

CEqw5::CEqw5(Cbitmap* parent, int32_t px, int32_t py, int32_t w, int32_t h, const char16_t* title, int16_t wordA)
    : Cwindow(parent, px, py, w, h), wordA_(wordA), title_(CopyOf(title)) {}

// Takes over the formula, which may be null after a failed allocation; the window then still opens
// and Paint falls back to the plain window. The size is set before the layout, so the first layout
// already has the area below the title.
void CEqw5::Finish(CFormula* formula) {
  formula_ = formula;
  if (formula_) {
    formula_->SetSize(width, VisibleHeight());
    formula_->Relayout(this);
  }
  if (gDesktop) {
    // Read before SetFocus replaces it; the destructor gives the focus back to this window.
    previousFocus = gDesktop->GetFocus(0);
    Raise();
    gDesktop->SetFocus(this);
  } else {
    Raise();
  }
  flags |= WINDOW_REDRAW;
}

// The editor works on a copy, so edits never reach source. With adopt set it also takes over
// source and deletes it in its destructor; otherwise source stays with the caller. When null is
// returned nothing was adopted and the caller still owns source.
CEqw5* CEqw5::CreateWithFormula(void*, Cbitmap* parent, int32_t x, int32_t y, int32_t w, int32_t h,
                                int32_t readOnly, CFormula* source, int32_t adopt) {
  auto* editor = new (std::nothrow) CEqw5(parent, x, y, w, h, nullptr, 0);
  if (!editor) return nullptr;
  CFormula* copy = source ? new (std::nothrow) CFormula(*source) : new (std::nothrow) CFormula(EDITABLE_TEXT_CONTEXT, u"");
  if (copy) {
    if (source) copy->context = source->context;
    const uint8_t editing = readOnly ? 0 : 1;
    // Applied with the mask FORMAT_EDITING, so the zeroed rest of the state is not meant to count.
    if (copy->context.editing != editing) {
      FormatState state{};
      state.context = copy->context;
      state.context.editing = editing;
      copy->ApplyFormatState(state, FORMAT_EDITING);
    }
    if (readOnly) copy->SetAlignment(CENTRE_BOTH_WAYS);
  }
  if (adopt) editor->adopted_ = source;
  editor->SetFlags(WINDOW_NO_TEXT, readOnly ? 1 : 0);
  editor->Finish(copy);
  editor->Push();
  return editor;
}

CEqw5* CEqw5::CreateWithText(void*, Cbitmap* parent, int32_t x, int32_t y, int32_t w, int32_t h, int32_t readOnly,
                             const char16_t* text) {
  auto* editor = new (std::nothrow) CEqw5(parent, x, y, w, h, nullptr, 0);
  if (!editor) return nullptr;
  auto* formula =
      new (std::nothrow) CFormula(readOnly ? READ_ONLY_TEXT_CONTEXT : EDITABLE_TEXT_CONTEXT, text ? text : u"");
  // Scrolling and painting work on the root node, so a formula that was constructed without one is
  // reset before Finish lays it out.
  if (formula && !formula->root) formula->Reset();
  if (formula && readOnly) formula->SetAlignment(CENTRE_BOTH_WAYS);
  editor->SetFlags(WINDOW_NO_TEXT, readOnly ? 1 : 0);
  editor->Finish(formula);
  editor->Push();
  return editor;
}

namespace {
// The wrap width of −1 is the window's width less 2.
void ApplyWrapWidth(CFormula* formula, const FormatState& state, int32_t windowWidth) {
  // The caller's state stays unchanged, since the width is set in a copy: a window 320 wide wraps
  // at 318. A state with any other width leaves here.
  if (!formula || state.wrapWidth != -1) return;
  FormatState wrap = state;
  wrap.wrapWidth = windowWidth - 2;
  formula->ApplyFormatState(wrap, FORMAT_WRAP_WIDTH);
}
}  // namespace

// Unlike the two creators above, this one does not push the editor, so it joins the stack and gets
// the confirm keys when Push is called.
CEqw5* CEqw5::CreateWithStyle(void*, Cbitmap* parent, int32_t x, int32_t y, int32_t w, int32_t h,
                              const FormatState& state, const char16_t* text, const char16_t* title, int16_t wordA) {
  auto* editor = new (std::nothrow) CEqw5(parent, x, y, w, h, title, wordA);
  if (!editor) return nullptr;
  auto* formula = new (std::nothrow) CFormula(state, text ? text : u"");
  if (formula && !formula->root) formula->Reset();
  editor->SetFlags(WINDOW_NO_TEXT, state.context.editing ? 0 : 1);
  // Comes before Finish, so that its layout already uses the final wrap width.
  ApplyWrapWidth(formula, state, w);
  editor->Finish(formula);
  return editor;
}

// Opens a note's text for editing, preferring the saved formula to the plain text. The record is
// kept by pointer and written back by the destructor, so it must outlive the editor. Like
// CreateWithStyle, it does not push the editor.
CEqw5* CEqw5::CreateWithRecord(void*, Cbitmap* parent, int32_t x, int32_t y, int32_t w, int32_t h,
                               const FormatState& state, AppNote* record, const char16_t* title, int16_t wordA,
                               int32_t readOnly) {
  auto* editor = new (std::nothrow) CEqw5(parent, x, y, w, h, title, wordA);
  if (!editor) return nullptr;
  editor->record_ = record;
  CFormula* formula = nullptr;
  const char16_t* plain = record ? record->text : nullptr;
  if (plain) {
    // The saved formula follows the plain text's terminator when the record reaches beyond it.
    const size_t plainUnits = WideLength(plain);
    // The length is in bytes. A plain text of 3 units takes 8 with its terminator, so a length of
    // 8 holds nothing more, while a greater one means a saved formula starting at unit 4.
    if (record->length > (plainUnits + 1) * 2) {
      formula = LoadFormula(plain + plainUnits + 1);
      if (formula) formula->ApplyFormatState(state, FORMAT_STATE_FIELDS);
    }
  }
  // Reached without a record, without text, without a saved part or when loading it failed; the
  // plain text is then used, or an empty one.
  if (!formula) {
    formula = new (std::nothrow) CFormula(state, plain ? plain : u"");
    if (formula && !formula->root) formula->Reset();
  }
  editor->SetFlags(WINDOW_NO_TEXT, state.context.editing ? 0 : 1);
  ApplyWrapWidth(formula, state, w);
  editor->Finish(formula);
  // Comes last because it overrides the editing setting that the state has just brought in.
  if (readOnly) editor->SetEditable(0);
  return editor;
}

CEqw5::~CEqw5() {
  // Must run first: it reads both the plain text and the saved form from formula_, which is
  // deleted next.
  SaveToRecord();
  CFormula::DeleteFormula(formula_);
  formula_ = nullptr;
  // Wherever it stands: an editor closed below the top leaves the others linked.
  if (g_top == this) {
    // Pop handles the top editor and also takes its key sets off the menu bar. The branch below
    // just unlinks, leaving the bar as the editors above it have set it. An editor that Escape has
    // already popped takes neither branch.
    Pop();
  } else if (onStack_) {
    for (CEqw5* e = g_top; e; e = e->next_)
      if (e->next_ == this) {
        e->next_ = next_;
        break;
      }
    onStack_ = 0;
    next_ = nullptr;
  }
  // The focus goes back when this editor still holds it; if another window has taken it since,
  // that window keeps it.
  if (gDesktop && gDesktop->GetFocus(0) == this && previousFocus && previousFocus != this) {
    Cwindow* back = previousFocus;
    previousFocus = nullptr;
    gDesktop->SetFocus(back);
  }
  CFormula::DeleteFormula(adopted_);
  adopted_ = nullptr;
  MemFree(title_);
  title_ = nullptr;
}

// ---- The editor stack ----

CEqw5* CEqw5::Top() { return g_top; }

// The onStack_ test prevents a second linking, which would close the list into a loop and keep the
// destructor's walk from ending.
void CEqw5::Push() {
  if (!onStack_) {
    onStack_ = 1;
    next_ = g_top;
    g_top = this;
  }
  if (Cmenu* bar = Bar()) bar->SetKeySet(&EQW5_CONFIRM_KEYS, 1);
}

// Does nothing unless this editor is the top one, so a repeated call, as when the destructor
// follows Escape, changes neither the list nor the menu bar.
void CEqw5::Pop() {
  if (g_top != this || !onStack_) return;
  onStack_ = 0;
  if (Cmenu* bar = Bar()) {
    // A selection set still shown above the confirm keys goes with the editor.
    if (bar->KeySet().stateMask & SOFT_KEYS_TEMPORARY) bar->PopKeySet(1);
    bar->PopKeySet(1);
  }
  g_top = next_;
  next_ = nullptr;
}

// For a window that is not an editor the cast gives null and the delete does nothing. For an
// editor the destructor runs at once, saving the record, and the caller must not use origin
// afterwards. The answer is 1 in both cases.
int32_t CloseEditorOnCancel(Cwindow* origin) {
  delete dynamic_cast<CEqw5*>(origin);
  return 1;
}

// ---- Queries and commands ----

int32_t CEqw5::VisibleHeight() const { return height - TitleHeight(); }

// The root's y is the scroll position: it turns negative once the formula's top lies above the
// window. A root of size 0 by 0 counts as not laid out, so it is laid out before y is read.
int32_t CEqw5::CanScrollUp() {
  if (!formula_ || !formula_->root) return 0;
  if (formula_->root->width == 0 && formula_->root->height == 0) formula_->Relayout(this);
  return formula_->root->y < 0 ? 1 : 0;
}

int32_t CEqw5::CanScrollDown() {
  if (!formula_ || !formula_->root) return 0;
  if (formula_->root->width == 0 && formula_->root->height == 0) formula_->Relayout(this);
  // A root at y -40 and 300 high ends at 260; with 200 visible, 60 rows are still below.
  return formula_->root->y + formula_->root->height > VisibleHeight() ? 1 : 0;
}

void CEqw5::PageDown() {
  if (!formula_ || !formula_->root) return;
  // Asks for a move of one visible height: from y 0 with 200 visible, the request is -200.
  formula_->SetScrollYPinned(formula_->root->y - VisibleHeight(), false);
  formula_->Place();
  flags |= WINDOW_REDRAW;
}

// Up leaves the caret where it is: the next layout keeps the new scroll.
void CEqw5::PageUp() {
  if (!formula_ || !formula_->root) return;
  formula_->SetScrollYPinned(formula_->root->y + VisibleHeight(), true);
  flags |= WINDOW_REDRAW;
}

// Reads the current state, changes one field and applies it under the mask of that field alone.
// WINDOW_NO_TEXT must change with it, so that window and formula agree on whether text is taken.
void CEqw5::SetEditable(int32_t editable) {
  if (formula_) {
    FormatState state{};
    formula_->GetFormatState(&state);
    state.context.editing = editable ? 1 : 0;
    formula_->ApplyFormatState(state, FORMAT_EDITING);
    formula_->Relayout(this);
  }
  SetFlags(WINDOW_NO_TEXT, editable ? 0 : 1);
  flags |= WINDOW_REDRAW;
}

// Splits the mask between the paragraph and text attributes. Bits outside both groups are ignored
// here; they belong to ApplyFormatState.
void CEqw5::ApplyFormat(const FormatState& state, uint32_t mask) {
  if (!formula_) return;
  if (mask & FORMAT_PARAGRAPH_BITS) formula_->ApplyParagraphFormat(state.paragraph, mask & FORMAT_PARAGRAPH_BITS);
  if (mask & FORMAT_TEXT_BITS) formula_->ApplyTextFormat(state.text, mask & FORMAT_TEXT_BITS);
  formula_->Relayout(this);
  flags |= WINDOW_REDRAW;
}

void CEqw5::ApplyFormatState(const FormatState& state, uint32_t mask) {
  if (!formula_) return;
  formula_->ApplyFormatState(state, mask);
  // The window flag follows the state when the mask covers editing; otherwise the state's editing
  // field may be unset and is not looked at here.
  if (mask & FORMAT_EDITING) SetFlags(WINDOW_NO_TEXT, state.context.editing ? 0 : 1);
  formula_->Relayout(this);
  flags |= WINDOW_REDRAW;
}

void CEqw5::ApplyFormatStateOwnMask(const FormatState& state) { ApplyFormatState(state, state.mask); }

void CEqw5::SetFormulaMode(int32_t mode) {
  if (!formula_) return;
  formula_->SetTextFormMode(mode);
  formula_->Relayout(this);
  flags |= WINDOW_REDRAW;
}

// Discards the current content and starts an empty formula, taking just the context from the
// state. If the allocation fails formula_ stays null, a case the other methods test for.
void CEqw5::ReplaceFormula(const FormatState& state) {
  CFormula::DeleteFormula(formula_);
  formula_ = new (std::nothrow) CFormula(state.context, u"");
  if (formula_) {
    if (!formula_->root) formula_->Reset();
    formula_->SetSize(width, VisibleHeight());
    formula_->Relayout(this);
  }
  flags |= WINDOW_REDRAW;
}

// Stores the plain text, its terminator, the saved formula and a second terminator in one block,
// the form CreateWithRecord reads. With 3 plain and 10 saved units the block is 30 bytes and the
// saved part starts at unit 4.
void CEqw5::SaveToRecord() {
  if (!record_ || !formula_) return;
  char16_t* plain = formula_->GetText();
  char16_t* saved = SaveFormulaString(formula_);
  if (plain && saved) {
    const size_t plainUnits = WideLength(plain), savedUnits = WideLength(saved);
    const char16_t* old = record_->text;
    // Both parts are compared with the stored ones so that an unchanged note keeps its block and
    // is not marked dirty.
    bool same = old && WideLength(old) == plainUnits && std::memcmp(old, plain, plainUnits * 2) == 0;
    // The record must reach the saved part's last unit and hold it exactly.
    same = same && record_->length >= (plainUnits + 1 + savedUnits) * 2 &&
           std::memcmp(old + plainUnits + 1, saved, savedUnits * 2) == 0 && old[plainUnits + 1 + savedUnits] == 0;
    if (!same) {
      const uint32_t size = uint32_t((plainUnits + savedUnits) * 2 + 4);
      // Growing the block keeps the plain text at its front. If that fails, plain is still freed
      // below and the record keeps its old text.
      auto* block = static_cast<char16_t*>(MemRealloc(plain, size));
      if (block) {
        plain = nullptr;  // now the block
        std::memcpy(block + plainUnits + 1, saved, (savedUnits + 1) * 2);
        // The old text goes only once the new block is complete, so a failed save cannot leave the
        // record without one.
        MemFree(record_->text);
        record_->text = block;
        record_->length = size;
        record_->dirty = 1;
      }
    }
  }
  MemFree(plain);
  MemFree(saved);
}

// Fills an empty formula and leaves any other alone. The pieces go through OnText like typed text,
// so the text hook sees each of them and may refuse it.
void CEqw5::InsertProgramTemplate() {
  if (!formula_ || !formula_->IsEmpty()) return;
  WindowEvent e = MakeTextEvent(u"EXPORT ");
  OnText(&e);
  if (title_) {
    char16_t* name = CopyOf(title_);
    if (name) {
      // Works on a copy because title_ is still drawn in the strip: the title "My Prog" gives
      // "EXPORT My_Prog()".
      std::replace(name, name + WideLength(name), u' ', u'_');
      e = MakeTextEvent(name);
      OnText(&e);
      MemFree(name);
    }
  }
  e = MakeTextEvent(u"()\nBEGIN\n\nEND;\n");
  OnText(&e);
}

// Leaves out the title's terminator: a title of 5 units gives 26, while EditQueryRecord allocates
// 28 bytes to hold the terminator too.
uint32_t EditQueryRecord::Size(const EditQueryRecord* record) {
  return record ? uint32_t(record->titleLength) * 2 + 16 : 0;
}

// Builds a record that passes to the caller. A missing title gives length 0 and an empty text; a
// null answer means no editor or no memory.
struct EditQueryRecord* CEqw5::EditQueryRecord(const CEqw5* editor) {
  if (!editor) return nullptr;
  const int32_t n = int32_t(Units(editor->title_));
  auto* record = static_cast<struct EditQueryRecord*>(MemAlloc(size_t(n) * 2 + 18));
  if (!record) return nullptr;
  record->kind = 0;
  record->objectKind = 0;
  record->wordA = editor->wordA_;
  record->wordB = editor->wordB_;
  record->titleLength = n;
  if (n) std::memcpy(record->title, editor->title_, size_t(n) * 2);
  record->title[n] = 0;
  return record;
}

// Brings back the two words and nothing else; the title stored in the record is not applied.
void CEqw5::RestoreEditorState(CEqw5* editor, const struct EditQueryRecord* record) {
  if (!editor || !record) return;
  editor->wordA_ = record->wordA;
  editor->wordB_ = record->wordB;
}

// ---- Window operations ----

int32_t CEqw5::GetTitle(char16_t* buffer, int32_t capacity) {
  // Answers with the formula's text, the selection or else the whole, and not with title_. The
  // buffer is emptied first, so an editor without a formula reports length 0.
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = 0;
  if (formula_) formula_->SelectedOrWholeText(buffer, uint32_t(capacity));
  return int32_t(WideLength(buffer));
}

int32_t CEqw5::GetHelpTopic() { return HELP_TOPIC_GENERAL; }

void CEqw5::PaintTitle() {
  if (title_) DrawViewTitleBar(this, 0, 0, width, title_, nullptr, 1);
}

void CEqw5::Paint() {
  if (!formula_) {
    Cwindow::Paint();
    return;
  }
  const int32_t visible = VisibleHeight();
  if (!formula_->root || (formula_->root->width == 0 && formula_->root->height == 0)) formula_->Relayout(this);
  const uint16_t background = DesktopThemeColour(EQW5_COLOUR_BACKGROUND);
  // The formula is drawn on a canvas and copied to the window in one step, so the cleared
  // background never shows in between. The canvas starts below the title, so formula coordinates
  // begin at 0. Without pixels the copy is skipped, but the title and caret are still handled.
  Cbitmap canvas(width, visible > 0 ? visible : 0);
  if (canvas.pixels) {
    canvas.Clear(background);
    Cwindow area(&canvas, 0, 0, width, visible);
    formula_->PaintAt(&area, 0, 0, DesktopThemeColour(EQW5_COLOUR_TEXT), background);
    if (CEqw5Node* root = formula_->root) {
      const uint32_t set = ScrollArrowSet();
      const uint16_t ink = DesktopThemeColour(EQW5_COLOUR_ARROWS);
      const TBitmap* left = ScrollArrowImage(set, ARROW_LEFT);
      const TBitmap* right = ScrollArrowImage(set, ARROW_RIGHT);
      const TBitmap* up = ScrollArrowImage(set, ARROW_UP);
      const TBitmap* down = ScrollArrowImage(set, ARROW_DOWN);
      // An arrow marks each side where the formula reaches beyond the window, and opposite ones
      // can show together: a root at x -20 and 400 wide ends at 380 in a window of 320, so both
      // left and right appear.
      if (root->x < 0) DrawArrowMask(&area, 0, (visible - left->height) / 2, left, ink);
      if (root->x + root->width > width)
        DrawArrowMask(&area, width - right->width, (visible - right->height) / 2, right, ink);
      if (root->y < 0) DrawArrowMask(&area, (width - up->width) / 2, 0, up, ink);
      if (root->y + root->height > visible)
        DrawArrowMask(&area, (width - down->width) / 2, visible - down->height, down, ink);
    }
    DrawBitmap(this, 0, TitleHeight(), &canvas, COLOUR_NONE, BLIT_COPY);
  }
  PaintTitle();
  // An editor without the focus must leave the caret alone, since it belongs to the focused
  // window.
  if (!gDesktop || !gDesktop->IsFocused(this)) return;
  const int32_t caretHeight = formula_->CaretHeight();
  if (caretHeight <= 0) return;
  int32_t top = formula_->CursorScreenY(), bottom = top + caretHeight;
  // Clips the caret to the visible area: 16 high at y -6 it becomes rows 0 to 10. One that lies
  // wholly outside ends with bottom not above top and is dropped.
  top = std::max(top, 0);
  bottom = std::min(bottom, visible);
  const int32_t cx = formula_->CursorScreenX();
  if (bottom > top && cx >= 0 && cx < width)
    gDesktop->ShowLineCaret(cx, TitleHeight() + top, bottom - top, 1);
  else
    gDesktop->DropCaret();
}

int32_t CEqw5::OnPointer(WindowEvent* event, int32_t grabbed) {
  if (!gDesktop || !gDesktop->IsFocused(this) || !formula_) return 0;
  if (!title_) return formula_->HandlePointer(event, this);
  if (TitleStripTap(event, x, y, 0, 0, width)) return 1;
  if (event->type == EVENT_DRAG) return formula_->HandlePointer(event, this);
  const int32_t ex = EventX(*event), ey = EventY(*event);
  // The formula counts y from below the title strip, so the strip's height is taken off. A drag
  // has already been passed on unshifted above.
  event->words[0] = PackPoint(ex, ey - EQW5_TITLE_HEIGHT);
  const int32_t answer = formula_->HandlePointer(event, this);
  // Put back so that whoever handles the event next finds window coordinates again.
  event->words[0] = PackPoint(ex, ey);
  (void)grabbed;
  return answer;
}

namespace {
// The focus action of the arrows and delete: one key for the formula; it repeats while the formula
// still moves or deletes.
uint32_t FormulaKeyAction(Cwindow* focus, uintptr_t, uint32_t keyCode) {
  auto* editor = dynamic_cast<CEqw5*>(focus);
  if (!editor || !editor->Formula()) return 0;
  // The event is built anew from the key code, so the action depends on no event that outlives its
  // own call.
  WindowEvent e;
  e.type = EVENT_KEY;
  e.words[0] = keyCode;
  const int32_t answer = editor->Formula()->HandleKey(&e, editor);
  editor->flags |= WINDOW_REDRAW;
  return answer ? 1 : 0;
}
}  // namespace

// Keys go in turn to the hook with 1, the editor's own cases, the formula, the base window and
// last the hook with 0. The first to answer non-zero ends the chain.
int32_t CEqw5::OnKey(WindowEvent* event) {
  if (keyHook && keyHook(this, event, 1)) return 1;
  const uint8_t code = EventKeyCode(*event);
  switch (code) {
    case KEY_CODE_ESCAPE:
      // With a selection, Escape clears it and takes its temporary keys off the bar; the editor
      // stays open and it takes another Escape to close it.
      if (formula_ && !formula_->HasNoSelection()) {
        formula_->ClearSelection();
        Cmenu* bar = Bar();
        if (bar && (bar->KeySet().stateMask & SOFT_KEYS_TEMPORARY)) bar->PopKeySet(1);
        formula_->Relayout(this);
        flags |= WINDOW_REDRAW;
        return 1;
      }
      // Pop uses the editor's members, so it has to come before Cancel, which may delete the
      // editor.
      Pop();
      // Cancel may close the editor: nothing of it is touched after a non-zero answer.
      if (Cancel(this)) return 1;
      return 0;
    case KEY_UP:
    case KEY_LEFT:
    case KEY_RIGHT:
    case KEY_DOWN:
    case KEY_CODE_DELETE:
    case KEY_CODE_SHIFT_DELETE:
      RunKeyAction(event, this, FormulaKeyAction, 0);
      return 1;
    case KEY_CODE_SELECT: {
      Cmenu* bar = Bar();
      // Temporary keys on the bar mean a selection is already under way, so a second start is
      // refused, as it is where the context forbids selecting.
      const bool temporary = bar && (bar->KeySet().stateMask & SOFT_KEYS_TEMPORARY);
      if (!formula_ || temporary || !formula_->context.selectionAllowed) {
        FlashErrorIcon();
        return 1;
      }
      if (bar) bar->SetKeySet(&EQW5_SELECTION_KEYS, 1);
      formula_->StartSelection();
      formula_->Relayout(this);
      flags |= WINDOW_REDRAW;
      return 1;
    }
    default:
      break;
  }
  if (formula_ && formula_->HandleKey(event, this)) {
    flags |= WINDOW_REDRAW;
    return 1;
  }
  // The window's own handling without the hook's first phase, which has run already.
  WindowEventHook hook = keyHook;
  // Cleared so that the base handling does not call the hook a second time. It is put back
  // afterwards unless a new hook was installed meanwhile, which then stays.
  keyHook = nullptr;
  const int32_t handled = Cwindow::OnKey(event);
  if (!keyHook) keyHook = hook;
  if (handled) return 1;
  return keyHook && keyHook(this, event, 0) ? 1 : 0;
}

int32_t CEqw5::OnText(WindowEvent* event) {
  if (!formula_) return 0;
  // The text hook may refuse the text before it goes in (a note at its size limit).
  if (textHook && textHook(this, event, 1)) return 1;
  // The answer comes from the insertion alone; what the hook returns from its closing call is not
  // used.
  const int32_t answer = formula_->InsertTyped(event, this);
  flags |= WINDOW_REDRAW;
  if (textHook) textHook(this, event, 0);
  return answer;
}

// Pastes an object at the formula's own level, without the text hook. A refused paste answers 0
// and leaves layout and redraw alone.
int32_t CEqw5::InsertObject(void* object) {
  if (!object || !formula_) return 0;
  const int32_t answer = PasteRich(formula_, object);
  if (answer) {
    formula_->Relayout(this);
    flags |= WINDOW_REDRAW;
  }
  return answer;
}

void CEqw5::RefreshTitleArea() {
  if (!title_ || !gDesktop) return;
  // The keys refresh is tested first because it redraws the whole strip; a clock refresh alone
  // needs just the status area at the right end.
  if (gDesktop->HasFlag(DESKTOP_KEYS_REFRESH))
    PaintTitle();
  else if (gDesktop->HasFlag(DESKTOP_CLOCK_REFRESH))
    DrawStatusArea(this, width - TITLE_STATUS_WIDTH, 0, TITLE_STATUS_WIDTH);
}

// Either pointer may be null. For a window that is not an editor, or has no formula, x and y stay
// untouched although the answer is still 1, so the caller should set them beforehand.
int32_t CaretPositionCallback(Cwindow* window, int32_t* x, int32_t* y) {
  auto* editor = dynamic_cast<CEqw5*>(window);
  if (editor && editor->Formula()) {
    if (x) *x = editor->Formula()->CursorScreenX();
    if (y) *y = editor->Formula()->CursorScreenY();
  }
  return 1;
}
