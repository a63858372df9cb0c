/*
 * Turns an error code or value into printed text and shows it with the error icon; ShowValueError
 * owns that text and frees it after the box call.
 */
#include "home/homeerrorbox.h"

#include "core/memory.h"
#include "language/printer/printer.h"
#include "numbers/errorobject.h"
#include "ui/gfx/imageset.h"
#include "ui/messagebox/messagebox.h"

namespace HomeScreen {

void ShowErrorText(const char16_t* text) { CMessageBox::ShowText(text ? text : u"", &IMAGE_ERROR_ICON, nullptr, 0); }

void ShowValueError(const CalcValue* value) {
  char16_t* text = value ? ObjectToText(value, -1, -1, -1) : nullptr;
  ShowErrorText(text);
  MemFree(text);
}

void ShowErrorCode(uint8_t code) { ShowValueError(ErrorConstant(code)); }

}  // namespace HomeScreen
