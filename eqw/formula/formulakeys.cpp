/*
 * Turns a key code into a caret move, a scroll, a deletion, a sign change or a reset of the
 * formula. HandleKey picks the helper, and its result tells the caller whether the key was used: 1
 * for handled, 0 to let it pass on. The arrow and page moves share moveAxis, 1 for sideways and 2
 * for up and down, and rememberedCoordinate. Helpers that change the tree call EndTouch before the
 * layout, because a press position could name a node that is gone.
 */
#include <cstdint>

#include "core/calcstate.h"
#include "core/eventloop/windowevent.h"
#include "core/stringutil.h"
#include "eqw/formula/eqwcursor.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/formulaevents.h"
#include "eqw/nodes/eqw5node.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "ui/display/desktop.h"
#include "ui/menubar/menubar.h"
#include "ui/windows/window.h"

namespace {

// Key codes the formula takes.
enum FormulaKey : int32_t {
  KEY_UP = 2,
  KEY_ESCAPE = 4,
  KEY_LEFT = 7,
  KEY_RIGHT = 8,
  KEY_DOWN = 12,
  KEY_DELETE = 19,
  KEY_SIGN = 27,
  KEY_ENTER = 30,
  KEY_ON = 46,
  KEY_SHIFT_UP = 53,
  KEY_SHIFT_ESCAPE = 55,
  KEY_SHIFT_LEFT = 58,
  KEY_SHIFT_RIGHT = 59,
  KEY_SHIFT_DOWN = 63,
  KEY_SHIFT_DELETE = 70,
  KEY_PAGE_UP = 104,
  KEY_PAGE_LEFT = 109,
  KEY_PAGE_RIGHT = 110,
  KEY_PAGE_DOWN = 114,
};

// Display-only formulas scroll by this much a key.
constexpr int32_t SCROLL_STEP = 8;
// This is U+2212, not the ASCII hyphen: ToggleSign takes away only this character, and after a
// hyphen it would insert a minus.
constexpr char16_t MINUS_SIGN = u'\u2212';

// A true result also proves that the menu bar exists, which is why Escape can call MenuBar() again
// without testing it.
bool TemporaryKeySet() {
  Cmenu* bar = MenuBar();
  return bar && (bar->KeySet().stateMask & SOFT_KEYS_TEMPORARY);
}

int32_t ClearFinish(CFormula* f, Cwindow* window) {
  f->moveAxis = 0;
  return FinishEvent(f, window);
}

// The caret took a new position by a move key.
int32_t Moved(CFormula* f, CEqw5Node* before, Cwindow* window) {
  // A dropped run changes the tree, so this has to come before the layout in FinishEvent.
  CaretChanged(f, before);
  return FinishEvent(f, window);
}

// The height is remembered over a row of sideways moves. The first move stores the baseline
// measured from the root; later ones turn it back into the text's own terms: stored 40, text at
// 25, y is 15. The call writes the new position into the cursor, while t still names the text that
// was left.
int32_t MoveHorizontally(CFormula* f, bool right, Cwindow* window) {
  CEqw5NodeText* t = AsText(f->cursor.node);
  if (!t) return 0;
  int32_t y;
  if (f->moveAxis != 1) {
    f->moveAxis = 1;
    f->rememberedCoordinate = CEqw5Node::YInRoot(t) + t->baseline;
    y = t->baseline;
  } else {
    y = f->rememberedCoordinate - CEqw5Node::YInRoot(t);
  }
  int32_t x = t->CharX(f->cursor.offset);
  int moved = right ? t->LeaveRight(nullptr, x, y, &f->cursor) : t->LeaveLeft(nullptr, x, y, &f->cursor);
  if (!moved) return NotMoved(f, window);
  return Moved(f, t, window);
}

// The same scheme with the axes swapped: the column of the first move is kept over the following
// ones. A caret at 12 in a text at 30 stores 42; in a next text at 35, x becomes 7.
int32_t MoveVertically(CFormula* f, bool down, Cwindow* window) {
  CEqw5NodeText* t = AsText(f->cursor.node);
  if (!t) return 0;
  int32_t x;
  if (f->moveAxis != 2) {
    f->moveAxis = 2;
    x = t->CharX(f->cursor.offset);
    f->rememberedCoordinate = x + CEqw5Node::XInRoot(t);
  } else {
    x = f->rememberedCoordinate - CEqw5Node::XInRoot(t);
  }
  int32_t y = t->baseline;
  int moved = down ? t->LeaveDown(nullptr, x, y, &f->cursor) : t->LeaveUp(nullptr, x, y, &f->cursor);
  if (!moved) return NotMoved(f, window);
  return Moved(f, t, window);
}

// The target lies one page from the caret on the screen, and the page is the available size, else
// the window's, else 0.
int32_t MovePage(CFormula* f, int32_t code, Cwindow* window) {
  if (!f->root || !f->cursor.node) return 0;
  int32_t h = f->availableHeight > 0 ? f->availableHeight : (window ? window->height : 0);
  int32_t w = f->availableWidth > 0 ? f->availableWidth : (window ? window->width : 0);
  int32_t tx, ty;
  if (code == KEY_PAGE_UP || code == KEY_PAGE_DOWN) {
    if (f->moveAxis != 2) {
      f->moveAxis = 2;
      f->rememberedCoordinate = f->CursorScreenX();
    }
    tx = f->rememberedCoordinate;
    ty = f->CursorScreenY() + (code == KEY_PAGE_UP ? -h : h);
  } else {
    if (f->moveAxis != 1) {
      f->moveAxis = 1;
      f->rememberedCoordinate = CEqw5Node::YInRoot(f->cursor.node) + f->root->y + f->cursor.node->baseline;
    }
    tx = f->CursorScreenX() + (code == KEY_PAGE_LEFT ? -w : w);
    ty = f->rememberedCoordinate;
  }
  // The search uses the root's present place, so it must run before the root is shifted.
  EqwCursor found = CFormula::NearestPosition(f->root, tx, ty);
  if (found.IsNull() || found.Equals(f->cursor)) return NotMoved(f, window);
  // The root moves by the page just travelled, which keeps the caret near its place on the screen:
  // with h 100, a position found at y 180 by page down is shown at 80.
  switch (code) {
    case KEY_PAGE_UP: f->root->y += h; break;
    case KEY_PAGE_DOWN: f->root->y -= h; break;
    case KEY_PAGE_LEFT: f->root->x += w; break;
    default: f->root->x -= w; break;
  }
  CEqw5Node* before = f->cursor.node;
  f->cursor.Copy(found);
  return Moved(f, before, window);
}

// Shift left and right: to the start or end of the caret's paragraph line in a document, else of
// the whole formula.
int32_t ToLineEdge(CFormula* f, bool end, Cwindow* window) {
  if (!f->cursor.node) return 0;
  CEqw5Node* scope = f->root;
  if (f->context.documentMode != 0)
    if (CEqw5Node* line = f->cursor.node->FindAncestorOfKind(EQW_KIND_PARAGRAPH_LINE)) scope = line;
  CEqw5Node* target = end ? CEqw5Node::FindLastText(scope) : CEqw5Node::FindFirstText(scope);
  if (!target) return NotMoved(f, window);
  EqwCursor to;
  to.Init(target, end ? -1 : 0);
  if (to.Equals(f->cursor)) return NotMoved(f, window);
  CEqw5Node* before = f->cursor.node;
  f->cursor.Copy(to);
  f->moveAxis = 1;
  return Moved(f, before, window);
}

// Shift up and down in a document: its first or last position.
int32_t ToDocumentEdge(CFormula* f, bool end, Cwindow* window) {
  // Outside a document these keys are not used and go back to the caller. Unlike in ToLineEdge, a
  // caret already at the edge still counts as handled.
  if (f->context.documentMode == 0 || !f->cursor.node) return 0;
  CEqw5Node* target = end ? CEqw5Node::FindLastText(f->root) : CEqw5Node::FindFirstText(f->root);
  if (!target) return 0;
  CEqw5Node* before = f->cursor.node;
  f->cursor.Init(target, end ? -1 : 0);
  f->moveAxis = 0;
  CaretChanged(f, before);
  return FinishEvent(f, window);
}

// The arrows and the shifted arrows scroll a formula that shows no caret.
bool ScrollsDisplayed(int32_t code) {
  switch (code) {
    case KEY_LEFT:
    case KEY_RIGHT:
    case KEY_UP:
    case KEY_DOWN:
    case KEY_SHIFT_LEFT:
    case KEY_SHIFT_RIGHT:
    case KEY_SHIFT_UP:
    case KEY_SHIFT_DOWN: return true;
    default: return false;
  }
}

// The root moves against the key: left raises x, which brings what lies further left into view.
// The shifted keys jump to an edge and need a known available size.
int32_t ScrollDisplayed(CFormula* f, int32_t code, Cwindow* window) {
  CEqw5Node* r = f->root;
  if (!r) return 0;
  switch (code) {
    case KEY_LEFT: r->x += SCROLL_STEP; break;
    case KEY_RIGHT: r->x -= SCROLL_STEP; break;
    case KEY_UP:
      r->y += SCROLL_STEP;
      f->SnapScrollUp();
      break;
    case KEY_DOWN:
      r->y -= SCROLL_STEP;
      f->SnapScrollDown();
      break;
    case KEY_SHIFT_LEFT:
      if (f->availableWidth <= 0) return 0;
      if (r->x < 0) r->x = 0;
      break;
    case KEY_SHIFT_RIGHT:
      if (f->availableWidth <= 0 || r->x + r->width <= f->availableWidth) return 0;
      // Lines up the right edges: a root 250 wide in 100 gets x -150. A root that already ends
      // inside was turned away above.
      r->x = f->availableWidth - r->width;
      break;
    case KEY_SHIFT_UP:
      if (f->availableHeight <= 0) return 0;
      if (r->y < 0) r->y = 0;
      break;
    case KEY_SHIFT_DOWN:
      if (f->availableHeight <= 0 || r->y + r->height <= f->availableHeight) return 0;
      r->y = f->availableHeight - r->height;
      break;
    default: return 0;
  }
  return FinishEvent(f, window);
}

// When the nodes delete nothing the result is 0, and the touch, the selection and moveAxis stay as
// they were.
int32_t DeleteAtCaret(CFormula* f, bool forward, Cwindow* window) {
  if (!f->context.editing || !f->cursor.node) return 0;
  EqwEditContext edit;
  edit.Init(&f->cursor, f->selection);
  CEqw5Node* t = f->cursor.node;
  int done = forward ? t->DeleteForward(nullptr, &edit) : t->DeleteBackward(nullptr, &edit);
  if (!done) return 0;
  EndTouch(f);
  f->DropEmptySelection();
  return ClearFinish(f, window);
}

bool IsNumberChar(char16_t c, char16_t mark) {
  return (c >= u'0' && c <= u'9') || c == mark || c == u'\u03C0' || c == u'\uE003' || c == u'\u221E';
}

// The sign of the number that ends at the caret: a minus before it goes, or one comes.
int32_t ToggleSign(CFormula* f, Cwindow* window) {
  if (!f->context.editing || !f->cursor.node || f->cursor.node->KindCode() == EQW_KIND_MATRIX_EDITING) return 0;
  CEqw5NodeText* t = AsText(f->cursor.node);
  if (!t) return 0;
  char16_t mark = DecimalMarkChar();
  const char16_t* d = t->text.Data();
  // The scan steps back to the number's first character: in −12 with the caret at the end, i goes
  // from 3 to 1, finds the minus at 0 and removes it; in a bare 12, i reaches 0 and a minus goes
  // in there.
  uint32_t i = f->cursor.offset < t->Count() ? f->cursor.offset : t->Count();
  while (i > 0 && IsNumberChar(d[i - 1], mark)) --i;
  EqwEditContext edit;
  edit.Init(&f->cursor, f->selection);
  edit.Hold();
  if (i > 0 && d[i - 1] == MINUS_SIGN) {
    // The removal is reported before the erase, the insertion below after it and only if the text
    // really grew.
    edit.TextChanged(t, i, false, -1, nullptr);
    t->text.Erase(i - 1, 1);
  } else {
    uint32_t before = t->Count();
    t->text.InsertAt(i, &MINUS_SIGN, 1);
    if (t->Count() == before + 1) edit.TextChanged(t, i, false, 1, nullptr);
  }
  edit.Release();
  EndTouch(f);
  return FinishEvent(f, window);
}

// One press undoes one layer: the temporary key set, else the selection, else the contents.
int32_t Escape(CFormula* f, Cwindow* window) {
  if (TemporaryKeySet()) {
    MenuBar()->PopKeySet(1);
    return FinishEvent(f, window);
  }
  if (!f->HasNoSelection()) {
    f->ClearSelection();
    return FinishEvent(f, window);
  }
  // An empty formula leaves escape to its owner, which may close.
  if (f->context.documentMode != 0 || !f->context.editing || f->IsEmpty()) return 0;
  f->Reset();
  EndTouch(f);
  return ClearFinish(f, window);
}

// A filled formula is cleared; for an empty one the alpha states go and the focused window is
// asked to cancel. The alpha states are cleared even when that window refuses and the key is
// passed on.
int32_t OnKey(CFormula* f, Cwindow* window) {
  if (TemporaryKeySet() || f->context.documentMode != 0 || !f->context.editing) return 0;
  if (!f->IsEmpty()) {
    f->Reset();
    EndTouch(f);
    return ClearFinish(f, window);
  }
  if (gCalcState) gCalcState->alpha = gCalcState->alphaLock = gCalcState->lowerCase = 0;
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  if (!focus || !focus->Cancel(focus)) return 0;
  return FinishEvent(f, window);
}

}  // namespace

