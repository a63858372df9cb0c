// The toolbox's soft-key set: key 4 is the value toggle, which works while menus are open; the
// constants picks read the flag it flips (the value, with its unit while the flag is set).
#pragma once

struct SoftKeySet;

const SoftKeySet* ToolboxKeySet();
