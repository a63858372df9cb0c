// The core's language choice as a centred list chooser of the seven languages.
#pragma once

class CChoose2;

// Opens the chooser with the entry at position highlighted (the core's openLanguageChooser).
CChoose2* OpenLanguageChooser(unsigned position);
// Installs OpenLanguageChooser as the core's link.
void InstallLanguageChooserLink();
