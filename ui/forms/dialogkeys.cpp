// The form's keys, pointer, moves between items and pages, accepting and cancelling, and its
// standard soft keys.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/keyboard/touch.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textstyle.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formentries.h"
#include "ui/forms/formservices.h"
#include "ui/gfx/blits.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/gfx/imageset_data.h"
#include "ui/menubar/keyfaces.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"
#include "ui/windows/keycodes.h"

namespace {

// On a choice, KEY_CLEAR_CHECK and KEY_SET_CHECK step to the previous and next entry instead of
// clearing and setting a check mark.
constexpr uint8_t KEY_TOGGLE = 27, KEY_CLEAR_CHECK = 45, KEY_SET_CHECK = 50, KEY_RESET_PAGE = 55;
constexpr uint8_t KEY_DELETE = 19, KEY_SHIFT_DELETE = 70, KEY_ENTER = 30, KEY_CANCEL = 46, KEY_COPY = 60;
constexpr uint8_t KEY_PASS = 64;
// The size in pixels that FormMoveScore adds when a move wraps round the screen.
constexpr int32_t W = 320, H = 240;

Cdialog* Focused() { return GetFocusedDialog(); }

// The form a soft key shows: the focused form, else the form the focused window serves.
Cdialog* ShownForm() {
  if (Cdialog* f = Focused()) return f;
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  // A drop-down or other window opened from the form keeps it in previousFocus, so the form's soft
  // keys stay labelled while that window has the focus.
  return focus ? dynamic_cast<Cdialog*>(focus->previousFocus) : nullptr;
}

// ---- Soft keys ----
const char16_t* EditLabel(const SoftKey*) {
  Cdialog* f = ShownForm();
  return f && f->CurrentItemEditable(nullptr) ? GetLangString(TEXT_FORM_EDIT) : nullptr;
}
const char16_t* ActivateLabel(const SoftKey*) {
  Cdialog* f = ShownForm();
  if (!f) return nullptr;
  if (f->state->currentKind == FORM_ITEM_CHOICE && f->page->choiceCount) return GetLangString(TEXT_FORM_CHOOSE);
  if (f->state->currentKind == FORM_ITEM_CHECK_BOX && f->page->checkBoxCount) return GetLangString(TEXT_FORM_CHECK);
  return nullptr;
}
const char16_t* PopupLabel(const SoftKey* key) {
  Cdialog* f = ShownForm();
  // The text id comes from the key itself, which lets the cancel and OK keys share this function.
  return f && f->IsPopup() ? GetLangString(key->labelTextId) : nullptr;
}
const char16_t* NoLabel(const SoftKey*) { return nullptr; }

bool Paged(const Cdialog* f) { return f->page->previousPage || f->page->nextPage; }

constexpr int32_t PAGE_TEXT_WIDTH = 87;

// Draws the left half of the page tab, DrawPageForward the right half with the page text. Both
// answer 0 for a form of a single page and 1 otherwise.
int32_t DrawPageBack(const SoftKey*, int32_t, Cmenu* bar, int32_t x, int32_t y, int32_t w, int32_t) {
  Cdialog* f = ShownForm();
  if (!f) return 1;
  if (!Paged(f)) return 0;
  bar->DrawHLineTheme(x, x + w, 0);
  DrawTabLeft(bar, x, x + w);
  // The arrow is left out when the page bars paging back, since PageUp then refuses the key.
  if (f->page->previousPage && !(f->page->flags & FORM_PAGE_NO_PAGING_BACK))
    DrawBitmap(bar, x + 4, y + 5, ThemeImage(IMAGE_FORM_ARROW_LEFT), COLOUR_NONE, BLIT_TRANSPARENT);
  return 1;
}

int32_t DrawPageForward(const SoftKey*, int32_t, Cmenu* bar, int32_t x, int32_t y, int32_t w, int32_t) {
  Cdialog* f = ShownForm();
  if (!f) return 1;
  if (!Paged(f)) return 0;
  bar->DrawHLineTheme(x - 1, x + w, 0);
  if (f->page->nextPage)
    DrawBitmap(bar, x + w - 11, y + 5, ThemeImage(IMAGE_FORM_ARROW_RIGHT), COLOUR_NONE, BLIT_TRANSPARENT);
  char16_t text[32] = {};
  // Taking at most 16 units of the label leaves the rest of the buffer for the space, both page
  // numbers, the fraction slash and the end mark.
  WideCopyN(text, GetLangString(TEXT_FORM_PAGE), 16);
  char16_t* p = WideEnd(text);
  *p++ = u' ';
  // Each append moves p behind what it wrote. Page 2 of 3 ends the text with a raised 2, the slash
  // and a lowered 3.
  AppendSuperscript(f->PageNumber(), &p);
  *p++ = u'\u2044';
  AppendSubscript(f->PageCount(), &p);
  *p = 0;
  // The box is 87 wide and starts 44 left of this key, so the text is centred on the border
  // between the two page keys.
  DrawText(bar, text, x - 44, 3,
           uint32_t(FORM_SMALL_FONT) << TEXT_SIZE_SHIFT | uint32_t(PAGE_TEXT_WIDTH) | TEXT_CENTRE |
               uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT,
           // The label colour of the soft keys: the page text stands on their face.
           uint32_t(DesktopThemeColour(306)) | uint32_t(DesktopThemeColour(307)) << 16);
  DrawTabRight(bar, x, x + w);
  return 1;
}

void EditAction(const SoftKey*, int32_t) {
  if (IsCurrentItemEditable(nullptr)) EditCurrentItem();
}
void ActivateAction(const SoftKey*, int32_t) { ActivateCurrentItem(); }
void PageUpAction(const SoftKey*, int32_t) { FormPageUp(); }
void PageDownAction(const SoftKey*, int32_t) { FormPageDown(); }
void CancelAction(const SoftKey*, int32_t) { FormCancel(); }
void OkAction(const SoftKey*, int32_t) { FormOk(); }

const SoftKey KEY_EDIT_ITEM{EditLabel, 0, {}, EditAction, nullptr};
const SoftKey KEY_ACTIVATE{ActivateLabel, 0, {}, ActivateAction, nullptr};
const SoftKey KEY_PAGE_BACK{NoLabel, 0, {}, PageUpAction, DrawPageBack};
const SoftKey KEY_PAGE_FORWARD{NoLabel, 0, {}, PageDownAction, DrawPageForward};
const SoftKey KEY_FORM_CANCEL{PopupLabel, TEXT_CANCEL_KEY, {}, CancelAction, nullptr};
const SoftKey KEY_FORM_OK{PopupLabel, TEXT_OK_KEY, {}, OkAction, nullptr};
// The back and forward keys must stay side by side in this order, because the page text is drawn
// across their common border.
const SoftKeySet FORM_KEYS{{&KEY_EDIT_ITEM, &KEY_ACTIVATE, &KEY_PAGE_BACK, &KEY_PAGE_FORWARD, &KEY_FORM_CANCEL, &KEY_FORM_OK},
                           0,
                           nullptr};

// ---- Drop-down of a choice ----
int32_t ChoiceDropDownOwner(CChoose2* chooser, int32_t code, intptr_t argument) {
  // Other codes leave the chooser and the form alone.
  if (code != CHOOSE_PICK) return 1;
  // The form and the picked index are read before CloseChoosers, as the chooser must not be used
  // after it.
  Cdialog* form = dynamic_cast<Cdialog*>(chooser->previousFocus);
  const int32_t picked = int32_t(argument);
  CloseChoosers(chooser);
  if (form) form->SetChoice(uint32_t(picked));
  return 0;
}

bool Visible(const Cdialog* f, uint32_t kind, uint32_t i) {
  const FormPageState* s = f->state;
  const uint32_t mask = kind == FORM_ITEM_CHECK_BOX ? s->visibleCheckBoxes
                        : kind == FORM_ITEM_CHOICE  ? s->visibleChoices
                                                    : s->visibleEditFields;
  // Bit i stands for item i. The shift is in range because a description with more than 32 items
  // of a kind is not valid.
  return (mask >> i) & 1;
}

uint32_t CountOf(const FormPage* p, uint32_t kind) {
  return kind == FORM_ITEM_CHECK_BOX ? p->checkBoxCount : kind == FORM_ITEM_CHOICE ? p->choiceCount : p->editFieldCount;
}

}  // namespace

