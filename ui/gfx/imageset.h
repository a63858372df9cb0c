// The firmware's own pictures: constant bitmap records made at build time from ui/assets (bit 15
// marks a transparent pixel) and alpha images for blended strips. Names are IMAGE_<name>.
#pragma once

#include <cstdint>

#include "core/uishared/bitmaprecord.h"
#include "core/uishared/blitspans.h"

// One image of the set, for walking all of them (exactly one pointer is set).
struct ImageSetEntry {
  const char* name;
  const TBitmap* bitmap;
  const AlphaImage* alpha;
};

#include "ui/gfx/imageset_data.h"  // generated: the images and IMAGE_SET_COUNT

extern const ImageSetEntry IMAGE_SET[IMAGE_SET_COUNT];

constexpr int32_t BUSY_FRAME_COUNT = 7;
constexpr int32_t NOTICE_ICON_SIDE = 38;

// The shadow strip of the current theme (the persistent block's theme bit).
const AlphaImage* ThemeShadowStrip();
// The image of the current theme from a pair (light, dark).
const TBitmap* ThemeImage(const TBitmap pair[2]);
