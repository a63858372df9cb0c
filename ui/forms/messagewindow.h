// The standard message and form window: a full-width window above the soft-key bar built from a
// constant description (a title, a text and a list of number and chooser fields with one event
// callback). The language choice of a fresh start, the about text and the program prompts use it;
// the paged input forms are Cdialog's.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "ui/choosers/chooser.h"
#include "ui/windows/window.h"

class CMessageWindow;

constexpr uint32_t MESSAGE_WINDOW_MODAL = 0x1;  // remembers the focus and borrows the entry line
constexpr uint32_t MESSAGE_BACKGROUND_COLOUR = 308;  // theme colour 3

enum MessageFieldKind : uint8_t { MESSAGE_FIELD_NUMBER = 0, MESSAGE_FIELD_CHOOSER = 1 };

// One field of a description.
struct MessageField {
  uint8_t kind = MESSAGE_FIELD_NUMBER;
  int32_t x = 0, y = 0, width = 0;
  BcdReal defaultValue{};               // number fields
  const TChooseItem* chooser = nullptr;  // chooser fields: the list
  ChooserOwnerCallback chooserOwner = nullptr;  // chooser fields: told of the chooser's events first
  uint32_t helpTextId = 0;
  uint32_t labelTextId = 0;  // 0: no label
};

// Event codes of the description's callback (value in brackets).
constexpr int32_t MESSAGE_EVENT_LOAD = 0;      // the window was built: the callback binds the values
constexpr int32_t MESSAGE_EVENT_CHANGED = 3;   // (the field's index) a chooser field took a new item
constexpr int32_t MESSAGE_EVENT_KEY = 9;       // (the key event) non-zero: taken
constexpr int32_t MESSAGE_EVENT_PAINTED = 10;  // the window was painted

struct MessageWindowDescription {
  uint32_t flags = 0;  // MESSAGE_WINDOW_*
  uint32_t fieldCount = 0;
  const MessageField* fields = nullptr;
  int32_t (*callback)(CMessageWindow* window, int32_t event, intptr_t value) = nullptr;
  uint32_t titleTextId = 0;  // 0: no title strip
  const char16_t* text = nullptr;
  // (window, accepted) → 0 when it destroyed the window itself; without one the window is deleted.
  int32_t (*close)(CMessageWindow* window, int32_t accepted) = nullptr;
  int32_t helpTopic = HELP_TOPIC_GENERAL;
};

// The fields' values, one node per description entry, linked as a ring.
struct MessageFieldNode {
  MessageFieldNode* next = nullptr;
  const MessageField* field = nullptr;
  BcdReal value{};
  int32_t item = 0;
  CChoose2* chooser = nullptr;  // while the field's chooser is open
};

class CMessageWindow : public Cwindow {
 public:
  // ConstructMessageWindow over the placement (its parent is the desktop).
  CMessageWindow(const BitmapTemplate& placement, const MessageWindowDescription* description, uintptr_t ownerData);
  ~CMessageWindow() override;

  int32_t GetTitle(char16_t* buffer, int32_t capacity) override;
  int32_t GetHelpTopic() override;
  void Paint() override;
  int32_t OnKey(WindowEvent* event) override;

  // The description's callback; 0 without one.
  int32_t Event(int32_t event, intptr_t value);
  // Closes through the description's close operation, else deletes the window.
  void Close(int32_t accepted);
  // The node of field index (ring order), null beyond the count.
  MessageFieldNode* Field(uint32_t index) const;
  // Opens the chooser of a chooser field over the desktop at the field's item; the window closes
  // with it.
  CChoose2* OpenFieldChooser(uint32_t index);

  const MessageWindowDescription* description = nullptr;
  uintptr_t ownerData = 0;
  MessageFieldNode* fields = nullptr;  // the first node of the ring
  uint8_t entryLineTied = 0;
  uint8_t entryLineWasShown = 0;
};

// The window system's fixed window record of message windows: the desktop above the soft-key bar.
BitmapTemplate MessageWindowRecord();
// Builds the window over the parent named by the placement (ConstructMessageWindow).
CMessageWindow* ConstructMessageWindow(const BitmapTemplate& placement, const MessageWindowDescription* description,
                                       uintptr_t ownerData);
// A message window over the fixed record, shown and focused; the first chooser field's chooser
// opened. Null before the desktop exists.
CMessageWindow* CreateMessageWindow(const MessageWindowDescription* description, uintptr_t ownerData);