const SoftKeySet* FormSoftKeys() { return &FORM_KEYS; }

// The score is the row distance times 1024 plus the column distance, so on a screen 320 wide the
// rows decide and the columns settle equal rows. Moving up from y 100 to an item at y 60, height
// 14, 10 pixels aside gives 26 * 1024 + 10 = 26634.
int64_t FormMoveScore(FormMove move, const FormRect& r, const FormRect& k) {
  int64_t rows = 0, cols = 0;
  switch (move) {
    case FORM_MOVE_UP:
      rows = int64_t(r.y) - k.y - k.height;
      // An item that does not lie wholly above is counted as reached round the screen's edge. From
      // y 100 an item at y 150, height 14, gives -64 + 240 = 176 rows, so the lowest item wins
      // when nothing is above.
      if (rows < 1) rows += H;
      return rows * 1024 + std::abs(r.x - k.x);
    case FORM_MOVE_DOWN:
      rows = int64_t(k.y) - r.y - r.height;
      if (rows < 1) rows += H;
      return rows * 1024 + std::abs(r.x - k.x);
    case FORM_MOVE_LEFT:
      if (k.y == r.y) {
        cols = int64_t(r.x) - k.x - k.width;
        // Items to the left in the same row score with 0 rows and win first. One to the right gets
        // 239 rows and so comes behind nearly all other rows: from x 200, an item at x 250, width
        // 30, gives 239 * 1024 + 240.
        if (cols < 1) {
          cols += W;
          rows = H - 1;
        }
      } else {
        // In another row the distance counts from the screen's right edge, so moving left past the
        // start of a row lands on the last item of the row above.
        cols = int64_t(W) - k.x - k.width;
        rows = int64_t(r.y) - k.y;
        if (rows < 1) rows += H;
      }
      return rows * 1024 + cols;
    case FORM_MOVE_RIGHT:
      if (k.y == r.y) {
        cols = int64_t(k.x) - r.x - r.width;
        if (cols < 1) {
          cols += W;
          rows = H - 1;
        }
      } else {
        // The mirror of the left move: past the end of a row the leftmost item of the next row
        // down wins.
        cols = k.x;
        rows = int64_t(k.y) - r.y;
        // The rows differ in this branch, so the distance is never 0 and this test equals the one
        // for the left move.
        if (rows < 0) rows += H;
      }
      return rows * 1024 + cols;
  }
  return 0;
}

