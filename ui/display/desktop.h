// The desktop: the root window of the tree and the root bitmap that owns the screen's pixels. It
// decides which window has the keyboard focus, runs focus actions with key auto-repeat, keeps the
// one caret blinking in the focused window, ticks the title strips' clock once a minute, keeps the
// status indicator bits and lends a back buffer to forms that paint off-screen.
#pragma once

#include <atomic>
#include <cstdint>

#include "ui/windows/window.h"

class CDesktop;

// Runs for the focus window: 0 done, 1 repeat with the standard delays, else repeat after that
// many milliseconds.
using FocusAction = uint32_t (*)(Cwindow* focus, uintptr_t argument, uint32_t keyCode);

constexpr uint16_t DESKTOP_WHITE = 0x7FFF;
constexpr uint32_t REPEAT_FIRST_MS = 500;
constexpr uint32_t REPEAT_NEXT_MS = 200;
constexpr uint32_t CARET_BLINK_MS = 500;
constexpr uint8_t CARET_BLOCK = 0;
constexpr uint8_t CARET_LINE = 1;

// Told of every change of the indicator word, on the thread that changed it (none drawn here).
using IndicatorHookFunction = void (*)(uint32_t indicators);
void SetIndicatorHook(IndicatorHookFunction hook);

class CDesktop : public Cwindow {
 public:
  // Own pixels of the given size, cleared white; the flags of every window.
  CDesktop(int32_t width, int32_t height);
  ~CDesktop() override;

  // Frees its own pixels and shows `pixels` instead (the OS frame buffer; stride 2 × width, never
  // freed here).
  void AdoptPixels(uint16_t* pixels);
  bool OwnsPixels() const { return adopted_ == nullptr; }
  // The pixels the display shows (the real frame buffer also while drawing goes off-screen).
  // Read by the busy indicator's timer thread while the main thread swaps the buffers.
  uint16_t* Pixels() const { return screen_.load(std::memory_order_relaxed); }
  int32_t Width() const { return width; }
  int32_t Height() const { return height; }
  int32_t Stride() const { return stride; }
  uint32_t Flags() const { return flags; }

  // Indicators, refresh of the title strips, then the tree unless DESKTOP_UNCHANGED is set.
  int32_t PaintTree() override;
  // A pointer event that reached the desktop itself: swallowed without a repaint.
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;

  // The focus window; with forOwner, the window the entry line serves when the line has it.
  Cwindow* GetFocus(int32_t forOwner) const;
  int32_t IsFocused(const Cwindow* window) const { return GetFocus(0) == window ? 1 : 0; }
  int32_t SetFocus(Cwindow* window);
  // 1 on success, 0 when the old focus, the desktop's focus hook or the new focus refused.
  int32_t SetFocusAndRun(Cwindow* window, FocusAction action, uintptr_t argument, uint32_t keyCode,
                         uint64_t repeatMask);
  void StopKeyRepeat();

  // Safe from any thread: the word changes atomically and the hook runs where it changed.
  void SetIndicators(uint32_t bits);
  void ClearIndicators(uint32_t bits);

  // The caret, drawn straight into the focused window.
  void DropCaret();  // the blink stops, the pixels stay
  void HideCaret();  // erased, then the blink stops
  void ShowBlockCaret(int32_t x, int32_t y, const TBitmap* image, int32_t keep);
  void ShowLineCaret(int32_t x, int32_t y, int32_t height, int32_t keep);
  int32_t DrawCaret(int32_t on);

  // The minute clock of the title strips.
  void StartClockTimer();
  void StopClockTimer();
  void StopPeriodicTimer() { StopClockTimer(); }

  // RefreshTitleArea of every visible direct child; both refresh requests cleared.
  void RefreshTitles();

  // Drawing into the back buffer until EndOffscreen, which shows the window's visible rectangle.
  int32_t BeginOffscreen();
  int32_t EndOffscreen(Cwindow* window, int32_t release);

  Cwindow* focusWindow = nullptr;
  FocusAction focusAction = nullptr;
  uintptr_t actionArgument = 0;
  uint32_t actionKeyCode = 0;
  uint64_t repeatKeyMask = 0;
  int32_t repeatTimer = 0;
  uint8_t offscreen = 0;
  uint16_t* backBuffer = nullptr;  // while off-screen the real frame buffer
  std::atomic<uint16_t*> screen_{nullptr};  // the real frame buffer, whatever is drawn into
  uint8_t caretKind = CARET_BLOCK;
  int32_t caretTimer = 0;
  int32_t caretX = 0, caretY = 0;
  Cbitmap* caretSave = nullptr;
  const TBitmap* caretImage = nullptr;
  int32_t clockTimer = 0;
  std::atomic<uint32_t> indicators{0};  // changed from any thread (the link's reads and writes)

 private:
  void ShowCaret(int32_t x, int32_t y, int32_t width, int32_t height);
  uint16_t* adopted_ = nullptr;  // the OS frame buffer, when shown instead of own pixels
  uint16_t* ownBack_ = nullptr;  // the back buffer the desktop allocated
};

// The one desktop (null before the display is set up).
extern CDesktop* gDesktop;
// The focus window as class T (a window of a derived class qualifies); null when nothing has the
// focus or a window of another class has it.
template <class T>
T* FocusedAs() {
  return gDesktop ? dynamic_cast<T*>(gDesktop->GetFocus(0)) : nullptr;
}
// Theme colour id 305 + i of the core object's colour table; the light theme's before the core exists.
uint16_t DesktopThemeColour(uint32_t id);

// Repeat timer callbacks of the event loop's list (argument: the desktop).
uint32_t RepeatTick(int32_t handle, uintptr_t desktop);
uint32_t CaretBlinkTick(int32_t handle, uintptr_t desktop);
uint32_t ClockTick(int32_t handle, uintptr_t desktop);

// The focus action of a key event: its repeat mask is the key's bit.
int32_t RunKeyAction(const WindowEvent* keyEvent, Cwindow* window, FocusAction action, uintptr_t argument);
// Physical key of a key code: k, k + 51, k + 102 and k + 153 all give k; system codes give 64 or more.
uint32_t KeyBitIndex(uint32_t keyCode);
// Key classes of a key event's code, by which windows decide which keys leave them.
int32_t IsAppKey(const WindowEvent* event);
int32_t IsDialogNavKey(const WindowEvent* event);
int32_t IsTypingKey(const WindowEvent* event);
int32_t IsFormPassKey(const WindowEvent* event);
// What a key code types, for the windows that ask (typing keys start a form's edit): the key table's.
void InstallKeyCharText();

// The clock's hour, minute and second, and the millisecond when asked for.
void GetClockTime(int32_t* hour, int32_t* minute, int32_t* second, int32_t* millisecond);
