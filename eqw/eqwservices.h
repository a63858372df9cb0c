// What the equation writer lends the layers below it; called once at start-up (and by tests).
#pragma once

// Fills the number engine's exact-number builders (numbers/eqwnodehooks.h) and gives the menus
// their formula drawing, the full-screen editor's format, and the core the equation lists.
void InstallEqwServices();
