/*
 * Steers a touch through a state machine that places the caret, scrolls the root or selects text.
 * A press moves the caret at once but keeps the old caret in pressCursor and the pressed place in
 * pressPosition; a drag then puts the old caret back and scrolls, while a drag after a long press
 * selects from pressPosition to the caret. Release leads back to idle, except that a scroll ends
 * in the scrolled state, from which only a new press is taken here. Without a shown caret only
 * scrolling is left.
 */
#include <cstdint>

#include "core/eventloop/windowevent.h"
#include "eqw/formula/eqwcursor.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/formulaevents.h"
#include "eqw/nodes/eqw5node.h"

namespace {

// The numbers have to stay: the shared event functions and the typing code compare touchState with
// a plain 5.
enum TouchState : int32_t {
  TOUCH_IDLE = 0,
  TOUCH_PRESSED = 1,
  TOUCH_SCROLLING = 2,
  TOUCH_LONG_PRESSED = 3,
  TOUCH_SELECTING = 4,
  TOUCH_SCROLLED = 5,
};

// The first payload word of a drag is the move since the last report, the second since the press.
void DragWords(const WindowEvent& e, int32_t* dx, int32_t* dy, int32_t* tx, int32_t* ty) {
  *dx = static_cast<int16_t>(e.words[0] & 0xFFFF);
  *dy = static_cast<int16_t>(e.words[0] >> 16);
  *tx = static_cast<int16_t>(e.words[1] & 0xFFFF);
  *ty = static_cast<int16_t>(e.words[1] >> 16);
}

// The root moves by the drag; true when placing it left it somewhere else.
bool ScrollBy(CFormula* f, int32_t dx, int32_t dy) {
  int32_t x = f->root->x, y = f->root->y;
  f->root->x += dx;
  f->root->y += dy;
  f->Place();
  return f->root->x != x || f->root->y != y;
}

int32_t DisplayedPointer(CFormula* f, const WindowEvent& e) {
  switch (e.type) {
    case EVENT_POINTER_DOWN: f->touchState = TOUCH_PRESSED; return 0;
    case EVENT_POINTER_UP: f->touchState = TOUCH_IDLE; return 0;
    case EVENT_DRAG: {
      if (f->touchState != TOUCH_PRESSED && f->touchState != TOUCH_SCROLLING) return 0;
      f->touchState = TOUCH_SCROLLING;
      int32_t dx, dy, tx, ty;
      DragWords(e, &dx, &dy, &tx, &ty);
      return ScrollBy(f, dx, dy) ? 1 : 0;
    }
    default: return 0;
  }
}

void SelectToCaret(CFormula* f) {
  f->StartSelection();
  // Written through f->selection, so StartSelection has to come first.
  f->selection->SetEnds(f->pressPosition, f->cursor);
}

}  // namespace

// The point is in the same coordinates as the root's own place: with the root at x -30, a press at
// 10 searches at 40. The answer is a null cursor without a root or when no node offers a position.
EqwCursor CFormula::NearestPosition(CEqw5Node* root, int32_t x, int32_t y) {
  EqwCursor found;
  found.Init(nullptr, 0);
  if (!root) return found;
  int32_t best = EQW_FAR;
  root->FindNearestPosition(x - root->x, y - root->y, &found, &best);
  return found;
}

int32_t CFormula::HandlePointer(const WindowEvent* event, Cwindow* window) {
  if (!event || !root) return 0;
  const WindowEvent& e = *event;
  if (!context.caretShown) return DisplayedPointer(this, e);
  int32_t x = EventX(e), y = EventY(e);
  switch (e.type) {
    case EVENT_POINTER_DOWN: {
      if (touchState != TOUCH_IDLE && touchState != TOUCH_SCROLLED) return 0;
      // Saved before the caret moves, as a drag may need to bring it back.
      pressCursor.Copy(cursor);
      pressX = x;
      pressY = y;
      pressPosition = NearestPosition(root, x, y);
      touchState = TOUCH_PRESSED;
      if (pressPosition.IsNull() || pressPosition.Equals(cursor)) return 0;
      cursor.Copy(pressPosition);
      Relayout(window);
      return 1;
    }
    case EVENT_POINTER_UP: {
      // The run that the caret left is dropped only now, since until release a drag could still
      // return the caret to it.
      if (pressCursor.node && cursor.node != pressCursor.node) {
        EqwEditContext edit;
        edit.Init(&cursor, selection);
        DropEmptyRun(pressCursor.node, &edit);
      }
      pressCursor.Init(nullptr, 0);
      if (touchState == TOUCH_SCROLLING) {
        touchState = TOUCH_SCROLLED;
        pressPosition.Init(nullptr, 0);
        Relayout(window);
        return 1;
      }
      if (touchState == TOUCH_PRESSED || touchState == TOUCH_LONG_PRESSED || touchState == TOUCH_SELECTING) {
        moveAxis = 0;
        touchState = TOUCH_IDLE;
        pressPosition.Init(nullptr, 0);
        Relayout(window);
        return 1;
      }
      return 0;
    }
    case EVENT_TAP: {
      if (touchState != TOUCH_IDLE) return 0;
      EqwCursor found = NearestPosition(root, x, y);
      if (found.IsNull()) return 0;
      CEqw5Node* before = cursor.node;
      cursor.Copy(found);
      moveAxis = 0;
      CaretChanged(this, before);
      return FinishEvent(this, window);
    }
    case EVENT_DRAG: {
      int32_t dx, dy, tx, ty;
      DragWords(e, &dx, &dy, &tx, &ty);
      switch (touchState) {
        case TOUCH_PRESSED:
          // A drag scrolls: the caret goes back to where the press found it.
          if (pressCursor.node) cursor.Copy(pressCursor);
          touchState = TOUCH_SCROLLING;
          root->x += dx;
          root->y += dy;
          // Unlike a later drag, this one is laid out even where the root cannot move, because the
          // caret has just gone back.
          Relayout(window);
          return 1;
        case TOUCH_LONG_PRESSED:
          if (context.selectionAllowed && !pressPosition.IsNull()) {
            StartOrResetSelection();
            touchState = TOUCH_SELECTING;
            moveAxis = 0;
            // Measured from the press by the total move, so skipped reports leave no error: a
            // press at 50 and a total of -20 give 30.
            EqwCursor found = NearestPosition(root, pressX + tx, pressY + ty);
            if (!found.IsNull()) cursor.Copy(found);
            SelectToCaret(this);
            Relayout(window);
            return 1;
          }
          touchState = TOUCH_SCROLLING;
          [[fallthrough]];
        case TOUCH_SCROLLING:
          if (!ScrollBy(this, dx, dy)) return 0;
          Relayout(window);
          return 1;
        case TOUCH_SELECTING: {
          if (pressPosition.IsNull()) return 0;
          EqwCursor found = NearestPosition(root, pressX + tx, pressY + ty);
          if (found.IsNull() || found.Equals(cursor)) return 0;
          cursor.Copy(found);
          SelectToCaret(this);
          Relayout(window);
          return 1;
        }
        default: return 0;
      }
    }
    case EVENT_LONG_PRESS: {
      if (touchState != TOUCH_PRESSED) return 0;
      // Asked before ClearSelection, which would make the answer useless.
      bool cleared = !HasNoSelection();
      ClearSelection();
      touchState = TOUCH_LONG_PRESSED;
      moveAxis = 0;
      if (!cleared) return 0;
      Relayout(window);
      return 1;
    }
    default: return 0;
  }
}
