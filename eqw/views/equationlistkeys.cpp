// The equation list's keys, pointer, soft keys, and the Edit and Show actions with the edit in the
// shared entry line.
#include <algorithm>
#include <new>
#include <string>

#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/keyboard/touch.h"
#include "core/langtext.h"
#include "core/persistentblock.h"
#include "core/textwriter.h"
#include "core/uishared/chooseitem.h"
#include "eqw/views/eqw5.h"
#include "eqw/views/equationlist.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"
#include "ui/forms/formentries.h"
#include "ui/forms/formservices.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "ui/windows/keycodes.h"

namespace {

constexpr uint8_t KEY_DELETE = 19, KEY_SHIFT_DELETE = 70, KEY_ENTER = 30, KEY_STEP_BACK = 45, KEY_CANCEL = 46;
constexpr uint8_t KEY_STEP_FORWARD = 50, KEY_CLEAR_ALL = 55, KEY_COPY = 60;
constexpr uint32_t TEXT_EDIT = 13, TEXT_CHOOSE = 14, TEXT_CHECK = 15, TEXT_SHOW = 82, TEXT_EVAL = 439;
constexpr int32_t COPY_UNITS = 255;

// Null until a view installs its own hook. Code that needs the hook calls
// EquationListEditKeyHook(), which puts DefaultEditKeyHook in place of null.
WindowEventHook g_editKeyHook = nullptr;
void (*g_evalAction)(CEQList*) = nullptr;

// The list a soft key serves: the focused list, or the list whose formula the entry line edits.
CEQList* ShownList() {
  // The cast gives null when the window is no equation list, so the soft-key labels and actions
  // below test the result before they use it.
  if (!gDesktop) return nullptr;
  return dynamic_cast<CEQList*>(gDesktop->GetFocus(1));
}

// Null stands both for no list and for no cell at the selected index, so callers need a single
// test.
const EquationCellDesc* SelectedCell(const CEQList* list) { return list ? list->CellDesc(list->Cell()) : nullptr; }

bool OnChooser(const CEQList* list) {
  const EquationCellDesc* d = SelectedCell(list);
  return d && d->kind == EQ_CELL_CHOOSER;
}

// The list must not be null here: CheckLabel tests it first and ToggleCheckAction passes itself.
// The label and the action share this test, so the key refuses exactly when its label is blank.
bool CheckAllowed(const CEQList* list) {
  const EquationListDesc* d = list->Descriptor();
  return !d->canCheck || d->canCheck(list->Entry(), list->Cell()) != 0;
}

// ---- View keys ----
const char16_t* EditLabel(const SoftKey*) {
  // The label is worked out from the selected cell whenever it is asked for, so one constant key
  // record serves formulas and choosers alike.
  CEQList* list = ShownList();
  if (!list) return nullptr;
  return GetLangString(OnChooser(list) ? TEXT_CHOOSE : TEXT_EDIT);
}
const char16_t* CheckLabel(const SoftKey*) {
  CEQList* list = ShownList();
  return list && CheckAllowed(list) ? GetLangString(TEXT_CHECK) : nullptr;
}
const char16_t* ShowLabel(const SoftKey*) {
  CEQList* list = ShownList();
  if (!list) return nullptr;
  if (list->Descriptor()->dialog) return GetLangString(TEXT_CANCEL_KEY);
  return OnChooser(list) ? nullptr : GetLangString(TEXT_SHOW);
}
const char16_t* EvalLabel(const SoftKey*) {
  CEQList* list = ShownList();
  if (!list) return nullptr;
  if (list->Descriptor()->dialog) return GetLangString(TEXT_OK_KEY);
  return OnChooser(list) ? nullptr : GetLangString(TEXT_EVAL);
}

// The dialog hook's answer closes the list when it is not 0.
void CloseOnAnswer(CEQList* list, int32_t ok) {
  // The list may be gone when this returns, so callers return at once and do not touch their
  // pointer again.
  if (list->Descriptor()->dialog(list, ok)) delete list;
}

void EditKeyAction(const SoftKey*, int32_t) {
  if (CEQList* list = ShownList()) list->EditAction();
}
void CheckKeyAction(const SoftKey*, int32_t) {
  if (CEQList* list = ShownList()) list->ToggleCheckAction();
}
void ShowKeyAction(const SoftKey*, int32_t) {
  CEQList* list = ShownList();
  if (!list) return;
  // A dialog list shows this key as Cancel, hence the 0. This test precedes the chooser test, so
  // the key also works while a chooser is selected.
  if (list->Descriptor()->dialog) return CloseOnAnswer(list, 0);
  if (OnChooser(list)) return FlashErrorIcon();
  list->ShowAction();
}
void EvalKeyAction(const SoftKey*, int32_t) {
  CEQList* list = ShownList();
  if (!list) return;
  if (list->Descriptor()->dialog) return CloseOnAnswer(list, 1);
  // Choosers have nothing to evaluate, and without an installed action there is nobody to do it;
  // both cases refuse with the error icon.
  if (OnChooser(list) || !g_evalAction) return FlashErrorIcon();
  g_evalAction(list);
}

const SoftKey KEY_EDIT{EditLabel, 0, {}, EditKeyAction, nullptr};
const SoftKey KEY_CHECK{CheckLabel, 0, {}, CheckKeyAction, nullptr};
const SoftKey KEY_SHOW{ShowLabel, 0, {}, ShowKeyAction, nullptr};
const SoftKey KEY_EVAL{EvalLabel, 0, {}, EvalKeyAction, nullptr};

// ---- Edit keys: the entry line's own Cancel and OK ----
void SendEditKey(uint8_t code) {
  // Cancel and OK are turned into key events and given straight to the edit hook in phase 1, so
  // the soft keys and the real keys share one set of rules, including a hook that a view has
  // installed.
  const FormServices& s = GetFormServices();
  Cwindow* line = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  WindowEvent key;
  key.type = EVENT_KEY;
  key.words[0] = code;
  // The owner test keeps these keys from acting on an edit that belongs to some other window, such
  // as a form field.
  if (line && s.fieldEditOwner && dynamic_cast<CEQList*>(s.fieldEditOwner())) EquationListEditKeyHook()(line, &key, 1);
}
void EditCancelAction(const SoftKey*, int32_t) { SendEditKey(KEY_CANCEL); }
void EditOkAction(const SoftKey*, int32_t) { SendEditKey(KEY_ENTER); }
const SoftKey KEY_EDIT_CANCEL{nullptr, TEXT_CANCEL_KEY, {}, EditCancelAction, nullptr};
const SoftKey KEY_EDIT_OK{nullptr, TEXT_OK_KEY, {}, EditOkAction, nullptr};

// The standing hook: escape on an empty line and Cancel end the edit; nothing here can store
// what was typed, so Enter is refused until the view installs the hook that does.
int32_t DefaultEditKeyHook(Cwindow*, WindowEvent* event, int32_t phase) {
  // Answering 0 leaves the event to the entry line; only key events in phase 1 are looked at here.
  if (phase != 1 || event->type != EVENT_KEY) return 0;
  const FormServices& s = GetFormServices();
  const uint8_t code = EventKeyCode(*event);
  // Escape ends the edit only when the entry text is known to be empty. With text in the line, or
  // without the service that tells, it falls through to the final 0.
  if (code == KEY_CANCEL || (code == KEY_ESCAPE && s.entryTextEmpty && s.entryTextEmpty())) {
    if (s.endFieldEdit) s.endFieldEdit(s.fieldEditOwner ? s.fieldEditOwner() : nullptr);
    return 1;
  }
  if (code == KEY_ENTER || IsDialogNavKey(event)) {
    FlashErrorIcon();
    return 1;
  }
  return 0;
}

// ---- Repeating actions ----
uint32_t MoveAction(Cwindow* focus, uintptr_t direction, uint32_t) {
  CEQList* list = dynamic_cast<CEQList*>(focus);
  if (!list) return 0;
  list->Move(list->Entry(), list->Cell(), EquationMove(direction));
  return 1;
}

// The step travels as an unsigned word, so −1 arrives as the largest value; the casts through
// intptr_t bring the sign back.
uint32_t StepAction(Cwindow* focus, uintptr_t step, uint32_t) {
  CEQList* list = dynamic_cast<CEQList*>(focus);
  return list && list->StepChooser(int32_t(intptr_t(step))) ? 1 : 0;
}

// ---- The read-only viewer of "Show" ----
constexpr uint8_t VIEWER_REFUSED[] = {0, 1, 5, 6, 9, 10, 11, 51, 52, 56, 57, 61, 62, 66, 83, 88, 93, 98};

int32_t ViewerKeyHook(Cwindow*, WindowEvent* event, int32_t phase) {
  if (phase != 1 || event->type != EVENT_KEY) return 0;
  const uint8_t code = EventKeyCode(*event);
  // Listed codes are swallowed with the error icon; other keys answer 0 and go on to the viewer.
  if (std::find(std::begin(VIEWER_REFUSED), std::end(VIEWER_REFUSED), code) == std::end(VIEWER_REFUSED)) return 0;
  FlashErrorIcon();
  return 1;
}

int32_t ViewerCancelHook(Cwindow*) {
  // The viewer is taken to be the focused window and is destroyed here. With no desktop the
  // operand is null, and deleting null does nothing.
  delete (gDesktop ? gDesktop->GetFocus(0) : nullptr);
  return 1;
}

// ---- Chooser drop-down ----
int32_t ChooserPicked(CChoose2* chooser, int32_t code, intptr_t argument) {
  if (code != CHOOSE_PICK) return 1;
  // The list is read from the chooser before CloseChoosers takes the chooser down; the chooser is
  // not touched after that.
  CEQList* list = dynamic_cast<CEQList*>(chooser->previousFocus);
  CloseChoosers(chooser);
  if (!list) return 0;
  const EquationCellDesc* d = SelectedCell(list);
  // The item goes to the list's selected cell, the one EditAction opened the drop-down for. Layout
  // then runs because the new value may change what the lines contain.
  if (d && d->set) d->set(list->Entry(), list->Cell(), int32_t(argument));
  list->Layout();
  return 0;
}

int32_t ClearAllAnswered(Cwindow* previousFocus, int32_t result, void*) {
  // The list comes from the focus the message box hands back, not from a kept pointer; if that is
  // no equation list, the answer is ignored.
  CEQList* list = dynamic_cast<CEQList*>(previousFocus);
  if (list && result == MESSAGE_OK) list->ClearAll();
  return 1;
}

void Copy(CEQList* list) {
  // The editing form is copied, not the display form. A cell without text refuses, so the
  // clipboard keeps what it had.
  const char16_t* text = list->FormulaText(list->Entry(), list->Cell(), EQ_TEXT_EDITING);
  if (!text || !*text || !gCalcState) return FlashErrorIcon();
  ClipboardSetText(gCalcState, text, 0, 0);
}

void Redraw(CEQList* list) {
  list->flags |= WINDOW_REDRAW;
  // The bar is marked too, because its labels depend on the selected cell and on whether it may be
  // checked.
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
}

}  // namespace

