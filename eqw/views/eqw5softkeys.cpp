// The soft-key sets of the full-screen editors: confirm, selection (acting on the top editor of the
// stack), the note editor's read and edit sets with paging, list levels and the Style and Insert
// menus.
#include <cstring>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "eqw/formula/formatstate.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/richclipboard.h"
#include "eqw/views/editorviews.h"
#include "eqw/views/eqw5.h"
#include "eqw/views/eqw5menus.h"
#include "eqw/views/scrollarrows.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/keyfaces.h"
#include "ui/menubar/menubar.h"

namespace {

constexpr uint32_t TEXT_OK = 6;
constexpr uint32_t TEXT_PAGE = 10;
constexpr uint32_t TEXT_EDIT = 13;
constexpr uint32_t TEXT_BEGIN = 550;
constexpr uint32_t TEXT_END = 397;
constexpr uint32_t TEXT_ALL = 429;
constexpr uint32_t TEXT_CUT = 1400;
constexpr uint32_t TEXT_COPY = 81;
constexpr uint32_t TEXT_FORMAT = 549;
constexpr uint32_t TEXT_STYLE = 573;
constexpr uint32_t TEXT_INSERT = 585;
constexpr int32_t PAGE_LABEL_INSET = 3;
constexpr int32_t PAGE_ARROW_INSET = 3;

// Fills in the label, action and optional draw function; the other members of SoftKey keep their
// defaults. A null draw function means the key has no drawing of its own.
SoftKey Key(uint32_t textId, void (*action)(const SoftKey*, int32_t),
            int32_t (*draw)(const SoftKey*, int32_t, Cmenu*, int32_t, int32_t, int32_t, int32_t) = nullptr) {
  SoftKey key;
  key.labelTextId = textId;
  key.action = action;
  key.draw = draw;
  return key;
}

CEqw5* FocusedEditor() { return FocusedAs<CEqw5>(); }

// ---- Confirm ----
void ConfirmOk(const SoftKey*, int32_t) {
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  // Confirming closes the focused window by deleting it, so the clean-up happens in its
  // destructor. The desktop itself can hold the focus and must not be deleted. Nothing may touch
  // the window after this line.
  if (focus && focus != gDesktop) delete focus;
}

// ---- Selection: the top editor ----
// The top editor's formula, or null after flashing when it has none or an empty document; null
// quietly without an editor.
CFormula* SelectionTarget(CEqw5** editorOut) {
  // The selection keys work on the top of the editor stack, not on the focused window, so they
  // cannot reach an editor that was never pushed. The editor is written to *editorOut on every
  // path, but callers may use it only when the returned formula is not null.
  CEqw5* editor = CEqw5::Top();
  *editorOut = editor;
  if (!editor) return nullptr;
  CFormula* f = editor->Formula();
  if (!f || f->IsEmpty()) {
    FlashErrorIcon();
    return nullptr;
  }
  return f;
}

// Follows every change of the selection: the formula is laid out again for its editor, then the
// editor is marked for redrawing.
void Relaid(CEqw5* editor, CFormula* f) {
  f->Relayout(editor);
  editor->flags |= WINDOW_REDRAW;
}

// Begin and End each act on the caret as it stands, so the user presses Begin, moves the caret and
// presses End. All covers the whole formula without either.
void SelectionBegin(const SoftKey*, int32_t) {
  CEqw5* editor;
  if (CFormula* f = SelectionTarget(&editor)) {
    f->SetSelectionAnchorAtCaret();
    Relaid(editor, f);
  }
}

void SelectionEnd(const SoftKey*, int32_t) {
  CEqw5* editor;
  if (CFormula* f = SelectionTarget(&editor)) {
    f->SetSelectionEndAtCaret();
    Relaid(editor, f);
  }
}

void SelectionAll(const SoftKey*, int32_t) {
  CEqw5* editor;
  if (CFormula* f = SelectionTarget(&editor)) {
    f->SelectAll();
    Relaid(editor, f);
  }
}

// Cut and Copy share one path and differ only in the clipboard call. The selection must survive
// until that call has read it; only then is it cleared and the formula laid out again.
void CutOrCopy(bool cut) {
  CEqw5* editor;
  CFormula* f = SelectionTarget(&editor);
  if (!f) return;
  if (f->HasNoSelection()) return FlashErrorIcon();
  if (cut)
    CutToClipboard(f);
  else
    CopyToClipboard(f);
  f->ClearSelection();
  Relaid(editor, f);
  // Reached only after a cut or copy. The refusals above return earlier and leave the selection
  // keys up, so the user can still mark something and try again.
  if (Cmenu* bar = MenuBar()) bar->PopKeySet(1);
}
void SelectionCut(const SoftKey*, int32_t) { CutOrCopy(true); }
void SelectionCopy(const SoftKey*, int32_t) { CutOrCopy(false); }

// ---- Read and edit (notes) ----
void EditNote(const SoftKey*, int32_t) {
  // The note keys use the focused editor rather than the stack, because note editors are not
  // pushed on it.
  CEqw5* editor = FocusedEditor();
  if (!editor) return FlashErrorIcon();
  editor->SetEditable(1);
  // The edit keys replace the read keys only after the editor has been made editable, so without a
  // focused editor the read keys stay.
  SetSoftKeys(&EQW5_EDIT_KEYS);
}

void PageUpKey(const SoftKey*, int32_t) {
  CEqw5* editor = FocusedEditor();
  // At the top there is nothing to page to, so the key flashes and leaves both the view and the
  // selection alone. A successful page clears the selection.
  if (!editor || !editor->CanScrollUp()) return FlashErrorIcon();
  editor->PageUp();
  if (editor->Formula()) editor->Formula()->ClearSelection();
}

void PageDownKey(const SoftKey*, int32_t) {
  CEqw5* editor = FocusedEditor();
  if (!editor || !editor->CanScrollDown()) return FlashErrorIcon();
  editor->PageDown();
  if (editor->Formula()) editor->Formula()->ClearSelection();
}

// Both page keys show an arrow only for an editor that can scroll; "Page" runs across the two.
bool EditorScrolls() {
  // Scrolling in either direction is enough, so both arrows appear together: at the top of a long
  // note the up arrow still shows, though its key would flash.
  CEqw5* editor = FocusedEditor();
  return editor && (editor->CanScrollUp() || editor->CanScrollDown());
}

int32_t DrawPageUpKey(const SoftKey*, int32_t, Cmenu* bar, int32_t x, int32_t y, int32_t w, int32_t h) {
  DrawKeyFace(bar, x, w, 0, y);
  if (EditorScrolls()) {
    const TBitmap* arrow = ScrollArrowImage(ScrollArrowSet(), ARROW_UP);
    // The arrow is centred vertically: in a key 20 high, an arrow 8 high starts 6 below y.
    DrawArrowMask(bar, x + PAGE_ARROW_INSET, y + (h - arrow->height) / 2, arrow, DesktopThemeColour(305));
  }
  return 1;
}

int32_t DrawPageDownKey(const SoftKey*, int32_t index, Cmenu* bar, int32_t x, int32_t y, int32_t w, int32_t h) {
  DrawKeyFace(bar, x, w, 0, y);
  if (EditorScrolls()) {
    const TBitmap* arrow = ScrollArrowImage(ScrollArrowSet(), ARROW_DOWN);
    // Set in from the right edge: with x 100, w 50 and an arrow 7 wide it starts at 140 and leaves
    // 3 pixels free.
    DrawArrowMask(bar, x + w - arrow->width - PAGE_ARROW_INSET, y + (h - arrow->height) / 2, arrow,
                  DesktopThemeColour(305));
  }
  // "Page" starts in the key to the left and runs into this one, so the page-up key must sit at
  // index − 1 and this key can never be the first. In EQW5_EDIT_KEYS it has index 3, and the word
  // starts 3 pixels inside key 2. The text comes after this key's face, which would otherwise
  // cover its second half.
  const int32_t start = bar->KeyLeft(index - 1) + PAGE_LABEL_INSET;
  DrawText(bar, GetLangString(TEXT_PAGE), start, y + 4, TEXT_WIDTH_TO_EDGE | TEXT_NO_LIMIT << TEXT_LIMIT_SHIFT,
           DesktopThemeColour(305));
  return 1;
}

void ListLevelKey(const SoftKey*, int32_t) {
  // A negative next level means there is none to go to, so the key flashes instead of cycling.
  if (NextListLevel() < 0) return FlashErrorIcon();
  CycleListLevel();
}

// The menu keys pass on their own index, which places the menu above the key that was pressed.
void FormatKey(const SoftKey*, int32_t index) { OpenEqw5FormatMenu(index); }
void StyleKey(const SoftKey*, int32_t index) { OpenEqw5StyleMenu(index); }
void InsertKey(const SoftKey*, int32_t index) { OpenEqw5InsertMenu(index); }

const SoftKey KEY_OK = Key(TEXT_OK, ConfirmOk);
const SoftKey KEY_BEGIN = Key(TEXT_BEGIN, SelectionBegin);
const SoftKey KEY_END = Key(TEXT_END, SelectionEnd);
const SoftKey KEY_ALL = Key(TEXT_ALL, SelectionAll);
const SoftKey KEY_CUT = Key(TEXT_CUT, SelectionCut);
const SoftKey KEY_COPY = Key(TEXT_COPY, SelectionCopy);
const SoftKey KEY_EDIT = Key(TEXT_EDIT, EditNote);
const SoftKey KEY_FORMAT = Key(TEXT_FORMAT, FormatKey, DrawMenuKey);
const SoftKey KEY_STYLE = Key(TEXT_STYLE, StyleKey, DrawMenuKey);
// The page keys have text id 0 because their draw functions paint everything; the shared word
// comes from DrawPageDownKey alone.
const SoftKey KEY_PAGE_UP = Key(0, PageUpKey, DrawPageUpKey);
const SoftKey KEY_PAGE_DOWN = Key(0, PageDownKey, DrawPageDownKey);
// This label comes from a function rather than a fixed text, so the text id stays 0.
const SoftKey KEY_LIST_LEVEL{ListLevelKeyLabel, 0, {}, ListLevelKey, nullptr};
const SoftKey KEY_INSERT = Key(TEXT_INSERT, InsertKey, DrawMenuKey);

// The arguments are the six keys from left to right. A null becomes EMPTY_SOFT_KEY, so the entries
// of a finished set are never null. The set holds addresses only, so the keys must be static
// objects.
SoftKeySet MakeSet(const SoftKey* a, const SoftKey* b, const SoftKey* c, const SoftKey* d, const SoftKey* e,
                   const SoftKey* f, uint32_t mask) {
  SoftKeySet set;
  const SoftKey* keys[SOFT_KEY_COUNT] = {a, b, c, d, e, f};
  for (int i = 0; i < SOFT_KEY_COUNT; ++i) set.keys[i] = keys[i] ? keys[i] : &EMPTY_SOFT_KEY;
  set.stateMask = mask;
  return set;
}

}  // namespace

const SoftKeySet EQW5_CONFIRM_KEYS = MakeSet(nullptr, nullptr, nullptr, nullptr, nullptr, &KEY_OK, 0);
const SoftKeySet EQW5_SELECTION_KEYS =
    MakeSet(&KEY_BEGIN, &KEY_END, nullptr, &KEY_ALL, &KEY_CUT, &KEY_COPY, SOFT_KEYS_TEMPORARY);
const SoftKeySet EQW5_READ_KEYS = MakeSet(&KEY_EDIT, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
// Page up must stay directly left of page down, because DrawPageDownKey writes the label across
// both.
const SoftKeySet EQW5_EDIT_KEYS =
    MakeSet(&KEY_FORMAT, &KEY_STYLE, &KEY_PAGE_UP, &KEY_PAGE_DOWN, &KEY_LIST_LEVEL, &KEY_INSERT, 0);
