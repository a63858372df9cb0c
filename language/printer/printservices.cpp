/*
 * Keeps one process-wide set of printer callbacks and works out the settings in force at the
 * moment of the call. The settings start from Home, take the current app's mode words over them,
 * and go last to the installed appSettings callback, which can change any field.
 */
#include "language/printer/printservices.h"

#include "core/calcstate.h"
#include "core/persistentblock.h"
#include "core/programs/appinstance.h"

namespace {

PrintServices gServices{};

}  // namespace

void SetPrintServices(const PrintServices* services) { gServices = services ? *services : PrintServices{}; }

const PrintServices& CurrentPrintServices() { return gServices; }

PrintSettings CurrentPrintSettings() {
  const PersistentBlock& home = gCalcState ? gCalcState->persistent : DefaultPersistentBlock();
  PrintSettings s{};
  s.formatMode = static_cast<uint32_t>(home.homeFormat) & 3u;
  // Digit counts outside 0 to 11 become 12, so -1 and 15 both give 12.
  s.digits = home.homeDigits >= 0 && home.homeDigits <= 11 ? static_cast<uint32_t>(home.homeDigits) : 12u;
  s.angleMode = home.homeAngle >= ANGLE_RADIANS && home.homeAngle <= ANGLE_DMS ? home.homeAngle : ANGLE_RADIANS;
  // The current app's mode words, each one that is set, over Home's.
  if (const CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr) {
    s.formatMode = static_cast<uint32_t>(CAppInstance::ModeSetting(app)) & 3u;
    int32_t digits = CAppInstance::ModeSetting2(app);
    s.digits = digits >= 0 && digits <= 11 ? static_cast<uint32_t>(digits) : 12u;
    int32_t angle = CAppInstance::AngleSetting(app);
    s.angleMode = angle >= ANGLE_RADIANS && angle <= ANGLE_DMS ? angle : ANGLE_RADIANS;
  }
  s.complexPairs = false;
  s.bits = home.bits != 0 ? home.bits : 64;
  // Settings 0 to 3 become codes 1 to 4, since code 0 means "follow the setting".
  s.baseCode = static_cast<uint8_t>(home.base <= 3 ? home.base + 1 : BASE_CODE_HEX);
  if (gServices.appSettings) gServices.appSettings(&s);
  return s;
}
