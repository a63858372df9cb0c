/*
 * Converts the persistent block to and from its fixed 1720-byte image, supplies its defaults and
 * looks up theme and accent colours. Encoding and decoding go field by field at explicit offsets,
 * so the image depends on neither struct padding nor the processor's byte order. Both walk the
 * same offsets and have to be changed together. The colour tables are constant; the block carries
 * its own eight colours, where accent shades can stand in place of the theme's.
 */
#include "core/persistentblock.h"

#include <cstring>

namespace {

// These tie the offset constants to the literal offsets in the two conversions, so a changed count
// stops the build: 56 + 10 * 16 = 216, 216 + 27 * 8 = 432, 1512 + 32 * 2 = 1576, 34 + 8 * 2 = 50.
static_assert(1714 + 6 == PERSISTENT_BLOCK_BYTES);
static_assert(BLOCK_OFFSET_COMPLEX_VARIABLES + COMPLEX_VARIABLE_COUNT * 16 == BLOCK_OFFSET_REAL_VARIABLES);
static_assert(BLOCK_OFFSET_REAL_VARIABLES + REAL_VARIABLE_COUNT * 8 == 432);
static_assert(BLOCK_OFFSET_NAME + CALCULATOR_NAME_UNITS * 2 == 1576);
static_assert(BLOCK_OFFSET_COLOURS + THEME_COLOUR_COUNT * 2 == 50);

constexpr uint16_t THEMES[2][THEME_COLOUR_COUNT] = {
    {0x0000, 0x77BD, 0x7FFF, 0x77DE, 0x573F, 0x637F, 0x4631, 0x739C},  // light
    {0x7BDE, 0x1084, 0x0C63, 0x0486, 0x0CE9, 0x08C8, 0x4E73, 0x294A},  // dark
};
// Indexed by theme, shade, accent. Column 4 repeats entries 4, 5 and 3 of the same theme in
// THEMES, so a plain theme table already shows accent 4.
constexpr uint16_t SHADES[2][3][ACCENT_COUNT] = {
    {{0x7EB4, 0x7F72, 0x7FB1, 0x67D4, 0x573F, 0x773F},    // light main
     {0x7EF5, 0x7F74, 0x7FD5, 0x6BD6, 0x637F, 0x7B7F},    // light second
     {0x7BDE, 0x7BDE, 0x7BDD, 0x7BDE, 0x77DE, 0x7BDE}},   // light third
    {{0x2021, 0x20A1, 0x2104, 0x04E1, 0x0CE9, 0x1849},    // dark main
     {0x1800, 0x1880, 0x1CE3, 0x00C0, 0x08C8, 0x1428},    // dark second
     {0x1021, 0x1460, 0x18C2, 0x00A0, 0x0486, 0x0C26}},   // dark third
};
const uint16_t* LIGHT_THEME = THEMES[0];

void Put8(uint8_t* out, size_t at, uint8_t v) { out[at] = v; }
void Put16(uint8_t* out, size_t at, uint16_t v) {
  out[at] = uint8_t(v);
  out[at + 1] = uint8_t(v >> 8);
}
void Put32(uint8_t* out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}
void Put64(uint8_t* out, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) out[at + i] = uint8_t(v >> (8 * i));
}
void PutBytes(uint8_t* out, size_t at, const uint8_t* bytes, size_t n) { std::memcpy(out + at, bytes, n); }

uint16_t Get16(const uint8_t* in, size_t at) { return uint16_t(in[at] | in[at + 1] << 8); }
uint32_t Get32(const uint8_t* in, size_t at) {
  uint32_t v = 0;
  // Starts at the highest byte, which the later shifts move up, so the first byte ends lowest: 78
  // 56 34 12 reads as 0x12345678.
  for (int i = 3; i >= 0; --i) v = v << 8 | in[at + i];
  return v;
}
uint64_t Get64(const uint8_t* in, size_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | in[at + i];
  return v;
}
void GetBytes(const uint8_t* in, size_t at, uint8_t* bytes, size_t n) { std::memcpy(bytes, in + at, n); }

PersistentBlock MakeDefaults() {
  PersistentBlock b;
  // Fields not set below stay zero, including the byte runs that are only carried along.
  std::memset(&b, 0, sizeof b);
  b.version = PERSISTENT_BLOCK_VERSION;
  b.brightness = 0x101;
  b.homeDigits = 4;
  b.language = 1;
  b.themeAccent = 8;  // light, accent 4
  // No shades need laying over these: the light table already holds those of accent 4.
  for (size_t i = 0; i < THEME_COLOUR_COUNT; ++i) b.colours[i] = LIGHT_THEME[i];
  // 0x4 + 0x8 + 0x10: textbook display, descriptive names and the clock in the title. The entry
  // mode and library sort fields stay 0.
  b.flags = 0x1C;
  b.fontSize = 3;
  b.word1576 = 0xFFFFFFFF;
  b.statsWord = 0xFFFFFFFF;
  b.word1588 = 0xFF000;
  b.bits = 32;
  b.base = 3;
  b.homeSettingsBits = 1;
  return b;
}

}  // namespace

