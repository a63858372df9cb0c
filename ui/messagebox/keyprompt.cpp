/*
 * Shows a message box whose key hook takes the next key, closes the box and types a template for
 * that key into the window that regains the focus.
 */
#include "ui/messagebox/keyprompt.h"

#include <iterator>

#include "core/entry/typetext.h"
#include "core/keyboard/userkeys.h"
#include "core/stringutil.h"
#include "ui/services/uilinks.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"

namespace {

constexpr uint32_t TEXT_PRESS_ANY_KEY = 1023;
constexpr int32_t NAME_UNITS = 24;
// Back from the end over "\nEND;", onto the empty line.
constexpr int16_t CARET_ON_BODY_LINE = -5;

int32_t KeyPromptHook(Cwindow* window, WindowEvent* event, int32_t phase) {
  // CMessageBox::OnKey calls the hook with phase 0.
  if (phase != 0 || !event) return 0;
  const int32_t code = EventKeyCode(*event);
  // Closing deletes the window, so the code is read first, and it returns the focus to the window
  // that TypeTextIntoFocus will write to.
  CMessageBox::Close(static_cast<CMessageBox*>(window), MESSAGE_CANCEL);
  char16_t nameBuffer[NAME_UNITS];
  const char16_t* name = UserKeyName(code, nameBuffer, NAME_UNITS);
  if (!name || !*name) {
    FlashUiError();
    return 1;
  }
  char16_t text[NAME_UNITS + 32];
  WideCopyN(text, u"KEY ", std::size(text));
  WideAppendN(text, name, std::size(text));
  WideAppendN(text, u"()\nBEGIN\n\nEND;", std::size(text));
  TypeTextIntoFocus(text, 0, CARET_ON_BODY_LINE);
  return 1;
}

}  // namespace

CMessageBox* AskKeyForTemplate() {
  CMessageBox* box = ShowMessageBox(TEXT_PRESS_ANY_KEY, nullptr, nullptr, 0);
  if (!box) return nullptr;
  static const SoftKeySet NO_KEYS;
  SetSoftKeys(&NO_KEYS);
  // The hook runs before the box's own key handling.
  box->keyHook = KeyPromptHook;
  return box;
}
