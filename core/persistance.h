// The settings files: "settings" (language, calculator name, theme; 84 bytes with a CRC), the
// record framing of "calc.settings" and the matrix image check of the M0-M9 files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/persistentblock.h"

// ---- CRC ----
// The system's own start value: the same for writing and reading "settings" and for the text cache.
constexpr uint32_t CRC32_START = 0x2C6E3A91;
// Reflected CRC-32 (table of 0xEDB88320) from CRC32_START, no final inversion. Alias ByteChecksum.
uint32_t Crc32(const void* bytes, size_t length);

// ---- "settings" ----
constexpr size_t SYSTEM_SETTINGS_BYTES = 84;
constexpr uint32_t SYSTEM_SETTINGS_VERSION = 2;
constexpr uint32_t LANGUAGE_FIRST = 1, LANGUAGE_LAST = 7, LANGUAGE_DEFAULT = 1;
constexpr uint32_t ACCENT_DEFAULT = 4;

struct SystemSettings {
  uint32_t language;                     // 1-7
  char16_t name[CALCULATOR_NAME_UNITS];  // at most 31 units, zero after the terminator
  uint32_t theme;                        // 0 light, 1 dark
  uint32_t accent;                       // 0-5
};

// The 84 bytes: CRC of bytes 4-83 at 0, version 2, language, name (units after the terminator
// zero), theme bit, accent.
void EncodeSystemSettings(const SystemSettings& settings, uint8_t out[SYSTEM_SETTINGS_BYTES]);
// False for fewer than 84 bytes, another version or a CRC that does not match. A language or
// accent out of range takes its default; the name is cut to 31 units.
bool DecodeSystemSettings(const uint8_t* bytes, size_t size, SystemSettings* out);

SystemSettings SystemSettingsFromBlock(const PersistentBlock& block);
// Language, name, theme bit and accent into the block; the theme's eight colours, then the
// accent's three shades over colours 4, 5 and 3. The language becomes the current one.
void ApplySystemSettings(const SystemSettings& settings, PersistentBlock* block);
// The three accent colours (theme colours 4, 5 and 3) from the shade 0-5 of the block's theme.
void ApplyShadeColours(PersistentBlock* block, uint32_t shade);

// Writes "settings" from the block's language, name, theme and accent; 0 when the file cannot
// be written (the old file is kept), else 1.
int WriteSystemSettings(const PersistentBlock& block);
// Reads and applies "settings": 1 when applied. 0 when it was missing or bad: a fresh file was
// written from the block and the language choice is due, with *chooserPosition (when given) the
// current language's place in the chooser's list. Alias LoadSystemSettings.
int ReadSystemSettings(PersistentBlock* block, uint32_t* chooserPosition);

// The language chooser's order: German, English, Spanish, French, Dutch, Portuguese, Chinese.
constexpr uint32_t LANGUAGE_CHOOSER_COUNT = 7;
uint32_t LanguageChooserPosition(uint32_t language);  // 0 for a language not in the list
uint32_t LanguageAtChooserPosition(uint32_t position);  // position bounded to 0-6
