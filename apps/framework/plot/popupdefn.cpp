/*
 * Shows the current curve's definition in a pop-up over the plot, where it can be edited and
 * recoloured. The frame's pointer sits in the model's tool area and counts only while the model's
 * mode handler is the pop-up's own, so the soft-key and chooser callbacks look it up afresh
 * through ActivePopupDefn. The equation window goes from viewing to editing to selecting and back,
 * with a soft-key set for each state. Confirm parses the text and StorePopupDefinition puts the
 * value into the model and has the sketches redrawn. Closing hands the focus and caption back.
 */
#include "apps/framework/plot/popupdefn.h"

#include <cstring>

#include "apps/framework/plot/plotmenu.h"
#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/eventloop/windowevent.h"
#include "core/keyboard/systemkeymenu.h"
#include "core/memory.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/richclipboard.h"
#include "home/homeerrorbox.h"
#include "language/parser/parser.h"
#include "numbers/curvecolours.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textstyle.h"
#include "ui/menubar/menubar.h"
#include "ui/menus/formatmenus.h"
#include "ui/menus/menutables.h"
#include "ui/plotviews/caption.h"
#include "ui/plotviews/plotmodehandlers.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/sketch.h"
#include "ui/services/uilinks.h"
#include "ui/windows/keycodes.h"

