/*
 * Nulls a weak reference's handle on a match, keeping its window address.
 */
#include "ui/windows/windowref.h"

void ClearWindowRef(WindowRef* reference, const Cwindow* window) {
  if (reference && reference->handle && reference->window && reference->window == window) reference->handle = nullptr;
}
