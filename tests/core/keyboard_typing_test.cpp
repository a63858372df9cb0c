// The keys that type a character (the script player's `text`): pressed through the queue's hook
// and the filter, they type exactly that character and leave shift and alpha as they were.
#include <set>

#include "core/keyboard/keystate.h"
#include "core/keyboard/keytable.h"
#include "core/keyboard/typingkeys.h"
#include "keyboard_filter_fixture.h"

namespace looptest {
namespace {

std::set<char16_t> TypedCharacters() {
  std::set<char16_t> out;
  for (int32_t code = 0; code <= KEY_CODE_LAST_TABLED; ++code) {
    const KeyLegend* entry = KeyTableEntry(code);
    const char16_t* text = KeyLabelText(entry, code);
    if (text && text[0] && !text[1] && !(entry->flags & KEY_FUNCTION)) out.insert(text[0]);
  }
  return out;
}

TEST_F(FilterTest, EveryTypedCharacterHasKeysFromEveryModifierState) {
  struct Start {
    const char* what;
    KeyModifiers m;
  } starts[] = {
      {"plain", {0, 0, 0, 0}},        {"shift latched", {1, 0, 0, 0}},   {"alpha for one key", {0, 1, 0, 0}},
      {"alpha lock", {0, 1, 1, 0}},   {"lower-case lock", {0, 1, 1, 1}}, {"small letter once", {1, 1, 0, 0}},
  };
  std::set<char16_t> all = TypedCharacters();
  // 10 digits, 52 letters, + - * / − space . , ^ ² √ ( ), the exponent mark, and the 24 signs of
  // the language on shifted and alpha keys: { } [ ] " = : ; ▶ ! _ | π, the imaginary unit, the
  // relations < > ≠ ≤ ≥ and ° ′ ″ ∞ #.
  EXPECT_EQ(all.size(), 100u);
  for (const Start& s : starts) {
    for (char16_t c : all) {
      uint8_t keys[TYPING_KEYS_MOST];
      int32_t n = KeysForCharacter(c, s.m, keys);
      ASSERT_GT(n, 0) << s.what << " " << int(c);
      core->shift = s.m.shift;
      core->alpha = s.m.alpha;
      core->alphaLock = s.m.alphaLock;
      core->lowerCase = s.m.lowerCase;
      texts.clear();
      for (int32_t i = 0; i < n; ++i) Key(keys[i]);
      EXPECT_EQ(texts, std::vector<std::u16string>{std::u16string(1, c)}) << s.what << " " << int(c);
      KeyModifiers after{core->shift, core->alpha, core->alphaLock, core->lowerCase};
      EXPECT_TRUE(after == s.m) << s.what << " " << int(c);
    }
  }
}

TEST_F(FilterTest, ACharacterNoKeyTypesHasNoKeys) {
  uint8_t keys[TYPING_KEYS_MOST];
  for (char16_t c : {u'€', u'§', u'\n', char16_t(0)}) EXPECT_EQ(KeysForCharacter(c, KeyModifiers{}, keys), 0) << int(c);
  // The plain digit is one key; a capital is alpha and its key.
  EXPECT_EQ(KeysForCharacter(u'2', KeyModifiers{}, keys), 1);
  EXPECT_EQ(keys[0], 43);
  ASSERT_EQ(KeysForCharacter(u'A', KeyModifiers{}, keys), 2);
  EXPECT_EQ(keys[0], KEY_ALPHA);
  EXPECT_EQ(keys[1], 14);
}

// Every character of the language's syntax is typed by a key in at most two presses (Shift or
// Alpha, then the key) from the plain keyboard: the constants e, i (the imaginary unit) and π,
// the angle marks, ∞ and "#" as well. Words come whole: Ans from one key.
TEST_F(FilterTest, EveryCharacterOfTheLanguageIsTypedInAtMostTwoPresses) {
  const std::u16string twoPresses = u"{}[]()\"=:;\u25B6\u221A\u00B2^\u2264\u2265\u2260<>!#_|\u00B0\u2032\u2033\u221E"
                                    u"\u03C0e\uE003\u1D07,. 0123456789+-*/\u2212ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  uint8_t keys[TYPING_KEYS_MOST];
  for (char16_t c : twoPresses) {
    int32_t n = KeysForCharacter(c, KeyModifiers{}, keys);
    EXPECT_GT(n, 0) << int(c);
    EXPECT_LE(n, 2) << int(c);
  }
  bool ans = false;
  for (int32_t code = 0; code <= KEY_CODE_LAST_TABLED; ++code) {
    const char16_t* text = KeyLabelText(KeyTableEntry(code), code);
    ans = ans || (text && std::u16string(text) == u"Ans" && code / KEY_SHIFTED <= 1);
  }
  EXPECT_TRUE(ans);
}

}  // namespace
}  // namespace looptest
