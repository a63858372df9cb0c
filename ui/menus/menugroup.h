// One group of a command menu: a submenu listing the commands of one category.
#pragma once

#include <cstdint>

constexpr uint32_t MENU_SORT_BY_NUMBER = 1;  // by each command's sort number
constexpr uint32_t MENU_SORT_BY_NAME = 2;    // alphabetically; other values keep table order

struct MenuGroup {
  uint16_t textId = 0;  // the group's title
  uint16_t helpTopic = 0;
  uint16_t category = 0;        // the command category it lists
  uint16_t parentCategory = 0;  // 0 at the top level
  // A grid group has columns other than 0; all four are 0 for a list group.
  uint8_t columns = 0, visibleRows = 0, cellWidth = 0, cellHeight = 0;
  uint32_t sortKind = 0;
};
