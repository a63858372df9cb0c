// The menu keys as any editing window offers them: Vars, Toolbox, the math templates and their
// shifted menus (paste, templates, units, special characters, relations).
#pragma once

#include <cstdint>

struct WindowEvent;

// A key event of one of the eight menu keys: its menu or chooser opened (or refused with the
// icon) → 1; any other event → 0.
int32_t OpenSystemKeyMenu(const WindowEvent* event);
