// The description of a chooser and the record of one of its entries (an entry of a list or grid
// kind is itself the description of the submenu it opens), with its table of overrides. Menus are
// constant tables of these; the core object holds one that dynamic entry callbacks fill.
#pragma once

#include <cstdint>

class CChoose2;
struct TChooseItem;

// Kinds (bits 0-2 of the item word).
constexpr uint32_t ITEM_LIST = 0;    // opens a list submenu
constexpr uint32_t ITEM_TEXT = 1;    // a standard row
constexpr uint32_t ITEM_GRID = 3;    // opens a grid submenu
constexpr uint32_t ITEM_CELL = 4;    // a grid cell
constexpr uint32_t ITEM_STRING = 5;  // a row showing the language text of its identifier

// Item word fields.
constexpr uint32_t ITEM_KIND_MASK = 0x7;
constexpr uint32_t ITEM_TEXT_ID_SHIFT = 3;
constexpr uint32_t ITEM_TEXT_ID_MASK = 0xFFFu << ITEM_TEXT_ID_SHIFT;
constexpr uint32_t ITEM_HELP_SHIFT = 15;
constexpr uint32_t ITEM_HELP_MASK = 0xFFFu << ITEM_HELP_SHIFT;
constexpr uint32_t ITEM_HELP_FROM_OWNER = 1257;  // the help topic that asks the owner window
constexpr uint32_t ITEM_NOT_SELECTABLE = 1u << 27;
constexpr uint32_t ITEM_HAS_TITLE = 1u << 28;  // descriptions only
constexpr uint32_t ITEM_RESERVED_TOP = 1u << 31;  // kept by the resets
constexpr uint32_t ITEM_DISABLED = 1u << 30;      // picking it flashes the error icon

using ChooseTextCallback = const char16_t* (*)(CChoose2* chooser, int32_t index, int32_t index2);
using ChooseEntryCallback = TChooseItem* (*)(CChoose2* chooser, int32_t index);
using ChooseCountCallback = int32_t (*)(CChoose2* chooser, const TChooseItem* description);

// Optional overrides; each answers non-zero when it did the work (event: 0 when it consumed it).
struct ChooseItemOps {
  int32_t (*measure)(CChoose2* chooser, const TChooseItem* entry, int32_t* width, int32_t* height, int32_t zero,
                     int32_t index) = nullptr;
  int32_t (*draw)(const TChooseItem* entry, CChoose2* chooser, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint32_t paintFlags, int32_t index) = nullptr;
  int32_t (*insets)(const TChooseItem* description, int32_t* left, int32_t* right, int32_t* top,
                    int32_t* bottom) = nullptr;
  int32_t (*event)(CChoose2* chooser, const TChooseItem* description, int32_t code, intptr_t argument) = nullptr;
};

// Fields in their order.
struct TChooseItem {
  uint32_t item = 0;  // kind, text identifier, help topic and the bits above
  uint32_t reserved1 = 0;
  const ChooseItemOps* ops = nullptr;
  uint32_t reserved2 = 0;
  union {
    const TChooseItem* const* entries = nullptr;  // kinds 0 and 3
    ChooseTextCallback entryText;       // kinds 1 and 4: (chooser, index, index)
  };
  uint32_t count = 0;  // when there is no count callback
  ChooseEntryCallback getEntry = nullptr;  // replaces the entries array
  ChooseCountCallback getCount = nullptr;  // replaces the count
  ChooseTextCallback text = nullptr;       // kinds 0 and 3: this record's own label
  // Free for the callbacks (a table base); a grid's four bytes: cell width, cell height, visible
  // rows, columns.
  uintptr_t extra = 0;

  uint32_t Kind() const { return item & ITEM_KIND_MASK; }
  uint32_t TextId() const { return (item & ITEM_TEXT_ID_MASK) >> ITEM_TEXT_ID_SHIFT; }
  uint32_t HelpTopic() const { return (item & ITEM_HELP_MASK) >> ITEM_HELP_SHIFT; }
  // Entry index of a list or grid description (without a chooser); any other record is its own.
  const TChooseItem* EntryAt(int32_t index) const;

  // The shared record's initialisers: the reserved top bit kept, the kind set, help topic 1257 and
  // text identifier 0, no ops; then each clears what its kind does not use.
  void Reset(uint32_t kind);
  void InitText();
  void InitCell();
  void InitList();
  void InitGrid();
};

// The action that a view's soft key runs on a menu item; kept in the core object beside its record.
using MenuItemAction = int32_t (*)(int32_t item);