void Cdialog::MoveFocus(FormMove move) {
  const uint32_t ck = state->currentKind, ci = state->currentIndex;
  // On a page where the current index names no item there is no rectangle to measure from, and
  // nothing moves.
  if (ci >= CountOf(page, ck)) return;
  const FormRect r = ItemRect(ci, ck);
  int64_t best = 0;
  uint32_t bestKind = 0, bestIndex = 0;
  for (uint32_t kind : {FORM_ITEM_CHECK_BOX, FORM_ITEM_CHOICE, FORM_ITEM_EDIT})
    for (uint32_t i = 0; i < CountOf(page, kind); ++i) {
      if (!Visible(this, kind, i) || (kind == ck && i == ci)) continue;
      const int64_t score = FormMoveScore(move, r, ItemRect(i, kind));
      // A best of 0 means none found yet, which works because only positive scores are taken. On
      // equal scores the earlier item stays: check boxes before choices before edit fields.
      if (score > 0 && (best == 0 || score < best)) {
        best = score;
        bestKind = kind;
        bestIndex = i;
      }
    }
  if (best > 0) SelectItem(bestKind, bestIndex);
}

void Cdialog::SelectExtreme(int32_t bottom) {
  int32_t bound = bottom ? 0 : 1000;
  bool found = false;
  uint32_t bestKind = 0, bestIndex = 0;
  for (uint32_t kind : {FORM_ITEM_CHECK_BOX, FORM_ITEM_CHOICE, FORM_ITEM_EDIT})
    for (uint32_t i = 0; i < CountOf(page, kind); ++i) {
      if (!Visible(this, kind, i)) continue;
      const int32_t y = ItemRect(i, kind).y;
      // The comparisons are strict, so of several items at the same height the first one searched
      // wins. The extra test lets the search for the bottom accept an item at y 0, which equals
      // the starting bound.
      if (bottom ? y > bound || (!found && y == bound) : y < bound) {
        bound = y;
        bestKind = kind;
        bestIndex = i;
        found = true;
      }
    }
  if (found) SelectItem(bestKind, bestIndex);
}

