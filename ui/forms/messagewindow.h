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
struct CalcValue;

constexpr uint32_t MESSAGE_WINDOW_MODAL = 0x1;  // remembers the focus and borrows the entry line
constexpr uint32_t MESSAGE_BACKGROUND_COLOUR = 308;  // theme colour 3

constexpr uint32_t MESSAGE_WINDOW_SINGLE_FIELD = 0x2;  // Enter on the one field accepts the window

// Number fields hold a real; text fields a text that the owner's validation gives its meaning.
enum MessageFieldKind : uint8_t { MESSAGE_FIELD_NUMBER = 0, MESSAGE_FIELD_CHOOSER = 1, MESSAGE_FIELD_TEXT = 2 };

// One field of a description.
struct MessageField {
  uint8_t kind = MESSAGE_FIELD_NUMBER;
  int32_t x = 0, y = 0, width = 0;
  BcdReal defaultValue{};               // number fields
  const TChooseItem* chooser = nullptr;  // chooser fields: the list
  ChooserOwnerCallback chooserOwner = nullptr;  // chooser fields: told of the chooser's events first
  uint32_t helpTextId = 0;
  uint32_t labelTextId = 0;  // 0: no label
  // Texts made at run time, used in place of the ids when set (the caller keeps them alive).
  const char16_t* label = nullptr;
  const char16_t* helpText = nullptr;
  int32_t labelWidth = 0;                // the value box starts this far right of x (0: after the label)
  uint8_t hasReset = 0;                  // Delete resets the field: a number field to defaultValue,
  const char16_t* resetText = nullptr;   // a text field to this text
  int8_t valueType = -1;                 // the value type a typed field requires; −1 any
};

// What the validation event carries: the field, what was typed (a text field) or the real it gave
// (a number field). The owner refuses it by setting refusal, a message the window shows.
struct MessageFieldEdit {
  uint32_t index = 0;
  const char16_t* text = nullptr;
  const BcdReal* real = nullptr;
  const char16_t* refusal = nullptr;
};

// Event codes of the description's callback (value in brackets).
constexpr int32_t MESSAGE_EVENT_LOAD = 0;      // the window was built: the callback binds the values
constexpr int32_t MESSAGE_EVENT_CHANGED = 3;   // (the field's index) a field took a new value
constexpr int32_t MESSAGE_EVENT_RESET_ALL = 5;    // every field with a reset value was reset
constexpr int32_t MESSAGE_EVENT_RESET_FIELD = 6;  // (the field's index) it was reset
constexpr int32_t MESSAGE_EVENT_VALIDATE = 8;  // (MessageFieldEdit*) a field edit is committed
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
  const char16_t* title = nullptr;  // a run-time title, used in place of titleTextId when set
  uint32_t initialField = 0;        // the field focused first
  // Called last as the window goes, closed or not: the owner may free the description then.
  void (*destroyed)(CMessageWindow* window) = nullptr;
};

// The fields' values, one node per description entry, linked as a ring.
struct MessageFieldNode {
  MessageFieldNode* next = nullptr;
  const MessageField* field = nullptr;
  BcdReal value{};
  int32_t item = 0;
  CChoose2* chooser = nullptr;  // while the field's chooser is open
  char16_t* text = nullptr;     // a text field's text (MemAlloc, the window's)
  CalcValue* held = nullptr;    // the field's value, one reference held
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
  int32_t OnText(WindowEvent* event) override;
  int32_t BeginEdit(void* record) override;

  // The description's callback; 0 without one.
  int32_t Event(int32_t event, intptr_t value);
  // Closes through the description's close operation, else deletes the window.
  void Close(int32_t accepted);
  // The node of field index (ring order), null beyond the count.
  MessageFieldNode* Field(uint32_t index) const;
  // Opens the chooser of a chooser field over the desktop at the field's item; the window closes
  // with it.
  CChoose2* OpenFieldChooser(uint32_t index);

  // ---- Editable fields (number and text fields) ----
  bool HasEditFields() const;
  bool Editable(uint32_t index) const;
  // The text a field shows: a copy the caller frees (MemFree), null for none.
  char16_t* FieldText(uint32_t index) const;
  // A text field's text replaced by a copy of text (null empties it).
  void SetFieldText(uint32_t index, const char16_t* text);
  // Moves the focus to an editable field (ignored for others).
  void SelectField(uint32_t index);
  // Moves to the nearest editable field in that direction (0 up, 1 down, 2 left, 3 right).
  void MoveField(int32_t direction);
  // Hands the entry line to the current field, starting with event (null: the field's own text).
  void EditCurrentField(WindowEvent* event);
  // What was typed goes into the current field: 1 when it took it (the edit ends), else 0.
  int32_t CommitEdit(const char16_t* typed);
  // The current field back at its reset value; 0 when it has none or refused it.
  int32_t ResetField(uint32_t index);
  // The rectangle of a field's value box.
  void FieldBox(uint32_t index, int32_t* x, int32_t* y, int32_t* w, int32_t* h) const;

  const MessageWindowDescription* description = nullptr;
  uintptr_t ownerData = 0;
  MessageFieldNode* fields = nullptr;  // the first node of the ring
  uint8_t entryLineTied = 0;
  uint8_t entryLineWasShown = 0;
  uint32_t current = 0;        // the focused field
  uint8_t keysPushed = 0;      // its soft keys are on the bar
  uint8_t valuesSet = 0;       // every field's value was made from its contents
};

// The window system's fixed window record of message windows: the desktop above the soft-key bar.
BitmapTemplate MessageWindowRecord();
// Builds the window over the parent named by the placement (ConstructMessageWindow).
CMessageWindow* ConstructMessageWindow(const BitmapTemplate& placement, const MessageWindowDescription* description,
                                       uintptr_t ownerData);
// A message window over the fixed record, shown and focused; the first chooser field's chooser
// opened. A window with editable fields takes typed text and shows Edit, Cancel and OK. Null before
// the desktop exists.
CMessageWindow* CreateMessageWindow(const MessageWindowDescription* description, uintptr_t ownerData);

// The entry line's key hook while it edits a message window's field.
int32_t MessageEditKeyHook(Cwindow* window, WindowEvent* event, int32_t phase);
