/*
 * Holds the single table of window callbacks; until one is installed, every entry is null.
 */
#include "language/cmds/commandwindows.h"

namespace {
CommandWindowServices g_services;
}

const CommandWindowServices& GetCommandWindowServices() { return g_services; }

void InstallCommandWindowServices(const CommandWindowServices& services) { g_services = services; }
