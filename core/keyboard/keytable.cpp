// The system's key legend: the one table of what each key types. Where the texts come from:
// - the digits are the keypad block that the choosers' shortcuts read: 7 8 9 on keys 32-34,
//   4 5 6 on 37-39, 1 2 3 on 42-44 and 0 on 47, the key that starts the block's fourth row;
// - 48 is the decimal mark and 29 the list separator, both from the number format (KeyLabelText);
// - 45 types "-", 50 "+", 40 "*" and 27 the negation sign, operators of the command table;
// - the letters are the alpha planes of the keys whose OS key codes are the letters' character
//   codes (A-E on 14-18, F-O on 20-29, P-T on 31-35, U-X on 37-40, Y-Z on 42-43), capitals in
//   the alpha plane and small letters in the other case; 49 types the space (OS code 32);
// - the system's own (marked "own" below): 35 types "/", the PC keyboard's divide key; the row
//   above the letters F-L and N holds the power and the functions: 20 "^", 21-23 SIN, COS, TAN,
//   24 LN, 25 LOG, 26 "²" ("√" shifted), and 28 the parentheses, "(" plain and ")" shifted. 31 is
//   the exponent key ("ᴇ"). Every other character of the language is the shifted or alpha text
//   of a key that has no text of its own in that plane, so that each takes at most two presses
//   (Shift or Alpha, then the key): the braces on shifted 8 and ÷, the brackets on shifted 5 and
//   ×, the quote, "=" and "_" on shifted 2, 3 and −, ":" and ▶ on shifted . and +, "!" on shifted
//   ^, "|" on shifted negation, ";" on the shifted list separator, Ans on shifted Enter, the
//   imaginary unit on shifted ᴇ (the constant i) and π on shifted Abc; the angle marks ° ′ ″ on
//   the shifted angle functions SIN, COS and TAN, the constant e on shifted LN (its base), ∞ on
//   shifted LOG, "#" on alpha Esc (a code that types its alpha text); the relations < > ≠ ≤ ≥ on
//   alpha 3, −, 0, space and +. The shifted planes have no room left for the inverse functions:
//   ASIN, ACOS, ATAN, EXP and ALOG are the other case (Shift, Alpha, then the key) of 3, −, 0,
//   space and +.
//   A text of two or more capitals names a function of the command table and types as one: its
//   name + "()", the cursor inside.
// Keys that act instead of typing (the views, menus and settings of the unhandled-key filter, the
// navigation and modifier keys, Shift+space which opens the character chooser) type nothing here;
// every other plane that KEY_ROWS leaves null types nothing on purpose. The user names are "K_", "KS_", "KA_" and "KSA_" + the key's name, for
// the keys that have a name.
#include "core/keyboard/keytable.h"

#include <array>
#include <string>

#include "core/stringutil.h"