uint32_t FormMoveAction(Cwindow* focus, uintptr_t move, uint32_t) {
  Cdialog* form = dynamic_cast<Cdialog*>(focus);
  if (!form) return 0;
  form->MoveFocus(FormMove(move));
  // Answers 1 even if no other item could be reached; 0 only says that the focus is not a form.
  return 1;
}

uint32_t FormChoiceStepAction(Cwindow* focus, uintptr_t step, uint32_t) {
  Cdialog* form = dynamic_cast<Cdialog*>(focus);
  // Only the index is tested here; OnKey runs this action only while a choice is the current item.
  if (!form || form->page->choiceCount == 0 || form->state->currentIndex >= form->page->choiceCount) return 0;
  const uint32_t index = form->state->currentIndex;
  const int32_t count = ChoiceEntryCount(form->page->choices[index].entries);
  if (count <= 0) return 0;
  const int32_t value = int32_t(form->state->choiceValues[index]);
  int32_t next = value;
  bool wrapped = false;
  // The step travels as an unsigned word, and the cast brings -1 back.
  if (int32_t(step) > 0) {
    next = value + 1;
    if (next >= count) next = 0, wrapped = true;
  } else {
    next = value - 1;
    if (next < 0) next = count - 1, wrapped = true;
  }
  form->SetChoice(uint32_t(next));
  // A wrap is stored like any other step but answers 0. With 3 entries, a step forward from entry
  // 2 selects entry 0 and returns 0.
  return wrapped ? 0 : 1;
}

void Cdialog::GoToPage(const FormPage* target, FormPageState* targetState) {
  // The page and its state change together, because item indexes and visibility bits of one are
  // read against the other. The text flag is updated only after both are set.
  page = target;
  state = targetState;
  UpdateTextFlag();
  flags |= WINDOW_REDRAW;
  // The soft keys' labels, arrows and page number depend on the page, so the bar is redrawn too.
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
}

static void PageUp(Cdialog* f) {
  if (!f->page->previousPage || (f->page->flags & FORM_PAGE_NO_PAGING_BACK) || !f->state->previous) {
    FlashUiError();
    return;
  }
  // Sent before the switch, because Event goes to the current page's callback; the page being left
  // hears of it. Its answer does not stop the paging.
  f->Event(FORM_EVENT_PAGE_BACK, 0, 0);
  f->GoToPage(f->page->previousPage, f->state->previous);
}

static void PageDown(Cdialog* f) {
  if (!f->page->nextPage || !f->state->next) {
    FlashUiError();
    return;
  }
  f->Event(FORM_EVENT_PAGE_FORWARD, 0, 0);
  f->GoToPage(f->page->nextPage, f->state->next);
}

void FormPageUp() {
  if (Cdialog* f = Focused()) PageUp(f);
}
void FormPageDown() {
  if (Cdialog* f = Focused()) PageDown(f);
}

