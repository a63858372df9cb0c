#include "host/keyboardmap.h"

#include <deque>
#include <vector>

#include "core/keyboard/keytable.h"
#include "core/stringutil.h"

namespace devicefw_host {
namespace {

constexpr int SOFT_KEY = -1;

// Characters are taken as typed (whatever the PC's layout), so PC Shift is never the calculator's
// Shift. The digit, operator and letter keys are the calculator's keypad: 7 8 9 on 32-34, 4 5 6
// on 37-39, 1 2 3 on 42-44, 0 on 47, the decimal mark 48, × 40, − 45, + 50; ÷ is the key above
// × in that column (35) and the space the key whose OS code is the space character (49). Each
// letter is the alpha plane of the key whose OS code is that letter's character code.
constexpr KeyboardMapEntry kMap[] = {
    {"0", 0, U'0', 47, 0, "0"},
    {"1", 0, U'1', 42, 0, "1"},
    {"2", 0, U'2', 43, 0, "2"},
    {"3", 0, U'3', 44, 0, "3"},
    {"4", 0, U'4', 37, 0, "4"},
    {"5", 0, U'5', 38, 0, "5"},
    {"6", 0, U'6', 39, 0, "6"},
    {"7", 0, U'7', 32, 0, "7"},
    {"8", 0, U'8', 33, 0, "8"},
    {"9", 0, U'9', 34, 0, "9"},
    {".", 0, U'.', 48, 0, "decimal mark"},
    {",", 0, U',', 29, 0, "list separator"},
    {"+", 0, U'+', 50, 0, "plus"},
    {"-", 0, U'-', 45, 0, "minus"},
    {"*", 0, U'*', 40, 0, "multiply"},
    {"/", 0, U'/', 35, 0, "divide"},
    {"space", 0, U' ', 49, 0, "space"},
    {"^", 0, U'^', 20, 0, "power"},
    {"(", 0, U'(', 28, 0, "parentheses"},
    {"A", 0, U'A', 14, 0, "A"},
    {"B", 0, U'B', 15, 0, "B"},
    {"C", 0, U'C', 16, 0, "C"},
    {"D", 0, U'D', 17, 0, "D"},
    {"E", 0, U'E', 18, 0, "E"},
    {"F", 0, U'F', 20, 0, "F"},
    {"G", 0, U'G', 21, 0, "G"},
    {"H", 0, U'H', 22, 0, "H"},
    {"I", 0, U'I', 23, 0, "I"},
    {"J", 0, U'J', 24, 0, "J"},
    {"K", 0, U'K', 25, 0, "K"},
    {"L", 0, U'L', 26, 0, "L"},
    {"M", 0, U'M', 27, 0, "M"},
    {"N", 0, U'N', 28, 0, "N"},
    {"O", 0, U'O', 29, 0, "O"},
    {"P", 0, U'P', 31, 0, "P"},
    {"Q", 0, U'Q', 32, 0, "Q"},
    {"R", 0, U'R', 33, 0, "R"},
    {"S", 0, U'S', 34, 0, "S"},
    {"T", 0, U'T', 35, 0, "T"},
    {"U", 0, U'U', 37, 0, "U"},
    {"V", 0, U'V', 38, 0, "V"},
    {"W", 0, U'W', 39, 0, "W"},
    {"X", 0, U'X', 40, 0, "X"},
    {"Y", 0, U'Y', 42, 0, "Y"},
    {"Z", 0, U'Z', 43, 0, "Z"},
    {"Enter", SDLK_RETURN, 0, 30, 0, "Enter"},
    {"keypad Enter", SDLK_KP_ENTER, 0, 30, 0, "Enter"},
    {"Backspace", SDLK_BACKSPACE, 0, 19, 0, "DEL"},
    {"Delete", SDLK_DELETE, 0, 19, 0, "DEL"},
    {"Up", SDLK_UP, 0, 2, 0, "Up"},
    {"Down", SDLK_DOWN, 0, 12, 0, "Down"},
    {"Left", SDLK_LEFT, 0, 7, 0, "Left"},
    {"Right", SDLK_RIGHT, 0, 8, 0, "Right"},
    {"Esc", SDLK_ESCAPE, 0, 4, 0, "Esc"},
    {"Home", SDLK_HOME, 0, 5, 0, "Home"},
    {"F1", SDLK_F1, 0, SOFT_KEY, 0, "soft key 1"},
    {"F2", SDLK_F2, 0, SOFT_KEY, 1, "soft key 2"},
    {"F3", SDLK_F3, 0, SOFT_KEY, 2, "soft key 3"},
    {"F4", SDLK_F4, 0, SOFT_KEY, 3, "soft key 4"},
    {"F5", SDLK_F5, 0, SOFT_KEY, 4, "soft key 5"},
    {"F6", SDLK_F6, 0, SOFT_KEY, 5, "soft key 6"},
    {"F7", SDLK_F7, 0, 0, 0, "Apps"},
    {"F8", SDLK_F8, 0, 13, 0, "Menu"},
    {"F9", SDLK_F9, 0, 3, 0, "Help"},
    {"F10", SDLK_F10, 0, 41, 0, "Shift"},
    {"F11", SDLK_F11, 0, 36, 0, "Alpha"},
    {"F12", SDLK_F12, 0, 46, 0, "ON"},
};

// The calculator keys that type no PC character: Ctrl and a letter that names them (√ is the
// shifted x² key, as on the calculator).
constexpr KeyboardMapEntry kCtrlMap[] = {
    {"Ctrl+S", SDLK_s, 0, 21, 0, "SIN", true},
    {"Ctrl+C", SDLK_c, 0, 22, 0, "COS", true},
    {"Ctrl+T", SDLK_t, 0, 23, 0, "TAN", true},
    {"Ctrl+L", SDLK_l, 0, 24, 0, "LN", true},
    {"Ctrl+G", SDLK_g, 0, 25, 0, "LOG", true},
    {"Ctrl+2", SDLK_2, 0, 26, 0, "x\u00B2", true},
    {"Ctrl+R", SDLK_r, 0, 26, 0, "\u221A: Shift, then x\u00B2", true, PlaneKeys::Shift},
    {"Ctrl+N", SDLK_n, 0, 27, 0, "negation", true},
    {"Ctrl+J", SDLK_j, 0, 31, 0, "EEX, the exponent mark", true},
    {"Ctrl+I", SDLK_i, 0, 31, 0, "the imaginary unit: Shift, then EEX", true, PlaneKeys::Shift},
    {"Ctrl+Y", SDLK_y, 0, 1, 0, "Symb", true},
    {"Ctrl+P", SDLK_p, 0, 6, 0, "Plot", true},
    {"Ctrl+U", SDLK_u, 0, 11, 0, "Num", true},
    {"Ctrl+W", SDLK_w, 0, 9, 0, "Views", true},
    {"Ctrl+K", SDLK_k, 0, 10, 0, "CAS", true},
    {"Ctrl+V", SDLK_v, 0, 14, 0, "Vars", true},
    {"Ctrl+M", SDLK_m, 0, 15, 0, "Math (Toolbox)", true},
    {"Ctrl+E", SDLK_e, 0, 16, 0, "templates", true},
    {"Ctrl+X", SDLK_x, 0, 17, 0, "x-t-\u03B8-n", true},
    {"Ctrl+B", SDLK_b, 0, 18, 0, "Abc", true},
    {"Ctrl+H", SDLK_h, 0, 49, 0, "the character chooser: Shift, then space", true, PlaneKeys::Shift},
};

// Codes whose text follows the number format; the table above maps the PC's "." and "," to them.
bool FollowsTheNumberFormat(int code) { return code == 48 || code == 150 || code == 201 || code == 29; }
// Characters of the system's own font that no PC keyboard has (the imaginary unit).
bool IsPrivateUse(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

// Every single character the key table types with Shift, Alpha or both (the letters excepted:
// the table above maps them), as entries of this map; built once.
const std::vector<KeyboardMapEntry>& TableCharacters() {
  static const std::vector<KeyboardMapEntry> entries = [] {
    static std::deque<std::string> texts;  // the entries' help texts
    std::vector<KeyboardMapEntry> out;
    const struct {
      PlaneKeys plane;
      int offset;
      const char* how;
    } planes[] = {{PlaneKeys::Shift, 51, "Shift, then the key"},
                  {PlaneKeys::Alpha, 102, "Alpha, then the key"},
                  {PlaneKeys::ShiftAlpha, 153, "Shift, Alpha, then the key"}};
    for (const auto& p : planes)
      for (int key = 0; key < 51; ++key) {
        const int code = key + p.offset;
        const KeyLegend* entry = KeyTableEntry(code);
        const char16_t* text = KeyLabelText(entry, code);
        if (!text || !text[0] || text[1] || (entry->flags & KEY_FUNCTION) || FollowsTheNumberFormat(code)) continue;
        const char32_t c = text[0];
        if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || IsPrivateUse(c)) continue;
        bool known = false;
        for (const KeyboardMapEntry& e : out) known = known || e.character == c;
        if (known) continue;
        char utf8[8] = {};
        WideToUtf8(text, utf8, 1);
        texts.push_back(utf8);
        const char* pc = texts.back().c_str();
        out.push_back({pc, 0, c, key, 0, p.how, false, p.plane});
      }
    return out;
  }();
  return entries;
}

bool IsCapital(char32_t c) { return c >= U'A' && c <= U'Z'; }

}  // namespace

const KeyboardMapEntry* MapCharacter(char32_t character, PlaneKeys* plane) {
  PlaneKeys p = PlaneKeys::None;
  char32_t letter = character;
  if (IsCapital(character)) {
    p = PlaneKeys::Alpha;
  } else if (character >= U'a' && character <= U'z') {
    p = PlaneKeys::ShiftAlpha;
    letter -= U'a' - U'A';
  }
  for (const KeyboardMapEntry& e : kMap) {
    if (e.character == letter && letter != 0) {
      if (plane) *plane = p;
      return &e;
    }
  }
  for (const KeyboardMapEntry& e : TableCharacters()) {
    if (e.character == character && character != 0) {
      if (plane) *plane = e.plane;
      return &e;
    }
  }
  return nullptr;
}

const KeyboardMapEntry* MapKeycode(SDL_Keycode sym, bool ctrl) {
  if (sym == 0) return nullptr;
  if (ctrl) {
    for (const KeyboardMapEntry& e : kCtrlMap)
      if (e.sym == sym) return &e;
    return nullptr;
  }
  for (const KeyboardMapEntry& e : kMap)
    if (e.sym == sym) return &e;
  return nullptr;
}

std::vector<const KeyboardMapEntry*> AllKeyboardMapEntries() {
  std::vector<const KeyboardMapEntry*> all;
  for (const KeyboardMapEntry& e : kMap) all.push_back(&e);
  for (const KeyboardMapEntry& e : kCtrlMap) all.push_back(&e);
  for (const KeyboardMapEntry& e : TableCharacters()) all.push_back(&e);
  return all;
}

int SoftKeyX(int softKey) { return 53 * softKey + 26; }

std::string KeyboardMapHelp() {
  std::string text;
  auto line = [&](const std::string& pc, const std::string& calc) {
    size_t width = 0;  // in characters: the UTF-8 bytes that start one
    for (unsigned char b : pc) width += (b & 0xC0) != 0x80;
    text += "  " + pc + std::string(width < 13 ? 14 - width : 1, ' ') + calc + "\n";
  };
  std::string capitals;
  for (const KeyboardMapEntry& e : kMap) {
    if (IsCapital(e.character)) {
      capitals += (capitals.empty() ? "" : " ") + std::string(e.pcKey) + "=" + std::to_string(e.key);
      continue;
    }
    if (e.key == SOFT_KEY)
      line(e.pcKey, std::string(e.calculator) + " (a touch on the soft-key bar at x " +
                        std::to_string(SoftKeyX(e.softKey)) + ")");
    else
      line(e.pcKey, std::string(e.calculator) + " (key " + std::to_string(e.key) + ")");
  }
  for (const KeyboardMapEntry& e : kCtrlMap)
    line(e.pcKey, std::string(e.calculator) + " (key " + std::to_string(e.key) + ")");
  for (const KeyboardMapEntry& e : TableCharacters())
    line(e.pcKey, std::string(e.calculator) + " (key " + std::to_string(e.key) + ")");
  line("A-Z", "Alpha, then the letter's key: " + capitals);
  line("a-z", "Shift, Alpha, then the same key (a small letter)");
  return text;
}

}  // namespace devicefw_host