const PersistentBlock& DefaultPersistentBlock() {
  // Built at the first call and shared by later ones, so the reference stays valid while the
  // program runs.
  static const PersistentBlock defaults = MakeDefaults();
  return defaults;
}

// The fields cover all 1720 bytes without a gap, so out needs no clearing beforehand.
void EncodePersistentBlock(const PersistentBlock& b, uint8_t out[PERSISTENT_BLOCK_BYTES]) {
  Put32(out, 0, b.version);
  Put32(out, 4, b.brightness);
  Put32(out, 8, b.numberFormatWord);
  Put32(out, 12, uint32_t(b.homeComplex));
  Put32(out, 16, uint32_t(b.homeAngle));
  Put32(out, 20, uint32_t(b.homeFormat));
  Put32(out, 24, uint32_t(b.homeDigits));
  Put32(out, BLOCK_OFFSET_LANGUAGE, uint32_t(b.language));
  Put8(out, BLOCK_OFFSET_THEME, b.themeAccent);
  Put8(out, 33, b.byte33);
  for (size_t i = 0; i < THEME_COLOUR_COUNT; ++i) Put16(out, BLOCK_OFFSET_COLOURS + 2 * i, b.colours[i]);
  PutBytes(out, 50, b.bytes50, 6);
  for (size_t i = 0; i < COMPLEX_VARIABLE_COUNT; ++i) {
    Put64(out, BLOCK_OFFSET_COMPLEX_VARIABLES + 16 * i, b.complexVariables[i][0]);
    Put64(out, BLOCK_OFFSET_COMPLEX_VARIABLES + 16 * i + 8, b.complexVariables[i][1]);
  }
  for (size_t i = 0; i < REAL_VARIABLE_COUNT; ++i) Put64(out, BLOCK_OFFSET_REAL_VARIABLES + 8 * i, b.realVariables[i]);
  PutBytes(out, 432, b.bytes432, 8);
  PutBytes(out, 440, b.menuState, 14);
  PutBytes(out, 454, b.bytes454, 14);
  Put32(out, BLOCK_OFFSET_APP_COUNT, uint32_t(b.appEntryCount));
  Put32(out, BLOCK_OFFSET_FLAGS, b.flags);
  Put32(out, BLOCK_OFFSET_HOME_HISTORY_COUNT, uint32_t(b.homeHistoryCount));
  Put32(out, BLOCK_OFFSET_RPN_HISTORY_COUNT, uint32_t(b.rpnHistoryCount));
  for (size_t i = 0; i < HISTORY_IDS; ++i) {
    // The two lists lie one after the other in the image: 484 + 128 * 4 = 996 and 996 + 128 * 4 =
    // 1508. All 128 slots are written, whatever the history counts say.
    Put32(out, BLOCK_OFFSET_HOME_HISTORY_IDS + 4 * i, b.homeHistoryIds[i]);
    Put32(out, BLOCK_OFFSET_RPN_HISTORY_IDS + 4 * i, b.rpnHistoryIds[i]);
  }
  Put32(out, 1508, uint32_t(b.fontSize));
  for (size_t i = 0; i < CALCULATOR_NAME_UNITS; ++i) Put16(out, BLOCK_OFFSET_NAME + 2 * i, b.name[i]);
  Put32(out, 1576, b.word1576);
  PutBytes(out, 1580, b.bytes1580, 4);
  Put32(out, BLOCK_OFFSET_STATS, b.statsWord);
  Put32(out, 1588, b.word1588);
  PutBytes(out, 1592, b.bytes1592, 106);
  Put8(out, 1698, b.casFlag);
  Put8(out, 1699, uint8_t(b.bits));
  Put8(out, 1700, b.base);
  Put8(out, 1701, b.userKeyboard);
  Put8(out, 1702, b.libraryDisplay);
  Put8(out, 1703, b.programSort);
  Put8(out, 1704, b.noteSort);
  PutBytes(out, 1705, b.bytes1705, 7);
  Put8(out, 1712, b.homeSettingsBits);
  Put8(out, 1713, b.titleVariant);
  PutBytes(out, 1714, b.bytes1714, 6);
}

