// The constant description of an input form: a chain of pages of labels, check boxes, choice
// fields and edit fields, with the codes of the page's event callback.
#pragma once

#include <cstdint>

#include "core/uishared/chooseitem.h"
#include "numbers/dcboperationsc.h"  // BcdReal

class Cdialog;

// The first field that is set wins.
struct FormText {
  const char16_t* (*callback)(Cdialog* form, int32_t index) = nullptr;
  uint32_t textId = 0;
  const char16_t* literal = nullptr;
};

struct FormLabel {
  int32_t x = 0, y = 0, width = 0;
  FormText text;
  int32_t visibleLines = 0;  // 0: one line; n: wrapped to the width, n lines shown
  uint8_t style = 0;
};

// Flags byte of a check box.
constexpr uint8_t FORM_CHECK_NO_COLON = 0x01;
constexpr uint8_t FORM_CHECK_RADIO = 0x02;
constexpr uint8_t FORM_CHECK_BEFORE_SHIFT = 2;  // bits 2-5: group members directly before
constexpr uint8_t FORM_CHECK_BEFORE_MASK = 0x3C;

struct FormCheckBox {
  int32_t x = 0, y = 0;
  uint32_t unused = 0;
  int32_t defaultState = 0;  // non-zero: checked
  uint32_t helpTextId = 0;
  FormText label;
  uint8_t flags = 0;
  uint8_t after = 0;  // bits 0-3: group members directly after
  const char16_t* helpText = nullptr;  // used instead of the help text identifier when set
};

struct FormChoice {
  int32_t x = 0, y = 0, width = 0;
  int32_t defaultEntry = 0;
  const TChooseItem* entries = nullptr;
  int32_t typedValue = 0;  // non-zero: the value may also be typed in the entry line
  uint32_t helpTextId = 0;
  FormText label;
  const char16_t* helpText = nullptr;  // used instead of the help text identifier when set
};

// A choice field at (x, y) of that width over list, with a literal label and help line.
inline FormChoice LiteralFormChoice(int32_t x, int32_t y, int32_t width, const TChooseItem* list,
                                    const char16_t* label, const char16_t* help) {
  FormChoice c;
  c.x = x;
  c.y = y;
  c.width = width;
  c.entries = list;
  c.label.literal = label;
  c.helpText = help;
  return c;
}

// Edit field flags.
constexpr uint32_t FORM_EDIT_NUMERIC = 0x01;
constexpr uint32_t FORM_EDIT_EXPRESSION = 0x02;  // bits 8 up: accepted value types, 4 bits each
constexpr uint32_t FORM_EDIT_ALTERNATE = 0x04;
constexpr uint32_t FORM_EDIT_NAME = 0x10;  // bits 8 up: accepted name kinds, 5 bits each
constexpr uint32_t FORM_EDIT_NO_COLON = 0x20;
constexpr uint32_t FORM_EDIT_ENTRY_FLAG = 0x40;  // passed to the entry line when editing starts

struct FormEditField {
  int32_t x = 0, y = 0, width = 0;
  const char16_t* (*defaultTextCallback)(int32_t index) = nullptr;
  uint32_t defaultTextId = 0;
  const char16_t* defaultText = nullptr;
  BcdReal defaultReal{};
  uint32_t flags = 0;
  uint32_t helpTextId = 0;
  FormText label;
  const char16_t* helpText = nullptr;  // used instead of the help text identifier when set
};

// Item kinds of the current item.
constexpr uint32_t FORM_ITEM_CHECK_BOX = 0;
constexpr uint32_t FORM_ITEM_CHOICE = 1;
constexpr uint32_t FORM_ITEM_EDIT = 2;

// Page flags.
constexpr uint32_t FORM_PAGE_POPUP = 0x1;
constexpr uint32_t FORM_PAGE_ACCEPT_EACH_EDIT = 0x4;
constexpr uint32_t FORM_PAGE_NO_PAGING_BACK = 0x8;

constexpr uint32_t FORM_ITEMS_PER_KIND = 32;
constexpr int32_t FORM_TITLE_UNITS = 39;

// The title callback's request: its buffer and the most characters it takes.
struct FormTitleRequest {
  int32_t maxLength = FORM_TITLE_UNITS;
  char16_t* buffer = nullptr;
};

struct FormPage {
  uint32_t flags = 0;
  uint32_t labelCount = 0;
  const FormLabel* labels = nullptr;
  uint32_t choiceCount = 0;
  const FormChoice* choices = nullptr;
  uint32_t checkBoxCount = 0;
  const FormCheckBox* checkBoxes = nullptr;
  uint32_t editFieldCount = 0;
  const FormEditField* editFields = nullptr;
  uint32_t initialItemKind = 0, initialItemIndex = 0;
  const FormPage* previousPage = nullptr;
  const FormPage* nextPage = nullptr;
  int32_t (*close)(Cdialog* form, int32_t accepted) = nullptr;  // 0 keeps a pop-up form open
  int32_t (*event)(Cdialog* form, int32_t event, intptr_t a, intptr_t b) = nullptr;
  uint32_t titleTextId = 0;
  const char16_t* (*title)(Cdialog* form, uint32_t titleTextId, FormTitleRequest* request) = nullptr;
  uint32_t helpTopic = 0;
  // Non-zero: the callback drew the label (kind code 0 label, 1 check box, 2 choice, 3 edit field).
  int32_t (*draw)(Cdialog* form, const char16_t* text, int32_t kindCode, int32_t index, int32_t x, int32_t y,
                  int32_t width, intptr_t extra) = nullptr;
  // The commit of an edited item when the page has its own; null: the form's commit.
  void (*commitEdit)() = nullptr;
};

// Event callback codes (a, b in brackets).
constexpr int32_t FORM_EVENT_BUILT = 0;           // a page was reset at construction
constexpr int32_t FORM_EVENT_PAGE_BACK = 1;       // before paging back
constexpr int32_t FORM_EVENT_PAGE_FORWARD = 2;    // before paging forward
constexpr int32_t FORM_EVENT_CHANGED = 3;         // (new value, index | 0x100 choice | 0x200 edit field)
constexpr int32_t FORM_EVENT_SOFT_KEYS = 4;       // the standard soft keys were set
constexpr int32_t FORM_EVENT_CLEARED = 5;         // the page was reset by the clear key
constexpr int32_t FORM_EVENT_RESET_ITEM = 6;      // (0, index | kind << 8); non-zero: handled
constexpr int32_t FORM_EVENT_DISPLAY_TEXT = 7;    // (text pointer address, index); non-zero: supplied
constexpr int32_t FORM_EVENT_VALIDATE = 8;        // (real, index | 0x200); 0 refuses
constexpr int32_t FORM_EVENT_KEY = 9;             // (key event, 0); non-zero: handled
constexpr int32_t FORM_EVENT_PAINTED = 10;
constexpr int32_t FORM_EVENT_EDIT = 11;           // (edit request, index | kind << 8); non-zero: taken over
constexpr uint32_t FORM_INDEX_CHOICE = 0x100;
constexpr uint32_t FORM_INDEX_EDIT = 0x200;