void SetEquationListEditKeyHook(WindowEventHook hook) { g_editKeyHook = hook; }
WindowEventHook EquationListEditKeyHook() { return g_editKeyHook ? g_editKeyHook : DefaultEditKeyHook; }
void SetEquationListEvalAction(void (*action)(CEQList* list)) { g_evalAction = action; }

// ---- Soft keys ----

void CEQList::UpdateSoftKeys() {
  Cmenu* bar = MenuBar();
  // keys_ also holds the edit set that BeginEdit handed over, so rebuilding it during an edit
  // would change the bar's keys under the entry line.
  const FormServices& s = GetFormServices();
  // While the entry line edits for the list the bar shows the edit set.
  if (!bar || (s.fieldEditOwner && s.fieldEditOwner() == this)) return;
  SoftKeySet set{};
  set.keys[0] = &KEY_EDIT;
  set.keys[1] = &KEY_CHECK;
  if (const EquationCellDesc* d = CellDesc(cell_); d && d->keys) {
    set.keys[2] = d->keys[0];
    set.keys[3] = d->keys[1];
  }
  set.keys[4] = &KEY_SHOW;
  set.keys[5] = &KEY_EVAL;
  keys_ = set;
  bar->SetKeySet(&keys_, 0);
}

// ---- Actions ----

