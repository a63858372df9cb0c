// The subsystems above the core fill their entries of the start-up services here, before the OS
// calls the firmware's entry: the host's counterpart of the firmware's static initialisers.
#include "apps/framework/applist.h"
#include "home/commandline.h"
#include "link/linkmanager.h"
#include "ui/display/display.h"

namespace {

struct FirmwareServices {
  FirmwareServices() {
    InstallDisplayStartup();
    InstallHomeStartup();
    InstallLinkStartup();
    InstallAppsStartup();
  }
};

const FirmwareServices g_firmwareServices;

}  // namespace
