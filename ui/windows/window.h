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
struct Utf16TextWriter;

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
constexpr int32_t HELP_TOPIC_NONE = -1;  // a topic that opens nothing
constexpr int32_t TITLE_WRITER_UNITS = 51;  // the owned title buffer: 50 characters and a zero
constexpr int32_t SAVED_GEOMETRY_RECORDS = 15;
constexpr int32_t TITLE_STRIP_HEIGHT = 20;
constexpr int32_t TITLE_STATUS_WIDTH = 39;  // the status area at the strip's right end

// A window's place: x, y in its parent, then its size.
struct WindowGeometry {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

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
  // Where the save-under was taken (root coordinates) and how many pixels it holds: the block goes
  // back only over the same rectangle and count.
  int32_t saveUnderX = 0, saveUnderY = 0, saveUnderWidth = 0, saveUnderHeight = 0;
  uint32_t saveUnderCount = 0;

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
  // What Cancel does with no hook (or one that declines): back to the view a set-up view sets up,
  // else home. Needs no window, so a window that deleted itself can still end with it.
  static int32_t CancelToView();
  virtual void RefreshTitleArea();                            // 15
  virtual int32_t BeginEdit(void* record);                    // 16

  int32_t HasFlag(uint32_t mask) const;
  void SetFlags(uint32_t mask, int32_t on);
  int32_t ToggleFlags(uint32_t mask, int32_t wanted);
  void ApplyFlagList(const uint32_t* list, uint32_t bits);
  // The inverse: bit k set when the k-th flag of the zero-terminated list is on (hidden included).
  uint32_t CollectFlagList(const uint32_t* list) const;
  static int32_t CallFocusHook(Cwindow* owner, Cwindow* window, int32_t flag);
  static int32_t GetTitleText(Cwindow* window, char16_t* buffer, int32_t capacity);
  static void ShowHelp(Cwindow* window);
  void RestoreState(const WindowStateRecord& record, int32_t withFlags);
  // The window's position in parent's child list (0 the first, the bottom-most); −1 when it is
  // not parent's child.
  static int32_t ChildIndex(const Cbitmap* parent, const Cbitmap* window);
  // Captures the pixels the window covers (itself hidden meanwhile) into the save-under block.
  void SaveUnder();
  // Puts the save-under back when the window still covers the captured rectangle and count;
  // otherwise the desktop repaints. The block is freed in both cases.
  void RestoreSaveUnder();
  // A writer over the window's own 51-unit text buffer (allocated and owned under flag 0x200 on
  // first use), emptied.
  Utf16TextWriter* TextWriter(Utf16TextWriter* writer);
  int32_t IsVisible() const { return (flags & WINDOW_HIDDEN) ? 0 : 1; }
  // Repaints the window and its children now.
  void update();
  // No numbered hooks exist: nothing is installed, so nothing runs.
  int32_t CallHook(int32_t number);

  // Showing, stacking, moving and locating.
  void Show();
  // Clears the hidden flag only: no focus change, no repaint.
  void Unhide() { flags &= ~WINDOW_HIDDEN; }
  int32_t HideAndRestoreFocus();
  Cwindow* Raise();
  int32_t SetGeometry(int32_t width, int32_t height, int32_t x, int32_t y);
  int32_t SetGeometryRect(const WindowGeometry& geometry);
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

// The window when it is a window (the run-time type test of the tree walks), else null.
Cwindow* AsWindow(Cbitmap* bitmap);
// Cwindow::InvertRect on any bitmap of the tree (a window or an off-screen bitmap).
void InvertBitmapRect(Cbitmap* bitmap, int32_t x, int32_t y, int32_t w, int32_t h);
void MarkWindowTreeForRedraw(Cbitmap* window);
// Every visible window of the tree that overlaps the area (in bitmap's coordinates) is to be
// painted again.
void MarkWindowsOverArea(Cbitmap* bitmap, int32_t x, int32_t y, int32_t width, int32_t height);
void StopBusyIndicator();
// Opens the help viewer on the topic, or flashes the error icon while a viewer is open or an exam
// configuration (active or pending) disables help.
void OpenHelp(int32_t topic);
// The tap handling of a view's 20-pixel title strip (its place and width in the view's own
// coordinates): 1 for a tap inside it, else 0. A tap in the status area at its right end first
// opens the title detail area, whose right edge and top are the strip's end and top on the screen:
// the view passes its screen origin (its x and y for a child of the desktop).
int32_t TitleStripTap(const WindowEvent* event, int32_t windowX, int32_t windowY, int32_t stripX, int32_t stripY,
                      int32_t stripWidth);
// The window's refresh operation, then that of each visible window child; the desktop's refresh
// requests cleared. 0 for a hidden window.
int32_t PaintWindowTreeNow(Cwindow* window);
// Theme colours of the core object: 307 the background, 305 text and outlines.
uint16_t GetThemeColor();
uint16_t GetThemeTextColour();

// The pixel capture of the save-under: the visible pixels of a rectangle under a window (own
// coordinates), in one fixed order. Count answers their number; copy fills a block laid out as a
// 3-byte big-endian count, one zero byte, then the pixels; restore writes such a block back.
enum PixelCaptureMode : int32_t { CAPTURE_COUNT = 0, CAPTURE_COPY = 1, CAPTURE_RESTORE = 2 };
constexpr uint32_t CAPTURE_HEADER_BYTES = 4;
uint32_t PixelCaptureWalk(Cwindow* window, int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode,
                          uint8_t* block);
uint32_t CaptureBlockCount(const uint8_t* block);
