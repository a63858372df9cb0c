/*
 * Holds the one table of window functions that the menu callbacks read; until installation its
 * entries are null.
 */
#include "language/menucallbacks/chooserwindows.h"

namespace {
ChooserWindowServices g_services;
}  // namespace

const ChooserWindowServices& GetChooserWindowServices() { return g_services; }

void InstallChooserWindowServices(const ChooserWindowServices& services) { g_services = services; }

void ChooserFlashError() {
  if (g_services.flashErrorIcon) g_services.flashErrorIcon();
}