static void CloseForm(Cdialog* f, int32_t accepted) {
  if (!f->IsPopup()) {
    FlashUiError();
    return;
  }
  // No close callback, or a nonzero answer from it, deletes the form; 0 keeps it open, for example
  // to have an input corrected. Callers must not touch the form after this call.
  if (!f->page->close || f->page->close(f, accepted)) delete f;
}

void FormOk() {
  if (Cdialog* f = Focused()) CloseForm(f, 1);
}
void FormCancel() {
  if (Cdialog* f = Focused()) CloseForm(f, 0);
}

void ActivateCurrentItem() {
  Cdialog* f = Focused();
  if (!f) return;
  const uint32_t kind = f->state->currentKind, index = f->state->currentIndex;
  if (kind == FORM_ITEM_CHOICE && f->page->choiceCount && index < f->page->choiceCount) {
    const FormChoice& c = f->page->choices[index];
    DropDownPlacement placement;
    const bool grid = c.entries && c.entries->Kind() == ITEM_GRID;
    // A list opens 2 pixels outside the choice's corner and is at least 2 wider, a grid 1 pixel
    // outside at the same minimum width. A choice at x 100, width 80, gives a list at 98 of at
    // least 82.
    placement.x = grid ? c.x - 1 : c.x - 2;
    placement.y = grid ? c.y - 1 : c.y - 2;
    placement.minimumWidth = grid ? c.width : c.width + 2;
    placement.initialSelection = int32_t(f->state->choiceValues[index]);
    if (grid)
      CChoose2GridDropdown::Create(f, c.entries, ChoiceDropDownOwner, placement);
    else
      CChoose2DropDown::Create(f, c.entries, ChoiceDropDownOwner, placement);
    return;
  }
  if (kind == FORM_ITEM_CHECK_BOX && f->page->checkBoxCount) {
    // The mode -1 toggles, while 0 clears and 1 sets.
    f->SetCheckBox(-1);
    return;
  }
  FlashUiError();
}

// Writes the current item's value as text, which the copy key uses as well. The result is the
// number of units without the end mark, and a page without items gives an empty text.
int32_t Cdialog::GetTitle(char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 0;
  std::u16string text;
  const uint32_t kind = state->currentKind, index = state->currentIndex;
  if (kind == FORM_ITEM_CHOICE && index < page->choiceCount) {
    text = ChoiceEntryText(page->choices[index].entries, state->choiceValues[index]);
  } else if (kind == FORM_ITEM_EDIT && index < page->editFieldCount) {
    // With highlighted fields the title joins those that are not empty, so "a" and "b" give "a,b";
    // the last comma is removed afterwards.
    if (highlightedEdits) {
      for (uint32_t i = 0; i < page->editFieldCount; ++i)
        if ((highlightedEdits & (1u << i)) && state->editTexts[i] && *state->editTexts[i])
          text += std::u16string(state->editTexts[i]) + u",";
      if (!text.empty()) text.pop_back();
    } else if (state->editTexts[index]) {
      text = state->editTexts[index];
    }
  } else if (kind == FORM_ITEM_CHECK_BOX && index < page->checkBoxCount) {
    text = IsChecked(index) ? u"TRUE" : u"FALSE";
  }
  // One unit is kept for the end mark: a capacity of 5 takes 4 units of a longer text and returns
  // 4.
  const size_t n = std::min(text.size(), size_t(capacity - 1));
  std::copy_n(text.begin(), n, buffer);
  buffer[n] = 0;
  return int32_t(n);
}

