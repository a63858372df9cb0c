/*
 * Finds pinyin readings by syllable and tone, and syllables by typed text. The searches rely on
 * the tables' order: a syllable's readings stand together from firstReading on.
 */
#include "ui/choosers/pinyintables.h"

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// The key's units before its tone digit.
int32_t SyllableLength(const char16_t* key) {
  int32_t n = 0;
  while (key[n] && !(key[n] >= u'1' && key[n] <= u'5')) ++n;
  return n;
}

}  // namespace

int32_t PinyinReadingOf(int32_t syllable, int32_t tone) {
  if (syllable < 0 || syllable >= PINYIN_SYLLABLE_COUNT || tone < 1 || tone > 5) return -1;
  const PinyinSyllable& s = PINYIN_SYLLABLES[syllable];
  // This test keeps the scan below within the syllable's own readings. Tones 1 and 3 are stored as
  // binary 101, so a request for tone 2 ends here instead of finding a later syllable's tone 2.
  if (!(s.tones & (1u << (tone - 1)))) return -1;
  for (int32_t r = s.firstReading; r < PINYIN_READING_COUNT; ++r) {
    const char16_t* key = PINYIN_READINGS[r].key;
    const int32_t n = SyllableLength(key);
    if (key[n] == char16_t(u'0' + tone)) return r;
  }
  return -1;
}

void PinyinSyllableText(int32_t syllable, char16_t* out) {
  out[0] = 0;
  if (syllable < 0 || syllable >= PINYIN_SYLLABLE_COUNT) return;
  const char16_t* key = PINYIN_READINGS[PINYIN_SYLLABLES[syllable].firstReading].key;
  const int32_t n = SyllableLength(key);
  int32_t i = 0;
  for (; i < n && i < 15; ++i) out[i] = key[i];
  out[i] = 0;
}

// Among "a", "ai" and "an", the text "am" passes "a", which ends too soon, and "ai", then stops at
// "an", since n sorts after m.
int32_t PinyinSyllableStarting(const char16_t* text) {
  if (!text || !text[0]) return -1;
  for (int32_t s = 0; s < PINYIN_SYLLABLE_COUNT; ++s) {
    char16_t name[16];
    PinyinSyllableText(s, name);
    int32_t i = 0;
    while (text[i] && name[i] && Lower(text[i]) == name[i]) ++i;
    if (!text[i]) return s;                         // the syllable starts with the text
    if (name[i] && name[i] > Lower(text[i])) return s;  // the text would stand before it
  }
  return PINYIN_SYLLABLE_COUNT - 1;
}
