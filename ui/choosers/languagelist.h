// The core's language choice as a centred list chooser of the seven languages.
#pragma once

class CChoose2;

// Opens the chooser in a message window with the entry at position highlighted (the core's
// openLanguageChooser); the window closes with the chooser.
CChoose2* OpenLanguageChooser(unsigned position);
// Installs OpenLanguageChooser as the core's link.
void InstallLanguageChooserLink();