namespace Grapher {

namespace {

// Ids for DesktopThemeColour, looked up again at each paint rather than kept as colours.
constexpr uint32_t C_FOREGROUND = 305, C_BACKGROUND = 307, C_PANEL = 308, C_LINE = 311, C_FRAME = 312;
// The formula asks for size 15; the font engine's largest size is what that gives.
constexpr int32_t POPUP_FONT_SIZE = FONT_SIZE_COUNT - 1;
constexpr int32_t FORMULA_CENTRED = 3;  // across; top down
constexpr int32_t CARET_TOP_ROW = 27;  // the caret is on the first line up to this y
constexpr uint32_t TEXT_EDIT = 13, TEXT_CANCEL = 5, TEXT_OK = 6, TEXT_BEGIN = 550, TEXT_END = 397, TEXT_ALL = 429,
                   TEXT_CUT = 1400, TEXT_COPY = 81;
constexpr int32_t ERROR_TEXT_BASE = 647;
constexpr int32_t KEY_BACKSPACE = 19, KEY_SHIFT_BACKSPACE = 70, KEY_ENTER = 30, KEY_COPY = 60;
constexpr uint32_t REPEAT_MS = 500;

CPlotModel* Model() { return gCalcState ? gCalcState->plotModel : nullptr; }

// The pop-up lives in the model's tool area while it is the active tool.
CPopupDefn*& PopupSlot(CPlotModel* model) { return *reinterpret_cast<CPopupDefn**>(model->toolArea); }

// Null without a model or while another tool is active; callers must check, since a callback can
// run after the pop-up has closed.
CPopupDefn::CEqwin* ActiveEqwin() {
  CPopupDefn* p = Model() ? ActivePopupDefn(Model()) : nullptr;
  return p ? p->eqwin : nullptr;
}

// The template takes the address of a parent pointer, so the parent is parked in this shared
// variable. A template must be used before the next Placement call, which replaces the parent.
Cbitmap* gPlacementParent = nullptr;
BitmapTemplate Placement(Cbitmap* parent, const WindowGeometry& r) {
  gPlacementParent = parent;
  return BitmapTemplate{&gPlacementParent, r.x, r.y, r.width, r.height};
}

// The list's styles and texts are addressed by entry, not by curve: with a pair shift of 1, item 1
// is entry 2; with 0 the two are the same.
int32_t CurrentEntry(CPlotModel* model) { return model->CurrentItem() << model->list.PairShift(); }

// Red goes in the lowest byte: red 1, green 2, blue 3 give 0x030201.
uint32_t RgbWord(uint16_t colour15) {
  Rgb8 rgb{};
  Colour15ToRgb(&rgb, colour15);
  return uint32_t(rgb.red) | uint32_t(rgb.green) << 8 | uint32_t(rgb.blue) << 16;
}

// ---- Soft keys ----

template <typename F>
void WithEqwin(F f) {
  if (CPopupDefn::CEqwin* e = ActiveEqwin())
    f(e);
  else
    FlashUiError();
}

void EditAction(const SoftKey*, int32_t) { WithEqwin([](CPopupDefn::CEqwin* e) { e->StartEditing(); }); }
void TraceAction(const SoftKey*, int32_t) {
  if (CPlotModel* m = Model()) m->OpenSubForm(5, 0);
}
void CloseAction(const SoftKey*, int32_t) {
  if (CPlotModel* m = Model()) ClosePopupDefn(m);
}
void MenuAction(const SoftKey*, int32_t) {
  if (CPlotModel* m = Model()) {
    // The pop-up closes first because its destructor restores focus and caption, which would
    // otherwise happen on top of the menu just shown. The model outlives the pop-up.
    ClosePopupDefn(m);
    m->ShowViewMenu();
  }
}
void CancelAction(const SoftKey*, int32_t) { WithEqwin([](CPopupDefn::CEqwin* e) { e->AbandonEdit(); }); }
void OkAction(const SoftKey*, int32_t) { WithEqwin([](CPopupDefn::CEqwin* e) { e->Confirm(); }); }

// "Begin", "End" and "All" need a running selection; "Cut" and "Copy" something selected.
void SelectionAction(int32_t which) {
  CPopupDefn::CEqwin* e = ActiveEqwin();
  if (!e || !e->formula || !e->selecting) return FlashUiError();
  CFormula* f = e->formula;
  // Cut and copy are the choices from 3 up; the first three help to build a selection and so may
  // run without one.
  if (which >= 3 && f->HasNoSelection()) return FlashUiError();
  switch (which) {
    case 0: f->SetSelectionAnchorAtCaret(); break;
    case 1: f->SetSelectionEndAtCaret(); break;
    case 2: f->SelectAll(); break;
    // Cutting or copying finishes the selection and brings back the editing keys, while the
    // choices above leave it running.
    case 3: CutToClipboard(f); e->EndSelection(); break;
    default: CopyToClipboard(f); e->EndSelection(); break;
  }
  e->flags |= WINDOW_REDRAW;
}
void BeginAction(const SoftKey*, int32_t) { SelectionAction(0); }
void EndAction(const SoftKey*, int32_t) { SelectionAction(1); }
void AllAction(const SoftKey*, int32_t) { SelectionAction(2); }
void CutAction(const SoftKey*, int32_t) { SelectionAction(3); }
void CopyAction(const SoftKey*, int32_t) { SelectionAction(4); }

// The relation chooser of key 2 while editing: the one chosen is typed.
const char16_t* const RELATIONS[3] = {u"\u2264", u"\u2265", u"\u2260"};
const char16_t* RelationText(CChoose2*, int32_t index, int32_t) { return index >= 0 && index < 3 ? RELATIONS[index] : nullptr; }
TChooseItem* RelationEntry(CChoose2*, int32_t index) {
  if (!gCalcState || index < 0 || index >= 3) return nullptr;
  // The entry is a single record shared through the calculator state and filled anew for each row,
  // so the pointer returned holds good only until the next request.
  TChooseItem& r = gCalcState->menuItem;
  r.InitText();
  r.entryText = RelationText;
  return &r;
}
TChooseItem RelationList() {
  TChooseItem d;
  d.item = ITEM_LIST;
  d.count = 3;
  d.getEntry = RelationEntry;
  return d;
}
const TChooseItem RELATION_CHOOSER = RelationList();
int32_t RelationChosen(CChoose2* c, int32_t code, intptr_t) {
  // Codes other than a pick, and picks outside the three relations, go back unchanged.
  if (code != CHOOSE_PICK || c->Selection() < 0 || c->Selection() >= 3) return code;
  // Read before CloseChoosers, after which the chooser must no longer be used.
  const char16_t* text = RELATIONS[c->Selection()];
  Cwindow* editor = CloseChoosers(c);
  if (editor) {
    // The relation arrives as typed text, so it takes the same path through OnText as other text
    // and is refused there when no edit is running.
    WindowEvent typed = MakeTextEvent(text);
    editor->OnText(&typed);
  }
  return 0;
}
void RelationAction(const SoftKey*, int32_t key) {
  if (!gDesktop || !ActiveEqwin()) return FlashUiError();
  CChoose2MenuSelection::Create(gDesktop, &RELATION_CHOOSER, RelationChosen, key, 0, nullptr, 0);
}

// The sets point at the keys beside them in the same object, so a copy would still point into the
// original. TheKeys therefore hands out one static object by reference.
struct Keys {
  SoftKey edit = MakePlotSoftKey(TEXT_EDIT, nullptr, EditAction);
  SoftKey trace = MakePlotSoftKey(0, u"Trace", TraceAction, TraceLabel);
  SoftKey close = MakePlotSoftKey(0, u"\u21A7", CloseAction);
  SoftKey menu = MakePlotSoftKey(0, u"Menu", MenuAction);
  SoftKey equals = MakePlotSoftKey(0, u"=", nullptr);
  SoftKey relation = MakePlotSoftKey(0, u"\u2264\u2265\u2260", RelationAction);
  SoftKey x = MakePlotSoftKey(0, u"X", nullptr);
  SoftKey y = MakePlotSoftKey(0, u"Y", nullptr);
  SoftKey cancel = MakePlotSoftKey(TEXT_CANCEL, nullptr, CancelAction);
  SoftKey ok = MakePlotSoftKey(TEXT_OK, nullptr, OkAction);
  SoftKey begin = MakePlotSoftKey(TEXT_BEGIN, nullptr, BeginAction);
  SoftKey end = MakePlotSoftKey(TEXT_END, nullptr, EndAction);
  SoftKey all = MakePlotSoftKey(TEXT_ALL, nullptr, AllAction);
  SoftKey cut = MakePlotSoftKey(TEXT_CUT, nullptr, CutAction);
  SoftKey copy = MakePlotSoftKey(TEXT_COPY, nullptr, CopyAction);
  SoftKeySet viewing{{&edit, &trace, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &close, &menu}};
  SoftKeySet editing{{&equals, &relation, &x, &y, &cancel, &ok}};
  SoftKeySet selecting{{&begin, &end, &EMPTY_SOFT_KEY, &all, &cut, &copy}};
};
const Keys& TheKeys() {
  static const Keys keys;
  return keys;
}

// ---- Colour grid ----

int32_t ColourChosen(CChoose2* c, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK || c->Selection() < 0 || c->Selection() >= PALETTE_COLOUR_COUNT) return code;
  // The colour is fetched before the choosers close, and the equation window is looked up only
  // afterwards.
  const uint16_t colour = PALETTE_COLOURS[c->Selection()];
  CloseChoosers(c);
  if (CPopupDefn::CEqwin* e = ActiveEqwin()) {
    e->model->list.SetStyle(CurrentEntry(e->model), RgbWord(colour));
    e->flags |= WINDOW_REDRAW;
    for (CSketch* s : {e->model->mainSketch, e->model->secondSketch})
      if (s) {
        // The stored pictures still show the old colour, so both sketches must drop theirs and
        // draw again.
        s->ClearPicture();
        s->MarkForRedraw();
      }
  }
  return 0;
}

// ---- Keys ----

uint32_t FormulaRepeat(Cwindow* focus, uintptr_t, uint32_t keyCode) {
  // Handles one press or repeat, with the key event rebuilt from its code. It returns the 500 ms
  // delay while the formula takes the key, and flashes the error and returns 0 when it refuses or
  // the focus is on another window.
  auto* e = dynamic_cast<CPopupDefn::CEqwin*>(focus);
  WindowEvent key;
  key.type = EVENT_KEY;
  key.words[0] = keyCode;
  if (!e || !e->formula || !e->formula->HandleKey(&key, e)) {
    FlashUiError();
    return 0;
  }
  e->flags |= WINDOW_REDRAW;
  return REPEAT_MS;
}

bool IsCursorOrDelete(int32_t code) {
  switch (code) {
    case KEY_UP: case KEY_LEFT: case KEY_RIGHT: case KEY_DOWN: case KEY_BACKSPACE: case KEY_SHIFT_BACKSPACE:
      return true;
    default:
      return false;
  }
}

void ShowPopupHelp() { OpenHelp(POPUP_DEFN_HELP_TOPIC); }

// Passes focus changes on to the model. The cast holds because OpenPopupDefn installs this hook on
// an equation window only.
int32_t PassFocus(Cwindow* window, int32_t gaining) {
  auto* e = static_cast<CPopupDefn::CEqwin*>(window);
  if (e->model) e->model->OnViewEvent(gaining);
  return 1;
}

// ---- The handler table's operations ----

bool PopupEditing(CPlotModel* model) {
  // Also true during a selection, since selecting is set on top of editing and does not clear it.
  CPopupDefn* p = ActivePopupDefn(model);
  return p && p->eqwin && p->eqwin->editing;
}

}  // namespace

