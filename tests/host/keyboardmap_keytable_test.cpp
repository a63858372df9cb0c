// The PC keyboard map and the firmware's key table agree: a character the map sends as a key
// (with alpha, or shift and alpha) is the text that key code types.
#include <gtest/gtest.h>

#include <string>

#include "core/currentsettings.h"
#include "core/keyboard/keystate.h"
#include "core/keyboard/keytable.h"
#include "host/keyboardmap.h"

namespace {

using namespace devicefw_host;

TEST(KeyboardMapAndKeyTable, EveryMappedCharacterIsWhatItsCodeTypes) {
  SetCurrentNumberFormatWord(0);  // "." and ","
  int mapped = 0;
  for (char32_t c = 0x20; c < 0x7F; ++c) {
    PlaneKeys plane = PlaneKeys::None;
    const KeyboardMapEntry* e = MapCharacter(c, &plane);
    if (!e || e->key < 0) continue;
    int32_t code = e->key + (plane == PlaneKeys::Alpha        ? KEY_ALPHA_PLANE
                             : plane == PlaneKeys::ShiftAlpha ? KEY_ALPHA_OTHER
                             : plane == PlaneKeys::Shift      ? KEY_SHIFTED
                                                              : 0);
    const char16_t* text = KeyLabelText(KeyTableEntry(code), code);
    ASSERT_NE(text, nullptr) << char(c) << " as code " << code;
    EXPECT_EQ(std::u16string(text), std::u16string(1, char16_t(c))) << char(c) << " as code " << code;
    ++mapped;
  }
  // digits, letters, . , + - * / ^ ( ) and the space, and ! " # : ; < = > [ ] _ { | }
  EXPECT_EQ(mapped, 10 + 52 + 10 + 14);
}

}  // namespace
