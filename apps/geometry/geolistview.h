// What the Geometry app's Symbolic and Numeric views share: a titled scrolling list of one text
// line per entry, a check mark before the ticked ones, a selection kept in sight, a sideways
// scroll, the arrows with key repeat and the list dragged with the finger.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/calcstate.h"
#include "ui/display/desktop.h"
#include "ui/windows/window.h"

struct SoftKeySet;

namespace geometry {

struct GeoListLine {
  bool ticked = false;
  std::u16string text;
};

class GeoListView : public Cwindow {
 public:
  // The title's text id and the window's height; the view takes the focus, is raised and installs
  // the soft keys "Edit", "✓", "New", "↑", "↓", "Delete".
  GeoListView(uint32_t titleText, int32_t height);
  ~GeoListView() override;
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  // Typing on a line edits it, the typed text first.
  int32_t OnText(WindowEvent* event) override;
  void RefreshTitleArea() override;

  // The lines as they are now (the view's entries, in order).
  virtual std::vector<GeoListLine> Lines() = 0;
  virtual int32_t Count() = 0;
  // The soft keys' commands on the selected entry; firstEvent, when given, starts the edit.
  virtual void Edit(WindowEvent* firstEvent) = 0;
  virtual void ToggleTick() = 0;
  virtual void New() = 0;
  // With the previous (−1) or the next (1) entry.
  virtual void Move(int32_t direction) = 0;
  virtual void DeleteSelected() = 0;

  // The arrows (2, 12, 7, 8, with key repeat) and 46 → 1 when the key was one of them.
  int32_t ListKey(WindowEvent* event);
  // Lines that fit below the title: (height − 32) / font height.
  int32_t VisibleLines() const;
  int32_t FontHeight() const;
  // The first line shown for the selection (the paint's rule), and whether lines are hidden above
  // and below it.
  void Scroll(int32_t count);
  bool HiddenAbove() const { return top > 0; }
  bool HiddenBelow(int32_t count) const { return top + VisibleLines() < count; }
  void Repaint() { flags |= WINDOW_REDRAW; }
  // The selection within 0 … count − 1 (0 for an empty list).
  void ClampSelection(int32_t count);

  int32_t selected = 0;
  int32_t top = 0;
  int32_t shift = 0;
  uint32_t textAttributes = 0;
  uint32_t textColours = 0;
  int32_t touchState = 0;
  int32_t touchRow = 0;
  int32_t touchMoved = 0;
  uint32_t repeatCount = 0;

 private:
  uint32_t title_;
};

// The list view open now (one at a time), or null.
GeoListView* OpenedGeoListView();
// Its soft keys; each label is empty, and the key does nothing, while it cannot run.
const SoftKeySet* GeoListSoftKeys();

// The view row's hooks of a list view held in held: the view made (→ 1), the view closed.
template <class View>
int32_t GeoOpenListView(View*& held);
template <class View>
void GeoCloseListView(View*& held);

// A soft key's label: the text while the key can run, else empty.
const char16_t* GeoKeyLabel(bool on, uint32_t text);
// The CAS printout of a value ("" when it has none).
std::u16string GeoPrinted(const void* cas);
// Asks "Clear all variables?"; cleared runs on OK.
void GeoConfirmClearAll(void (*cleared)());

// The key-repeat step of the list's arrows (argument: the key's direction 1 up, 2 down, 3 left,
// 4 right) → the delay before the next repeat: 400 ms first, then 100 ms.
uint32_t GeoListKeyStep(Cwindow* window, uintptr_t direction, uint32_t keyCode);

// The selected line's index for a touch at row y of the window (rows start 26 pixels down).
int32_t GeoListRowAt(const GeoListView* view, int32_t y, int32_t count);

template <class View>
int32_t GeoOpenListView(View*& held) {
  if (!gDesktop) return 0;
  delete held;
  held = new View();
  if (gCalcState) gCalcState->viewWindow = held;
  return 1;
}

template <class View>
void GeoCloseListView(View*& held) {
  View* view = held;
  if (!view) return;
  if (gCalcState && gCalcState->viewWindow == view) gCalcState->viewWindow = nullptr;
  view->HideAndRestoreFocus();
  delete view;
}

}  // namespace geometry
