// The English name of a built-in app, for the bridge's sources that cannot read the text tables
// themselves.
#pragma once

#include <cstdint>

// Null for an app index that names no built-in app, or while the app has no name text.
const char16_t* AppEnglishName(uint32_t appIndex);
