// The figure names in the calculator's language: the app's name hook offers the parser an entry
// for every identifier that names an object of the figure; running it reads the object's current
// value. Programs read figures by name but cannot assign them. CAS expressions reach the same
// objects through the bridge's name reader, which the app answers first.
#pragma once

#include <cstdint>

#include "apps/geometry/geometrystate.h"
#include "language/cmds/commandentry.h"

namespace geometry {

// The app's name hook: the identifier's length when it names an object of the instance's figure
// (at most 31 units), with, when asked for, a run-time entry from the 64-byte pool whose name
// points into the store's name table; else 0.
int32_t GeoIdentifier(const char16_t* text, CommandEntry** outEntry, CAppInstance* instance);
// The run handler of those entries: the object's calculator value, or error 24 when the figure no
// longer has it.
CalcValue* GeoFigureValue(const CommandEntry* entry, CalcValue** args, int32_t count);
// The answer of the app for an identifier the CAS evaluates (the bridge's name reader): the
// current app's figure when Geometry is current, else the built-in Geometry instance's when its
// state is loaded.
void* GeoCasName(const char* name);
// The store's copy of a name, living as long as the store; null without memory.
const char16_t* GeoKeepName(GeometryState* s, const char16_t* name);
void FreeNameTable(GeometryState* s);

}  // namespace geometry