// ---- The frame ----

CPopupDefn::CPopupDefn(CPlotModel* plotModel)
    : Cwindow(Placement(gDesktop, POPUP_DEFN_RECT), 0), model(plotModel) {
  flags |= WINDOW_REDRAW;
  eqwin = new CEqwin(this, plotModel);
}

// The sketches are marked because the pop-up covered part of them. The equation window is deleted
// here, while the frame that is its parent still stands.
CPopupDefn::~CPopupDefn() {
  for (CSketch* s : {model->mainSketch, model->secondSketch})
    if (s) s->MarkForRedraw();
  delete eqwin;
  eqwin = nullptr;
}

void CPopupDefn::Paint() {
  DrawHLine(0, width - 1, 0, DesktopThemeColour(C_LINE));
  DrawHLine(0, width - 1, 1, DesktopThemeColour(C_FOREGROUND));
}

// ---- The equation window ----

CPopupDefn::CEqwin::CEqwin(CPopupDefn* frame, CPlotModel* plotModel)
    : Cwindow(Placement(frame, POPUP_DEFN_EQWIN_RECT), 0), model(plotModel) {
  flags |= WINDOW_REDRAW;
  Load();
}

CPopupDefn::CEqwin::~CEqwin() {
  // The focus returns to the window remembered at opening only if this one still has it; a focus
  // that has moved elsewhere is left alone.
  if (gDesktop && gDesktop->IsFocused(this)) {
    gDesktop->HideCaret();
    gDesktop->SetFocus(returnFocus);
  }
  // Brings back the caption that OpenPopupDefn hid.
  ShowDefinitionCaption(model);
  CFormula::DeleteFormula(formula);
  formula = nullptr;
}

