// Key codes as focus actions see them: the physical key behind a code, and the classes of keys by
// which windows decide which keys leave them.
#include <initializer_list>

#include "core/keyboard/keystate.h"
#include "core/keyboard/keytable.h"
#include "ui/display/desktop.h"
#include "ui/services/uilinks.h"

namespace {

constexpr uint32_t NO_KEY_BIT = 64;

bool In(uint8_t code, std::initializer_list<uint8_t> codes) {
  for (uint8_t c : codes)
    if (c == code) return true;
  return false;
}

// A null event reads as code 0, exactly like a key event with that code.
uint8_t Code(const WindowEvent* event) { return event ? EventKeyCode(*event) : 0; }

}  // namespace

// Subtracts the start of the plane that holds the code, so a key has the same bit in every plane:
// 60 lies in the shifted plane and gives 60 − 51 = 9.
uint32_t KeyBitIndex(uint32_t keyCode) {
  // The second letter case repeats like the other planes.
  for (uint32_t plane : {0u, uint32_t(KEY_SHIFTED), uint32_t(KEY_ALPHA_PLANE), uint32_t(KEY_ALPHA_OTHER)})
    if (keyCode >= plane && keyCode < plane + KEY_COUNT) return keyCode - plane;
  return NO_KEY_BIT;
}

int32_t RunKeyAction(const WindowEvent* keyEvent, Cwindow* window, FocusAction action, uintptr_t argument) {
  if (!gDesktop) return 0;
  uint8_t code = Code(keyEvent);
  uint32_t bit = KeyBitIndex(code);
  // Shifting a 64-bit value by 64 is undefined, so a code without a physical key gets an empty
  // mask. Bit 9 gives 0x200.
  uint64_t mask = bit < NO_KEY_BIT ? uint64_t(1) << bit : 0;
  return gDesktop->SetFocusAndRun(window, action, argument, code, mask);
}

// The last three codes are the first three plus 51, the same keys with shift.
int32_t IsAppKey(const WindowEvent* event) { return In(Code(event), {1, 6, 11, 52, 57, 62}) ? 1 : 0; }

int32_t IsDialogNavKey(const WindowEvent* event) {
  return IsAppKey(event) || In(Code(event), {0, 5, 9, 10, 51, 56, 61, 66, 83, 88, 93, 98}) ? 1 : 0;
}

int32_t IsTypingKey(const WindowEvent* event) {
  uint8_t c = Code(event);
  // The two long ranges are one set of keys in both letter planes, 51 apart; the codes left out,
  // 121 and 172, are both key 19.
  if (c == 17 || (c >= 21 && c <= 27) || (c >= 116 && c <= 129 && c != 121) || (c >= 167 && c <= 180 && c != 172))
    return 1;
  // Other codes count as typing only if the installed link returns text for them; without the link
  // the answer is 0.
  const UiLinks& ui = GetUiLinks();
  return ui.keyCharText && ui.keyCharText(c) ? 1 : 0;
}

void InstallKeyCharText() {
  UiLinks ui = GetUiLinks();
  ui.keyCharText = [](uint32_t code) { return KeyLabelText(KeyTableEntry(int32_t(code)), int32_t(code)); };
  InstallUiLinks(ui);
}

int32_t IsFormPassKey(const WindowEvent* event) { return In(Code(event), {14, 15, 64, 65, 85, 90}) ? 1 : 0; }
