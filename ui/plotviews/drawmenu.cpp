/*
 * Paints a row of soft-key faces with labels straight onto the desktop and returns a shared 1. The
 * command picks its labels from the arguments or a single list, detaches the desktop's children,
 * draws each key and its label, then attaches the children again. With no desktop it skips the
 * painting and returns the same value.
 */
#include "ui/plotviews/drawmenu.h"

#include "core/memory.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "numbers/valueconversions.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/menubar/menubar.h"
#include "ui/plotviews/grobtargets.h"

namespace {

constexpr uint32_t LABEL_LIMIT = 127;

void DrawLabel(CDesktop* screen, const CalcValue* value, int32_t x, int32_t top, int32_t width) {
  if (!value) return;
  char16_t* printed = nullptr;
  const char16_t* text;
  if (ValueTypeOf(value) == VALUE_STRING) {
    text = AsString(value)->text;
  } else {
    // Only text made here is freed at the end; a string's text still belongs to its value.
    printed = ObjectToText(value, -1, -1, -1);
    text = printed;
  }
  if (text) {
    const TextStyle style = MakeTextStyle(MENU_LABEL_STYLE, uint32_t(width - 2),
                                          DesktopThemeColour(DRAWMENU_LABEL_COLOUR), GetThemeColor(), LABEL_LIMIT);
    DrawText(screen, text, x + 1, top + 3, style.attributes, style.colours);
  }
  MemFree(printed);
}

}  // namespace

CalcValue* RunDrawMenuCommand(CalcValue** args, int32_t count) {
  CalcValue** labels = args;
  int32_t labelCount = count < 0 ? 0 : count;
  // A list is unpacked only when it is the sole argument; beside others it is printed as one
  // label.
  if (labelCount == 1 && args[0] && ValueTypeOf(args[0]) == VALUE_LIST) {
    labels = AsList(args[0])->items;
    labelCount = AsList(args[0])->itemCount;
  }
  CDesktop* screen = gDesktop;
  if (screen) {
    // Without its children the desktop's drawing is not clipped by any window over it.
    const GraphicChildren children = DetachGraphicChildren(screen);
    const Cmenu* bar = MenuBar();
    const int32_t top = bar ? bar->Top() : screen->Height() - MENU_BAR_HEIGHT;
    for (int32_t k = 0; k < MENU_KEY_COUNT; ++k) {
      const int32_t x = MENU_KEY_PITCH * k;
      // The last key takes all the width left after the earlier pitches, so the row ends at the
      // screen's edge.
      const int32_t w = k < MENU_KEY_COUNT - 1 ? MENU_KEY_WIDTH : screen->Width() - MENU_KEY_PITCH * k;
      screen->DrawVLine(x + w, top, top + MENU_BAR_HEIGHT - 1, DesktopThemeColour(DRAWMENU_LABEL_COLOUR));
      DrawSoftKeyFace(screen, x, top, w, GetAccentColour(MenuBar()));
      // Keys beyond the labels get a blank face, and labels beyond the last key are ignored.
      if (k < labelCount) DrawLabel(screen, labels[k], x, top, w);
    }
    // The detached children must be put back before returning, so no early exit belongs between
    // the two calls.
    AttachGraphicChildren(screen, children);
  }
  return SharedSmallInteger(1);
}
