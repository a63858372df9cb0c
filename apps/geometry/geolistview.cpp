/*
 * Draws and drives a scrolling list whose entries come from a derived view through Lines and
 * Count. Keys and touches change selected, top or shift and mark the window for redraw; Paint then
 * fetches the lines afresh and corrects top and shift before drawing. The soft keys reach the view
 * through g_open, which the constructor sets and the destructor clears, and they call the derived
 * view's commands after checking that these can run.
 */
#include "apps/geometry/geolistview.h"

#include <algorithm>

#include "core/eventloop/windowevent.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/textwriter.h"
#include "language/cas/casgeometry.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"
#include "ui/titlebar/titlestrip.h"

namespace geometry {

namespace {

constexpr uint32_t THEME_FOREGROUND = 305, THEME_BACKGROUND = 307;
constexpr uint32_t TEXT_CHECK = 16, TEXT_CLEAR_ALL = 716;
constexpr uint32_t TEXT_EDIT = 13, TEXT_TICK = 15, TEXT_NEW = 548, TEXT_DELETE = 496;
constexpr uint32_t LIST_TEXT_ATTRIBUTES = 0x1fe003ff;
constexpr int32_t FIRST_ROW = 26, ROWS_MARGIN = 32, CHECK_GAP = 4;
constexpr uint8_t K_UP = 2, K_DOWN = 12, K_LEFT = 7, K_RIGHT = 8, K_HOME = 46;
constexpr uint32_t FIRST_REPEAT = 400, LATER_REPEATS = 100;

// Set by the constructor, so the view made last receives the soft keys.
GeoListView* g_open = nullptr;

bool HasSelection() { return g_open && g_open->Count() > 0; }
bool CanMoveUp() { return HasSelection() && g_open->Count() >= 2 && g_open->selected > 0; }
bool CanMoveDown() { return HasSelection() && g_open->selected < g_open->Count() - 1; }

const char16_t* EditLabel(const SoftKey*) { return GeoKeyLabel(HasSelection(), TEXT_EDIT); }
const char16_t* CheckLabel(const SoftKey*) { return GeoKeyLabel(HasSelection(), TEXT_TICK); }
const char16_t* UpLabel(const SoftKey*) { return CanMoveUp() ? u"\u2191" : u""; }
const char16_t* DownLabel(const SoftKey*) { return CanMoveDown() ? u"\u2193" : u""; }
const char16_t* DeleteLabel(const SoftKey*) { return GeoKeyLabel(HasSelection(), TEXT_DELETE); }

void EditPressed(const SoftKey*, int32_t) {
  if (HasSelection()) g_open->Edit(nullptr);
}
void CheckPressed(const SoftKey*, int32_t) {
  if (HasSelection()) g_open->ToggleTick();
}
void NewPressed(const SoftKey*, int32_t) {
  if (g_open) g_open->New();
}
void UpPressed(const SoftKey*, int32_t) {
  if (CanMoveUp()) g_open->Move(-1);
}
void DownPressed(const SoftKey*, int32_t) {
  if (CanMoveDown()) g_open->Move(1);
}
void DeletePressed(const SoftKey*, int32_t) {
  if (HasSelection()) g_open->DeleteSelected();
}

const SoftKey EDIT_KEY{EditLabel, 0, {}, EditPressed, nullptr};
const SoftKey CHECK_KEY{CheckLabel, 0, {}, CheckPressed, nullptr};
// Has a fixed text instead of a label function, because New also works on an empty list.
const SoftKey NEW_KEY{nullptr, TEXT_NEW, {}, NewPressed, nullptr};
const SoftKey UP_KEY{UpLabel, 0, {}, UpPressed, nullptr};
const SoftKey DOWN_KEY{DownLabel, 0, {}, DownPressed, nullptr};
const SoftKey DELETE_KEY{DeleteLabel, 0, {}, DeletePressed, nullptr};
const SoftKeySet LIST_KEYS{{&EDIT_KEY, &CHECK_KEY, &NEW_KEY, &UP_KEY, &DOWN_KEY, &DELETE_KEY}, 0, nullptr};

const char16_t* CheckMark() {
  const char16_t* t = GetLangString(TEXT_CHECK);
  return t && t[0] ? t : u"\u2713";
}

}  // namespace

const char16_t* GeoKeyLabel(bool on, uint32_t text) {
  const char16_t* t = on ? GetLangString(text) : nullptr;
  return t ? t : u"";
}

std::u16string GeoPrinted(const void* cas) {
  char16_t* text = CasGeoText(cas);
  std::u16string out = text ? text : u"";
  MemFree(text);
  return out;
}

void GeoConfirmClearAll(void (*cleared)()) {
  // The message callback is a plain function without captures, so the action waits here; a second
  // call replaces it.
  static void (*g_cleared)() = nullptr;
  g_cleared = cleared;
  const char16_t* text = GetLangString(TEXT_CLEAR_ALL);
  ShowMessageTextCallback(text ? text : u"", [](Cwindow*, int32_t result, void*) -> int32_t {
    if (result == MESSAGE_OK && g_cleared) g_cleared();
    return 1;
  }, 1);
}

GeoListView::GeoListView(uint32_t titleText, int32_t height)
    : Cwindow(gDesktop, 0, 0, gDesktop ? gDesktop->width : 320, height), title_(titleText) {
  flags &= ~WINDOW_WANTS_MOVES;
  // The shift binds tighter than the or: the font size is moved into place first, then joined with
  // the fixed attributes.
  textAttributes = uint32_t(GetDefaultFontSize()) << TEXT_SIZE_SHIFT | LIST_TEXT_ATTRIBUTES;
  // Foreground in the low 16 bits, background in the high 16; Paint swaps the halves for the
  // selected line.
  textColours = uint32_t(DesktopThemeColour(THEME_FOREGROUND)) | uint32_t(DesktopThemeColour(THEME_BACKGROUND)) << 16;
  backgroundColour = DesktopThemeColour(THEME_BACKGROUND);
  g_open = this;
  // Read before SetFocus, which would otherwise make the view its own previous focus.
  previousFocus = gDesktop ? gDesktop->focusWindow : nullptr;
  if (gDesktop) gDesktop->SetFocus(this);
  Raise();
  SetSoftKeys(&LIST_KEYS);
  flags |= WINDOW_REDRAW;
}

GeoListView* OpenedGeoListView() { return g_open; }
const SoftKeySet* GeoListSoftKeys() { return &LIST_KEYS; }

int32_t GeoListView::OnText(WindowEvent* event) {
  // An empty list has no line to edit, so the base window gets the text.
  if (Count() <= 0) return Cwindow::OnText(event);
  Edit(event);
  return 1;
}

GeoListView::~GeoListView() {
  // A view made before this one was destroyed may already have taken g_open over; it must stay.
  if (g_open == this) g_open = nullptr;
  // The soft keys go back to what they were before the view set its own.
  if (Cmenu* bar = MenuBar()) bar->PopKeySet(0);
  if (gDesktop) {
    if (gDesktop->focusWindow == this) gDesktop->HideCaret();
    MarkWindowTreeForRedraw(gDesktop);
  }
}

// At least 1, since the row arithmetic divides by it.
int32_t GeoListView::FontHeight() const { return std::max(1, StyleFontHeight(textAttributes)); }

// A height of 200 with a 14 pixel font gives (200 − 32) / 14 = 12 lines; a window too low for one
// line still counts one.
int32_t GeoListView::VisibleLines() const { return std::max(1, (height - ROWS_MARGIN) / FontHeight()); }

// The inner max keeps the upper bound from falling below 0 for an empty list, which std::clamp
// does not allow.
void GeoListView::ClampSelection(int32_t count) { selected = std::clamp(selected, 0, std::max(0, count - 1)); }

// Leaves top alone while the selection is in sight, otherwise puts the selection mid-window and
// keeps the last page full. With 30 entries, 10 lines and top 0, selecting 15 gives top 10;
// selecting 29 gives 24, cut to 20.
void GeoListView::Scroll(int32_t count) {
  const int32_t lines = VisibleLines();
  if (count <= lines) {
    top = 0;
    return;
  }
  if (selected < top || selected - lines >= top) top = selected - lines / 2;
  top = std::max(0, std::min(top, count - lines));
}

void GeoListView::Paint() {
  flags &= ~WINDOW_REDRAW;
  const uint16_t background = DesktopThemeColour(THEME_BACKGROUND);
  DrawRect(0, 0, width, height, background, background);
  // "◇" stands for the app's name.
  char16_t title[TITLE_WRITER_UNITS];
  Utf16TextWriter writer;
  writer.Init(title, TITLE_WRITER_UNITS);
  DrawViewTitleBar(this, 0, 0, width, BuildViewTitle(this, title_, &writer), nullptr, 1);
  // The lines print the library's own forms while the view paints.
  const int32_t syntax = CasGeoSetSyntaxMode(0);
  const std::vector<GeoListLine> lines = Lines();
  if (syntax >= 0) CasGeoSetSyntaxMode(syntax);
  const int32_t n = int32_t(lines.size());
  Scroll(n);
  const int32_t h = FontHeight(), shown = VisibleLines();
  size_t longest = 0;
  for (const GeoListLine& l : lines) longest = std::max(longest, l.text.size());
  // The right arrow raises shift without a limit; once it has passed the longest line the text
  // returns to its start. With a longest line of 20 units, shift 20 becomes 0.
  if (size_t(shift) >= longest) shift = 0;
  const char16_t* check = CheckMark();
  // Texts start past the check mark's width on ticked and unticked lines alike, so they stay
  // aligned.
  const int32_t textX = MeasureTextWidth(this, check, 0) + CHECK_GAP;
  const uint32_t swapped = textColours >> 16 | (textColours & 0xffff) << 16;
  for (int32_t i = top; i < n && i < top + shown; ++i) {
    const int32_t y = FIRST_ROW + h * (i - top);
    const bool highlighted = i == selected;
    // The bar takes in the text background's margin row above the line.
    if (highlighted) DrawRect(0, y - 1, width, h + 1, uint16_t(textColours & 0xffff), uint16_t(textColours & 0xffff));
    const uint32_t attributes = highlighted ? textAttributes | TEXT_BACKGROUND : textAttributes;
    const uint32_t colours = highlighted ? swapped : textColours;
    if (lines[size_t(i)].ticked) DrawText(this, check, 0, y, attributes, colours);
    const std::u16string& text = lines[size_t(i)].text;
    // The test matters: substr throws when the start lies beyond the end, and lines shorter than
    // shift are simply blank.
    const std::u16string visible = size_t(shift) < text.size() ? text.substr(size_t(shift)) : u"";
    DrawText(this, visible.c_str(), textX, y, attributes, colours);
  }
  if (HiddenAbove()) DrawText(this, u"^", 0, FIRST_ROW - h + 2, textAttributes, textColours);
  // Drawn in the row just below the last full line.
  if (HiddenBelow(n)) DrawText(this, u"...", 0, FIRST_ROW + h * shown, textAttributes, textColours);
}

void GeoListView::RefreshTitleArea() { RefreshStatusArea(this); }

// A touch above the rows counts as the first visible one, a touch below the last entry as the
// last. With top 5 and a 14 pixel font, y = 60 gives (60 − 26) / 14 = 2, so entry 7.
int32_t GeoListRowAt(const GeoListView* view, int32_t y, int32_t count) {
  const int32_t row = y < FIRST_ROW ? 0 : (y - FIRST_ROW) / view->FontHeight();
  return std::clamp(view->top + row, 0, std::max(0, count - 1));
}

// touchState is 0 with no touch, 1 after the press, 2 while dragging and 3 after a long press,
// from which a drag no longer scrolls.
int32_t GeoListView::OnPointer(WindowEvent* event, int32_t grabbed) {
  if (!event) return Cwindow::OnPointer(event, grabbed);
  switch (event->type) {
    case EVENT_POINTER_DOWN:
      if (touchState != 0) return 1;
      selected = GeoListRowAt(this, EventY(*event), Count());
      touchState = 1;
      touchRow = top;
      touchMoved = 0;
      Repaint();
      return 1;
    case EVENT_POINTER_MOVE:
      return touchState != 0 ? 1 : 0;
    case EVENT_DRAG:
      if (touchState == 1 || touchState == 2) {
        // The high half holds a signed step. Steps are summed and top is computed from where the
        // drag began, so movements smaller than a line are not lost: −42 pixels at 14 per line
        // moves top 3 further down the list.
        touchMoved += int16_t(event->words[0] >> 16);
        top = std::max(0, touchRow - touchMoved / FontHeight());
        touchState = 2;
        Repaint();
      }
      return 1;
    case EVENT_LONG_PRESS:
      if (touchState == 1) touchState = 3;
      return 1;
    case EVENT_POINTER_UP:
      touchState = 0;
      return 1;
    case EVENT_TAP:
      // The press has already selected the line.
      return 1;
    default:
      return Cwindow::OnPointer(event, grabbed);
  }
}

uint32_t GeoListKeyStep(Cwindow* window, uintptr_t direction, uint32_t) {
  auto* view = dynamic_cast<GeoListView*>(window);
  if (!view) return 0;
  const int32_t n = view->Count();
  switch (direction) {
    // Up on the first entry goes to the last, and down on the last to the first. In an empty list
    // this yields −1, which ClampSelection below turns back into 0.
    case 1: view->selected = view->selected <= 0 ? n - 1 : view->selected - 1; break;
    case 2: view->selected = view->selected >= n - 1 ? 0 : view->selected + 1; break;
    case 3: view->shift = std::max(0, view->shift - 1); break;
    default: ++view->shift; break;
  }
  view->ClampSelection(n);
  view->Repaint();
  return view->repeatCount++ == 0 ? FIRST_REPEAT : LATER_REPEATS;
}

int32_t GeoListView::ListKey(WindowEvent* event) {
  uintptr_t direction = 0;
  switch (EventKeyCode(*event)) {
    case K_UP: direction = 1; break;
    case K_DOWN: direction = 2; break;
    case K_LEFT: direction = 3; break;
    case K_RIGHT: direction = 4; break;
    case K_HOME:
      shift = 0;
      Repaint();
      return 1;
    default: return 0;
  }
  // Reset before the action runs, because the step picks the long first delay when it finds 0
  // here.
  repeatCount = 0;
  return RunKeyAction(event, this, GeoListKeyStep, direction);
}

}  // namespace geometry
