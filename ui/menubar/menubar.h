// The soft-key bar: a window along the bottom 21 pixels of the desktop with six keys, keys 0-4 of
// 52 pixels and a separator, key 5 to the right edge. Views install their key sets; temporary sets
// and choosers push the current set and pop it again.
#pragma once

#include <cstdint>
#include <cstddef>
#include <vector>

#include "ui/menubar/softkeys.h"
#include "ui/windows/window.h"

constexpr int32_t MENU_BAR_HEIGHT = 21;
constexpr int32_t MENU_KEY_PITCH = 53;
constexpr int32_t MENU_KEY_WIDTH = 52;
constexpr int MENU_KEY_COUNT = 6;
constexpr uint32_t MENU_LABEL_STYLE = 0x10098000;

class CDesktop;

class Cmenu : public Cwindow {
 public:
  using AccentCallback = int32_t (*)(Cmenu* bar, uint16_t* colour);

  // Over the parent's bottom edge at its full width (a bare window without a parent); presses
  // arrive as taps at once; the default set.
  explicit Cmenu(CDesktop* parent);
  ~Cmenu() override;
  void Paint() override;
  // A tap presses the key under it; other types are not handled. A key with a step repeats it
  // while the finger that pressed it stays on the key.
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t Top() const { return y; }
  int32_t Width() const { return width; }
  // Key under x on the bar: min(x / 53, 5).
  static int32_t KeyAt(int32_t x);
  // x and width of key k.
  int32_t KeyLeft(int32_t k) const { return MENU_KEY_PITCH * k; }
  int32_t KeyWidth(int32_t k) const { return k < MENU_KEY_COUNT - 1 ? MENU_KEY_WIDTH : width - MENU_KEY_PITCH * k; }

  // Marks the bar for redraw and runs key k's record; 0 when there is none. A step's delay goes
  // to *delay.
  int32_t PressKey(int32_t k, uint32_t* delay = nullptr);
  // The held key's next step, from the repeat timer: 0 ends the timer, else its next period.
  uint32_t RepeatHeldKey();
  int32_t HeldKey() const { return held_.key; }
  void PushKeySet();
  void SetKeySet(const SoftKeySet* set, int32_t push);
  // A set saved before the current view was switched to is only removed: the keys shown are the
  // new view's, not the closing window's.
  void PopKeySet(int32_t restoring);
  // A view switch: the view about to open installs its own set; sets saved until now belong to
  // windows of the views before it.
  void BeginView() { ++view_; }
  void SetKey(int32_t n, const SoftKey* record);
  // Keys 0-5 = table[0..5], mask 0; the stack is not touched.
  void SetFixedKeys(const SoftKey* table);
  const SoftKeySet& KeySet() const { return current_; }
  size_t SavedSetCount() const { return saved_.size(); }
  void MarkForRedraw() { flags |= WINDOW_REDRAW; }

  AccentCallback accentCallback = nullptr;

 private:
  void FollowTemporaryFlag(int32_t temporary);
  void StopHeldKey();
  // The key being held: its record, the contact that pressed it and that contact's down tick.
  struct Held {
    int32_t key = -1;
    const SoftKey* record = nullptr;
    int32_t contact = 0;
    uint32_t downTick = 0;
    int32_t timer = 0;
  } held_;
  std::vector<SoftKeySet> saved_;
  std::vector<uint32_t> savedViews_;  // the view of each saved set's push
  uint32_t view_ = 0;
  SoftKeySet current_;
};

// The face of a key without a draw override: the theme line with its shadow strip from top, the
// accent line over it and the 305 outline of width × 20 below it.
void DrawSoftKeyFace(Cbitmap* target, int32_t x, int32_t top, int32_t width, uint16_t accent);
// The core's menu bar, built over the desktop (null without one).
Cmenu* BuildMenuBar();
// The core object's bar (null before it exists).
Cmenu* MenuBar();
// The callback's colour, else colour 307.
uint16_t GetAccentColour(Cmenu* bar);
// Cmenu::SetKeySet on the core's bar, without pushing.
void SetSoftKeys(const SoftKeySet* set);
// Six consecutive records of one table, mask 0; the stack is not touched.
void InstallFixedKeys(const SoftKey* table);
// The window system's links to the bar (whether its set is temporary, popping it).
void InstallMenuBarLinks();
