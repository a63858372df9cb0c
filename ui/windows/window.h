// The window base class: a bitmap of the tree with 17 virtual operations, per-window hooks that
// run around the built-in handlers, and the links that make pop-ups give the focus back. The
// drawing primitives and the hit search are the bitmap's.
#pragma once

#include <cstdint>

#include "core/eventloop/windowevent.h"
#include "core/uishared/chooseitem.h"
#include "ui/gfx/bitmap.h"
#include "ui/windows/windowflags.h"

class Cwindow;

using WindowFocusHook = int32_t (*)(Cwindow* window, int32_t gaining);  // 0 refuses the change
using WindowTitleHook = int32_t (*)(Cwindow* window, char16_t* buffer, int32_t capacity);
using WindowPaintHook = int32_t (*)(Cwindow* window, int32_t phase);
// Pointer, key and text hooks: phase 1 before the built-in handler, 0 after it.
using WindowEventHook = int32_t (*)(Cwindow* window, WindowEvent* event, int32_t phase);
using WindowCancelHook = int32_t (*)(Cwindow* origin);
using WindowAnchorHook = void (*)(Cwindow* window, int32_t* x, int32_t* y);
using ToolboxItemHandler = int32_t (*)(CChoose2* chooser, int32_t eventKind, int32_t itemIndex);
using WindowHelpFunction = int32_t (*)(Cwindow* window);  // non-zero: it showed the help itself

constexpr int32_t HELP_TOPIC_GENERAL = 1257;

// The eleven words that views save and restore when they lend a window to another use.
struct WindowStateRecord {
  uint32_t flags = 0;
  WindowFocusHook focusHook = nullptr;
  WindowTitleHook titleHook = nullptr;
  uintptr_t help = 0;
  WindowPaintHook paintHook = nullptr;
  uintptr_t stateWord = 0;
  WindowEventHook pointerHook = nullptr;
  WindowEventHook keyHook = nullptr;
  WindowEventHook textHook = nullptr;
  Cwindow* previousFocus = nullptr;
  void* ownedBuffer = nullptr;
};

class Cwindow : public Cbitmap {
 public:
  WindowFocusHook focusHook = nullptr;
  WindowTitleHook titleHook = nullptr;
  // 0 none; odd: help topic × 2 + 1; otherwise a WindowHelpFunction.
  uintptr_t help = 0;
  WindowPaintHook paintHook = nullptr;
  WindowEventHook pointerHook = nullptr;
  WindowEventHook keyHook = nullptr;
  WindowEventHook textHook = nullptr;
  WindowCancelHook cancelHook = nullptr;
  uint16_t backgroundColour = 0;  // for subclasses that paint their own background
  uintptr_t stateWord = 0;        // carried, never read by the window core
  WindowAnchorHook toolboxAnchorHook = nullptr;
  const TChooseItem* toolboxItems = nullptr;
  ToolboxItemHandler toolboxItemHandler = nullptr;
  Cwindow* previousFocus = nullptr;
  void* ownedBuffer = nullptr;  // freed by the destructor while WINDOW_OWNS_BUFFER is set
  void* saveUnder = nullptr;    // null, the value −1, or the saved pixels under the window

  Cwindow(const BitmapTemplate& placement, uint32_t flags);
  Cwindow(Cbitmap* parent, int32_t x, int32_t y, int32_t width, int32_t height);
  ~Cwindow() override;  // slots 0 and 1

  void Hide() override;                                      // 2
  // 3 is Notify, the bitmap's.
  virtual int32_t OnFocus(int32_t gaining);                   // 4
  virtual int32_t GetTitle(char16_t* buffer, int32_t capacity);  // 5
  virtual int32_t GetHelpTopic();                             // 6
  virtual int32_t HandleEvent(QueueMessage* message);         // 7
  virtual void Paint();                                       // 8
  virtual int32_t PaintTree();                                // 9
  virtual int32_t OnPointer(WindowEvent* event, int32_t grabbed);  // 10
  virtual int32_t OnKey(WindowEvent* event);                  // 11
  virtual int32_t OnText(WindowEvent* event);                 // 12
  virtual int32_t InsertObject(void* record);                 // 13
  virtual int32_t Cancel(Cwindow* origin);                    // 14
  virtual void RefreshTitleArea();                            // 15
  virtual int32_t BeginEdit(void* record);                    // 16

  int32_t HasFlag(uint32_t mask) const;
  void SetFlags(uint32_t mask, int32_t on);
  int32_t ToggleFlags(uint32_t mask, int32_t wanted);
  void ApplyFlagList(const uint32_t* list, uint32_t bits);
  static int32_t CallFocusHook(Cwindow* owner, Cwindow* window, int32_t flag);
  static int32_t GetTitleText(Cwindow* window, char16_t* buffer, int32_t capacity);
  static void ShowHelp(Cwindow* window);
  void RestoreState(const WindowStateRecord& record, int32_t withFlags);
  void SaveUnder();

  // Showing, stacking, moving and locating.
  void Show();
  int32_t HideAndRestoreFocus();
  Cwindow* Raise();
  int32_t SetGeometry(int32_t width, int32_t height, int32_t x, int32_t y);
  void PushViewport(int32_t width, int32_t height, int32_t x, int32_t y);
  int32_t PopViewport();
  int32_t SavedGeometryCount() const;
  Cbitmap* ScreenOrigin(int32_t* x, int32_t* y);
  void ScreenToWindow(int32_t* x, int32_t* y);
  Cbitmap* WindowToScreen(int32_t* x, int32_t* y);
  Cwindow* PreviousFocus() const;
  void ScrollContent(int32_t dx, int32_t dy);
  int32_t IsColumnVisible(int32_t x);
  void InvertRect(int32_t x, int32_t y, int32_t w, int32_t h);
};

void MarkWindowTreeForRedraw(Cbitmap* window);
void StopBusyIndicator();
void OpenHelp(int32_t topic);
int32_t TitleStripTap(const WindowEvent* event, int32_t windowX, int32_t windowY, int32_t stripX, int32_t stripY,
                      int32_t stripWidth);
