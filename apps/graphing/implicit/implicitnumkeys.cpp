// The soft keys of the relation tables: "Tracing" (Off, Edge, PoI) with the Edge list of the
// checked relations and the points-of-interest list, the X/Y swap of an Edge table, "Defn"
// stepping through the checked relations' definitions, and the numeric view's Zoom, Size and
// Column menus.
#include <algorithm>
#include <utility>

#include "apps/graphing/implicit/implicitnumviews.h"
#include "apps/graphing/implicit/relationchoices.h"
#include "core/calcstate.h"
#include "core/textwriter.h"
#include "core/timers/timerlist.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/choosers.h"
#include "ui/forms/dialog.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"

namespace implicitapp {

namespace {

constexpr int32_t CENTRED_CHOOSER = 6;
constexpr int32_t TEXT_UNITS = 64;

// The app's current table (a list open over it has the focus).
ABCImpNumView* View() { return dynamic_cast<ABCImpNumView*>(gCalcState ? gCalcState->numWindow : nullptr); }
int32_t Relations() {
  ABCImpNumView* v = View();
  return v ? v->RelationCount() : 0;
}
// Gives 0 for a position past the checked relations, so PointText can ask for two slots even when
// fewer are checked.
int32_t Slot(int32_t i) {
  ABCImpNumView* v = View();
  return v && i < v->RelationCount() ? v->RelationSlot(i) : 0;
}

// Shared by Name and PointText: the text they return holds only until the next row is asked for.
char16_t gRow[TEXT_UNITS];
const char16_t* Name(int32_t position) {
  ABCImpNumView::RelationName(Slot(position), gRow);
  return gRow;
}

// A list chooser: its title, rows, marked row and pick.
struct Menu {
  const char16_t* title;
  int32_t (*count)();
  const char16_t* (*row)(int32_t i);
  int32_t (*current)();
  void (*pick)(int32_t i);
};

// The menu behind the open list. The chooser's callbacks are not handed a Menu, so they find their
// title, rows and count through this pointer.
const Menu* gMenu = nullptr;

void OpenList(const Menu* menu);

const char16_t* kTracingRows[3] = {u"Off", u"Edge", u"PoI"};

const char16_t* PointText(int32_t i) {
  PoiRowText(i, Relations(), Slot(0), Slot(1), gRow, TEXT_UNITS);
  return gRow;
}

// An Edge pick keeps the axis of the table in use. From a mode outside the Y edge range it starts
// at POI_EDGE_X.
int32_t EdgeBase() {
  const int32_t kind = ImpModeWord();
  return kind >= POI_EDGE_Y && kind < POI_X_INTERCEPTS ? POI_EDGE_Y : POI_EDGE_X;
}

// Declared ahead because the picks of kTracing and kPoints open these before their definitions
// appear.
extern const Menu kPoints, kEdges;
void OpenShowIntersections();

const Menu kTracing{u"Tracing", [] { return 3; }, [](int32_t i) { return kTracingRows[i]; },
                    [] { return TracingChoice(ImpModeWord()); },
                    [](int32_t i) {
                      // Tested before the relation count, so tracing can be turned off even when
                      // no relation is checked.
                      if (i == 0) return OpenAutoNumView(POI_OFF);
                      if (Relations() == 0) return FlashUiError();
                      // With a single relation there is nothing to choose, so the list is skipped
                      // and its Y edge table opens directly.
                      if (i == 1) return Relations() == 1 ? OpenAutoNumView(POI_EDGE_Y) : OpenList(&kEdges);
                      OpenList(&kPoints);
                    }};

const Menu kEdges{u"Edge", Relations, Name,
                  [] {
                    const int32_t kind = ImpModeWord();
                    // The low four bits of an edge mode are the relation's position among the
                    // checked ones, which is also its row in this list.
                    return kind >= POI_EDGE_X && kind < POI_X_INTERCEPTS ? kind & 0xF : 0;
                  },
                  [](int32_t i) { OpenAutoNumView(EdgeBase() + i); }};

const Menu kPoints{u"Points of Interest", [] { return RelationChoiceCount(RelationChoiceKind(Relations())); },
                   PointText,
                   [] {
                     const int32_t kind = RelationChoiceKind(Relations());
                     // The shift drops the low byte, where an intersection mode keeps its pair of
                     // relations, so every pair marks the same row. An index beyond the rows
                     // offered for this number of relations falls back to row 0.
                     const int32_t row = RelationIndex(kind, uint32_t(ImpModeWord()) >> 8);
                     return row < RelationChoiceCount(kind) ? row : 0;
                   },
                   [](int32_t i) {
                     const int32_t kind = PoiRowKind(i, Relations());
                     if (kind != POI_CHOOSE_INTERSECTIONS) return OpenAutoNumView(kind);
                     // Two relations form only one pair, positions 0 and 1, which encodes as 16 *
                     // 0 + 1. With another count the form asks which two to intersect.
                     if (Relations() == 2) return OpenAutoNumView(POI_INTERSECTIONS + 1);
                     OpenShowIntersections();
                   }};

const char16_t* MenuTitle(CChoose2*, int32_t, int32_t) { return gMenu ? gMenu->title : u""; }
const char16_t* MenuRowText(CChoose2*, int32_t row, int32_t) { return gMenu ? gMenu->row(row) : u""; }

using RowText = const char16_t* (*)(CChoose2*, int32_t, int32_t);
TChooseItem TextRow(RowText text) {
  TChooseItem e;
  e.item = ITEM_TEXT;
  e.entryText = text;
  return e;
}
TChooseItem ListOf(uint32_t flags, TChooseItem* (*entry)(CChoose2*, int32_t),
                   int32_t (*count)(CChoose2*, const TChooseItem*), RowText title) {
  TChooseItem e;
  e.item = ITEM_LIST | flags;
  e.getEntry = entry;
  e.getCount = count;
  e.text = title;
  return e;
}

// One item serves every row, because MenuRowText gets the row number and looks the text up through
// gMenu.
TChooseItem gRowItem = TextRow(MenuRowText);
const TChooseItem kList = ListOf(
    ITEM_HAS_TITLE, [](CChoose2*, int32_t) -> TChooseItem* { return &gRowItem; },
    [](CChoose2*, const TChooseItem*) -> int32_t { return gMenu ? gMenu->count() : 0; }, MenuTitle);

// A pick closes the list first, so that the chooser types nothing into the table.
int32_t Picked(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return 1;
  const int32_t row = chooser->Selection();
  // Row and menu are read before the chooser is closed, so nothing afterwards touches it. The
  // local copy also stays put when the pick opens another list, which replaces gMenu.
  const Menu* menu = gMenu;
  CloseChoosers(chooser);
  if (menu && row >= 0 && row < menu->count()) menu->pick(row);
  return 0;
}

void OpenList(const Menu* menu) {
  // Set before the chooser is created, since its callbacks read the title and rows through it.
  gMenu = menu;
  // An empty list is refused here; the clamp below would otherwise get an upper bound of -1, under
  // its lower bound, which std::clamp does not allow.
  if (menu->count() == 0) return FlashUiError();
  CreateMenuChooser(&kList, CENTRED_CHOOSER, Picked, std::clamp(menu->current(), 0, menu->count() - 1), nullptr, 0);
}

// ---- "Show Intersections" ----

const char16_t* RelationRowText(CChoose2*, int32_t row, int32_t) { return Name(row); }
TChooseItem gRelationRow = TextRow(RelationRowText);
const TChooseItem kRelationList = ListOf(
    0, [](CChoose2*, int32_t) -> TChooseItem* { return &gRelationRow; },
    [](CChoose2*, const TChooseItem*) -> int32_t { return Relations(); }, nullptr);

FormChoice RelationChoice(int32_t y, const char16_t* label, const char16_t* prompt) {
  FormChoice c;
  c.x = 110, c.y = y, c.width = 90;
  c.entries = &kRelationList;
  c.label.literal = label;
  c.helpText = prompt;
  return c;
}
const FormChoice kIntersectChoices[2] = {
    RelationChoice(40, u"Intersect", u"Choose an open sentence to intersect"),
    RelationChoice(70, u"and", u"Choose another open sentence to intersect"),
};

// The kind chosen, opened once the form is gone (its focus and keys go back first).
int32_t gChosenKind = 0;
// The armed timer's handle, or 0 when none is waiting. IntersectClose arms a timer only when this
// is 0; a newer choice made meanwhile just replaces gChosenKind.
int32_t gOpenTimer = 0;
uint32_t OpenChosen(int32_t handle, uintptr_t) {
  // Cancelled on its first call, so the table opens once. The handle and the chosen kind are both
  // cleared before OpenAutoNumView runs, leaving no stale state if that leads back to the form.
  if (gTimerList) TimerList::Cancel(gTimerList, handle);
  gOpenTimer = 0;
  if (gChosenKind) OpenAutoNumView(std::exchange(gChosenKind, 0));
  return 1;
}

int32_t IntersectEvents(Cdialog* form, int32_t event, intptr_t, intptr_t) {
  if (event != FORM_EVENT_BUILT || !form->state) return 0;
  const int32_t kind = ImpModeWord();
  // Reopened on an intersection table, the form shows that table's pair, decoded as IntersectClose
  // encodes it; this relies on the low byte of POI_INTERSECTIONS being zero. Otherwise it proposes
  // relations 0 and 1, which differ and so can be accepted at once.
  const bool crossing = kind >= POI_INTERSECTIONS && kind < POI_HORIZONTAL_EXTREMA;
  form->state->choiceValues[0] = crossing ? (kind >> 4) & 0xF : 0;
  form->state->choiceValues[1] = crossing ? kind & 0xF : 1;
  return 1;
}

// The same relation twice is refused and the form stays open; nothing is stored then.
int32_t IntersectClose(Cdialog* form, int32_t accepted) {
  if (!accepted || !form->state) return 1;
  const int32_t a = form->state->choiceValues[0], b = form->state->choiceValues[1];
  if (a == b) {
    ShowTextMessageBox(u"Error: same open sentence chosen twice");
    return 0;
  }
  // The first choice goes in the upper four bits and the second in the lower four, leaving room
  // for positions 0 to 15 each: rows 2 and 1 add 33.
  gChosenKind = POI_INTERSECTIONS + 16 * a + b;
  if (!gOpenTimer && gTimerList) gOpenTimer = TimerList::Arm(gTimerList, 1, OpenChosen, 0);
  return 1;
}

const FormPage kShowIntersections = [] {
  FormPage p;
  p.flags = FORM_PAGE_POPUP;
  p.choiceCount = 2;
  p.choices = kIntersectChoices;
  p.initialItemKind = FORM_ITEM_CHOICE;
  p.event = IntersectEvents;
  p.close = IntersectClose;
  p.title = [](Cdialog*, uint32_t, FormTitleRequest*) -> const char16_t* { return u"Show Intersections"; };
  p.helpTopic = IMPLICIT_NUMERIC_HELP;
  return p;
}();

void OpenShowIntersections() {
  if (!CreateForm(&kShowIntersections, 0)) FlashUiError();
}

// ---- The keys ----

SoftKey MakeKey(const char16_t* text, void (*action)(const SoftKey*, int32_t)) {
  SoftKey k;
  // A label too long for the key is cut, and the last unit is left unwritten for the terminator.
  for (int32_t i = 0; text[i] && i < SOFT_KEY_INLINE_UNITS - 1; ++i) k.inlineLabel[i] = text[i];
  k.action = action;
  return k;
}

char16_t gDefnLabel[16];
const char16_t* DefnLabel(const SoftKey*) {
  ABCImpNumView* v = View();
  DefinitionKeyText(v ? v->definitionShown : 0, v ? v->RelationCount() : 0, gDefnLabel, 16);
  return gDefnLabel;
}

// The label names the axis the key switches to, not the one shown: X on a Y edge table, Y
// otherwise.
const char16_t* SwapLabel(const SoftKey*) {
  const int32_t kind = ImpModeWord();
  return kind >= POI_EDGE_Y && kind < POI_X_INTERCEPTS ? u"X" : u"Y";
}

// The three key sets hold pointers to the tracing, swap and defn members of this same object, so
// it has to stay in place while a menu bar uses them. A copy's sets would still point into the
// original.
struct Keys {
  SoftKey tracing = MakeKey(u"Tracing", [](const SoftKey*, int32_t) { OpenList(&kTracing); });
  SoftKey swap = [] {
    SoftKey k = MakeKey(u"Y", [](const SoftKey*, int32_t) {
      const int32_t kind = ImpModeWord();
      // The swap has a meaning only between the two edge ranges. Within them the low four bits
      // carry over, so POI_EDGE_X + 2 becomes POI_EDGE_Y + 2 and the relation stays the same.
      if (kind < POI_EDGE_X || kind >= POI_X_INTERCEPTS) return FlashUiError();
      OpenAutoNumView((kind >= POI_EDGE_Y ? POI_EDGE_X : POI_EDGE_Y) + (kind & 0xF));
    });
    k.label = SwapLabel;
    return k;
  }();
  SoftKey defn = [] {
    SoftKey k = MakeKey(u"Defn", [](const SoftKey*, int32_t) {
      if (ABCImpNumView* v = View(); v && v->RelationCount() > 0)
        v->StepDefinition();
      else
        FlashUiError();
    });
    k.label = DefnLabel;
    return k;
  }();
  SoftKeySet automatic, edge, own;
  Keys() {
    // Zoom, Size and Column are borrowed from the general numeric view's sets, so their menus
    // behave as they do there. The last row below keeps the value list's keys and replaces only
    // the fifth with Defn.
    const SoftKeySet& computed = NumViewComputedKeys();
    const SoftKeySet& list = NumViewValueListKeys();
    const SoftKey* zoom = computed.keys[0];
    const SoftKey* size = computed.keys[3];
    const SoftKey* column = computed.keys[5];
    const SoftKey* rows[3][SOFT_KEY_COUNT] = {
        {zoom, &tracing, &EMPTY_SOFT_KEY, size, &defn, column},
        {zoom, &tracing, &swap, size, &defn, column},
        {list.keys[0], list.keys[1], list.keys[2], list.keys[3], &defn, list.keys[5]},
    };
    SoftKeySet* sets[3] = {&automatic, &edge, &own};
    for (int32_t s = 0; s < 3; ++s)
      for (int32_t k = 0; k < SOFT_KEY_COUNT; ++k) sets[s]->keys[k] = rows[s][k];
  }
};

const Keys& AllKeys() {
  // Built on the first request rather than at program start, so the borrowed sets are not asked
  // for during static initialisation.
  static const Keys keys;
  return keys;
}

}  // namespace

int32_t PoiRowKind(int32_t row, int32_t relations) { return RelationCode(RelationChoiceKind(relations), row); }

void PoiRowText(int32_t row, int32_t relations, int32_t slotA, int32_t slotB, char16_t* out, int32_t units) {
  char16_t a[3], b[3];
  ABCImpNumView::RelationName(slotA, a);
  ABCImpNumView::RelationName(slotB, b);
  char16_t both[TEXT_UNITS];
  Utf16TextWriter pair;
  pair.Init(both, TEXT_UNITS);
  pair.AppendString(u"Intersections of ");
  pair.AppendString(a);
  pair.AppendString(u" and ");
  pair.AppendString(b);
  Utf16TextWriter sink;
  sink.Init(out, units);
  // Two wordings are passed, one naming the pair and one ending in an ellipsis for the row that
  // leads to a further choice.
  sink.AppendString(RelationOperand(RelationChoiceKind(relations), row, both, u"Intersections of\u2026"));
}

// Writes the plain label when no definition is shown, a bullet after it when the only relation's
// is, and otherwise a small fraction: 2 of 5 gives Defn2⁄₅ and 3 of 12 gives Defn3⁄₁₂.
void DefinitionKeyText(int32_t shown, int32_t count, char16_t* out, int32_t units) {
  Utf16TextWriter sink;
  sink.Init(out, units);
  // No space before the fraction: the key is too narrow for it.
  sink.AppendString(shown <= 0 ? u"Defn" : count == 1 ? u"Defn\u2022" : u"Defn");
  if (shown <= 0 || count == 1) return;
  sink.AppendChar(char16_t(u'0' + shown % 10));
  sink.AppendChar(u'\u2044');
  // The tens digit of the count is written as 1, which covers counts from 10 to 19.
  if (count >= 10) sink.AppendChar(u'\u2081');
  sink.AppendChar(char16_t(u'\u2080' + count % 10));
}

// The set follows the view's class. A view that is neither of the two tested classes gets the
// automatic keys, and so does null, because dynamic_cast passes null through.
const SoftKeySet* ImpNumViewKeys(ABCImpNumView* view) {
  if (dynamic_cast<CBYONumView*>(view)) return &AllKeys().own;
  if (dynamic_cast<CAutoNumView_Boundary*>(view)) return &AllKeys().edge;
  return &AllKeys().automatic;
}

}  // namespace implicitapp