int32_t CFormula::HandleKey(const WindowEvent* event, Cwindow* window) {
  if (!event || !root) return 0;
  int32_t code = EventKeyCode(*event);
  bool shown = context.caretShown != 0;
  // Without a shown caret the arrows must not reach the caret moves below; keys that do not scroll
  // still go through the switch.
  if (!shown && ScrollsDisplayed(code)) return ScrollDisplayed(this, code, window);
  switch (code) {
    case KEY_LEFT:
    case KEY_RIGHT: return MoveHorizontally(this, code == KEY_RIGHT, window);
    case KEY_UP:
    case KEY_DOWN: return MoveVertically(this, code == KEY_DOWN, window);
    case KEY_SHIFT_LEFT:
    case KEY_SHIFT_RIGHT: return ToLineEdge(this, code == KEY_SHIFT_RIGHT, window);
    case KEY_SHIFT_UP:
    case KEY_SHIFT_DOWN: return ToDocumentEdge(this, code == KEY_SHIFT_DOWN, window);
    case KEY_PAGE_UP:
    case KEY_PAGE_DOWN:
    case KEY_PAGE_LEFT:
    case KEY_PAGE_RIGHT:
      return shown ? MovePage(this, code, window) : 0;
    case KEY_DELETE: return DeleteAtCaret(this, false, window);
    case KEY_SHIFT_DELETE: return DeleteAtCaret(this, true, window);
    case KEY_SIGN: return ToggleSign(this, window);
    case KEY_ESCAPE: return Escape(this, window);
    case KEY_SHIFT_ESCAPE:
      if (!context.editing) return 0;
      // Resets at once, without Escape's earlier steps, and in a document as well.
      Reset();
      EndTouch(this);
      return ClearFinish(this, window);
    case KEY_ON: return OnKey(this, window);
    case KEY_ENTER: {
      // A line feed starts a new paragraph; elsewhere the owner executes the entry.
      if (!context.editing || context.documentMode == 0) return 0;
      static const char16_t LINE_FEED[] = u"\n";
      WindowEvent typed = MakeTextEvent(LINE_FEED);
      return InsertTyped(&typed, window);
    }
    default: return 0;
  }
}
