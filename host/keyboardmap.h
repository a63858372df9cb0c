// The PC keyboard of the simulator window as the calculator's keyboard: one table, which
// `devicefw --help` and the README show.
#pragma once

#include <SDL_keycode.h>

#include <string>
#include <vector>

namespace devicefw_host {

// What a PC key or a typed character does on the calculator.
enum class PlaneKeys {
  None,        // the key alone
  Alpha,       // Alpha, then the key: a capital letter
  ShiftAlpha,  // Shift, Alpha, then the key: a small letter
  Shift,       // Shift, then the key: its shifted text
};

struct KeyboardMapEntry {
  const char* pcKey;       // as the help shows it
  SDL_Keycode sym;         // a named PC key (held as long as the PC key is), or 0
  char32_t character;      // a typed character (pressed and released at once), or 0
  int key;                 // calculator key number 0-50, or −1 for a soft key
  int softKey;             // 0-5 for the soft keys: a touch on the soft-key bar
  const char* calculator;  // the calculator key, as the help shows it
  bool ctrl = false;                 // the named PC key with Ctrl held
  PlaneKeys plane = PlaneKeys::None;  // the modifiers pressed before the key
};

// The entry for a typed character (a small letter gives its capital's entry), or null. Besides
// the table's own characters, every single character that the firmware's key table types in the
// shifted or alpha planes is typed through its key.
const KeyboardMapEntry* MapCharacter(char32_t character, PlaneKeys* plane);
// The entry for a named PC key, with or without Ctrl, or null.
const KeyboardMapEntry* MapKeycode(SDL_Keycode sym, bool ctrl = false);
// Every entry of the map: named keys, Ctrl chords and characters.
std::vector<const KeyboardMapEntry*> AllKeyboardMapEntries();
// Where a soft key is touched: the middle of its 53-pixel slot on the bar.
int SoftKeyX(int softKey);
constexpr int SOFT_KEY_BAR_Y = 229;

// The table as text, one line a row, for --help and the README.
std::string KeyboardMapHelp();

}  // namespace devicefw_host
