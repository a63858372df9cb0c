// The windows that the input and output commands put up (message box, pop-up chooser) and the
// window coordinates they read, reached through a table that the window system installs at start,
// since the language links none of it. A null entry is a window that is not present.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

class Cwindow;

// Told once when the window closes: the message box's answer (non-zero OK) or the chooser's
// picked index (0-based, −1 when cancelled). It may run before the show call returns.
using CommandWindowClosed = void (*)(void* data, int32_t result);

// INPUT's field kinds by the variable's family.
enum CommandFieldKind : int32_t {
  COMMAND_FIELD_REAL = 0,     // A to Z and θ: a number field
  COMMAND_FIELD_COMPLEX = 1,  // Z0 to Z9
  COMMAND_FIELD_MATRIX = 2,   // M0 to M9
  COMMAND_FIELD_LIST = 3,     // L0 to L9
  COMMAND_FIELD_GENERAL = 4,  // any other variable
};

// Rows of INPUT's form: 8 to a column.
constexpr int32_t COMMAND_FORM_ROWS = 8;

// One field of INPUT's form as the command laid it out; the texts stay the command's.
struct CommandFormField {
  int32_t kind = COMMAND_FIELD_GENERAL;
  const char16_t* label = nullptr;
  const char16_t* help = nullptr;
  const char16_t* text = nullptr;  // what the field shows first (an expression field)
  const char16_t* resetText = nullptr;  // null: no reset value
  uint8_t defaultLabel = 0;
  uint8_t hasReset = 0;
  // A number field's first value and reset value.
  BcdReal real{};
  BcdReal reset{};
  int32_t column = 0, row = 0;
  int32_t x = 0, labelWidth = 0, width = 0;  // pixels: the label's left edge, its width, the whole field's
};

// A field edit committed: (data, field index, typed text or null, the real of a number field or
// null) → null when the field takes it, else the message that refuses it.
using CommandFieldCommit = const char16_t* (*)(void* data, int32_t index, const char16_t* text,
                                               const BcdReal* real);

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
  // The width in pixels of a text in the dialog font (size 3).
  int32_t (*measureText)(const char16_t* text) = nullptr;
  // INPUT's form (ConstructMessageWindow) with its title (null: none) and count fields; each
  // edit and reset is committed through commit; closed is told 1 for accept, 0 for cancel.
  int32_t (*showForm)(const char16_t* title, const CommandFormField* fields, int32_t count, int32_t singleField,
                      CommandFieldCommit commit, CommandWindowClosed closed, void* data) = nullptr;
};

const CommandWindowServices& GetCommandWindowServices();
void InstallCommandWindowServices(const CommandWindowServices& services);
