/*
 * Shows the figure's definitions as a list with ticks and lets the user edit, rename, insert,
 * reorder, hide and delete them. The rows are read from the app state: s->definitions and s->shown
 * run in parallel, so code that inserts or swaps entries must treat both alike. The open view
 * registers itself in g_symb and s->symbView, and g_symb is how the menu and deletion callbacks
 * find it, since they are plain functions. After a change to the definitions the figure is
 * recomputed before the list is repainted, because a definition may use earlier ones.
 */
#include "apps/geometry/geosymb.h"

#include <algorithm>

#include "apps/geometry/figurestore.h"
#include "apps/geometry/geocommands.h"
#include "apps/geometry/geoentry.h"
#include "apps/geometry/geometrystate.h"
#include "apps/geometry/geoobjectmenu.h"
#include "apps/geometry/geoplotkeys.h"
#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/eventloop/windowevent.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "home/commandline.h"
#include "ui/choosers/chooser.h"
#include "language/cas/casgeometry.h"
#include "ui/display/desktop.h"
#include "ui/gfx/icons.h"

namespace geometry {

namespace {

constexpr uint32_t TEXT_TITLE = 1340, TEXT_RENAME = 1421;
// The view leaves the entry line's room below it.
constexpr int32_t ENTRY_ROOM = 20;
constexpr uint8_t K_RECOMPUTE_A = 5, K_RECOMPUTE_B = 57, K_DELETE = 19, K_CLEAR = 55, K_COPY = 60;

CGeoSymb* g_symb = nullptr;

int32_t Definitions() {
  GeometryState* s = CurrentState();
  // A negative count is taken as no rows.
  return s ? std::max(0, GeoCount(s->definitions)) : 0;
}

bool HasSelection() { return g_symb && Definitions() > 0; }

// The object menu: "Rename" for the selected definition.
TChooseItem* RenameEntry(CChoose2*, int32_t index) {
  if (!gCalcState || index != 0) return nullptr;
  // The returned item is the shared one in gCalcState, so it holds good only until another menu
  // entry is built there.
  TChooseItem& r = gCalcState->menuItem;
  r.InitText();
  // The old text number is masked out before the new one is put in, which leaves the item's other
  // bits alone.
  r.item = (r.item & ~ITEM_TEXT_ID_MASK) | (TEXT_RENAME << ITEM_TEXT_ID_SHIFT & ITEM_TEXT_ID_MASK);
  return &r;
}
const TChooseItem OBJECT_MENU = [] {
  TChooseItem d;
  d.item = ITEM_LIST;
  d.count = 1;
  d.getEntry = RenameEntry;
  return d;
}();

int32_t ObjectMenu(CChoose2* chooser, int32_t code, int32_t index) {
  // Anything but a pick of the single row goes back unchanged for the chooser to handle.
  if (code != CHOOSE_PICK || index != 0) return code;
  CloseChoosers(chooser);
  GeometryState* s = CurrentState();
  if (!s || !HasSelection()) {
    FlashErrorIcon();
    return 0;
  }
  CasRef d(CasVectorElement(s->definitions, g_symb->selected));
  // In a Sto definition part 1 is the name and part 0 the expression. Other kinds, such as a
  // trace, get no name here and end at the error icon.
  CasRef name(CasGeoKindOf(d.get()) == CasGeoKind::Sto ? CasGeoPart(d.get(), 1) : nullptr);
  if (!name || CasGeoKindOf(name.get()) != CasGeoKind::Identifier) {
    FlashErrorIcon();
    return 0;
  }
  GeoStartRename(s, name.get());
  return 0;
}

// The follow-up to a deletion, whether GeoDeleteFigure calls it back or DeleteSelected calls it
// directly. The index is held at 0 or more so that an emptied list does not leave a negative
// selection.
void Deleted(GeometryState* s, int32_t index) {
  GeoRecompute(s);
  if (g_symb) {
    g_symb->selected = std::max(0, index);
    g_symb->Repaint();
  }
}

}  // namespace

// Without a calculator state the height falls back to 219 - 20 = 199.
CGeoSymb::CGeoSymb() : GeoListView(TEXT_TITLE, (gCalcState ? gCalcState->plotHeight : 219) - ENTRY_ROOM) {
  g_symb = this;
  if (GeometryState* s = CurrentStateForWrite()) {
    // A figure just restored from a file has no values yet, so they are worked out before the list
    // uses it.
    if (!s->evaluated) GeoRecompute(s);
    s->symbView = this;
  }
  toolboxItems = &OBJECT_MENU;
  toolboxItemHandler = ObjectMenu;
}

CGeoSymb::~CGeoSymb() {
  // An edit left open replaces nothing once the view is gone.
  GeoSetEditedName(nullptr);
  // Cleared only if it still points here; another view may have registered itself in the meantime,
  // and its entry must stay.
  if (GeometryState* s = CurrentState(); s && s->symbView == this) s->symbView = nullptr;
  if (g_symb == this) g_symb = nullptr;
}

CGeoSymb* OpenedGeoSymb() { return g_symb; }

int32_t OpenGeoSymb(const AppViewEntry*) { return CurrentState() ? GeoOpenListView(g_symb) : 0; }
void CloseGeoSymb(const AppViewEntry*) { GeoCloseListView(g_symb); }

int32_t CGeoSymb::Count() { return Definitions(); }

std::vector<GeoListLine> CGeoSymb::Lines() {
  std::vector<GeoListLine> out;
  GeometryState* s = CurrentState();
  if (!s) return out;
  for (int32_t i = 0, n = GeoCount(s->definitions); i < n; ++i) {
    CasRef d(CasVectorElement(s->definitions, i));
    out.push_back({GeoIsShown(s, i) != 0, GeoPrinted(d.get())});
  }
  return out;
}

void GeoSymbEdit(CGeoSymb* view, WindowEvent* firstEvent) {
  GeometryState* s = CurrentState();
  // The selection is checked against the present list, which may have become shorter or empty
  // since it was set.
  if (!view || !s || view->selected < 0 || view->selected >= GeoCount(s->definitions)) return;
  CasRef d(CasVectorElement(s->definitions, view->selected));
  if (CasGeoKindOf(d.get()) != CasGeoKind::Sto) return;
  CasRef name(CasGeoPart(d.get(), 1)), expression(CasGeoPart(d.get(), 0));
  if (!name || CasGeoKindOf(name.get()) != CasGeoKind::Identifier) return;
  // The view keeps its own copies because d and its parts are let go when this function returns.
  view->editedName.Reset(CasGeoCopy(name.get()));
  view->editedExpression.Reset(CasGeoCopy(expression.get()));
  // An edit started by a key passes that key to the line and not the old text. Without a key the
  // line opens with the present expression.
  if (firstEvent) {
    s->renamePending = 0;
    if (CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr)
      line->BeginFieldEdit(view, GeoEntrySoftKeys(), GeoEntryKeyHook, firstEvent, 0, 0, nullptr, 0, 0);
  } else {
    // An undefined placeholder opens empty.
    const std::u16string text = CasGeoIsUndef(expression.get()) ? u"" : GeoPrinted(expression.get());
    GeoOpenEntryLine(text.c_str());
  }
  GeoSetEditedName(name.get());
}

void CGeoSymb::Edit(WindowEvent* firstEvent) { GeoSymbEdit(this, firstEvent); }

void CGeoSymb::ToggleTick() {
  GeometryState* s = CurrentStateForWrite();
  // The bound is the length of shown, because that is the list written to below.
  if (!s || selected < 0 || selected >= GeoCount(s->shown)) return;
  CasRef flag(CasGeoInteger(GeoIsShown(s, selected) ? 0 : 1));
  CasVectorSet(s->shown, selected, flag.get());
  Repaint();
}

void CGeoSymb::New() {
  GeometryState* s = CurrentStateForWrite();
  if (!s) return;
  // An empty list may have left the selection negative; it is raised to 0 so that the positions
  // below make sense.
  selected = std::max(selected, 0);
  char text[GEO_NAME_UNITS];
  if (!GeoNewName(s, text)) {
    FlashErrorIcon();
    return;
  }
  CasRef name(CasGeoIdentifier(text)), undef(CasGeoUndef());
  CasRef placeholder(CasGeoMakeSto(undef.get(), name.get()));
  if (!placeholder) return;
  const int32_t n = GeoCount(s->definitions);
  // The new row goes just after the selected one. With 5 rows and row 1 selected it is inserted at
  // 2; with row 4 selected, or with no rows at all, it is appended.
  if (selected >= n - 1) {
    GeoAppendDefinition(s, placeholder.get(), false);
    selected = GeoCount(s->definitions) - 1;
  } else {
    CasRef one(CasGeoInteger(1));
    // Both lists get their entry at the same index; otherwise the later ticks would belong to the
    // wrong definitions.
    CasGeoListInsert(s->definitions, selected + 1, placeholder.get());
    CasGeoListInsert(s->shown, selected + 1, one.get());
    ++selected;
    GeoRecompute(s);
  }
  Repaint();
  // The row holds an undefined placeholder at this point, so the entry line opens empty.
  GeoSymbEdit(this);
}

void CGeoSymb::Move(int32_t direction) {
  GeometryState* s = CurrentStateForWrite();
  const int32_t n = s ? GeoCount(s->definitions) : 0;
  const int32_t other = selected + direction;
  // Moving the first row up or the last row down does nothing, since the other index would be
  // outside the list.
  if (!s || selected < 0 || selected >= n || other < 0 || other >= n) return;
  // The later of the two must not name the earlier: it would be evaluated first.
  const int32_t earlier = std::min(selected, other), later = std::max(selected, other);
  std::vector<int32_t> dependents;
  GeoDependents(s, earlier, nullptr, &dependents);
  for (int32_t i : dependents)
    if (i == later) {
      FlashErrorIcon();
      return;
    }
  // Taken after the refusals and before the swap, so a refused move leaves no snapshot and an
  // accepted one keeps the old order.
  GeoSnapshot(s);
  for (void* list : {s->definitions, s->shown}) {
    // Both elements are held before either place is written; otherwise the first write could lose
    // the one it replaces.
    CasRef a(CasVectorElement(list, selected)), b(CasVectorElement(list, other));
    CasVectorSet(list, selected, b.get());
    CasVectorSet(list, other, a.get());
  }
  selected = other;
  GeoRecompute(s);
  Repaint();
}

void CGeoSymb::DeleteSelected() {
  GeometryState* s = CurrentStateForWrite();
  if (!s) return;
  int32_t index = selected;
  // GeoDeleteFigure gets the index by address and may change it, so the value passed on is read
  // after the call. When it returns false, the follow-up is left to the callback.
  if (GeoDeleteFigure(s, &index, Deleted)) Deleted(s, index);
}

void CGeoSymb::ConfirmClearAll() {
  // The state and the view are looked up again when the answer comes, since the view that asked
  // may be closed by then.
  GeoConfirmClearAll([] {
    if (GeometryState* s = CurrentState()) GeoClearAll(s);
    if (g_symb) {
      g_symb->selected = 0;
      g_symb->Repaint();
    }
  });
}

int32_t CGeoSymb::OnKey(WindowEvent* event) {
  GeometryState* s = CurrentStateForWrite();
  if (!event || !s) return Cwindow::OnKey(event);
  const uint8_t code = EventKeyCode(*event);
  // The key is not used up here: after recomputing it still goes through the list keys and the
  // rest.
  if (code == K_RECOMPUTE_A || code == K_RECOMPUTE_B) GeoRecompute(s);
  // The list's common keys come first, so the cases below see only what ListKey did not take.
  if (ListKey(event)) return 1;
  switch (code) {
    case K_DELETE:
      if (HasSelection()) DeleteSelected();
      return 1;
    case K_CLEAR:
      ConfirmClearAll();
      return 1;
    case K_COPY:
      if (HasSelection()) {
        CasRef d(CasVectorElement(s->definitions, selected));
        const std::u16string text = GeoPrinted(d.get());
        ClipboardSetText(gCalcState, text.c_str(), 0, 0);
      }
      return 1;
    default:
      break;
  }
  // Code 117 gives B and selects the definition named GB, if there is one. Unlike in the plot
  // view, the event still goes on to the base window afterwards.
  if (const char letter = GeoLetterOfKey(code)) {
    const char name[3] = {'G', letter, 0};
    const int32_t index = CasGeoFindAssignment(s->definitions, name);
    if (index >= 0) {
      selected = index;
      Repaint();
    }
  }
  return Cwindow::OnKey(event);
}

}  // namespace geometry
