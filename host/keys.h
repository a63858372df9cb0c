// Key names of the script player and the window, and the OS key codes they send.
#pragma once

#include <cstdint>
#include <string>

namespace devicefw_host {

constexpr int KEY_COUNT = 51;

// OS key code → calculator key number, −1 when the code names no key.
int KeyNumberOfOsCode(uint32_t osCode);
// The OS key code that reports key number k (0-50), 0 when none.
uint16_t OsCodeOfKey(int key);
// A key name (ENTER, ESC, ON, SHIFT, ALPHA, UP, ...; letter case ignored) or a key number 0-50;
// −1 when it is neither.
int ParseKey(const std::string& text);
// "ENTER=30 ESC=4 ..." for the help text.
std::string KeyNameList();

}  // namespace devicefw_host