void CEQList::ToggleCheckAction() {
  if (!CheckAllowed(this) || !descriptor_->toggleCheck) return FlashErrorIcon();
  descriptor_->toggleCheck(entry_, cell_);
  Layout();
  Redraw(this);
}

void CEQList::EditAction() {
  const EquationCellDesc* d = CellDesc(cell_);
  if (!d) return FlashErrorIcon();
  if (d->kind == EQ_CELL_CHOOSER) {
    const TChooseItem* chooser = ChooserOf(entry_, cell_);
    if (!chooser) return FlashErrorIcon();
    const EquationCellBox box = Box(entry_, cell_);
    const int32_t g = entry_ * descriptor_->linesPerEntry + cell_ / descriptor_->cellsPerLine;
    // From content to window coordinates: a line at 90 with a scroll of 30 appears at 20 − 30 + 90
    // = 80.
    const int32_t lineY = EQ_LIST_TOP - scroll_ + LineTop(g);
    const int32_t boxHeight = GetLineHeight(4) + 2;
    // Centres the box in its line: a box of 18 in a line of 30 starts 6 pixels down.
    const int32_t boxY = lineY + (lineHeights_[g] - boxHeight) / 2;
    DropDownPlacement placement;
    const bool grid = chooser->Kind() == ITEM_GRID;
    placement.x = grid ? box.x - 1 : box.x - 2;
    placement.y = grid ? boxY - 1 : boxY - 2;
    placement.minimumWidth = grid ? box.width : box.width + 2;
    placement.initialSelection = d->value ? d->value(entry_, cell_) : 0;
    if (grid)
      CChoose2GridDropdown::Create(this, chooser, ChooserPicked, placement);
    else
      CChoose2DropDown::Create(this, chooser, ChooserPicked, placement);
    return;
  }
  // The app lends its text only until it is asked for one again, which opening the editor does (the
  // list is laid out anew, in the display form): the editor is handed a copy.
  const char16_t* lent = d->kind == EQ_CELL_FORMULA ? FormulaText(entry_, cell_, EQ_TEXT_EDITING) : nullptr;
  const std::u16string text = lent ? lent : u"";
  const bool textbookEntry =
      gCalcState && ((gCalcState->persistent.flags & FLAGS_ENTRY_MASK) >> FLAGS_ENTRY_SHIFT) == 0;
  if (textbookEntry && !text.empty()) {
    // The quotes go first, so that the definition lands inside them as one expression.
    WindowEvent quotes = MakeTextEvent(u"''");
    // This opens the edit through BeginEdit; 0 means none was opened, so the definition must not
    // be sent.
    if (!OnText(&quotes)) return;
    Cwindow* line = gDesktop ? gDesktop->GetFocus(0) : nullptr;
    WindowEvent event = MakeTextEvent(text.c_str());
    // The definition goes straight to the window that now has the focus. If that is still the
    // list, it is dropped, since sending it here would begin another edit.
    if (line && line != this) line->OnText(&event);
    return;
  }
  // Cells that are no formulas can reach this point as well; BeginEdit turns them down, so no
  // editor opens for them.
  WindowEvent event = MakeTextEvent(text.c_str());
  OnText(&event);
}

