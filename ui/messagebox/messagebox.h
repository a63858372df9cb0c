// Message boxes as far as start-up needs them: the text of a box goes to the debug output until
// the message box window exists.
#pragma once

// ShowTextMessageBox with no close callback and OK only.
void ShowStartupMessage(const char16_t* text);
