/*
 * Holds one shared table of settings callbacks, which each install replaces as a whole.
 */
#include "core/uishared/cascontextsettings.h"

namespace {
CasContextSettings g_settings;
}

const CasContextSettings& GetCasContextSettings() { return g_settings; }
void InstallCasContextSettings(const CasContextSettings& settings) { g_settings = settings; }