void CEQList::ShowAction() {
  if (descriptor_->fullScreen) {
    descriptor_->fullScreen(entry_, cell_);
    return;
  }
  const EquationCellDesc* d = CellDesc(cell_);
  const char16_t* text = d && d->kind == EQ_CELL_FORMULA ? FormulaText(entry_, cell_, EQ_TEXT_EDITING) : nullptr;
  if (!text || !*text || !gDesktop) return FlashErrorIcon();
  // The viewer covers the desktop down to the soft-key bar, which stays in view.
  const int32_t h = gDesktop->Height() - (MenuBar() ? MENU_BAR_HEIGHT : 0);
  CEqw5* viewer = CEqw5::CreateWithText(nullptr, gDesktop, 0, 0, gDesktop->Width(), h, 1, text);
  if (!viewer) return FlashErrorIcon();
  viewer->keyHook = ViewerKeyHook;
  viewer->cancelHook = ViewerCancelHook;
}

void CEQList::ClearAll() {
  for (int32_t e = 0; e < descriptor_->entryCount; ++e)
    for (int32_t c = 0; c < CellsPerEntry(); ++c) {
      const EquationCellDesc* d = CellDesc(c);
      if (d && (d->kind == EQ_CELL_FORMULA || d->kind == EQ_CELL_CHOOSER) && d->clear) d->clear(e, c);
    }
  // Selection and scroll are reset before Layout, so that the lines are measured for the top of
  // the list; the soft keys follow, as they depend on the newly selected cell.
  SetSelection(0, 0);
  scroll_ = 0;
  Layout();
  UpdateSoftKeys();
  Redraw(this);
}

