/*
 * Checks a typed name, saves the current relation app under it, loads the chosen scene into that
 * copy and opens it.
 */
#include "apps/graphing/implicit/gallerysave.h"

#include "apps/graphing/implicit/galleryscenes.h"
#include "apps/graphing/implicit/implicitplotmodel.h"
#include "core/calcstate.h"
#include "core/menus/appstartbyname.h"
#include "core/programs/appinstance.h"
#include "numbers/vars.h"

namespace implicitapp {

uint32_t SceneAppNameRefusal(const char16_t* name) {
  int32_t units = 0;
  while (name && name[units]) ++units;
  // The form of the name is checked before the lookup, so a malformed name gets the "Invalid
  // input" message.
  if (!name || units == 0 || units > GALLERY_NAME_UNITS || !IsValidVariableName(name))
    return TEXT_GALLERY_INVALID_NAME;
  if (FindAppInstance(gCalcState, name)) return TEXT_GALLERY_NAME_IN_USE;
  return 0;
}

uint32_t SaveSceneAsApp(const char16_t* name, int32_t scene) {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  // All checks come before the save, so a refusal here leaves the app as it was.
  if (const uint32_t refusal = SceneAppNameRefusal(name)) return refusal;
  if (!app || app->header.appIndex != IMPLICIT_APP_INDEX || scene < 0 || scene >= GALLERY_SCENES)
    return TEXT_GALLERY_INVALID_NAME;
  // The instance becomes the copy; the app it was is read back into a new one.
  if (!CAppInstance::SaveAsInList(app, name, 0)) return TEXT_GALLERY_NAME_IN_USE;
  LoadScene(app, scene);
  // The loaded scene is flushed before the app is opened by its name.
  CAppInstance::Flush(app);
  OpenAppByName(name, 1);
  return 0;
}

}  // namespace implicitapp
