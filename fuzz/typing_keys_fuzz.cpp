// The script player's `text STRING`: any UTF-8 string and any start state of the modifiers. Each
// character gets either no keys or keys that, pressed in order, type exactly that character and
// leave shift and alpha as they were.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/keyboard/keystate.h"
#include "core/keyboard/keytable.h"
#include "core/keyboard/typingkeys.h"
#include "core/memory.h"
#include "core/stringutil.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  KeyModifiers start{uint8_t(data[0] & 1), uint8_t(data[0] >> 1 & 1), uint8_t(data[0] >> 2 & 1), uint8_t(data[0] >> 3 & 1)};
  std::string utf8(reinterpret_cast<const char*>(data + 1), size - 1);
  char16_t* text = Utf8ToNewWide(utf8.c_str());
  if (!text) return 0;
  for (const char16_t* c = text; *c; ++c) {
    uint8_t keys[TYPING_KEYS_MOST];
    int32_t n = KeysForCharacter(*c, start, keys);
    Check(n >= 0 && n <= TYPING_KEYS_MOST);
    KeyModifiers m = start;
    int32_t typed = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (keys[i] == KEY_SHIFT) {
        m.shift = !m.shift;
      } else if (keys[i] == KEY_ALPHA) {
        ApplyAlphaKey(&m);
      } else {
        int32_t code = TranslateKey(&m, keys[i], false, false);
        const char16_t* label = KeyLabelText(KeyTableEntry(code), code);
        Check(label && label[0] == *c && label[1] == 0);
        ++typed;
      }
    }
    Check(typed == (n ? 1 : 0));
    Check(m == start);
  }
  MemFree(text);
  return 0;
}
