// The explorers' tests meet the apps as the firmware does: their hooks in the framework's tables.
#include "apps/graphing/explorerapps.h"

namespace {

const bool g_installed = (InstallExplorerApps(), true);

}  // namespace
