/*
 * Keeps the Plot view's menus as constant tables and turns them into linked chooser records.
 * Pressing a soft key looks up its chooser in the one Menus object, which is built on first use
 * from the construction rows, the item rows and the soft-key table. A picked row comes back to
 * RowChosen, which closes the choosers and runs the row's function; many of these go through
 * Construct or OnView to the plot view open at that moment. Rows, submenus and soft keys refer to
 * one another by number, so the tables must stay in step.
 */
#include "apps/geometry/geomenus.h"

#include <array>
#include <iterator>
#include <utility>

#include "apps/geometry/casref.h"
#include "apps/geometry/figurestore.h"
#include "apps/geometry/geochoosers.h"
#include "apps/geometry/geocommands.h"
#include "apps/geometry/geoconstruct.h"
#include "apps/geometry/geometrystate.h"
#include "apps/geometry/geoplot.h"
#include "core/langtext.h"
#include "core/uishared/chooseitem.h"
#include "language/cas/casgeometry.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"

namespace geometry {

namespace {

constexpr uint32_t TEXT_MORE = 12;

// A fixed text travels in the same field as a language-text id, and GeoRowText tells the two apart
// by size. The cast is not allowed in a constant expression, so the table that uses it can be
// const but not constexpr.
uintptr_t Fixed(const char16_t* text) { return reinterpret_cast<uintptr_t>(text); }

CGeoPlot* View() { return OpenedGeoPlot(); }

// The count equals the number of comma-separated names in the prompt: "Vertex,Point1,Point2" goes
// with 3. The box zoom row is the exception, passing GEO_BOX_ZOOM as the count and null for the
// texts. With no plot view open nothing is started.
void Construct(const char* preview, const char* command, int32_t count, const char16_t* prompt) {
  if (CGeoPlot* view = View()) GeoStartCommand(view, preview, command, count, prompt, false);
}

// The view is looked up when the row runs, not when the table is filled, so a row chosen with no
// view open does nothing.
template <typename Operation>
void OnView(Operation operation) {
  if (CGeoPlot* view = View()) operation(view);
}

// A free real parameter between 0 and 1.
void AppendElement01() {
  GeometryState* s = CurrentState();
  if (!s) return;
  // The new definition is appended to a list, so a block whose definitions are not yet a CAS list
  // is initialised first.
  if (!CasGeoIsList(s->definitions)) GeoInitState(s);
  char name[GEO_NAME_UNITS];
  // Without a new name there is nothing to store into, and the figure list stays as it was.
  if (!GeoNewName(s, name)) return;
  // Builds the definition from the inside out: the interval 0 .. 1, then element(0 .. 1), then the
  // store of that into the new name. The argument array borrows the interval's pointer, so
  // interval has to outlive the call to CasGeoApply.
  CasRef interval(CasGeoParse(u"0 .. 1"));
  const void* argument[1] = {interval.get()};
  CasRef element(CasGeoApply("element", 1, argument));
  CasRef identifier(CasGeoIdentifier(name));
  CasRef sto(CasGeoMakeSto(element.get(), identifier.get()));
  // A store that could not be built is not appended, but the view is refreshed in both cases.
  if (sto) GeoAppendDefinition(s, sto.get(), true);
  if (CGeoPlot* view = View()) view->Refresh();
}

}  // namespace

// Rows of one submenu appear in the order they have here, and a row's position is the index the
// choosers carry back, so no separate numbering needs care when rows are added. The submenu must
// stay below SUBMENU_LIMIT, and the row with text 0 must stay last because the loops stop there.
// The lambdas capture nothing, which is what lets them convert to plain function pointers.
const GeoConstructionRow GEO_CONSTRUCTION_TABLE[] = {
    {729, 0, 1, 0x463, [] { OnView([](CGeoPlot* v) { v->ZoomByFactor(0.5); }); }},
    {730, 1, 1, 0, [] { OnView([](CGeoPlot* v) { v->ZoomByFactor(2); }); }},
    {1792, 2, 1, 0, [] { OnView([](CGeoPlot* v) { v->UndoZoom(); }); }},
    {728, 3, 1, 0, [] { Construct(nullptr, nullptr, GEO_BOX_ZOOM, nullptr); }},
    {737, 4, 2, 0, [] { OnView([](CGeoPlot* v) { v->Autoscale(); }); }},
    {739, 5, 2, 0, [] { OnView([](CGeoPlot* v) { v->ZoomToScale(1); }); }},
    {738, 6, 2, 0, [] { OnView([](CGeoPlot* v) { v->ZoomToScale(0.1); }); }},
    {1794, 8, 3, 0, [] { Construct("segment", "segment", 2, u"Point1,Point2"); }},
    {1795, 9, 3, 0, [] { Construct("half_line", "half_line", 2, u"Point1,Point2"); }},
    {1796, 10, 3, 0, [] { Construct("line", "line", 2, u"Point1,Point2"); }},
    {1797, 11, 3, 0, [] { Construct("vector", "vector", 2, u"Point1,Point2"); }},
    {1799, 12, 4, 0, [] { Construct("segment", "bisector", 3, u"Vertex,Point1,Point2"); }},
    {1800, 13, 4, 0, [] { Construct("segment", "perpen_bisector", 2, u"Point1,Point2"); }},
    {1801, 14, 4, 0, [] { Construct("segment", "parallel", 2, u"Point,Line"); }},
    {1802, 15, 4, 0, [] { Construct("segment", "perpendicular", 2, u"Point,Line"); }},
    {1803, 16, 4, 0, [] { Construct("tangent", "tangent", 2, u"Curve,Point"); }},
    {1804, 17, 4, 0, [] { Construct("segment", "median_line", 2, u"Point,Segment"); }},
    {1805, 18, 4, 0, [] { Construct("segment", "altitude", 3, u"Vertex,Point1,Point2"); }},
    {1807, 19, 7, 0, [] { Construct("segment", "triangle", 3, u"Point1,Point2,Point3"); }},
    {1808, 20, 7, 0, [] { Construct("segment", "quadrilateral", 4, u"Point1,Point2,Point3,Point4"); }},
    {1814, 21, 9, 0, [] { Construct("equilateral_triangle", "equilateral_triangle", 2, u"Point1,Point2"); }},
    {1815, 22, 9, 0, [] { Construct("segment", "square", 2, u"Point1,Point2"); }},
    {1816, 23, 9, 0, [] { Construct("open_polygon", "parallelogram", 3, u"Point1,Point2,Point3"); }},
    {Fixed(u"Polygon5"), 23, 8, 0,
     [] { Construct("open_polygon", "polygon", 5, u"Point1,Point2,Point3,Point4,Point5"); }},
    {Fixed(u"Polygon6"), 23, 8, 0,
     [] { Construct("open_polygon", "polygon", 6, u"Point1,Point2,Point3,Point4,Point5,Point6"); }},
    {Fixed(u"Hexagon"), 23, 8, 0, [] { Construct("segment", "hexagon", 2, u"Point1,Point2"); }},
    {1818, 24, 10, 0, [] { Construct("circle", "circle", 2, u"Center_or_Segment,Point"); }},
    {1819, 25, 10, 0, [] { Construct("segment", "ellipse", 3, u"Focus1,Focus2,Point_on_ellipse"); }},
    {1820, 26, 10, 0, [] { Construct("segment", "hyperbola", 3, u"Focus1,Focus2,Point_on_hyperbola"); }},
    {1821, 27, 10, 0, [] { Construct("segment", "parabola", 2, u"Focus,Point_or_line"); }},
    {1823, 28, 11, 0, [] { Construct("segment", "circumcircle", 3, u"Point1,Point2,Point3"); }},
    {1824, 29, 11, 0, [] { Construct("segment", "incircle", 3, u"Point1,Point2,Point3"); }},
    {1825, 30, 11, 0, [] { Construct("segment", "excircle", 3, u"Point1,Point2,Point3"); }},
    {1826, 31, 11, 0, [] { GeoOpenEntryLine(u"locus("); }},
    {2204, 32, 12, 0, GeoFunctionPlotRow},
    {2206, 33, 12, 0, GeoParametricPlotRow},
    {2207, 34, 12, 0, GeoPolarPlotRow},
    {2208, 35, 12, 0, GeoSequencePlotRow},
    {1829, 37, 13, 0, [] { Construct("segment", "translation", 2, u"Vector,Object"); }},
    {1830, 38, 13, 0, [] { Construct("segment", "reflection", 2, u"Symmetry_center_axis,Object"); }},
    {1832, 36, 13, 0, [] { Construct("open_polygon", "rotation", 3, u"Center,Angle,Object"); }},
    {1831, 39, 13, 0, [] { Construct("open_polygon", "homothety", 3, u"Center,Ratio,Object"); }},
    {1833, 40, 14, 0, [] { Construct("segment", "projection", 2, u"Curve,Object"); }},
    {1834, 41, 14, 0, [] { Construct("segment", "inversion", 3, u"Center,Ratio,Object"); }},
    {1835, 42, 14, 0, [] { Construct("segment", "reciprocation", 2, u"Circle,Object"); }},
    {1837, 43, 15, 0, [] { Construct(nullptr, "point", 1, u"Point"); }},
    {1838, 44, 15, 0, [] { Construct(nullptr, "element", 1, u"Object"); }},
    {1839, 45, 15, 0, [] { Construct("segment", "midpoint", 2, u"Point1,Point2"); }},
    {1840, 46, 15, 0, [] { Construct("open_polygon", "single_inter", 3, u"Object1,Object2,Point"); }},
    {1846, 50, 16, 0, GeoTraceRow},
    {1848, 52, 16, 0, GeoStopTraceRow},
    {1847, 51, 16, 0, GeoEraseTraceRow},
    {1843, 47, 16, 0, [] { Construct(nullptr, "center", 1, u"Circle"); }},
    {1844, 48, 16, 0, AppendElement01},
    {1845, 49, 16, 0, [] { Construct("segment", "inter", 2, u"Object1,Object2"); }},
    {Fixed(u"1"), 53, 17, 0, [] { OnView([](CGeoPlot* v) { AddRandomPoints(v, 1); }); }},
    {Fixed(u"2"), 54, 17, 0, [] { OnView([](CGeoPlot* v) { AddRandomPoints(v, 2); }); }},
    {Fixed(u"3"), 55, 17, 0, [] { OnView([](CGeoPlot* v) { AddRandomPoints(v, 3); }); }},
    {Fixed(u"4"), 56, 17, 0, [] { OnView([](CGeoPlot* v) { AddRandomPoints(v, 4); }); }},
    {0, 0, 0, 0, nullptr},
};

// Each row reads text, submenu opened, submenu shown in: {1809, 8, 7} lists text 1809 in submenu 7
// and opens submenu 8 from it.
const GeoItemRow GEO_ITEM_ROWS[GEO_ITEM_ROW_COUNT] = {
    {TEXT_MORE, 2, 1, {}}, {TEXT_MORE, 4, 3, {}},  {1809, 8, 7, {}},       {1813, 9, 7, {}},   {1822, 11, 10, {}},
    {1827, 12, 10, {}},    {TEXT_MORE, 14, 13, {}}, {TEXT_MORE, 16, 15, {}}, {2161, 17, 16, {}},
};

// The position is the soft key's number, so the order must match KEYS below. Key 3 has title 1806
// there and here, and opens submenu 7.
const GeoSoftKeyMenu GEO_SOFT_KEY_MENUS[GEO_SOFT_KEY_MENU_COUNT] = {
    {239, 1}, {1836, 15}, {1793, 3}, {1806, 7}, {1817, 10}, {1828, 13},
};

const char16_t* GeoRowText(const GeoConstructionRow& row) {
  // Values up to 0xFFFF are taken as ids and anything larger as an address: 729 is looked up as a
  // language text, while the pointer made from u"Hexagon" is returned unchanged.
  if (row.text > 0xFFFF) return reinterpret_cast<const char16_t*>(row.text);
  return GetLangString(uint32_t(row.text));
}

// The sign tells the two kinds apart, and the −1 offset keeps item row 0 distinct from table row
// 0. Submenu 1 gives 0, 1, 2, 3, −1; submenu 7 gives 18, 19, −3, −4. A submenu number that no row
// uses gives an empty list.
std::vector<int32_t> GeoSubmenuEntries(uint32_t submenu) {
  std::vector<int32_t> out;
  for (int32_t i = 0; GEO_CONSTRUCTION_TABLE[i].text; ++i)
    if (GEO_CONSTRUCTION_TABLE[i].submenu == submenu) out.push_back(i);
  for (int32_t i = 0; i < GEO_ITEM_ROW_COUNT; ++i)
    if (GEO_ITEM_ROWS[i].shownIn == submenu) out.push_back(-1 - i);
  return out;
}

namespace {

// One callback per row of the table (its end row included), so that none reads past it.
constexpr int32_t ROW_LIMIT = int32_t(std::size(GEO_CONSTRUCTION_TABLE)), SUBMENU_LIMIT = 18;

// The row index is a template argument because the callback makes no use of what the chooser
// passes it; each row therefore needs a function of its own.
template <size_t I>
const char16_t* RowTextAt(CChoose2*, int32_t, int32_t) {
  return GeoRowText(GEO_CONSTRUCTION_TABLE[I]);
}
// Expands the sequence 0, 1, 2, … into RowTextAt<0>, RowTextAt<1>, …, so that element i of the
// array serves table row i.
template <size_t... I>
constexpr std::array<ChooseTextCallback, sizeof...(I)> RowTextCallbacks(std::index_sequence<I...>) {
  return {&RowTextAt<I>...};
}
constexpr auto ROW_TEXTS = RowTextCallbacks(std::make_index_sequence<ROW_LIMIT>());

// The chooser records: one per construction row, one per item row (the description of the
// submenu it opens) and one per soft key; each submenu's list of entries.
struct Menus {
  TChooseItem rows[ROW_LIMIT];
  TChooseItem items[GEO_ITEM_ROW_COUNT];
  TChooseItem keys[GEO_SOFT_KEY_MENU_COUNT];
  std::vector<const TChooseItem*> entries[SUBMENU_LIMIT];

