/*
 * Turns identifiers into objects of a Geometry figure, for the calculator's parser and for the
 * CAS. The parser hook checks that a name has a value and builds an entry that carries the name
 * and its owner instance, not the value; the run handler looks the name up again, so an entry
 * parsed once follows later changes of the figure. The hook and the CAS reader both answer nothing
 * while GeoStoreEvaluating() holds.
 */
#include "apps/geometry/geonames.h"

#include <deque>
#include <new>
#include <string>

#include "apps/geometry/casref.h"
#include "apps/geometry/figurestore.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "language/cas/casgeometry.h"
#include "language/errors.h"
#include "language/parser/parser.h"
#include "numbers/errorobject.h"

namespace geometry {

// The names the store's entries point at: a deque keeps every string where it was made.
struct NameTable {
  // A short string may keep its characters inside the object itself, so a container that moved its
  // elements on growth would leave the entries' name pointers dangling.
  std::deque<std::u16string> names;
};

namespace {

constexpr uint32_t NAME_COPY_UNITS = 32;  // the scanner's buffer: 31 units and a zero
constexpr uint32_t LONGEST_FIGURE_NAME = 31;

// The built-in Geometry instance while its state is loaded: a CAS lookup never loads a file.
GeometryState* LoadedBuiltInState() {
  CalcState* core = gCalcState;
  if (!core || !core->appInstances) return nullptr;
  for (int32_t i = 0; i < core->persistent.appEntryCount; ++i) {
    CAppInstance* app = core->appInstances[i];
    if (app && app->header.appIndex == GEOMETRY_APP_INDEX && app->header.state && CAppInstance::HasBuiltInName(app))
      return static_cast<GeometryState*>(app->header.state);
  }
  return nullptr;
}

}  // namespace

// Searches before adding, so a name parsed many times is stored once and its entries share one
// pointer.
const char16_t* GeoKeepName(GeometryState* s, const char16_t* name) {
  if (!s->names) s->names = new (std::nothrow) NameTable;
  if (!s->names) return nullptr;
  for (const std::u16string& kept : s->names->names)
    if (kept == name) return kept.c_str();
  try {
    s->names->names.emplace_back(name);
  } catch (...) {
    return nullptr;
  }
  return s->names->names.back().c_str();
}

// Ends the life of every pointer GeoKeepName gave out for this state; the null lets a later call
// start a new table.
void FreeNameTable(GeometryState* s) {
  delete s->names;
  s->names = nullptr;
}

int32_t GeoIdentifier(const char16_t* text, CommandEntry** outEntry, CAppInstance* instance) {
  if (outEntry) *outEntry = nullptr;
  if (!text || GeoStoreEvaluating()) return 0;
  char16_t name[NAME_COPY_UNITS];
  const uint32_t units = ScanIdentifier(text, name);
  if (units == 0 || units > LONGEST_FIGURE_NAME) return 0;
  GeometryState* s = StateOf(instance);
  if (!s) return 0;
  // Fetched just to learn that the name has a value; the reference is dropped on return.
  CasRef value(GeoValueByWideName(s, name));
  if (!value) return 0;
  if (!outEntry) return int32_t(units);
  const char16_t* kept = GeoKeepName(s, name);
  auto* entry = kept ? static_cast<CommandEntry*>(Alloc64()) : nullptr;
  if (!entry) return 0;
  // Built from a zeroed local, so the fields not set here do not keep what the pool block held
  // before.
  CommandEntry fresh{};
  fresh.name = kept;
  fresh.run = GeoFigureValue;
  fresh.kindFlags = CMD_RUNTIME;
  fresh.owner = instance;
  *entry = fresh;
  *outEntry = entry;
  return int32_t(units);
}

CalcValue* GeoFigureValue(const CommandEntry* entry, CalcValue**, int32_t) {
  auto* instance = static_cast<CAppInstance*>(const_cast<void*>(entry ? entry->owner : nullptr));
  GeometryState* s = StateOf(instance);
  CasRef value(s && entry->name ? GeoValueByWideName(s, entry->name) : nullptr);
  if (!value) return MakeError(ERROR_INVALID_INPUT);
  return CasGeoToObject(value.get());
}

void* GeoCasName(const char* name) {
  if (!name || GeoStoreEvaluating()) return nullptr;
  GeometryState* s = CurrentState();
  if (!s) s = LoadedBuiltInState();
  return s ? GeoValueByName(s, name) : nullptr;
}

}  // namespace geometry
