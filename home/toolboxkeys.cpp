/*
 * Builds the toolbox's soft-key set on the first call and returns that same static object
 * afterwards.
 */
#include "home/toolboxkeys.h"

#include "ui/menubar/softkeys.h"
#include "ui/menus/colourmenus.h"

const SoftKeySet* ToolboxKeySet() {
  static const SoftKeySet keys = [] {
    SoftKeySet s;
    s.keys[VALUE_TOGGLE_KEY_INDEX] = &VALUE_TOGGLE_KEY;
    s.stateMask = VALUE_TOGGLE_STATE_BIT;
    return s;
  }();
  return &keys;
}
