/*
 * Moves language, calculator name, theme and accent between the persistent block and an 84-byte
 * record guarded by a version and a checksum. Saving goes from block to SystemSettings to bytes to
 * file; loading runs the other way, and decoding brings language and accent into range before they
 * reach the block. When loading fails, the block's present values are written out as a new record
 * and the caller learns where the language chooser starts.
 */
#include "core/persistance.h"

#include <array>

#include "core/currentsettings.h"
#include "core/filestore.h"

namespace {

// Entry n is n after eight shift steps, the low bit deciding whether the polynomial is mixed in.
// For n = 128, seven plain shifts give 1 and the eighth gives 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> CRC_TABLE = MakeCrcTable();

constexpr uint32_t CHOOSER_LANGUAGES[LANGUAGE_CHOOSER_COUNT] = {4, 1, 5, 3, 6, 7, 2};
constexpr const char16_t* SETTINGS_NAME = u"settings";

// Field offsets of "settings".
constexpr size_t SET_CRC = 0, SET_VERSION = 4, SET_LANGUAGE = 8, SET_NAME = 12, SET_THEME = 76, SET_ACCENT = 80;
static_assert(SET_NAME + CALCULATOR_NAME_UNITS * 2 == SET_THEME);
static_assert(SET_ACCENT + 4 == SYSTEM_SETTINGS_BYTES);

void Put32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const uint8_t* in) {
  return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

// At most 31 units up to the terminator; every unit after it zero.
void CopyName(char16_t* dst, const char16_t* src) {
  size_t i = 0;
  // The bound is tested before src[i] is read, so src[31] is never touched and the next loop has
  // at least one unit to zero. Zeroing the whole tail keeps the record and its checksum
  // independent of what stood behind the terminator.
  for (; i < CALCULATOR_NAME_UNITS - 1 && src[i]; ++i) dst[i] = src[i];
  for (; i < CALCULATOR_NAME_UNITS; ++i) dst[i] = 0;
}

}  // namespace

uint32_t Crc32(const void* bytes, size_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  uint32_t reg = CRC32_START;
  for (size_t i = 0; i < length; ++i) reg = CRC_TABLE[(reg ^ p[i]) & 0xFF] ^ (reg >> 8);
  return reg;
}

void EncodeSystemSettings(const SystemSettings& s, uint8_t out[SYSTEM_SETTINGS_BYTES]) {
  Put32(out + SET_VERSION, SYSTEM_SETTINGS_VERSION);
  Put32(out + SET_LANGUAGE, s.language);
  char16_t name[CALCULATOR_NAME_UNITS];
  CopyName(name, s.name);
  for (size_t i = 0; i < CALCULATOR_NAME_UNITS; ++i) {
    out[SET_NAME + 2 * i] = uint8_t(name[i]);
    out[SET_NAME + 2 * i + 1] = uint8_t(name[i] >> 8);
  }
  Put32(out + SET_THEME, s.theme & 1u);
  Put32(out + SET_ACCENT, s.accent);
  // Must come last: the checksum covers bytes 4 to 83, so the other fields have to be in place.
  Put32(out + SET_CRC, Crc32(out + 4, SYSTEM_SETTINGS_BYTES - 4));
}

bool DecodeSystemSettings(const uint8_t* bytes, size_t size, SystemSettings* out) {
  // *out is written only after the size, version and checksum tests pass, so a refused record
  // leaves it as it was.
  if (!bytes || size < SYSTEM_SETTINGS_BYTES) return false;
  if (Get32(bytes + SET_VERSION) != SYSTEM_SETTINGS_VERSION) return false;
  if (Get32(bytes + SET_CRC) != Crc32(bytes + 4, SYSTEM_SETTINGS_BYTES - 4)) return false;
  uint32_t language = Get32(bytes + SET_LANGUAGE);
  out->language = language >= LANGUAGE_FIRST && language <= LANGUAGE_LAST ? language : LANGUAGE_DEFAULT;
  char16_t name[CALCULATOR_NAME_UNITS];
  for (size_t i = 0; i < CALCULATOR_NAME_UNITS; ++i)
    name[i] = char16_t(bytes[SET_NAME + 2 * i] | bytes[SET_NAME + 2 * i + 1] << 8);
  name[CALCULATOR_NAME_UNITS - 1] = 0;  // a name with no terminator is cut at 31 units
  CopyName(out->name, name);
  out->theme = Get32(bytes + SET_THEME) & 1u;
  uint32_t accent = Get32(bytes + SET_ACCENT);
  out->accent = accent < ACCENT_COUNT ? accent : ACCENT_DEFAULT;
  return true;
}