// Values are taken as stored, without range checks, and the version is copied, not compared. A
// caller that depends on the layout has to compare it.
void DecodePersistentBlock(const uint8_t in[PERSISTENT_BLOCK_BYTES], PersistentBlock* b) {
  b->version = Get32(in, 0);
  b->brightness = Get32(in, 4);
  b->numberFormatWord = Get32(in, 8);
  b->homeComplex = int32_t(Get32(in, 12));
  b->homeAngle = int32_t(Get32(in, 16));
  b->homeFormat = int32_t(Get32(in, 20));
  b->homeDigits = int32_t(Get32(in, 24));
  b->language = int32_t(Get32(in, BLOCK_OFFSET_LANGUAGE));
  b->themeAccent = in[BLOCK_OFFSET_THEME];
  b->byte33 = in[33];
  for (size_t i = 0; i < THEME_COLOUR_COUNT; ++i) b->colours[i] = Get16(in, BLOCK_OFFSET_COLOURS + 2 * i);
  GetBytes(in, 50, b->bytes50, 6);
  for (size_t i = 0; i < COMPLEX_VARIABLE_COUNT; ++i) {
    b->complexVariables[i][0] = Get64(in, BLOCK_OFFSET_COMPLEX_VARIABLES + 16 * i);
    b->complexVariables[i][1] = Get64(in, BLOCK_OFFSET_COMPLEX_VARIABLES + 16 * i + 8);
  }
  for (size_t i = 0; i < REAL_VARIABLE_COUNT; ++i) b->realVariables[i] = Get64(in, BLOCK_OFFSET_REAL_VARIABLES + 8 * i);
  GetBytes(in, 432, b->bytes432, 8);
  GetBytes(in, 440, b->menuState, 14);
  GetBytes(in, 454, b->bytes454, 14);
  b->appEntryCount = int32_t(Get32(in, BLOCK_OFFSET_APP_COUNT));
  b->flags = Get32(in, BLOCK_OFFSET_FLAGS);
  b->homeHistoryCount = int32_t(Get32(in, BLOCK_OFFSET_HOME_HISTORY_COUNT));
  b->rpnHistoryCount = int32_t(Get32(in, BLOCK_OFFSET_RPN_HISTORY_COUNT));
  for (size_t i = 0; i < HISTORY_IDS; ++i) {
    b->homeHistoryIds[i] = Get32(in, BLOCK_OFFSET_HOME_HISTORY_IDS + 4 * i);
    b->rpnHistoryIds[i] = Get32(in, BLOCK_OFFSET_RPN_HISTORY_IDS + 4 * i);
  }
  b->fontSize = int32_t(Get32(in, 1508));
  for (size_t i = 0; i < CALCULATOR_NAME_UNITS; ++i) b->name[i] = Get16(in, BLOCK_OFFSET_NAME + 2 * i);
  b->word1576 = Get32(in, 1576);
  GetBytes(in, 1580, b->bytes1580, 4);
  b->statsWord = Get32(in, BLOCK_OFFSET_STATS);
  b->word1588 = Get32(in, 1588);
  GetBytes(in, 1592, b->bytes1592, 106);
  b->casFlag = in[1698];
  // The int8_t cast brings the sign back: a word size of -32 is stored as 0xE0 (224) and read as
  // -32 again.
  b->bits = int8_t(in[1699]);
  b->base = in[1700];
  b->userKeyboard = in[1701];
  b->libraryDisplay = in[1702];
  b->programSort = in[1703];
  b->noteSort = in[1704];
  GetBytes(in, 1705, b->bytes1705, 7);
  b->homeSettingsBits = in[1712];
  b->titleVariant = in[1713];
  GetBytes(in, 1714, b->bytes1714, 6);
}

const uint16_t* ThemeColourTable(uint32_t theme) { return THEMES[theme & 1]; }

uint16_t AccentShade(uint32_t theme, uint32_t shade, uint32_t accent) {
  if (shade > 2 || accent >= ACCENT_COUNT) return 0;
  return SHADES[theme & 1][shade][accent];
}

uint16_t ThemeColourById(const PersistentBlock& block, uint32_t id) {
  // Tested before the subtraction, which would wrap for an id below 305. Id 309 gives colours[4].
  // A result of 0 does not prove a bad id: colour 0 of the light theme is 0x0000 too.
  if (id < THEME_COLOUR_FIRST_ID || id >= THEME_COLOUR_FIRST_ID + THEME_COLOUR_COUNT) return 0;
  return block.colours[id - THEME_COLOUR_FIRST_ID];
}
