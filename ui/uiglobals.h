// Every global of the window system in one reset, so that each test starts from a clean state.
#pragma once

// The desktop and display object dropped, the font engine restarted on its built-in faces.
void ResetUiGlobals();
