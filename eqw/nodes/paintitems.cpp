/*
 * Draws a list of fills, texts and inversions into a bitmap, in list order, so an inversion
 * affects what was drawn before it.
 */
#include "eqw/nodes/paintitems.h"

#include "ui/fonts/drawtext.h"
#include "ui/gfx/bitmap.h"

void DrawPaintItems(Cbitmap* bitmap, const EqwPaintList& items) {
  if (!bitmap) return;
  for (const EqwPaintItem& item : items) {
    // Text items are exempt because their width is not meaningful.
    if (item.width <= 0 && item.kind != EqwPaintItem::TEXT) continue;
    switch (item.kind) {
      case EqwPaintItem::FILL:
        if (item.height > 0) FillRect(bitmap, item.x, item.y, item.width, item.height, uint16_t(item.colours));
        break;
      case EqwPaintItem::TEXT:
        DrawText(bitmap, item.text, item.x, item.y, item.attributes, item.colours);
        break;
      case EqwPaintItem::INVERT:
        if (item.height > 0)
          bitmap->FillClipped(item.x, item.y, item.x + item.width - 1, item.y + item.height - 1, 0, InvertSpan);
        break;
    }
  }
}
