// The constant tables of the command, units, constants and program menus.
#pragma once

#include <cstdint>

#include "ui/menus/menugroup.h"

// Command menus and their groups.
constexpr int32_t MATH_GROUP_COUNT = 19;
constexpr int32_t CAS_GROUP_COUNT = 22;
constexpr int32_t HOME_VARS_GROUP_COUNT = 7;
constexpr int32_t CMDS_GROUP_COUNT = 9;
extern const MenuGroup MATH_GROUPS[MATH_GROUP_COUNT];
extern const MenuGroup CAS_GROUPS[CAS_GROUP_COUNT];
extern const MenuGroup HOME_VARS_GROUPS[HOME_VARS_GROUP_COUNT];
extern const MenuGroup CMDS_GROUPS[CMDS_GROUP_COUNT];

// The units menu's categories: the title, then the grid bytes of the category's submenu in this
// record's own order (not a MenuGroup's).
struct UnitCategory {
  uint32_t textId;
  uint8_t cellWidth, cellHeight, visibleRows, columns;
};
constexpr int32_t UNIT_CATEGORY_COUNT = 18;  // category 0 is the prefix grid
extern const UnitCategory UNIT_CATEGORIES[UNIT_CATEGORY_COUNT];
// The prefix grid's cells are the unit table's 20 prefixes; the name of prefix i is text 1639 + i.
constexpr uint32_t UNIT_PREFIX_FIRST_TEXT = 1639;

// Physical constants: name, symbol, value and unit as texts (no unit for a pure number).
struct ConstantRecord {
  uint32_t textId;
  const char16_t* symbol;
  const char16_t* value;
  const char16_t* unit;
};
constexpr int32_t CONSTANT_COUNT = 29;
extern const ConstantRecord CONSTANTS[CONSTANT_COUNT];
struct ConstantGroup {
  uint32_t textId;
  int32_t first, count;
};
constexpr int32_t CONSTANT_GROUP_COUNT = 3;
extern const ConstantGroup CONSTANT_GROUPS[CONSTANT_GROUP_COUNT];  // Chemistry, Physics, Quantum

// Program templates: the label, what a pick types, help, and how many units before the template's
// end the caret stays.
struct ProgramCommand {
  const char16_t* label;
  const char16_t* text;
  uint32_t helpTopic;
  int32_t caretOffset;
};
constexpr int32_t PROGRAM_COMMAND_COUNT = 21;
extern const ProgramCommand PROGRAM_COMMANDS[PROGRAM_COMMAND_COUNT];
constexpr int32_t PROGRAM_COMMAND_GROUP_COUNT = 5;
extern const int32_t PROGRAM_COMMAND_SPLITS[PROGRAM_COMMAND_GROUP_COUNT + 1];  // first record of each group
extern const uint32_t PROGRAM_COMMAND_GROUP_TEXTS[PROGRAM_COMMAND_GROUP_COUNT];

// The 20 colours of the colour menus (5-5-5).
constexpr int32_t PALETTE_COLOUR_COUNT = 20;
extern const uint16_t PALETTE_COLOURS[PALETTE_COLOUR_COUNT];
