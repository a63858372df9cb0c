/*
 * Maps the optional G argument of a graphics command to its bitmap. G1-G9 live in a table owned
 * here: a slot is filled on first use and stays until ReleaseGraphicObjects deletes it, so
 * pointers handed out earlier must not be used after that.
 */
#include "ui/plotviews/grobtargets.h"

#include "language/cmds/graphicsargs.h"
#include "ui/display/desktop.h"
#include "ui/gfx/bitmap.h"

namespace {

Cbitmap* g_objects[GRAPHIC_OBJECT_COUNT] = {};

Cbitmap* Screen() {
  StopBusyIndicator();
  return gDesktop;
}

}  // namespace

Cbitmap* ResolveGrobArgument(CalcValue*** args, int32_t* count) {
  if (!args || !count || *count <= 0 || !*args || !(*args)[0] || ValueTypeOf((*args)[0]) != VALUE_CALL)
    return Screen();
  const int32_t digit = GraphicArgumentDigit((*args)[0]);
  if (digit < 0 || digit > GRAPHIC_OBJECT_COUNT) return nullptr;
  ++*args;
  --*count;
  if (digit == 0) return Screen();
  // A reference, so that a new bitmap is stored in the table itself; G3 uses slot 2.
  Cbitmap*& slot = g_objects[digit - 1];
  if (!slot) slot = new Cbitmap(0, 0);
  return slot;
}

Cbitmap* GraphicObject(int32_t index) {
  return index >= 1 && index <= GRAPHIC_OBJECT_COUNT ? g_objects[index - 1] : nullptr;
}

void ReleaseGraphicObjects() {
  for (Cbitmap*& object : g_objects) {
    delete object;
    object = nullptr;
  }
}

GraphicChildren DetachGraphicChildren(Cbitmap* graphic) {
  GraphicChildren children{graphic->firstChild, graphic->childCount};
  graphic->firstChild = nullptr;
  graphic->childCount = 0;
  return children;
}

// Overwrites both fields, so a child added since the detach would drop out of the list.
void AttachGraphicChildren(Cbitmap* graphic, GraphicChildren children) {
  graphic->firstChild = children.first;
  graphic->childCount = children.count;
}
