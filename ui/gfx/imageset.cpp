/*
 * Picks theme pictures by using the persistent block's theme as an array index; while gCalcState
 * is null, the default block decides.
 */
#include "ui/gfx/imageset.h"

#include "core/calcstate.h"
#include "core/persistentblock.h"

namespace {
uint32_t CurrentTheme() { return BlockTheme(gCalcState ? gCalcState->persistent : DefaultPersistentBlock()); }
}  // namespace

const AlphaImage* ThemeShadowStrip() { return &IMAGE_SHADOW_STRIP[CurrentTheme()]; }

const TBitmap* ThemeImage(const TBitmap pair[2]) { return &pair[CurrentTheme()]; }
