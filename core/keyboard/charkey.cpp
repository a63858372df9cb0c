/*
 * Forwards the request to the linked window system, or answers 0 when no chooser is linked.
 */
#include "core/keyboard/charkey.h"

#include "core/eventloop/corelinks.h"

int32_t OpenCharChooser() { return Links().openCharChooser ? Links().openCharChooser() : 0; }