int32_t Cdialog::OnKey(WindowEvent* event) {
  if (!valid_) return 0;
  highlightedEdits = 0;
  // The page sees each key before the form does, and a nonzero answer keeps all of the handling
  // below from running.
  if (Event(FORM_EVENT_KEY, reinterpret_cast<intptr_t>(event), 0)) return 1;
  const uint8_t code = EventKeyCode(*event);
  const uint32_t kind = state->currentKind;
  switch (code) {
    case KEY_UP:
      // The key counts as handled whatever RunKeyAction answers, so a move that finds no target
      // does not reach the code below.
      return RunKeyAction(event, this, FormMoveAction, FORM_MOVE_UP), 1;
    case KEY_DOWN:
      return RunKeyAction(event, this, FormMoveAction, FORM_MOVE_DOWN), 1;
    case KEY_LEFT:
      return RunKeyAction(event, this, FormMoveAction, FORM_MOVE_LEFT), 1;
    case KEY_RIGHT:
      return RunKeyAction(event, this, FormMoveAction, FORM_MOVE_RIGHT), 1;
    case KEY_RESET_PAGE:
      ResetPage(FORM_EVENT_CLEARED);
      flags |= WINDOW_REDRAW;
      return 1;
    case KEY_ALPHA_UP:
      // With a previous page the key pages, even if paging back is barred, in which case PageUp
      // flashes the error. Only a page without a predecessor jumps to its top item.
      if (page->previousPage) return PageUp(this), 1;
      return SelectExtreme(0), 1;
    case KEY_SHIFT_UP:
      return SelectExtreme(0), 1;
    case KEY_ALPHA_DOWN:
      if (page->nextPage) return PageDown(this), 1;
      return SelectExtreme(1), 1;
    case KEY_SHIFT_DOWN:
      return SelectExtreme(1), 1;
    case KEY_DELETE:
    case KEY_SHIFT_DELETE:
      return ResetCurrentItem(), 1;
    case KEY_COPY: {
      char16_t buffer[FORM_COPY_UNITS + 1] = {};
      GetTitle(buffer, FORM_COPY_UNITS + 1);
      const FormServices& services = GetFormServices();
      if (services.clipboardSetText) services.clipboardSetText(buffer);
      return 1;
    }
    default:
      break;
  }
  if (kind == FORM_ITEM_CHECK_BOX && page->checkBoxCount) {
    if (code == KEY_TOGGLE) return SetCheckBox(-1), 1;
    if (code == KEY_CLEAR_CHECK) return SetCheckBox(0), 1;
    if (code == KEY_SET_CHECK) return SetCheckBox(1), 1;
  }
  if (kind == FORM_ITEM_CHOICE && page->choiceCount) {
    // The action reads only the sign of the step: this goes back one entry, the next line forward
    // one.
    if (code == KEY_CLEAR_CHECK) return RunKeyAction(event, this, FormChoiceStepAction, uintptr_t(-1)), 1;
    if (code == KEY_SET_CHECK) return RunKeyAction(event, this, FormChoiceStepAction, 1), 1;
  }
  // CloseForm may delete this form, so the method returns at once without reading a member again.
  if (IsPopup() && code == KEY_ENTER) return CloseForm(this, 1), 1;
  if (IsPopup() && code == KEY_CANCEL) return CloseForm(this, 0), 1;
  if (Cwindow::OnKey(event)) return 1;
  // A pop-up uses up the keys that nobody took and flashes the error. Typing keys, the pass keys
  // and escape still return 0, so the caller can handle them.
  if (IsPopup() && !IsTypingKey(event) && !IsFormPassKey(event) && code != KEY_PASS && code != KEY_ESCAPE) {
    FlashUiError();
    return 1;
  }
  return 0;
}

int32_t Cdialog::LabelAt(int32_t px, int32_t py) const {
  const int32_t lh3 = GetLineHeight(FORM_SMALL_FONT);
  for (uint32_t i = 0; i < page->labelCount; ++i) {
    const FormLabel& l = page->labels[i];
    // Only labels with a positive visibleLines count and a set visibility bit can be hit. The area
    // is that many small-font lines high, and its right and bottom edges lie outside it.
    if (l.visibleLines <= 0 || !(state->visibleLabels & (1u << i))) continue;
    if (px >= l.x && px < l.x + l.width && py >= l.y && py < l.y + l.visibleLines * lh3) return int32_t(i);
  }
  return -1;
}