  // The record borrows the list's storage, so the submenu's list must be complete before this
  // runs; a later push_back could move the storage and leave entries dangling.
  void Describe(TChooseItem* d, uint32_t submenu) {
    d->InitList();
    std::vector<const TChooseItem*>& list = entries[submenu];
    d->entries = list.data();
    d->count = uint32_t(list.size());
    // For a list record extra is a submenu number, while for a text record it is a table index;
    // RowChosen checks the kind before using it.
    d->extra = submenu;
  }

  Menus() {
    for (int32_t i = 0; GEO_CONSTRUCTION_TABLE[i].text && i < ROW_LIMIT; ++i) {
      rows[i].InitText();
      rows[i].entryText = ROW_TEXTS[size_t(i)];
      rows[i].extra = uintptr_t(i);
    }
    // Only addresses of rows and items are stored, so the items may still be undescribed here. The
    // lists themselves must be filled before the two loops below take their data pointers and
    // sizes. Numbering starts at 1, the lowest submenu in the tables.
    for (uint32_t m = 1; m < SUBMENU_LIMIT; ++m)
      for (int32_t e : GeoSubmenuEntries(m)) entries[m].push_back(e >= 0 ? &rows[e] : &items[-1 - e]);
    for (int32_t i = 0; i < GEO_ITEM_ROW_COUNT; ++i) {
      Describe(&items[i], GEO_ITEM_ROWS[i].opens);
      // The text id shares the item word with the bits already set there, so it is shifted into
      // place and added with OR after Describe has initialised the record.
      items[i].item |= GEO_ITEM_ROWS[i].text << ITEM_TEXT_ID_SHIFT;
    }
    for (int32_t k = 0; k < GEO_SOFT_KEY_MENU_COUNT; ++k) {
      Describe(&keys[k], GEO_SOFT_KEY_MENUS[k].firstSubmenu);
      keys[k].item |= GEO_SOFT_KEY_MENUS[k].title << ITEM_TEXT_ID_SHIFT | ITEM_HAS_TITLE;
    }
  }
};

// The records point into the same object, so it must never be copied or moved; callers get a
// reference. Building it on the first call also keeps it from running before the construction
// table has been filled at start-up.
Menus& TheMenus() {
  static Menus menus;
  return menus;
}

// A construction row chosen: the menus close first, then the row runs.
int32_t RowChosen(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return code;
  const TChooseItem* e = chooser->EntryAt(chooser->Selection());
  // An entry that opens a submenu is not a row: its extra would pick an unrelated function from
  // the table.
  if (!e || e->Kind() != ITEM_TEXT) return code;
  // The function is read while the chooser is still open, and the chooser is not touched again
  // after CloseChoosers.
  void (*builder)() = GEO_CONSTRUCTION_TABLE[e->extra].builder;
  CloseChoosers(chooser);
  if (builder) builder();
  return 0;
}

void SoftKeyPressed(const SoftKey*, int32_t key) { GeoOpenSoftKeyMenu(key); }

// SoftKeyPressed hands its key number straight to GeoOpenSoftKeyMenu, so these keep the order of
// GEO_SOFT_KEY_MENUS.
const SoftKey KEYS[GEO_SOFT_KEY_MENU_COUNT] = {
    {nullptr, 239, {}, SoftKeyPressed, nullptr},  {nullptr, 1836, {}, SoftKeyPressed, nullptr},
    {nullptr, 1793, {}, SoftKeyPressed, nullptr}, {nullptr, 1806, {}, SoftKeyPressed, nullptr},
    {nullptr, 1817, {}, SoftKeyPressed, nullptr}, {nullptr, 1828, {}, SoftKeyPressed, nullptr},
};
const SoftKeySet KEY_SET{{&KEYS[0], &KEYS[1], &KEYS[2], &KEYS[3], &KEYS[4], &KEYS[5]}, 0, nullptr};

}  // namespace

void* GeoOpenSoftKeyMenu(int32_t key) {
  // The range check comes before key is used as an index, and a refused call does not build the
  // menus.
  if (!gDesktop || key < 0 || key >= GEO_SOFT_KEY_MENU_COUNT || !View()) return nullptr;
  return CChoose2MenuSelection::Create(gDesktop, &TheMenus().keys[key], RowChosen, key, 0, nullptr, CH_BAR_STYLE);
}

const SoftKeySet* GeoPlotSoftKeys() { return &KEY_SET; }

}  // namespace geometry
