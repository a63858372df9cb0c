// The window system's side of the language's graphics commands, installed at start-up.
#pragma once

// DRAWMENU's body, the drawing targets and the point reader into the language's graphics links.
void InstallGraphicsCommandLinks();
