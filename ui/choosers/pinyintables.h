// The pinyin readings of the character chooser: one entry per syllable and tone, in order of the
// key (the syllable and its tone digit 1-5), and one entry per syllable with its first reading and
// its tones. Made at build time from the Unicode data's readings.
#pragma once

#include <cstdint>

#include "ui/choosers/pinyintables_counts.h"  // generated

struct PinyinReading {
  const char16_t* key;         // "a1", "ai4", "zheng3"
  const char16_t* characters;  // the characters read so
};

struct PinyinSyllable {
  uint16_t firstReading;  // index of its first entry in PINYIN_READINGS
  uint8_t tones;          // bit t − 1: tone t exists
};

constexpr int32_t PINYIN_READING_COUNT = PINYIN_READING_COUNT_BUILT;
constexpr int32_t PINYIN_SYLLABLE_COUNT = PINYIN_SYLLABLE_COUNT_BUILT;
extern const PinyinReading PINYIN_READINGS[PINYIN_READING_COUNT];
extern const PinyinSyllable PINYIN_SYLLABLES[PINYIN_SYLLABLE_COUNT];

// The reading of the syllable with tone 1-5, or −1 when the syllable lacks that tone.
int32_t PinyinReadingOf(int32_t syllable, int32_t tone);
// The syllable's text (its first reading's key without the digit) into out (16 units).
void PinyinSyllableText(int32_t syllable, char16_t* out);
// The first syllable that starts with the text (case ignored), else the one after which it would
// stand; −1 for an empty text.
int32_t PinyinSyllableStarting(const char16_t* text);
