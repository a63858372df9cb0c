#include "ui/plotviews/grobtargets.h"

#include "language/cmds/commandentry.h"
#include "ui/display/desktop.h"
#include "ui/gfx/bitmap.h"

namespace {

Cbitmap* g_objects[GRAPHIC_OBJECT_COUNT] = {};

// The digit of a variable named "G0"-"G9", else -1.
int32_t GraphicDigit(const CallNodeValue* call) {
  const CommandEntry* entry = call->entry;
  if (!entry || !entry->name) return -1;
  const char16_t* name = entry->name;
  if (name[0] != u'G' || name[1] < u'0' || name[1] > u'9' || name[2] != 0) return -1;
  return entry->parameter;
}

Cbitmap* Screen() {
  StopBusyIndicator();
  return gDesktop;
}

}  // namespace

Cbitmap* ResolveGrobArgument(CalcValue*** args, int32_t* count) {
  if (!args || !count || *count <= 0 || !*args || !(*args)[0] || ValueTypeOf((*args)[0]) != VALUE_CALL)
    return Screen();
  const int32_t digit = GraphicDigit(reinterpret_cast<const CallNodeValue*>((*args)[0]));
  if (digit < 0 || digit > GRAPHIC_OBJECT_COUNT) return nullptr;
  ++*args;
  --*count;
  if (digit == 0) return Screen();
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