int32_t CEQList::StepChooser(int32_t step) {
  const EquationCellDesc* d = CellDesc(cell_);
  const TChooseItem* chooser = ChooserOf(entry_, cell_);
  if (!d || !chooser || !d->value || !d->set) return 0;
  const int32_t count = ChoiceEntryCount(chooser);
  // An empty chooser must stop here, as the remainder below would divide by zero.
  if (count <= 0) return 0;
  const int32_t value = d->value(entry_, cell_);
  // A remainder in C++ keeps the sign of the dividend, hence the added count. With 4 items,
  // stepping −1 from 0 gives (−1 + 4) % 4 = 3, and +1 from 3 gives 0.
  d->set(entry_, cell_, ((value + step) % count + count) % count);
  Layout();
  Redraw(this);
  return 1;
}

// ---- Events ----

int32_t CEQList::OnKey(WindowEvent* event) {
  const uint8_t code = EventKeyCode(*event);
  const EquationCellDesc* d = CellDesc(cell_);
  switch (code) {
    case KEY_UP:
      return RunKeyAction(event, this, MoveAction, EQ_MOVE_UP), 1;
    case KEY_DOWN:
      return RunKeyAction(event, this, MoveAction, EQ_MOVE_DOWN), 1;
    case KEY_RIGHT:
      return RunKeyAction(event, this, MoveAction, EQ_MOVE_RIGHT), 1;
    case KEY_LEFT:
      return RunKeyAction(event, this, MoveAction, EQ_MOVE_LEFT), 1;
    case KEY_DELETE:
    case KEY_SHIFT_DELETE:
      if (d && d->clear) d->clear(entry_, cell_);
      Layout();
      Redraw(this);
      return 1;
    case KEY_ENTER:
      if (descriptor_->dialog) return descriptor_->dialog(this, 1), 1;
      // Outside a dialog, Enter acts as the right arrow.
      Move(entry_, cell_, EQ_MOVE_RIGHT);
      return 1;
    case KEY_CANCEL:
      if (descriptor_->dialog) return descriptor_->dialog(this, 0), 1;
      break;
    case KEY_SHIFT_UP:
      return SelectFirst(), 1;
    case KEY_SHIFT_DOWN:
      return SelectLast(), 1;
    case KEY_CLEAR_ALL:
      ShowMessageBox(EQ_TEXT_CLEAR_ALL, &IMAGE_QUESTION_ICON, ClearAllAnswered, 1);
      return 1;
    case KEY_COPY:
      return Copy(this), 1;
    case KEY_ALPHA_UP:
    case KEY_ALPHA_DOWN: {
      const int32_t n = descriptor_->entryCount;
      // Adding n − 1 steps back without going negative: with 10 entries, up from entry 0 gives 9
      // and down from 9 gives 0. The cell index is kept.
      SetSelection((entry_ + (code == KEY_ALPHA_UP ? n - 1 : 1)) % n, cell_);
      MakeSelectionVisible();
      UpdateSoftKeys();
      return 1;
    }
    default:
      break;
  }
  if ((code == KEY_STEP_BACK || code == KEY_STEP_FORWARD) && d && d->kind == EQ_CELL_CHOOSER)
    return RunKeyAction(event, this, StepAction, uintptr_t(intptr_t(code == KEY_STEP_BACK ? -1 : 1))), 1;
  // Typing would otherwise go on to the base window's key handling; a dialog list refuses it.
  if (descriptor_->dialog && IsTypingKey(event)) {
    FlashErrorIcon();
    return 1;
  }
  return Cwindow::OnKey(event);
}

