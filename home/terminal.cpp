#include "home/terminal.h"

#include "ui/display/desktop.h"

CTerminal::CTerminal(CDesktop* parent) {
  if (!parent) return;
  width_ = parent->Width();
  height_ = parent->Height();
}

CTerminal* BuildTerminal() { return gDesktop ? new CTerminal(gDesktop) : nullptr; }
