// One cell of the application library: the app's icon above its name, the selection colour and,
// while the cell is dragged, a mark in each corner.
#pragma once

#include <cstdint>

#include "core/uishared/bitmaprecord.h"

class CChoose2;
struct CAppInstance;
struct TChooseItem;

constexpr int32_t APP_ICON_NAME_SIZE = 2;
constexpr int32_t APP_ICON_MARK_SIZE = 4;
constexpr int32_t APP_ICON_NAME_LINES = 3;

// The icon of the app an instance was made from (a copy shows its app's icon); null without one.
const TBitmap* AppIconOf(const CAppInstance* instance);
// The top of the icon in a cell of height h, and the top of the name's first line.
int32_t AppIconTop(int32_t cellHeight, int32_t iconHeight);
int32_t AppNameTop(int32_t cellHeight, int32_t iconHeight);
// The draw override of the library's cells (the app at display index `index`); answers 1.
int32_t DrawAppIconCell(const TChooseItem* entry, CChoose2* chooser, int32_t x, int32_t y, int32_t width,
                        int32_t height, uint32_t paintFlags, int32_t index);