namespace {

constexpr int32_t KEY_DECIMAL_MARK = 48;
constexpr int32_t KEY_LIST_SEPARATOR = 29;

struct KeyRow {
  const char16_t* name;     // for the user names
  const char16_t* plain;    // plane 0
  const char16_t* shifted;  // plane 1
  char16_t letter;          // planes 2 and 3: capital, then small; 0 = none
  const char16_t* alpha;    // plane 2 of a key without a letter
  const char16_t* other;    // plane 3 of a key without a letter
};

constexpr KeyRow KEY_ROWS[51] = {
    /* 0 Apps */ {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    /* 1 Symb */ {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    /* 2 */ {u"Up", nullptr, nullptr, 0, nullptr, nullptr},
    /* 3 */ {u"Help", nullptr, nullptr, 0, nullptr, nullptr},
    /* 4 */ {u"Esc", nullptr, nullptr, 0, u"#", nullptr},  // own: # alpha
    /* 5 */ {u"Home", nullptr, nullptr, 0, nullptr, nullptr},
    /* 6 Plot */ {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    /* 7 */ {u"Left", nullptr, nullptr, 0, nullptr, nullptr},
    /* 8 */ {u"Right", nullptr, nullptr, 0, nullptr, nullptr},
    /* 9 */ {u"View", nullptr, nullptr, 0, nullptr, nullptr},
    /* 10 */ {u"Cas", nullptr, nullptr, 0, nullptr, nullptr},
    /* 11 Num */ {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    /* 12 */ {u"Down", nullptr, nullptr, 0, nullptr, nullptr},
    /* 13 */ {u"Menu", nullptr, nullptr, 0, nullptr, nullptr},
    /* 14 */ {u"Vars", nullptr, nullptr, u'A', nullptr, nullptr},
    /* 15 */ {u"Math", nullptr, nullptr, u'B', nullptr, nullptr},
    /* 16 */ {u"Templ", nullptr, nullptr, u'C', nullptr, nullptr},
    /* 17 x-t-θ-n */ {nullptr, u"X", nullptr, u'D', nullptr, nullptr},  // own: the variable of the function app
    /* 18 */ {u"Abc", nullptr, u"\u03C0", u'E', nullptr, nullptr},    // own: π shifted
    /* 19 */ {u"Bksp", nullptr, nullptr, 0, nullptr, nullptr},
    /* 20 */ {nullptr, u"^", u"!", u'F', nullptr, nullptr},     // own: ! shifted
    /* 21 */ {nullptr, u"SIN", u"\u00B0", u'G', nullptr, nullptr},  // own: the angle marks shifted
    /* 22 */ {nullptr, u"COS", u"\u2032", u'H', nullptr, nullptr},
    /* 23 */ {nullptr, u"TAN", u"\u2033", u'I', nullptr, nullptr},
    /* 24 */ {nullptr, u"LN", u"e", u'J', nullptr, nullptr},          // own: the constant e shifted
    /* 25 */ {nullptr, u"LOG", u"\u221E", u'K', nullptr, nullptr},    // own: ∞ shifted
    /* 26 */ {nullptr, u"\u00B2", u"\u221A", u'L', nullptr, nullptr},
    /* 27 */ {u"Neg", u"\u2212", u"|", u'M', nullptr, nullptr},   // own: | shifted
    /* 28 */ {nullptr, u"(", u")", u'N', nullptr, nullptr},
    /* 29 */ {u"Comma", nullptr, u";", u'O', nullptr, nullptr},  // plain: the list separator; own: ; shifted
    /* 30 */ {u"Enter", nullptr, u"Ans", 0, nullptr, nullptr},   // own: Ans shifted
    /* 31 */ {nullptr, u"\u1D07", u"\uE003", u'P', nullptr, nullptr},  // own: ᴇ, the imaginary unit shifted
    /* 32 */ {u"7", u"7", nullptr, u'Q', nullptr, nullptr},
    /* 33 */ {u"8", u"8", u"{", u'R', nullptr, nullptr},         // own
    /* 34 */ {u"9", u"9", nullptr, u'S', nullptr, nullptr},
    /* 35 */ {nullptr, u"/", u"}", u'T', nullptr, nullptr},      // own
    /* 36 Alpha */ {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    /* 37 */ {u"4", u"4", nullptr, u'U', nullptr, nullptr},
    /* 38 */ {u"5", u"5", u"[", u'V', nullptr, nullptr},         // own
    /* 39 */ {u"6", u"6", nullptr, u'W', nullptr, nullptr},
    /* 40 */ {u"Mul", u"*", u"]", u'X', nullptr, nullptr},       // own
    /* 41 Shift */ {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
    /* 42 */ {u"1", u"1", nullptr, u'Y', nullptr, nullptr},
    /* 43 */ {u"2", u"2", u"\"", u'Z', nullptr, nullptr},        // own
    /* 44 */ {u"3", u"3", u"=", 0, u"<", u"ASIN"},               // own
    /* 45 */ {u"Minus", u"-", u"_", 0, u">", u"ACOS"},           // own
    /* 46 */ {u"On", nullptr, nullptr, 0, nullptr, nullptr},
    /* 47 */ {u"0", u"0", nullptr, 0, u"\u2260", u"ATAN"},       // own
    /* 48 */ {nullptr, nullptr, u":", 0, nullptr, nullptr},  // plain, alpha and other case: the decimal mark; own: : shifted
    /* 49 */ {nullptr, u" ", nullptr, 0, u"\u2264", u"EXP"},    // own; shifted: the character chooser
    /* 50 */ {u"Plus", u"+", u"\u25B6", 0, u"\u2265", u"ALOG"},   // own
};

bool IsFunctionName(const char16_t* text) {
  if (!text || !text[0] || !text[1]) return false;
  for (const char16_t* c = text; *c; ++c)
    if (*c < u'A' || *c > u'Z') return false;
  return true;
}

constexpr const char16_t* USER_PREFIX[KEY_TABLE_PLANES] = {u"K_", u"KS_", u"KA_", u"KSA_"};

struct BuiltTable {
  std::array<KeyLegend, KEY_TABLE_SIZE> entries{};
  std::array<std::u16string, KEY_TABLE_SIZE> userNames;
  std::array<std::array<char16_t, 2>, KEY_TABLE_SIZE> letters{};

  BuiltTable() {
    for (int key = 0; key < 51; ++key) {
      const KeyRow& row = KEY_ROWS[key];
      for (int plane = 0; plane < KEY_TABLE_PLANES; ++plane) {
        int i = key * KEY_TABLE_PLANES + plane;
        KeyLegend& e = entries[i];
        if (plane == 0) e.text = row.plain;
        if (plane == 1) e.text = row.shifted;
        if (plane >= 2 && row.letter) {
          letters[i][0] = plane == 2 ? row.letter : char16_t(row.letter - u'A' + u'a');
          e.text = letters[i].data();
        } else if (plane >= 2) {
          e.text = plane == 2 ? row.alpha : row.other;
        }
        if (IsFunctionName(e.text)) e.flags |= KEY_FUNCTION;
        if (row.name) {
          userNames[i] = std::u16string(USER_PREFIX[plane]) + row.name;
          e.userName = userNames[i].c_str();
        }
      }
    }
  }
};

const BuiltTable& Table() {
  static const BuiltTable table;
  return table;
}

}  // namespace

const KeyLegend* KeyTableEntry(int32_t code) {
  if (code < 0 || code > KEY_CODE_LAST_TABLED) return nullptr;
  return &Table().entries[(code % 51) * KEY_TABLE_PLANES + code / 51];
}

const char16_t* KeyLabelText(const KeyLegend* entry, int32_t code) {
  if (code == KEY_DECIMAL_MARK || code == KEY_DECIMAL_MARK + 102 || code == KEY_DECIMAL_MARK + 153)
    return DecimalMarkText(0);
  if (code == KEY_LIST_SEPARATOR) return ListSeparatorText(0);
  return entry ? entry->text : nullptr;
}
