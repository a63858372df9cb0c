/*
 * Answers the menu messages sent to a Geometry instance: the list of its figures by kind, the CAS
 * command catalogue, and a few small questions about names. The first count or list message builds
 * a HeldMenu and keeps it in the state, and later ones reuse it until a free message arrives.
 * Figures and catalogue share that one slot, so one must be freed before the other is asked for.
 * The rows handed out point into the held menu and die with it.
 */
#include "apps/geometry/geomenucallback.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "apps/geometry/casref.h"
#include "apps/geometry/figurestore.h"
#include "apps/geometry/geometrystate.h"
#include "apps/geometry/geonames.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "language/cas/cascommandtable.h"
#include "language/cas/casgeometry.h"
#include "language/cmds/commandentry.h"

namespace geometry {

namespace {

constexpr uint32_t TEXT_ALL = 1872, TEXT_POINTS = 1873, TEXT_LINES = 1874, TEXT_POLYS = 1875, TEXT_CURVES = 1876;
constexpr uint32_t KIND_FIGURE = 1u << 3, KIND_CATALOGUE = 1u << 2;

// A menu as the callback hands it out: the rows, each row's entries and the names they point at.
struct HeldMenu {
  std::vector<AppVarGroup> rows;
  // The rows point into these vectors, so none may grow once Seal has run.
  std::vector<std::vector<CommandEntry>> entries;
  // Separately allocated, so a name stays at its address when this vector grows.
  std::vector<std::unique_ptr<char16_t[]>> names;
};

HeldMenu* Held(GeometryState* s) { return static_cast<HeldMenu*>(s->catalogMenu); }

void Free(GeometryState* s) {
  delete Held(s);
  s->catalogMenu = nullptr;
  s->catalogMenuCount = 0;
}

// Call it last, when the entries are final: it stores their addresses. Caption i belongs to
// entries i.
void Seal(HeldMenu* menu, const std::vector<uint32_t>& captions) {
  for (size_t i = 0; i < captions.size(); ++i)
    menu->rows.push_back({captions[i], uint32_t(menu->entries[i].size()), menu->entries[i].data(), 0});
}

const char16_t* HeapName(HeldMenu* menu, const char* name) {
  const size_t n = std::char_traits<char>::length(name);
  auto copy = std::make_unique<char16_t[]>(n + 1);
  // Going through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes
  // 0x00E9, not 0xFFE9. The unit after the last stays zero and ends the text.
  for (size_t i = 0; i < n; ++i) copy[i] = char16_t(static_cast<unsigned char>(name[i]));
  menu->names.push_back(std::move(copy));
  return menu->names.back().get();
}

// The group of a figure's value: 1 points, 2 lines, 3 polygons, 4 curves, 0 only "All".
int32_t GroupOf(const void* value) {
  const CasGeoShapeInfo shape = CasGeoShapeOf(value);
  switch (shape.shape) {
    case CasGeoShape::Point: return 1;
    case CasGeoShape::Line:
    case CasGeoShape::Vector:
    case CasGeoShape::HalfLine: return 2;
    // An open group of two points is a segment and goes with the lines; other groups count as
    // polygons.
    case CasGeoShape::Group: return shape.points == 2 && !shape.closed ? 2 : 3;
    case CasGeoShape::Circle:
    case CasGeoShape::Curve: return 4;
    default: return 0;
  }
}

// Returns the number of rows, or −1 with nothing stored when there are no definitions.
int32_t BuildVars(CAppInstance* instance, GeometryState* s) {
  const int32_t n = GeoCount(s->definitions);
  if (n <= 0) return -1;
  // Values are matched to definitions by index, so a differing count calls for a recompute first.
  if (GeoCount(s->values) != n) GeoRecompute(s);
  auto* menu = new HeldMenu;
  menu->entries.resize(5);
  for (int32_t i = 0; i < n; ++i) {
    CasRef d(CasVectorElement(s->definitions, i));
    // Definitions that are not a sto have no name to list.
    if (CasGeoKindOf(d.get()) != CasGeoKind::Sto) continue;
    CasRef name(CasGeoPart(d.get(), 1));
    char buffer[GEO_WIDE_NAME_UNITS];
    if (CasGeoNameOf(name.get(), buffer, sizeof buffer) < 0) continue;
    CommandEntry e{};
    e.name = HeapName(menu, buffer);
    e.run = GeoFigureValue;
    e.kindFlags = KIND_FIGURE;
    e.owner = instance;
    menu->entries[0].push_back(e);
    CasRef value(CasVectorElement(s->values, i));
    if (const int32_t group = GroupOf(value.get())) menu->entries[size_t(group)].push_back(e);
  }
  std::vector<uint32_t> captions = {TEXT_ALL};
  // The empty groups are left out.
  const uint32_t groupCaptions[] = {TEXT_POINTS, TEXT_LINES, TEXT_POLYS, TEXT_CURVES};
  // "All" is kept even when empty. With just points and curves defined, the rows become All,
  // points, curves.
  std::vector<std::vector<CommandEntry>> kept{std::move(menu->entries[0])};
  for (size_t g = 1; g < 5; ++g)
    if (!menu->entries[g].empty()) {
      kept.push_back(std::move(menu->entries[g]));
      captions.push_back(groupCaptions[g - 1]);
    }
  // Moving a vector keeps its buffer, but the positions change, so Seal must follow this step to
  // pair them with the captions.
  menu->entries = std::move(kept);
  Seal(menu, captions);
  const AppRecord* record = instance ? instance->header.record : nullptr;
  // At most two of the app record's own groups follow; their entries are not held by this menu.
  for (uint32_t i = 0; record && record->varGroups && i < record->varGroupCount && i < 2; ++i)
    menu->rows.push_back(record->varGroups[i]);
  s->catalogMenu = menu;
  s->catalogMenuCount = uint32_t(menu->rows.size());
  return int32_t(menu->rows.size());
}

struct CatalogueGroup {
  uint32_t caption;
  uint16_t category;
};
// The order here is the order of the rows, which the caption ids do not follow.
constexpr CatalogueGroup CATALOGUE[] = {
    {255, CAS_GROUP_POINT},     {256, CAS_GROUP_LINE},    {258, CAS_GROUP_POLYGON},      {257, CAS_GROUP_CURVE},
    {259, CAS_GROUP_TRANSFORM}, {261, CAS_GROUP_MEASURE}, {262, CAS_GROUP_MEASURE_PLOT}, {260, CAS_GROUP_TEST},
};

// Goes through the command table once per group, so a command in two categories is listed in both.
// Unlike the figure menu, empty groups stay.
int32_t BuildCatalogue(CAppInstance* instance, GeometryState* s) {
  auto* menu = new HeldMenu;
  std::vector<uint32_t> captions;
  for (const CatalogueGroup& g : CATALOGUE) {
    std::vector<CommandEntry> entries;
    for (const CasCommandEntry& c : CasCommandRows()) {
      if (!CasEntryInCategory(c, g.category)) continue;
      CommandEntry e{};
      // Points at the command table's own text, so no copy goes into names.
      e.name = c.name;
      e.minArgs = e.maxArgs = 1;
      e.kindFlags = KIND_CATALOGUE;
      e.helpTopic = c.helpTopic;
      e.owner = instance;
      entries.push_back(e);
    }
    menu->entries.push_back(std::move(entries));
    captions.push_back(g.caption);
  }
  Seal(menu, captions);
  s->catalogMenu = menu;
  s->catalogMenuCount = uint32_t(menu->rows.size());
  return int32_t(menu->rows.size());
}

// The text up to its ":=" (all of it without one), cut to the buffer.
const char16_t* NameOfDefinition(const char16_t* text) {
  // The result lives in the shared text buffer and lasts until something else writes there.
  char16_t* buffer = gCalcState ? gCalcState->textBuffer : nullptr;
  if (!buffer) return nullptr;
  size_t n = 0;
  // Stops one unit early to leave room for the terminator; "A:=point(1,2)" gives "A", and a null
  // text gives an empty name.
  for (; text && text[n] && n + 1 < CORE_TEXT_BUFFER_UNITS; ++n) {
    if (text[n] == u':' && text[n + 1] == u'=') break;
    buffer[n] = text[n];
  }
  buffer[n] = 0;
  return buffer;
}

}  // namespace

int32_t GeoMenuCallback(CAppInstance* instance, int32_t message, const void** out, int32_t, const void* text) {
  GeometryState* s = StateOf(instance);
  if (!s) return -1;
  switch (message) {
    case GEO_MENU_VARS_COUNT:
    case GEO_MENU_VARS:
    case GEO_MENU_CATALOGUE_COUNT:
    case GEO_MENU_CATALOGUE: {
      const bool vars = message == GEO_MENU_VARS_COUNT || message == GEO_MENU_VARS;
      int32_t count = int32_t(s->catalogMenuCount);
      if (!s->catalogMenu) count = vars ? BuildVars(instance, s) : BuildCatalogue(instance, s);
      if (count < 0 || !s->catalogMenu) return -1;
      // The count messages set the pointer to null and answer through the return value alone.
      if (out) *out = (message == GEO_MENU_VARS || message == GEO_MENU_CATALOGUE) ? Held(s)->rows.data() : nullptr;
      return count;
    }
    case GEO_MENU_FREE_VARS:
    case GEO_MENU_FREE_CATALOGUE:
      Free(s);
      return 1;
    case GEO_MENU_NAME_OF_DEFINITION:
      if (out) *out = NameOfDefinition(static_cast<const char16_t*>(text));
      return 1;
    case GEO_MENU_FLAG:
      // Writes a single byte, so the caller's out must point at a byte flag and not at a pointer.
      if (out) *reinterpret_cast<uint8_t*>(out) = 1;
      return 1;
    case GEO_MENU_VARIABLE_NAME: {
      // Lower-case x applies when the CAS flag is set, or when this instance is the current app
      // and its view action has an index other than −1.
      const bool cas = gCalcState && (gCalcState->persistent.casFlag ||
                                      (gCalcState->currentApp == instance && gCalcState->viewAction &&
                                       gCalcState->viewAction->viewIndex != -1));
      if (out) *out = cas ? u"x" : u"X";
      return 1;
    }
    default:
      return -1;
  }
}

}  // namespace geometry
