// The persistent block of the core object: the settings it keeps across power cycles. Its byte
// image is the 1720-byte header of "calc.settings"; bytes this firmware does not name are kept as
// they were read and written back unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t PERSISTENT_BLOCK_BYTES = 1720;
constexpr uint32_t PERSISTENT_BLOCK_VERSION = 106;

constexpr size_t REAL_VARIABLE_COUNT = 27;     // A to Z, then θ
constexpr size_t COMPLEX_VARIABLE_COUNT = 10;  // Z0 to Z9
constexpr size_t THEME_COLOUR_COUNT = 8;
constexpr size_t CALCULATOR_NAME_UNITS = 32;  // at most 31 units and a zero unit
constexpr size_t HISTORY_IDS = 128;

// Flag word bits.
constexpr uint32_t FLAGS_TEXTBOOK_DISPLAY = 0x4;
constexpr uint32_t FLAGS_DESCRIPTIVE_NAMES = 0x8;
constexpr uint32_t FLAGS_CLOCK_IN_TITLE = 0x10;
constexpr uint32_t FLAGS_NO_BUSY_INDICATOR = 0x20;
// 0x20 also marks remote input from the computer link (EndRemoteInput).
constexpr uint32_t FLAGS_ENTRY_SHIFT = 7;  // bits 7-8: 0 textbook, 1 algebraic, 2 RPN
constexpr uint32_t FLAGS_ENTRY_MASK = 0x180;
// Bits 11-12: the application library's sort mode, 0 fixed positions, 1 most recently used first,
// 2 by name.
constexpr uint32_t FLAGS_APP_SORT_SHIFT = 11;
constexpr uint32_t FLAGS_APP_SORT_MASK = 0x1800;

// The remembered menu state (menuState, 14 bytes): the variant each menu key used last and the
// page of every variant. A page field's bits are its shift and mask; zero bytes (older files)
// give the Math, Home Vars and Tools variants at page 0.
constexpr size_t MENU_STATE_TOOLBOX_VARIANT = 0;  // 0 Math, 1 CAS, 2 App Functions, 3 user functions, 4 Catalog
constexpr size_t MENU_STATE_MATH_PAGE = 1;        // bits 1-5
constexpr size_t MENU_STATE_CAS_PAGE = 2;         // bits 0-4
constexpr size_t MENU_STATE_APP_FUNCTIONS_PAGE = 3;
constexpr size_t MENU_STATE_USER_FUNCTIONS_PAGE = 4;
constexpr size_t MENU_STATE_CATALOG_PAGE = 5;
constexpr size_t MENU_STATE_VARS_VARIANT = 6;     // 0 Home Vars, 1 App Vars, 2 user variables, 3 CAS variables
constexpr size_t MENU_STATE_HOME_VARS_PAGE = 7;   // bits 0-3
constexpr size_t MENU_STATE_APP_VARS_PAGE = 8;
constexpr size_t MENU_STATE_USER_VARS_PAGE = 9;
constexpr size_t MENU_STATE_CAS_VARS_PAGE = 10;
constexpr size_t MENU_STATE_UNITS_VARIANT = 11;   // 0 Tools, 1 units, 2 Constants
constexpr size_t MENU_STATE_UNITS_PAGE = 12;      // bits 0-1
constexpr size_t MENU_STATE_CONSTANTS_TOOLS_PAGE = 13;  // Constants bits 0-3, Tools bits 4-7

