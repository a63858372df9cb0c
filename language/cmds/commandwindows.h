// The windows that the input and output commands put up (message box, pop-up chooser) and the
// window coordinates they read, reached through a table that the window system installs at start,
// since the language links none of it. A null entry is a window that is not present.
#pragma once

#include <cstdint>

class Cwindow;

// Told once when the window closes: the message box's answer (non-zero OK) or the chooser's
// picked index (0-based, −1 when cancelled). It may run before the show call returns.
using CommandWindowClosed = void (*)(void* data, int32_t result);

struct CommandWindowServices {
  // A message box with the text, OK or OK and Cancel; 1 when shown.
  int32_t (*showMessageBox)(const char16_t* text, int32_t withCancel, CommandWindowClosed closed,
                            void* data) = nullptr;
  // The centred pop-up chooser with the title and count item texts, initialSelection highlighted
  // (0-based, −1 for none); the texts are copied. 1 when shown.
  int32_t (*showChooser)(const char16_t* title, const char16_t* const* items, int32_t count,
                         int32_t initialSelection, CommandWindowClosed closed, void* data) = nullptr;
  // A point in the window's own coordinates to the screen's (Cwindow::WindowToScreen).
  void (*windowToScreen)(Cwindow* window, int32_t* x, int32_t* y) = nullptr;
};

const CommandWindowServices& GetCommandWindowServices();
void InstallCommandWindowServices(const CommandWindowServices& services);
