// The key prompt of the program editor: "Press any key…", and the pressed key's user-key
// definition template typed into the window beneath.
#pragma once

class CMessageBox;

// The box, with no soft keys; the next key closes it and, when the key has a name, types
// "KEY name()\nBEGIN\n\nEND;" into the focused window with the caret on the empty line, else
// flashes the error icon.
CMessageBox* AskKeyForTemplate();