struct PersistentBlock {
  uint32_t version;                  // 0
  uint32_t brightness;               // 4: taken as 3 when larger
  uint32_t numberFormatWord;         // 8
  int32_t homeComplex;               // 12 HComplex
  int32_t homeAngle;                 // 16 HAngle
  int32_t homeFormat;                // 20 HFormat
  int32_t homeDigits;                // 24 HDigits
  int32_t language;                  // 28 1-7
  uint8_t themeAccent;               // 32 bit 0 dark theme, bits 1-3 accent index
  uint8_t byte33;                    // 33
  uint16_t colours[THEME_COLOUR_COUNT];  // 34: colour id 305 + i is colours[i]
  uint8_t bytes50[6];                // 50
  uint64_t complexVariables[COMPLEX_VARIABLE_COUNT][2];  // 56: packed real, then imaginary part
  uint64_t realVariables[REAL_VARIABLE_COUNT];           // 216: packed A to Z, θ
  uint8_t bytes432[8];               // 432
  uint8_t menuState[14];             // 440 remembered state of the menu keys
  uint8_t bytes454[14];              // 454
  int32_t appEntryCount;             // 468
  uint32_t flags;                    // 472
  int32_t homeHistoryCount;          // 476
  int32_t rpnHistoryCount;           // 480
  uint32_t homeHistoryIds[HISTORY_IDS];  // 484: the ids of the algebraic history, newest first
  uint32_t rpnHistoryIds[HISTORY_IDS];   // 996: the ids of the RPN stack
  int32_t fontSize;                  // 1508 2, 3 or 4
  char16_t name[CALCULATOR_NAME_UNITS];  // 1512
  uint32_t word1576;                 // 1576
  uint8_t bytes1580[4];              // 1580
  uint32_t statsWord;                // 1584 bit 0 flag, bits 1-3 field
  uint32_t word1588;                 // 1588
  uint8_t bytes1592[106];            // 1592
  uint8_t casFlag;                   // 1698 home view shows the CAS
  int8_t bits;                       // 1699 integer word size, negative for signed
  uint8_t base;                      // 1700 integer base 0-3
  uint8_t userKeyboard;              // 1701
  uint8_t libraryDisplay;            // 1702 2: the library's sort menu offers no "Alphabetically"
  uint8_t programSort;               // 1703 1: the program catalogue sorted by name
  uint8_t noteSort;                  // 1704 1: the note catalogue sorted by name
  uint8_t bytes1705[7];              // 1705
  uint8_t homeSettingsBits;          // 1712 bits 0-2
  uint8_t titleVariant;              // 1713 non-zero: title strips use the variant tile
  uint8_t bytes1714[6];              // 1714
};

// Byte offsets of the fields other code addresses by number.
constexpr size_t BLOCK_OFFSET_LANGUAGE = 28;
constexpr size_t BLOCK_OFFSET_THEME = 32;
constexpr size_t BLOCK_OFFSET_COLOURS = 34;
constexpr size_t BLOCK_OFFSET_COMPLEX_VARIABLES = 56;
constexpr size_t BLOCK_OFFSET_REAL_VARIABLES = 216;
constexpr size_t BLOCK_OFFSET_APP_COUNT = 468;
constexpr size_t BLOCK_OFFSET_FLAGS = 472;
constexpr size_t BLOCK_OFFSET_HOME_HISTORY_COUNT = 476;
constexpr size_t BLOCK_OFFSET_RPN_HISTORY_COUNT = 480;
constexpr size_t BLOCK_OFFSET_HOME_HISTORY_IDS = 484;
constexpr size_t BLOCK_OFFSET_RPN_HISTORY_IDS = 996;
constexpr size_t BLOCK_OFFSET_NAME = 1512;
constexpr size_t BLOCK_OFFSET_STATS = 1584;

// The built-in defaults: used at construction and when the stored block is absent or of another
// layout version.
const PersistentBlock& DefaultPersistentBlock();

// Little-endian image of the block, 1720 bytes.
void EncodePersistentBlock(const PersistentBlock& block, uint8_t out[PERSISTENT_BLOCK_BYTES]);
void DecodePersistentBlock(const uint8_t in[PERSISTENT_BLOCK_BYTES], PersistentBlock* block);

// Remote input lasts while the computer link is attached: its detach ends it, and loading
// "calc.settings" never brings it back.
inline void EndRemoteInput(PersistentBlock* block) { block->flags &= ~FLAGS_NO_BUSY_INDICATOR; }

// The theme bit and accent index of the theme byte.
inline uint32_t AppSortMode(const PersistentBlock& b) { return (b.flags & FLAGS_APP_SORT_MASK) >> FLAGS_APP_SORT_SHIFT; }
inline void SetAppSortMode(PersistentBlock* b, uint32_t mode) {
  b->flags = (b->flags & ~FLAGS_APP_SORT_MASK) | ((mode << FLAGS_APP_SORT_SHIFT) & FLAGS_APP_SORT_MASK);
}
inline uint32_t BlockTheme(const PersistentBlock& b) { return b.themeAccent & 1u; }
inline uint32_t BlockAccent(const PersistentBlock& b) { return (b.themeAccent >> 1) & 7u; }

// The eight colours of a theme (0 light, 1 dark) and the three accent shades (0 main, 1 second,
// 2 third) of accent 0-5; the shades replace theme colours 4, 5 and 3.
const uint16_t* ThemeColourTable(uint32_t theme);
uint16_t AccentShade(uint32_t theme, uint32_t shade, uint32_t accent);
constexpr size_t ACCENT_COUNT = 6;

// Colour id 305 + i (i = 0-7) is theme colour i.
constexpr uint32_t THEME_COLOUR_FIRST_ID = 305;
uint16_t ThemeColourById(const PersistentBlock& block, uint32_t id);  // 0 outside 305-312