SystemSettings SystemSettingsFromBlock(const PersistentBlock& block) {
  SystemSettings s;
  s.language = uint32_t(block.language);
  char16_t name[CALCULATOR_NAME_UNITS];
  for (size_t i = 0; i < CALCULATOR_NAME_UNITS; ++i) name[i] = block.name[i];
  name[CALCULATOR_NAME_UNITS - 1] = 0;
  CopyName(s.name, name);
  s.theme = BlockTheme(block);
  s.accent = BlockAccent(block);
  return s;
}

void ApplySystemSettings(const SystemSettings& s, PersistentBlock* block) {
  block->language = int32_t(s.language);
  CopyName(block->name, s.name);
  uint32_t theme = s.theme & 1u;
  uint32_t accent = s.accent < ACCENT_COUNT ? s.accent : ACCENT_DEFAULT;
  // Bits 4-7 are kept. Theme 1 with accent 4 gives 1 | 8 = 9 in the low half. The byte must be set
  // before ApplyShadeColours, which reads the theme from it.
  block->themeAccent = uint8_t((block->themeAccent & 0xF0) | theme | accent << 1);
  const uint16_t* colours = ThemeColourTable(theme);
  for (size_t i = 0; i < THEME_COLOUR_COUNT; ++i) block->colours[i] = colours[i];
  // Follows the theme's table, since copying that afterwards would overwrite the shades in colours
  // 3, 4 and 5.
  ApplyShadeColours(block, accent);
  SetCurrentLanguage(s.language);
}

void ApplyShadeColours(PersistentBlock* block, uint32_t shade) {
  const uint32_t theme = BlockTheme(*block);
  block->colours[4] = AccentShade(theme, 0, shade);
  block->colours[5] = AccentShade(theme, 1, shade);
  block->colours[3] = AccentShade(theme, 2, shade);
}

int WriteSystemSettings(const PersistentBlock& block) {
  uint8_t bytes[SYSTEM_SETTINGS_BYTES];
  EncodeSystemSettings(SystemSettingsFromBlock(block), bytes);
  return WriteRecordFile(FILE_SYSTEM, SETTINGS_NAME, bytes, SYSTEM_SETTINGS_BYTES, nullptr, nullptr) == 0 ? 1 : 0;
}

int ReadSystemSettings(PersistentBlock* block, uint32_t* chooserPosition) {
  mirel::Handle h = 0;
  if (FileOpenTyped(FILE_SYSTEM, SETTINGS_NAME, &h, 0)) {
    uint8_t bytes[SYSTEM_SETTINGS_BYTES];
    size_t got = FileRead(h, bytes, SYSTEM_SETTINGS_BYTES);
    FileClose(h);
    SystemSettings s;
    // A short read fails the size test in here and so ends in the same fallback as a missing file.
    if (DecodeSystemSettings(bytes, got, &s)) {
      ApplySystemSettings(s, block);
      return 1;
    }
  }
  // Missing or bad: the current values become the file, and the language is asked for.
  WriteSystemSettings(*block);
  if (chooserPosition) *chooserPosition = LanguageChooserPosition(uint32_t(block->language));
  return 0;
}

uint32_t LanguageChooserPosition(uint32_t language) {
  for (uint32_t i = 0; i < LANGUAGE_CHOOSER_COUNT; ++i)
    if (CHOOSER_LANGUAGES[i] == language) return i;
  return 0;
}

uint32_t LanguageAtChooserPosition(uint32_t position) {
  // A position past the end takes the last entry: 9 becomes 6, which is language 2.
  return CHOOSER_LANGUAGES[position < LANGUAGE_CHOOSER_COUNT ? position : LANGUAGE_CHOOSER_COUNT - 1];
}
