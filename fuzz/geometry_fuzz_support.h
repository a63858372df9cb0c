// What the Geometry fuzz targets share: the services the app's records and views run on.
#pragma once

#include "apps/framework/applist.h"
#include "apps/framework/appvars.h"
#include "apps/geometry/geometryapp.h"
#include "language/cas/casbridge.h"
#include "language/languageservices.h"

namespace geofuzz {

inline void InstallServices() {
  InstallAppsStartup();
  InstallLanguageServices();
  InstallAppVariables();
  geometry::InstallGeometryApp();
  CasClaimCurrentThread();
  InstallCasBridge();
}

}  // namespace geofuzz