int32_t Cdialog::OnPointer(WindowEvent* event, int32_t) {
  if (!valid_ || !gDesktop || gDesktop->GetFocus(0) != this) return 0;
  if (event->type == EVENT_TAP) {
    // The title strip gets the tap before the items do.
    if (TitleStripTap(event, x, y, 0, 0, width)) return 1;
    const int32_t px = EventX(*event), py = EventY(*event);
    const int32_t lh4 = GetLineHeight(FORM_FONT);
    for (uint32_t kind : {FORM_ITEM_CHECK_BOX, FORM_ITEM_CHOICE, FORM_ITEM_EDIT})
      for (uint32_t i = 0; i < CountOf(page, kind); ++i) {
        if (!Visible(this, kind, i)) continue;
        const FormRect r = ItemRect(i, kind);
        // The slot leads to the x where the item's label starts, so a tap on the label counts as
        // one on the item.
        const uint32_t slot = kind == FORM_ITEM_CHECK_BOX ? FORM_LABEL_X_CHECK_BOX + i
                              : kind == FORM_ITEM_CHOICE  ? FORM_LABEL_X_CHOICE + i
                                                          : i;
        const int32_t right = r.x + 2 + (kind == FORM_ITEM_CHECK_BOX ? CheckBoxSize() : r.width);
        // For a label at x 20, an item at x 100 and y 50, width 80, and a line height of 14, the
        // area runs from 19 to 182 across and 48 to 68 down. The first item that matches takes the
        // tap.
        if (px < int32_t(state->labelX[slot]) - 1 || px > right || py < r.y - 2 || py > r.y + lh4 + 4) continue;
        const bool current = state->currentKind == kind && state->currentIndex == i;
        // The first tap only selects an item; a tap on the current item edits or activates it.
        if (current) {
          if (kind == FORM_ITEM_EDIT)
            EditCurrentItem();
          else
            ActivateCurrentItem();
        } else {
          SelectItem(kind, i);
          // The arrow at the right end of a choice opens the drop-down on the first tap. For x 100
          // and width 80 that is 165 to 180.
          if (kind == FORM_ITEM_CHOICE && px >= r.x + r.width - FORM_CHOICE_ARROW_WIDTH && px <= r.x + r.width)
            ActivateCurrentItem();
        }
        return 1;
      }
    return 0;
  }
  if (event->type == EVENT_DRAG) {
    const int32_t contact = int32_t(event->words[2]);
    TouchContact c;
    // The label is looked up at the contact's own position. If the contact can't be copied, the
    // drag can still turn the page.
    if (TouchContactCopy(contact, &c)) {
      const int32_t label = LabelAt(c.x, c.y);
      if (label >= 0) {
        uint16_t* scroll = state->labelScroll[label];
        const int32_t moved = int16_t(event->words[0] >> 16);
        // Dragging up is negative and raises the offset. At offset 10 of at most 30, a move of -8
        // gives 18 and one of +15 stops at 0.
        scroll[1] = uint16_t(std::clamp(int32_t(scroll[1]) - moved, 0, int32_t(scroll[0])));
        flags |= WINDOW_REDRAW;
        // A drag over a scrolling label ends here, so it never turns the page, even when the label
        // is at its limit.
        return 0;
      }
    }
    const int32_t total = int16_t(event->words[1] >> 16);
    bool paged = false;
    // The drag must cover more than a third of the form's height: at height 219, 74 pixels up turn
    // to the next page and 74 down to the previous one.
    if (total < -(height / 3) && page->nextPage) {
      PageDown(this);
      paged = true;
    } else if (total > height / 3 && page->previousPage) {
      PageUp(this);
      // Set even if PageUp refuses, so a barred page also rebases the contact below.
      paged = true;
    }
    if (paged) {
      // The contact is rebased after a page turn; otherwise the same total would pass the test
      // again on the next drag event and turn another page.
      TouchRebaseContact(contact);
      return 1;
    }
    return 0;
  }
  return 0;
}
