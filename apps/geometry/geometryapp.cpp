/*
 * Wires the Geometry app into the framework. InstallGeometryApp fills the default block and puts
 * the start, state-record, naming, menu and view functions into the app's built-in record; the
 * framework then reaches the app through those hooks. GeoAppStart sets the axis colours and opens
 * the Plot view, and GeoTouchState lets go of what an instance's block holds.
 */
#include "apps/geometry/geometryapp.h"

#include "apps/geometry/geomenucallback.h"

#include "apps/framework/apphooks.h"
#include "apps/framework/appvargroups.h"
#include "apps/framework/appvars.h"
#include "apps/framework/viewhooks.h"
#include "apps/geometry/figurestore.h"
#include "apps/geometry/geonames.h"
#include "apps/geometry/geonumview.h"
#include "apps/geometry/geoplot.h"
#include "apps/geometry/geoplotsetup.h"
#include "apps/geometry/geosymb.h"
#include "apps/geometry/geowindow.h"
#include "core/calcstate.h"
#include "core/persistentblock.h"
#include "core/programs/appinstance.h"
#include "language/cas/casgeometry.h"

namespace geometry {

namespace {

constexpr uint32_t THEME_FOREGROUND = 305;

// The four window variables share one getter and one setter; the field index tells them which
// double is meant.
constexpr CommandEntry WindowRow(const char16_t* name, int32_t field) {
  return AppVarEntry(name, GeoWindowGet, GeoWindowSet, field, GEOMETRY_FEATURE);
}

constexpr CommandEntry PLOT_ENTRIES[] = {WindowRow(u"Xmin", GEO_XMIN), WindowRow(u"Xmax", GEO_XMAX),
                                         WindowRow(u"Ymin", GEO_YMIN), WindowRow(u"Ymax", GEO_YMAX)};

const AppVarGroup GEOMETRY_GROUPS[2] = {
    {APP_GROUP_PLOT, sizeof PLOT_ENTRIES / sizeof PLOT_ENTRIES[0], PLOT_ENTRIES, 0},
    APP_MODES_GROUP,
};

}  // namespace

// The instance must not be null, since its header is read below even when no state was obtained.
int32_t GeoAppStart(CAppInstance* instance) {
  auto* s = static_cast<GeometryState*>(CAppInstance::StateForWrite(instance));
  if (s && instance->header.appIndex == GEOMETRY_APP_INDEX && gCalcState) {
    s->xAxisColour = s->yAxisColour = ThemeColourById(gCalcState->persistent, THEME_FOREGROUND);
  }
  // The Plot view, where the app has one to open (its row is filled by the view's unit).
  const AppRecord* record = instance->header.record;
  // The count is compared before the row is indexed, and a row without an open hook is passed
  // over, so an app record with fewer views still starts and returns 0.
  if (record && record->views && record->viewCount > uint32_t(APP_VIEW_PLOT) && record->views[APP_VIEW_PLOT].openHook)
    CalcState::RunAppAction(gCalcState, APP_VIEW_PLOT, nullptr);
  return 0;
}

// An instance of another app, one without a block and one still on the default block are left
// alone; only a block of the instance's own is released.
void GeoTouchState(CAppInstance* instance) {
  // The framework flushed the block before it releases it: nothing of it is lost.
  if (instance && instance->header.appIndex == GEOMETRY_APP_INDEX && instance->header.state &&
      instance->header.state != CAppInstance::DefaultState(instance))
    GeoReleaseState(static_cast<GeometryState*>(instance->header.state));
}

void InstallGeometryApp() {
  const AppHeader* header = BuiltInAppHeader(GEOMETRY_APP_INDEX);
  const AppRecord* constant = BuiltInAppRecord(GEOMETRY_APP_INDEX);
  // Both descriptions are needed below, so when either is absent nothing at all is installed.
  if (!header || !constant) return;
  // The framework keeps this record and the default block writable for the app.
  EncodeDefaultImage(static_cast<uint8_t*>(header->state));
  AppHooks hooks;
  hooks.startHook = GeoAppStart;
  // Must equal the number of elements in GEOMETRY_GROUPS.
  hooks.varGroupCount = 2;
  hooks.varGroups = GEOMETRY_GROUPS;
  InstallAppHooks(GEOMETRY_APP_INDEX, hooks);
  auto* record = const_cast<AppRecord*>(constant);
  record->readRecordHook = GeoAppMessage;
  record->writeRecordHook = GeoAppBlock;
  record->releaseHook = GeoTouchState;
  record->nameHook = GeoIdentifier;
  record->catalogueHook = GeoMenuCallback;
  SetViewRowHooks(GEOMETRY_APP_INDEX, APP_VIEW_SYMBOLIC, OpenGeoSymb, CloseGeoSymb, GEO_HELP_SYMBOLIC);
  SetViewRowHooks(GEOMETRY_APP_INDEX, APP_VIEW_PLOT, OpenGeoPlot, CloseGeoPlot, GEO_HELP_PLOT);
  SetViewRowHooks(GEOMETRY_APP_INDEX, APP_VIEW_NUMERIC, OpenGeoNum, CloseGeoNum, GEO_HELP_NUMERIC);
  SetViewRowHooks(GEOMETRY_APP_INDEX, APP_VIEW_PLOT_SETUP, OpenGeoPlotSetup, LeaveViewWindow, GEOMETRY_PLOT_SETUP_HELP);
  // Only the Plot Setup row gets save and restore hooks; the other three rows set above have just
  // their open and close functions and help.
  auto* rows = const_cast<AppViewEntry*>(constant->views);
  rows[APP_VIEW_PLOT_SETUP].saveHook = SaveSetupViewState;
  rows[APP_VIEW_PLOT_SETUP].restoreHook = RestoreSetupViewState;
  CasGeoInstallNameReader(GeoCasName);
}

}  // namespace geometry
