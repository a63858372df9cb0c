// INPUT's form window and the text measure its layout uses, for the language's command windows.
#pragma once

#include <cstdint>

#include "language/cmds/commandwindows.h"

// Who waits for a command window's outcome; told exactly once.
struct CommandWaiter {
  CommandWindowClosed closed = nullptr;
  void* data = nullptr;
  bool told = false;
  void Tell(int32_t result) {
    if (told) return;
    told = true;
    if (closed) closed(data, result);
  }
};

int32_t ShowCommandForm(const char16_t* title, const CommandFormField* fields, int32_t count, int32_t singleField,
                        CommandFieldCommit commit, CommandWindowClosed closed, void* data);
// The width of a text in the dialog font (size 3).
int32_t MeasureDialogText(const char16_t* text);
