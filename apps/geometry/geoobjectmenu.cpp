/*
 * Runs a command on one object of the figure in two steps: the menu pick is kept in g_command
 * while a second chooser asks for the object, and the chosen definition then goes to
 * GeoRunObjectCommand. That method makes the object the view's current figure before it acts.
 * Colour, caption and fill end in GeoChangeAttribute, which rebuilds the definition sto(e, n) with
 * a new display word and recomputes the figure; hiding changes the shown list alone.
 */
#include "apps/geometry/geoobjectmenu.h"

#include "apps/geometry/casref.h"
#include "apps/geometry/figurestore.h"
#include "apps/geometry/geochoosers.h"
#include "apps/geometry/geocommands.h"
#include "apps/geometry/geocomputations.h"
#include "apps/geometry/geometrystate.h"
#include "apps/geometry/geoplot.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/uishared/chooseitem.h"
#include "language/cas/casgeometry.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/gfx/icons.h"
#include "ui/plotviews/colourcell.h"

namespace geometry {

namespace {

constexpr uint32_t COMMAND_TEXTS[GEO_OBJECT_COMMANDS] = {1867, 1868, 1869, 1870, 1421};
constexpr uint32_t TEXT_SELECT_OBJECT = 1858;
constexpr uint32_t CAPTION_BIT = 1u << 31, FILL_BIT = 1u << 30;
constexpr int32_t COLOUR_COLUMNS = 4, COLOUR_CELL_WIDTH = 40, COLOUR_CELL_HEIGHT = 30;

// Carries the picked command from the menu to DefinitionChosen; -1 until the first pick.
int32_t g_command = -1;

// Fills the one menu item shared through gCalcState, so the result holds until the next entry is
// asked for. GeoColourCell uses the same item.
TChooseItem* CommandEntry(CChoose2*, int32_t index) {
  if (!gCalcState || index < 0 || index >= GEO_OBJECT_COMMANDS) return nullptr;
  TChooseItem& r = gCalcState->menuItem;
  r.InitText();
  // Replaces the text id bits and keeps the others that InitText set; the shift binds before the
  // mask.
  r.item = (r.item & ~ITEM_TEXT_ID_MASK) | (COMMAND_TEXTS[index] << ITEM_TEXT_ID_SHIFT & ITEM_TEXT_ID_MASK);
  return &r;
}

const TChooseItem MENU = [] {
  TChooseItem d;
  d.item = ITEM_LIST;
  d.count = GEO_OBJECT_COMMANDS;
  d.getEntry = CommandEntry;
  return d;
}();

const TChooseItem COLOUR_GRID = [] {
  TChooseItem d;
  d.item = ITEM_GRID;
  d.count = GEO_COLOUR_CELLS;
  d.getEntry = GeoColourCell;
  // Rounds up, so 6 cells in 4 columns give (6 + 3) / 4 = 2 rows, the second one partly filled.
  const int32_t rows = (GEO_COLOUR_CELLS + COLOUR_COLUMNS - 1) / COLOUR_COLUMNS;
  // Four bytes from the lowest up: cell width 40, cell height 30, rows 2, columns 4, which makes
  // 0x04021E28.
  d.extra = uintptr_t(COLOUR_CELL_WIDTH) | uintptr_t(COLOUR_CELL_HEIGHT) << 8 | uintptr_t(rows) << 16 |
            uintptr_t(COLOUR_COLUMNS) << 24;
  return d;
}();

int32_t ColourChosen(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return code;
  // Read before CloseChoosers, after which the chooser must not be used.
  const int32_t cell = chooser->Selection();
  CloseChoosers(chooser);
  // Cells count from 0 and colours from 1, so the six cells set colours 1 to 6 and colour 0 is not
  // offered.
  if (cell >= 0 && cell < GEO_COLOUR_CELLS) GeoChangeAttribute(0, cell + 1);
  return 0;
}

void DefinitionChosen(const void* definition, int32_t index) {
  if (index >= 0) GeoRunObjectCommand(g_command, definition);
}

// Also turns away the negative index that a name not found in the figure leaves in currentFigure.
bool Writable(GeometryState* s, int32_t index) {
  return s && index >= 0 && index < GeoCount(s->definitions);
}

}  // namespace

const TChooseItem* GeoObjectMenuItems() { return &MENU; }

TChooseItem* GeoColourCell(CChoose2*, int32_t index) {
  if (!gCalcState || index < 0 || index >= GEO_COLOUR_CELLS) return nullptr;
  TChooseItem& r = gCalcState->menuItem;
  r.InitCell();
  r.ops = &COLOUR_CELL_OPS;
  SetColourCellColour(&r, GeoColour(index + 1));
  return &r;
}

// Codes other than a pick are handed back unchanged for the chooser to deal with.
int32_t GeoObjectMenu(CChoose2* chooser, int32_t code, int32_t index) {
  if (code != CHOOSE_PICK || index < 0 || index >= GEO_OBJECT_COMMANDS) return code;
  CloseChoosers(chooser);
  GeometryState* s = CurrentState();
  CGeoPlot* view = OpenedGeoPlot();
  if (!s || !view) {
    FlashErrorIcon();
    return 0;
  }
  g_command = index;
  CasRef selected(view->SelectedFigures(true, true));
  // Either way the list is owned here: the selection's when it has members, else a copy of all
  // definitions.
  CasRef list(GeoCount(selected.get()) > 0 ? selected.release() : CasGeoCopy(s->definitions));
  // Hide and rename show their own text as the title; the other commands show the general one.
  const uint32_t title = index == GEO_HIDE || index == GEO_RENAME ? COMMAND_TEXTS[index] : TEXT_SELECT_OBJECT;
  GeoChooseFromList(GeoListChooserData(DefinitionChosen, list.get(), title), -1, -1);
  return 0;
}

void GeoStartRename(GeometryState* s, const void* name) {
  ReplaceField(s->renameFrom, CasGeoCopy(name));
  // The text is the caller's to free, which is done once the entry line has been opened with it.
  char16_t* text = CasGeoText(name);
  GeoOpenEntryLine(text ? text : u"", true);
  MemFree(text);
}

void GeoRunObjectCommand(int32_t command, const void* definition) {
  GeometryState* s = CurrentState();
  CGeoPlot* view = OpenedGeoPlot();
  if (!s || !view || CasGeoKindOf(definition) != CasGeoKind::Sto) return;
  CasRef name(CasGeoPart(definition, 1));
  // RefreshDragIndex finds currentFigure from dragName, so the name must be set first; the
  // branches below act on that index.
  view->dragName.Reset(CasGeoCopy(name.get()));
  view->RefreshDragIndex();
  // The selection holds indexes of the figure, not names, and is filled again when the cursor is
  // next shown.
  view->selection.clear();
  switch (command) {
    case GEO_CHANGE_COLOUR:
      if (gDesktop) CChoose2Grid::CreatePopup(gDesktop, &COLOUR_GRID, ColourChosen, 0, nullptr, 0);
      break;
    case GEO_TOGGLE_CAPTION: GeoChangeAttribute(1, 0); break;
    case GEO_FILL: GeoChangeAttribute(3, 0); break;
    case GEO_HIDE:
      // A 0 in the shown list hides the object; its definition and value stay, so a repaint is
      // enough.
      if (Writable(s, s->currentFigure) && CasGeoIsList(s->shown)) {
        CasRef zero(CasGeoInteger(0));
        CasVectorSet(s->shown, s->currentFigure, zero.get());
        view->Refresh();
      }
      break;
    case GEO_RENAME:
      // Names that are not plain identifiers cannot be replaced by typing a new one, so they flash
      // the error icon.
      if (CasGeoKindOf(name.get()) != CasGeoKind::Identifier) {
        FlashErrorIcon();
        break;
      }
      GeoStartRename(s, name.get());
      break;
    default:
      break;
  }
}

void GeoChangeAttribute(int32_t type, int32_t value) {
  GeometryState* s = CurrentState();
  if (!s || !Writable(s, s->currentFigure)) return;
  CGeoPlot* view = OpenedGeoPlot();
  CasRef definition(CasVectorElement(s->definitions, s->currentFigure));
  if (CasGeoKindOf(definition.get()) != CasGeoKind::Sto) return;
  CasRef name(CasGeoPart(definition.get(), 1));
  // Removes the trace when a definition already makes it, else appends one, so two calls cancel
  // out.
  if (type == 2) {
    if (!view || !view->dragName) return;
    CasRef trace(CasGeoMakeTrace(view->dragName.get()));
    for (int32_t i = 0, n = GeoCount(s->definitions); i < n; ++i) {
      CasRef d(CasVectorElement(s->definitions, i));
      // A trace may stand alone or inside a sto, so both the expression and the whole definition
      // are compared.
      CasRef e(CasGeoKindOf(d.get()) == CasGeoKind::Sto ? CasGeoPart(d.get(), 0) : CasGeoCopy(d.get()));
      if (!CasGeoEqual(e.get(), trace.get()) && !CasGeoEqual(d.get(), trace.get())) continue;
      // The figure is deleted through a copy of the index, and the loop is left at once because
      // the lists have changed.
      int32_t at = i;
      GeoDeleteFigure(s, &at);
      view->Refresh();
      return;
    }
    GeoAppendSymbolic(s, trace.get(), false);
    view->Refresh();
    return;
  }
  CasRef e(CasGeoPart(definition.get(), 0));
  // Without a display option the figure is drawn in black, colour 0: the library's own default
  // word (its black, 56) would keep bits in the colour field that hide every new colour.
  int32_t a = 0;
  CasRef bare(CasGeoWithoutDisplay(e.get(), &a));
  if (!bare) return;
  // Unsigned, so that bit 31 can be toggled like any other bit.
  uint32_t word = uint32_t(a);
  // Only the low four bits are replaced: 0x80000002 with value 5 becomes 0x80000005, caption bit
  // kept.
  if (type == 0 && value >= 0) word = uint32_t(value) | (word & ~0xFu);
  else if (type == 0) word ^= 0x3u;
  else if (type == 1) word ^= CAPTION_BIT;
  else if (type == 3) word ^= FILL_BIT;
  // A word of 0 is stored as the bare expression, with no display option at all.
  CasRef changed(word != 0 ? CasGeoWithAttribute(bare.get(), int32_t(word)) : CasGeoCopy(bare.get()));
  CasRef sto(CasGeoMakeSto(changed.get(), name.get()));
  if (!sto) return;
  // Taken after the checks above and just before the write, so it holds the figure as it was and a
  // refused change takes none.
  GeoSnapshot(s);
  CasVectorSet(s->definitions, s->currentFigure, sto.get());
  GeoRecompute(s);
  if (view) view->Refresh();
}

}  // namespace geometry
