// Geometry app files as start-up reads them: the state block and the figure and calculation
// records through the app's reader, then the records written back and read again. No input may
// crash, hang or leave a record half bound; a state that comes back holds lists where lists belong.
#include <cstdint>
#include <cstdlib>

#include "apps/framework/applist.h"
#include "apps/framework/appvars.h"
#include "apps/geometry/geometryapp.h"
#include "apps/geometry/geometrystate.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "fuzz/fuzz_flash.h"
#include "fuzz/geometry_fuzz_support.h"
#include "language/cas/casbridge.h"
#include "language/cas/casgeometry.h"
#include "language/languageservices.h"
#include "numbers/values.h"

namespace {

void InstallOnce() {
  static bool installed = [] {
    geofuzz::InstallServices();
    return true;
  }();
  (void)installed;
}

// The lists of a Geometry state read back: each is a list or not there yet.
void CheckLists(CAppInstance* app) {
  // A file whose header names another app is that app's to read.
  if (app->header.record != BuiltInAppRecord(geometry::GEOMETRY_APP_INDEX)) return;
  const auto* s = static_cast<const geometry::GeometryState*>(CAppInstance::State(app));
  if (!s) return;
  for (void* list : {s->definitions, s->shown, s->traces, s->numCalcs})
    fuzzflash::Check(!list || CasGeoIsList(list));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzflash::Core();
  InstallOnce();
  fuzzflash::PutInput("geometry_records", "G.kvapp", data, size);
  for (int round = 0; round < 2; ++round) {
    CAppInstance* app = NewAppInstanceFromFile(u"G");
    if (!app) return 0;
    CheckLists(app);
    if (round == 0) CAppInstance::StateForChange(app);
    DestroyAppInstance(app);
  }
  return 0;
}
