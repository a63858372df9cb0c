#include "core/startup/startupservices.h"

namespace {
// Constant-initialised, so a subsystem's static initialiser may fill it whatever the order.
constinit StartupServices g_services{};
}  // namespace

const StartupServices& Startup() { return g_services; }
StartupServices* MutableStartupServices() { return &g_services; }
void ResetStartupServices() { g_services = StartupServices{}; }