// Rebuilds the formula from the stored definition, so text not yet confirmed is lost. Both state
// flags are reset, but the soft keys are left to the caller. An empty list or a missing text gives
// an empty formula.
void CPopupDefn::CEqwin::Load() {
  CFormula::DeleteFormula(formula);
  const char16_t* text = model->list.count ? model->ItemDefinitionText(CurrentEntry(model)) : u"";
  formula = new CFormula(EntryLineContext(), text ? text : u"");
  formula->SetFontSize(POPUP_FONT_SIZE);
  // Centred, so that the swatch on either side leaves a short definition in view.
  formula->SetAlignment(FORMULA_CENTRED);
  editing = selecting = 0;
  swatchSide = POPUP_SWATCH_LEFT;
  flags |= WINDOW_REDRAW;
}

void CPopupDefn::CEqwin::StartEditing() {
  // A repeated call must not throw the caret back to the end of the text.
  if (editing) return;
  editing = 1;
  formula->CaretToEnd();
  SetSoftKeys(PopupEditingKeys());
  flags |= WINDOW_REDRAW;
}

// Serves a cancelled edit and a successful one alike: Load reads back whatever the list now holds,
// the old definition or the one just stored.
void CPopupDefn::CEqwin::AbandonEdit() {
  if (gDesktop) gDesktop->HideCaret();
  Load();
  SetSoftKeys(PopupViewingKeys());
}