int32_t CEQList::OnPointer(WindowEvent* event, int32_t) {
  // While another window has the focus, such as the entry line during an edit, touches on the list
  // are left unhandled.
  if (!gDesktop || !gDesktop->IsFocused(this)) return 0;
  switch (event->type) {
    case EVENT_DRAG: {
      // The upper half of the word is a signed distance, so 0xFFF1 means −15. Subtracting it takes
      // a scroll of 40 to 55, and a movement of +15 takes it to 25.
      const int32_t moved = int16_t(event->words[0] >> 16);
      // ScrollLimit can be negative for short content. The max keeps the upper bound from falling
      // below 0, which std::clamp does not allow.
      const int32_t scroll = std::clamp(scroll_ - moved, 0, std::max(0, ScrollLimit()));
      if (scroll == scroll_) return 0;
      scroll_ = scroll;
      flags |= WINDOW_REDRAW;
      return 1;
    }
    case EVENT_TAP: {
      if (TitleStripTap(event, x, y, 0, 0, width)) return 1;
      const int32_t hit = HitTest(EventX(*event), EventY(*event));
      if (hit < 0) return 0;
      // Undoes HitTest's packing: 0x203 is entry 2, cell 3. A cell index must therefore stay below
      // 256.
      const int32_t e = hit >> 8, c = hit & 0xFF;
      if (e == entry_ && c == cell_) {
        EditAction();
        return 1;
      }
      if (Qualifies(e, c)) {
        SetSelection(e, c);
        MakeSelectionVisible();
        const EquationCellDesc* d = CellDesc(c);
        if (d && d->kind == EQ_CELL_CHECK_BOX) ToggleCheckAction();
      } else {
        const int32_t line = c / descriptor_->cellsPerLine;
        int32_t first = -1;
        // A tap on a cell that cannot be selected picks the first one that can in the same line.
        // With 4 cells per line, a tap on cell 6 tries cells 4 to 7.
        for (int32_t k = 0; k < descriptor_->cellsPerLine && first < 0; ++k)
          if (Qualifies(e, line * descriptor_->cellsPerLine + k)) first = line * descriptor_->cellsPerLine + k;
        if (first < 0) return 0;
        SetSelection(e, first);
        MakeSelectionVisible();
      }
      UpdateSoftKeys();
      return 1;
    }
    case EVENT_LONG_PRESS:
      // The rest of the touch is the viewer's no more than the list's.
      TouchForget(this);
      // The selected cell is shown, not the one under the finger: a long press makes no hit test
      // and leaves the selection alone.
      ShowAction();
      return 1;
    default:
      return 0;
  }
}

int32_t CEQList::OnText(WindowEvent* event) { return BeginEdit(event) ? 1 : 0; }

int32_t CEQList::Cancel(Cwindow* origin) {
  if (descriptor_->dialog) return descriptor_->dialog(this, 1), 1;
  return Cwindow::Cancel(origin);
}

int32_t CEQList::BeginEdit(void* record) {
  const EquationCellDesc* d = CellDesc(cell_);
  if (!d || d->kind != EQ_CELL_FORMULA) return 0;
  const FormServices& s = GetFormServices();
  if (!s.beginFieldEditSplit) return 0;
  // Kept only once: if an edit starts while the list is already shortened, its reduced height must
  // not replace the full one, which SplitHeight uses as its upper limit.
  if (savedHeight_ == 0) savedHeight_ = height;
  SoftKeySet set{};
  set.keys[4] = &KEY_EDIT_CANCEL;
  set.keys[5] = &KEY_EDIT_OK;
  if (d->keys) {
    // The cell's last two records go to keys 1 and 2 and its first two to keys 3 and 4. Null
    // records leave a key empty, and Cancel and OK keep keys 5 and 6.
    for (int32_t k = 0; k < 2; ++k)
      if (d->keys[2 + k]) set.keys[k] = d->keys[2 + k];
    for (int32_t k = 0; k < 2; ++k)
      if (d->keys[k]) set.keys[2 + k] = d->keys[k];
  }
  keys_ = set;
  s.beginFieldEditSplit(this, &keys_, EquationListEditKeyHook(), static_cast<WindowEvent*>(record), SplitHeight);
  return 1;
}

void CEQList::SplitHeight(Cwindow* owner, Cwindow* line, int32_t requested) {
  CEQList* list = dynamic_cast<CEQList*>(owner);
  if (!list || !line) return;
  // Measured from the list's top to the line's bottom, so the sum stays the same however often the
  // two are split again.
  const int32_t total = line->y + line->height - list->y;
  // The list gets at most two thirds, or less if the line asks for more. Of 200 pixels, a request
  // of 40 gives the list min(133, 160) = 133, and a request of 100 gives it 100.
  int32_t listHeight = std::min(2 * total / 3, total - requested);
  if (list->savedHeight_ > 0) listHeight = std::min(listHeight, list->savedHeight_);
  // A request larger than the total would make the height negative; the list then shrinks to
  // nothing.
  listHeight = std::max(0, listHeight);
  const int32_t screen = gDesktop ? gDesktop->Width() : line->width;
  line->SetGeometry(screen, total - listHeight, 0, list->y + listHeight);
  list->SetGeometry(list->width, listHeight, list->x, list->y);
  // Layout must follow the new geometry, since it works from the window's size. Only then can the
  // selected cell, which the shorter window may have hidden, be scrolled into view.
  list->Layout();
  list->MakeSelectionVisible();
}
