/*
 * Passes menu key events on to MenuKeyChooser and drops its result, so a refused key still counts
 * as used.
 */
#include "core/keyboard/systemkeymenu.h"

#include "core/calcstate.h"
#include "core/eventloop/windowevent.h"
#include "core/keyboard/menukeys.h"

int32_t OpenSystemKeyMenu(const WindowEvent* event) {
  if (!event || event->type != EVENT_KEY) return 0;
  const int32_t code = EventKeyCode(*event);
  if (!IsMenuKeyCode(code)) return 0;
  MenuKeyChooser(gCalcState, code);
  return 1;
}