void CPopupDefn::CEqwin::Confirm() {
  char16_t* text = formula->GetText();
  const char16_t* errorAt = nullptr;
  CalcValue* value = ParseText(text ? text : u"", &errorAt, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  // The text is freed once parsed, so errorAt may only be compared with null from here on, not
  // followed.
  MemFree(text);
  // A parse error leaves the edit open with its text, so that it can be corrected. Without any
  // value the error code shown is 0.
  if (errorAt || !value) {
    HomeScreen::ShowErrorCode(value ? ErrorCodeOf(value) : 0);
    if (value) ValueDestroyIfUnused(value);
    return;
  }
  const int32_t stored = StorePopupDefinition(model, value);
  // Frees the value unless something else, such as the list, has taken a reference to it.
  ValueDestroyIfUnused(value);
  // A definition the model turns down keeps the editor open too.
  if (stored) AbandonEdit();
}

void CPopupDefn::CEqwin::StartSelection() {
  // Refuses an empty formula and a second start, which would set the selection up anew.
  if (!formula || formula->IsEmpty() || selecting) return FlashUiError();
  selecting = 1;
  formula->StartSelection();
  SetSoftKeys(PopupSelectingKeys());
  flags |= WINDOW_REDRAW;
}

// Goes back one level, to editing, with the text kept.
void CPopupDefn::CEqwin::EndSelection() {
  selecting = 0;
  formula->ClearSelection();
  SetSoftKeys(PopupEditingKeys());
  flags |= WINDOW_REDRAW;
}

// On the left the box starts at −1, so its left frame line falls outside the window; on the right
// it starts 49 pixels before the edge, at 271 in a window 320 wide.
int32_t CPopupDefn::CEqwin::SwatchX() const { return swatchSide == POPUP_SWATCH_LEFT ? -1 : width - 49; }

bool CPopupDefn::CEqwin::InSwatch(int32_t px, int32_t py) const {
  // Only the first line's height belongs to the swatch; touches below it go to the formula.
  if (py >= CARET_TOP_ROW) return false;
  return swatchSide == POPUP_SWATCH_LEFT ? px < POPUP_SWATCH_NEAR : px >= width - POPUP_SWATCH_NEAR;
}

// The global function of the same name is called with its scope spelt out, as the bare name would
// find this method. The grid opens on the curve's present colour and reports to ColourChosen.
void CPopupDefn::CEqwin::OpenColourGrid() {
  if (!gDesktop) return;
  const uint16_t current = ItemColour15(model->list.Colour(CurrentEntry(model)));
  ::OpenColourGrid(current, ColourChosen);
}

void CPopupDefn::CEqwin::Paint() {
  FillRect(this, 0, 0, width, height, DesktopThemeColour(C_BACKGROUND));
  formula->SetFontSize(POPUP_FONT_SIZE);
  formula->SetSize(width, height);
  // Edits just set the redraw flag, so the layout is brought up to date here, before drawing and
  // before the caret position is read.
  formula->Relayout(this);
  formula->Draw(this, 0, 0, 0, 0, width, height, DesktopThemeColour(C_FOREGROUND));
  const bool caret = editing && gDesktop && gDesktop->IsFocused(this);
  // On the first line the caret could disappear under the swatch, so the swatch changes sides when
  // the caret comes near. This is settled before the box is drawn, and the same paint shows it in
  // its new place. Further down there is nothing to avoid.
  if (caret && formula->CursorScreenY() <= CARET_TOP_ROW) {
    const int32_t cx = formula->CursorScreenX();
    if (swatchSide == POPUP_SWATCH_RIGHT && cx >= width - POPUP_SWATCH_NEAR)
      swatchSide = POPUP_SWATCH_LEFT;
    else if (swatchSide == POPUP_SWATCH_LEFT && cx <= POPUP_SWATCH_NEAR)
      swatchSide = POPUP_SWATCH_RIGHT;
  }
  const int32_t sx = SwatchX();
  const uint16_t frame = DesktopThemeColour(C_FRAME), background = DesktopThemeColour(C_BACKGROUND);
  DrawRect(sx, -1, POPUP_SWATCH_WIDTH, POPUP_SWATCH_HEIGHT, frame, DesktopThemeColour(C_PANEL));
  DrawRect(sx + 3, 2, 22, 22, frame, background);
  const int32_t entry = CurrentEntry(model);
  FillRect(this, sx + 7, 6, 14, 14, ItemColour15(model->list.Colour(entry)));
  // Room for two characters and the terminator; the loop copies no more than two of a longer name.
  char16_t name[3] = {};
  const char16_t* full = model->list.count ? model->list.EntryName(entry) : u"";
  for (int32_t i = 0; i < 2 && full && full[i]; ++i) name[i] = full[i];
  TextStyle style = MakeTextStyle(0, TEXT_WIDTH_TO_EDGE, DesktopThemeColour(C_FOREGROUND), background, TEXT_NO_LIMIT);
  DrawText(this, name, sx + 28, 5, style.attributes, style.colours);
  if (caret)
    gDesktop->ShowLineCaret(formula->CursorScreenX(), formula->CursorScreenY(), formula->CaretHeight(), 1);
}

int32_t CPopupDefn::CEqwin::OnPointer(WindowEvent* event, int32_t) {
  if (gDesktop) gDesktop->DropCaret();
  flags |= WINDOW_REDRAW;
  int32_t px = EventX(*event), py = EventY(*event);
  ScreenToWindow(&px, &py);
  // The swatch is tested before the formula, so a tap on it opens the colours without starting an
  // edit. Other pointer events there are taken and do nothing.
  if (InSwatch(px, py)) {
    if (event->type == EVENT_TAP) OpenColourGrid();
    return 1;
  }
  // Starting the edit puts the caret at the end; the same tap then goes on to the formula below.
  if (event->type == EVENT_TAP && !editing) StartEditing();
  if (editing) formula->HandlePointer(event, this);
  return 1;
}

int32_t CPopupDefn::CEqwin::OnKey(WindowEvent* event) {
  const int32_t code = EventKeyCode(*event);
  // Tested first, so that help works in the viewing state as well as while editing.
  if (code == KEY_HELP) {
    ShowPopupHelp();
    return 1;
  }
  if (!editing) {
    if (code == KEY_ESCAPE || code == KEY_ON) {
      // Closing deletes this window, so the model pointer is copied to a local first; the member
      // cannot be read afterwards.
      CPlotModel* m = model;
      ClosePopupDefn(m);  // this window is gone from here on
      m->ShowViewMenu();
      return 1;
    }
    if (code == KEY_COPY) {
      char16_t* text = formula->GetText();
      ClipboardSetText(gCalcState, text, 1, 0);
      return 1;
    }
    // While viewing, the remaining keys are reported as not handled.
    return 0;
  }
  // Dialog navigation is refused with a flash during an edit, so the text is not left half done.
  if (IsDialogNavKey(event)) {
    FlashUiError();
    return 1;
  }
  if (IsCursorOrDelete(code)) {
    // Cursor and delete keys go through the repeating key action, with FormulaRepeat doing the
    // work of each round.
    RunKeyAction(event, this, FormulaRepeat, 0);
    return 1;
  }
  if (code == KEY_ESCAPE || code == KEY_ON) {
    // Escape leaves one level at a time: a selection first, then the edit, and from viewing the
    // pop-up itself.
    if (selecting)
      EndSelection();
    else
      AbandonEdit();
    return 1;
  }
  if (OpenSystemKeyMenu(event)) return 1;
  if (code == KEY_ENTER) {
    Confirm();
    return 1;
  }
  if (code == KEY_COPY) {
    StartSelection();
    return 1;
  }
  // What neither the tests above nor the formula takes falls to the base window.
  if (!formula->HandleKey(event, this)) return Cwindow::OnKey(event);
  flags |= WINDOW_REDRAW;
  return 1;
}

int32_t CPopupDefn::CEqwin::OnText(WindowEvent* event) {
  // Text is accepted during an edit only, so viewing cannot change the formula.
  if (!editing || !formula->InsertTyped(event, this)) return 0;
  flags |= WINDOW_REDRAW;
  return 1;
}

// ---- Opening and closing ----

CPopupDefn* ActivePopupDefn(CPlotModel* model) {
  // The tool area belongs to whichever tool is active, so its first bytes are a pop-up pointer
  // only under this mode handler.
  if (!model || model->modeHandler != &kPlotModeHandlers[MODE_DEFINITION_POPUP]) return nullptr;
  return PopupSlot(model);
}

CPopupDefn* OpenPopupDefn(CPlotModel* model) {
  if (!model || !gDesktop || model->list.count == 0) return nullptr;
  if (CPopupDefn* open = ActivePopupDefn(model)) return open;
  // Without a traced curve the pop-up shows the first one.
  const int32_t items = model->list.count >> model->list.PairShift();
  // Items are counted in curves: 4 entries in pairs make 2, so a current item of 2 or −1 selects
  // the first.
  if (model->CurrentItem() < 0 || model->CurrentItem() >= items) model->SelectItem(0);
  model->modeHandler = &kPlotModeHandlers[MODE_DEFINITION_POPUP];
  auto* popup = new CPopupDefn(model);
  // The slot is filled after the constructor has returned, so nothing in the constructors may ask
  // for the active pop-up.
  PopupSlot(model) = popup;
  popup->Raise();
  if (model->caption) model->caption->Hide();
  SetSoftKeys(PopupViewingKeys());
  CPopupDefn::CEqwin* e = popup->eqwin;
  // Both the hook and the window to return to must be set before SetFocus: the hook so that the
  // model hears of the gain, the other because the old focus is lost afterwards.
  e->focusHook = PassFocus;
  e->returnFocus = gDesktop->GetFocus(0);
  gDesktop->SetFocus(e);
  popup->flags |= WINDOW_REDRAW;
  e->flags |= WINDOW_REDRAW;
  return popup;
}

void ClosePopupDefn(CPlotModel* model) {
  CPopupDefn* p = ActivePopupDefn(model);
  if (!p) return;
  // Slot and handler are cleared before the delete, so code called from the destructor finds no
  // active pop-up. A second call stops at the null test.
  PopupSlot(model) = nullptr;
  model->modeHandler = nullptr;
  delete p;
}

int32_t StorePopupDefinition(CPlotModel* model, CalcValue* value) {
  if (!model || !value || model->list.count == 0) return 0;
  const int32_t entry = CurrentEntry(model);
  // The model's check comes before the list's, and the model's item is replaced only after both
  // agree; a refusal returns 0 and redraws nothing.
  if (!model->AcceptsDefinition(value) || !model->list.Store(entry, value)) return 0;
  model->ReplaceItem(entry, value);
  for (CSketch* s : {model->mainSketch, model->secondSketch})
    if (s) {
      s->ClearPicture();
      s->MarkForRedraw();
    }
  // The trace point was worked out from the old definition, so it is evaluated again at the traced
  // place, provided tracing is on.
  if (model->mainSketch && gCalcState && (gCalcState->traceWord & TRACE_ON)) model->mainSketch->RetraceColumn();
  return 1;
}

const SoftKeySet* PopupViewingKeys() { return &TheKeys().viewing; }
const SoftKeySet* PopupEditingKeys() { return &TheKeys().editing; }
const SoftKeySet* PopupSelectingKeys() { return &TheKeys().selecting; }

void InstallPopupDefn() {
  // Starts from a copy of the installed operations, so those of the other plot tools stay as they
  // are.
  PlotToolOperations operations = PlotTools();
  operations.popupEditing = PopupEditing;
  operations.closePopup = ClosePopupDefn;
  operations.releasePopup = ClosePopupDefn;
  // Reloads the formula from the current entry; without an open pop-up it does nothing.
  operations.popupShowItem = [](CPlotModel* model) {
    if (CPopupDefn* p = ActivePopupDefn(model)) p->eqwin->Load();
  };
  InstallPlotToolOperations(operations);
}

}  // namespace Grapher
