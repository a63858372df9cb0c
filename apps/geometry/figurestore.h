// The figure store of the Geometry app: each object is a CAS assignment sto(expression, name) in
// `definitions`, evaluated in order in the CAS context into `values`; an object that names another
// is recomputed by evaluating the assignments again. Also the visibility flags, the trace store and
// the three undo snapshots. CAS values are the bridge's opaque copies: every one a function here
// returns is the caller's, released with CasValueRelease.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/geometry/geometrystate.h"

namespace geometry {

// Longest automatic name, its zero included.
constexpr uint32_t GEO_NAME_UNITS = 4;
// Longest figure name a UTF-16 lookup converts (units).
constexpr uint32_t GEO_WIDE_NAME_UNITS = 32;
constexpr uint32_t TEXT_CONFIRM_CLEARING = 1877;

// The block reset as binding does it: the view pointers null, the lists empty, no snapshot, no
// name change. A block whose CAS fields are live is released first unless fromFile (a block just
// read from a file holds none).
void GeoInitState(GeometryState* s, bool fromFile = false);
// Every CAS value and the name table of the block released (the unload of the app).
void GeoReleaseState(GeometryState* s);

// The first free automatic name into out: GA … GE, GG … GZ, GAA … GZZ. False (out empty) when all
// 701 are taken.
bool GeoNewName(GeometryState* s, char out[GEO_NAME_UNITS]);
// Appends the definition and its shown flag 1 and evaluates it (GeoEvaluateLast).
void GeoAppendDefinition(GeometryState* s, const void* definition, bool makeCurrent);
void GeoAppendSymbolic(GeometryState* s, const void* symbolic, bool makeCurrent);
void GeoEvaluateLast(GeometryState* s);
// Every definition evaluated again (only the dragged figure's dependents while the Plot view drags
// one), then one position recorded per traced name at or after the current figure.
void GeoRecompute(GeometryState* s);
// The definition at index and every later one that depends on it, transitively, in definition
// order: a list of their names and their indexes (either out may be null).
void GeoDependents(GeometryState* s, int32_t index, void** outNames, std::vector<int32_t>* outIndexes);

// Deleting: 1 when deleted at once (no dependents, or a trace definition), 0 when nothing was
// deleted or when the user is asked first: the box "Confirm Clearing" + the names; on its OK the
// figures go, highest index first, and done runs with the store and the index. The index ends on
// the last figure when it was past the end (−1 for an empty figure).
using GeoDeletedHook = void (*)(GeometryState* s, int32_t index);
int32_t GeoDeleteFigure(GeometryState* s, int32_t* index, GeoDeletedHook done = nullptr);
void GeoClearAll(GeometryState* s);
void GeoSnapshot(GeometryState* s);
void GeoUndo(GeometryState* s, int32_t step);

// Lookups. GeoValueByName: a copy of the value of the object of that UTF-8 name (its expression
// while `values` is short), or null; computes `values` first when the block has not been evaluated.
void* GeoValueByName(GeometryState* s, const char* name);
void* GeoValueByWideName(GeometryState* s, const char16_t* name);
// The expression that assigns the name in the current app's figure, or the CAS undef.
void* GeoDefinitionOf(const char* name);
int32_t GeoIndexOfName(GeometryState* s, const void* name);
int32_t GeoIsShown(GeometryState* s, int32_t index);

// Traces.
void* GeoTracedNames(GeometryState* s, const void* definition);
bool GeoIsTraced(GeometryState* s, const void* name);
bool GeoHasTraceData(GeometryState* s, const void* name);
// The index of the trace-store entry of the name, or the store's length.
int32_t GeoFindFigure(GeometryState* s, const void* name);
// Lists of sto definitions whose expression is no trace: those whose name nothing traces, and those
// whose name has a trace-store entry.
void* GeoUntracedFigures(GeometryState* s);
void* GeoTracedFigures(GeometryState* s);
void GeoEraseTrace(GeometryState* s, const void* chosenDefinition, int32_t choiceIndex);

// The CAS plot x-range from the window, then GeoRecompute.
void GeoSetPlotRange(GeometryState* s);

// Counts of the lists (−1 when a field is no list), for the views and the tests.
int32_t GeoCount(const void* list);
// Nonzero while a store evaluates its definitions: its names are then the CAS's own.
bool GeoStoreEvaluating();

}  // namespace geometry
