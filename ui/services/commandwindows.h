// The message box and the pop-up chooser of the language's input commands (MSGBOX, CHOOSE), and
// the window coordinates MOUSE reads.
#pragma once

// Fills the language's command window table.
void InstallCommandWindows();
