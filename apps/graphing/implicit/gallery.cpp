/*
 * Runs the window in which the user browses plotted scenes on a strip that wraps round. Keys,
 * typed digits and finger moves change the strip; PlaceRooms then gives the two rooms to the top
 * scene and the one after it, and starts the drawing timer when a room has to take a new scene.
 * DrawTick draws both rooms in time slices, while ScrollTick moves the strip and places the rooms
 * again until it rests. Both timers carry a bare pointer to the gallery, so the destructor stops
 * them before it deletes anything.
 */
#include "apps/graphing/implicit/gallery.h"

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/timers/timerlist.h"
#include "core/power/power.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/menubar/menubar.h"
#include "ui/services/uilinks.h"
#include "ui/windows/keycodes.h"
#include "ui/windows/recordstream.h"

namespace Implicit {

using implicitapp::GALLERY_BAND;
using implicitapp::GALLERY_SCENES;
using implicitapp::GALLERY_STRIP;

namespace {

constexpr uint32_t COLOUR_TEXT = 305, COLOUR_LABEL = 306, COLOUR_BACKGROUND = 307, COLOUR_BAR = 309,
                   COLOUR_OTHER_BAR = 310;
constexpr uint8_t KEY_ENTER_CODE = 30;
constexpr uint32_t TEXT_SAVE = 115;
constexpr uint32_t NUMBER_STYLE = TEXT_CENTRE | TEXT_NO_MARGIN | TEXT_CLIP;  // size 0, the smallest
constexpr uint16_t ARROW_LEVEL = 10;  // the arrow marks' grey: 10 of 31

CGallery* gGallery = nullptr;

// The top of scene k's band relative to the view's top, the nearer way round the strip.
int32_t BandOffset(int32_t scene, int32_t position) {
  // The first remainder can be negative in C++; adding the strip's length and reducing again
  // brings d into 0 … GALLERY_STRIP − 1.
  int32_t d = ((scene * GALLERY_BAND - position) % GALLERY_STRIP + GALLERY_STRIP) % GALLERY_STRIP;
  // A band less than one band height past the view's top comes out just below the strip's length;
  // taking the length off gives −GALLERY_BAND … −1, so it is placed partly above the view.
  if (d >= GALLERY_STRIP - GALLERY_BAND) d -= GALLERY_STRIP;
  return d;
}

uint16_t Grey(uint32_t levelPair) {
  // The low five bits serve as red, green and blue alike: level 10 gives 10 << 10 | 10 << 5 | 10 =
  // 0x294A.
  const uint16_t l = uint16_t(levelPair & 0x1F);
  return uint16_t(l << 10 | l << 5 | l);
}

// A small triangle pointing up (dir −1) or down (1) with its tip at (x, y).
void DrawArrow(Cwindow* w, int32_t x, int32_t y, int32_t dir, uint16_t colour) {
  // Three rows 1, 3 and 5 pixels wide, each one further from the tip; with dir −1 the rows go down
  // from y, so the tip is on top.
  for (int32_t r = 0; r < 3; ++r) FillRect(w, x - r, y - dir * r, 2 * r + 1, 1, colour);
}

}  // namespace

CGallery* OpenGallery() { return gGallery; }

CGallery::CGallery() : Cwindow(gDesktop, 0, 0, gDesktop ? gDesktop->Width() : 320, GALLERY_HEIGHT) {
  backgroundColour = DesktopThemeColour(COLOUR_BACKGROUND);
  // The rooms must exist before PlaceRooms below, which reads the scene of both. They start at
  // scene −1, so both take a scene there and the drawing timer is started.
  for (CRoom*& room : rooms) room = new CRoom(this);
  cover = new CMenuCover(this);
  gGallery = this;
  PlaceRooms();
  flags |= WINDOW_REDRAW;
}

CGallery::~CGallery() {
  // A tick after this point would use a destroyed gallery, so both timers go first.
  if (gTimerList) {
    TimerList::KillAndClear(gTimerList, &drawTimer);
    TimerList::KillAndClear(gTimerList, &scrollTimer);
  }
  delete unscrolled;
  // The cover's parent is the desktop, not this window, so it is deleted here by hand.
  delete cover;
  for (CRoom*& room : rooms) {
    delete room;
    room = nullptr;
  }
  // Cleared only while it still points here, so that a gallery opened since stays registered.
  if (gGallery == this) gGallery = nullptr;
  if (gDesktop) MarkWindowTreeForRedraw(gDesktop);
}

void CGallery::Paint() {
  FillRect(this, 0, 0, width, height, backgroundColour);
  // While the strip scrolls, the layer on top paints the number column itself.
  if (!unscrolled) PaintNumbers(this, 0);
  // The arrow marks of the frame: more scenes above and below, and the step on at the right.
  const uint16_t grey = Grey(DrawUnscrolledLevelPair(DrawUnscrolledValues{nullptr, ARROW_LEVEL}));
  const int32_t mid = GALLERY_COLUMN + (width - GALLERY_COLUMN) / 2;
  DrawArrow(this, mid, 0, -1, grey);
  DrawArrow(this, mid, height - 1, 1, grey);
  for (int32_t r = 0; r < 3; ++r) FillRect(this, width - 3 - r, height / 2 - r, 1, 2 * r + 1, grey);
  flags &= ~WINDOW_REDRAW;
}

void CGallery::PaintNumbers(Cwindow* target, int32_t x) const {
  const uint16_t bars[2] = {DesktopThemeColour(COLOUR_BAR), DesktopThemeColour(COLOUR_OTHER_BAR)};
  const uint16_t text = DesktopThemeColour(COLOUR_TEXT);
  // The scrolling layer brings its own colour table; the gallery window takes the theme colours
  // read above.
  const CDrawUnscrolled* layer = target == unscrolled ? unscrolled : nullptr;
  const int32_t top = strip.TopScene();
  for (int32_t k = 0; k < 2; ++k) {
    const int32_t scene = (top + k) % GALLERY_SCENES;
    const int32_t y = BandOffset(scene, strip.Position());
    const uint16_t bar = layer ? DrawUnscrolledTableEntry(layer->values, uint32_t(scene & 1)) : bars[scene & 1];
    const uint16_t ink = layer ? DrawUnscrolledTableEntry(layer->values, 2) : text;
    // One pixel is left free above and below the bar and one at its right, which keeps
    // neighbouring bars apart.
    FillRect(target, x, y + 1, GALLERY_COLUMN - 1, GALLERY_BAND - 2, bar);
    char16_t number[3] = {};
    const int32_t n = scene + 1;
    // Scenes count from 0 but are shown from 1: scene 11 gives n = 12 and the text "12", scene 4
    // gives "5" with the second unit 0 as the end.
    number[0] = char16_t(n >= 10 ? u'0' + n / 10 : u'0' + n);
    number[1] = n >= 10 ? char16_t(u'0' + n % 10) : 0;
    const TextStyle style = MakeTextStyle(NUMBER_STYLE, GALLERY_COLUMN - 1, ink, bar, 2);
    DrawText(target, number, x, y + GALLERY_ROOM_TOP + 1, style.attributes, style.colours);
  }
}

void CGallery::PlaceRooms() {
  const int32_t top = strip.TopScene();
  const int32_t wanted[2] = {top, (top + 1) % GALLERY_SCENES};
  // A room that shows a wanted scene keeps it; the other takes the scene left over.
  CRoom* keeper[2] = {nullptr, nullptr};
  // Keeping a room on its scene saves its picture: SetScene would throw the drawing away and begin
  // again. The test against keeper[0] stops one room from being taken for both places.
  for (int32_t k = 0; k < 2; ++k)
    for (CRoom* room : rooms)
      if (room->scene == wanted[k] && room != keeper[0]) keeper[k] = room;
  for (int32_t k = 0; k < 2; ++k) {
    if (keeper[k]) continue;
    // The free room is the one the other place has not claimed; if neither is claimed, rooms[0]
    // goes first and the second pass then finds rooms[1].
    CRoom* free = rooms[0] == keeper[1 - k] ? rooms[1] : rooms[0];
    keeper[k] = free;
    free->SetScene(wanted[k]);
    StartDrawing();
  }
  // Only the place changes here, so this runs on every scroll step without disturbing the
  // drawings.
  for (int32_t k = 0; k < 2; ++k)
    keeper[k]->SetGeometry(keeper[k]->width, keeper[k]->height, GALLERY_COLUMN,
                           BandOffset(wanted[k], strip.Position()) + GALLERY_ROOM_TOP);
  if (unscrolled) unscrolled->flags |= WINDOW_REDRAW;
  MarkWindowTreeForRedraw(this);
}

void CGallery::Step(int32_t direction) {
  strip.Step(direction);
  StartScrolling();
}

void CGallery::Digit(int32_t digit) {
  // The strip gets the time along with the digit and decides whether it can be used; a refused
  // digit leaves the scrolling as it is.
  if (!strip.Digit(digit, GetTickMs())) {
    FlashUiError();
    return;
  }
  StartScrolling();
}

void CGallery::Leave() { CalcState::RunAppAction(gCalcState, 1, nullptr); }

int32_t CGallery::OnKey(WindowEvent* event) {
  if (!event || event->type != EVENT_KEY) return Cwindow::OnKey(event);
  switch (EventKeyCode(*event)) {
    case KEY_LEFT:
    case KEY_UP: Step(-1); return 1;
    case KEY_RIGHT:
    case KEY_DOWN: Step(1); return 1;
    case KEY_ENTER_CODE:
    case KEY_ESCAPE:
      Leave();  // the gallery is gone after this
      return 1;
    default: return Cwindow::OnKey(event);
  }
}

int32_t CGallery::OnText(WindowEvent* event) {
  const char16_t* text = event && event->type == EVENT_TEXT ? EventText(*event) : nullptr;
  if (!text) return Cwindow::OnText(event);
  bool took = false;
  // Every character is handled in turn, so "-12" is one step back followed by the digits 1 and 2.
  // Other characters are passed over, and the error flash below comes only if nothing was usable.
  for (const char16_t* c = text; *c; ++c) {
    if (*c == u'-' || *c == u'\u2212') {
      Step(-1);
      took = true;
    } else if (*c >= u'0' && *c <= u'9') {
      Digit(*c - u'0');
      took = true;
    }
  }
  if (!took) FlashUiError();
  return 1;
}

int32_t CGallery::OnPointer(WindowEvent* event, int32_t) {
  const uint32_t now = GetTickMs();
  switch (event->type) {
    case EVENT_POINTER_DOWN:
      // Kept because a drag event gives an offset from this point, not a place. The offset is a
      // signed 16-bit half word: a press at 100 and an offset of −10 hand the strip 90.
      pressY = EventY(*event);
      strip.Press(pressY, now);
      return 1;
    case EVENT_DRAG:
      // Word 1: the finger's offset since it went down.
      strip.Drag(pressY + int16_t(event->words[1] >> 16), now);
      // During a drag the rooms follow the finger directly; the timer is needed only after the
      // release.
      PlaceRooms();
      return 1;
    case EVENT_POINTER_UP:
      strip.Release(now);
      StartScrolling();
      return 1;
    case EVENT_TAP:
      if (strip.Tap(EventX(*event), EventY(*event))) StartScrolling();
      return 1;
    default: return 0;
  }
}

void CGallery::StartScrolling() {
  // Nothing left to travel: the rooms are put in place once, with no layer and no timer.
  if (!strip.Moving()) {
    PlaceRooms();
    return;
  }
  // Made once per scroll and raised so that it lies above the moving rooms.
  if (!unscrolled) {
    unscrolled = new CDrawUnscrolled(this);
    unscrolled->Raise();
  }
  // A running timer is kept; its next tick works with whatever target the strip has by then.
  if (scrollTimer || !gTimerList) return;
  lastScrollAt = GetTickMs();
  scrollTimer = TimerList::Arm(gTimerList, GALLERY_SCROLL_PERIOD_MS, ScrollTick, reinterpret_cast<uintptr_t>(this));
}

uint32_t CGallery::ScrollTick(int32_t, uintptr_t argument) {
  auto* gallery = reinterpret_cast<CGallery*>(argument);
  gallery->lastScrollAt = GetTickMs();
  const bool moving = gallery->strip.Tick();
  gallery->PlaceRooms();
  if (moving) return 1;
  // At rest the handle is cleared so that the next StartScrolling can arm a new timer, and the
  // layer is removed. With unscrolled null again, the redraw makes Paint draw the numbers.
  gallery->scrollTimer = 0;
  delete gallery->unscrolled;
  gallery->unscrolled = nullptr;
  gallery->flags |= WINDOW_REDRAW;
  return 0;
}

bool CGallery::Drawing() const {
  for (const CRoom* room : rooms)
    if (room && !room->Finished()) return true;
  return false;
}

void CGallery::StartDrawing() {
  // At most one drawing timer is armed, however many rooms take a new scene.
  if (drawTimer || !gTimerList) return;
  drawTimer = TimerList::Arm(gTimerList, GALLERY_DRAW_PERIOD_MS, DrawTick, reinterpret_cast<uintptr_t>(this));
}

uint32_t CGallery::DrawTick(int32_t handle, uintptr_t argument) {
  auto* gallery = reinterpret_cast<CGallery*>(argument);
  // Our own entry must not count as a timer that is due while the engine runs.
  if (gTimerList) TimerList::Cancel(gTimerList, handle);
  // Cleared before the work, or StartDrawing at the end would take the timer for armed and the
  // drawing would stop after one slice.
  gallery->drawTimer = 0;
  // The driver lives for this tick only; what has been drawn so far stays in the rooms' plotters
  // and in drawProgress.
  ImplicitDriver driver;
  for (CRoom* room : gallery->rooms) RegisterPlotter(&driver, &room->plotter);
  const int32_t more = RunPlotter(&driver, &gallery->drawProgress, GALLERY_DRAW_SLICE_MS, GALLERY_LAST_LEVEL);
  for (CRoom* room : gallery->rooms) room->area->flags |= WINDOW_REDRAW;
  // Armed again only if the plotter reports more work and a room is still short of its last level.
  if (more && gallery->Drawing()) gallery->StartDrawing();
  return 1;
}

void CGallery::Exchange(RecordStream* stream) {
  // Reading and writing share this one sequence: position, target, the open flag, then the text if
  // the flag is set. Changing the order or a size breaks records already stored.
  int32_t position = strip.Position(), target = strip.Target();
  RecordStream::TransferWord(stream, &position);
  RecordStream::TransferWord(stream, &target);
  char16_t* typed = stream->mode == STREAM_READ ? nullptr : SaveFormText();
  int32_t open = typed ? 1 : 0;
  RecordStream::TransferWord(stream, &open);
  if (open) RecordStream::TransferText(stream, &typed);
  // Nothing is applied until the whole record has been read without failure, so a damaged one
  // leaves the strip alone. A strip saved while it was moving goes on to its target.
  if (stream->mode == STREAM_READ && !RecordStreamFailed(*stream)) {
    strip.Restore(position, target);
    PlaceRooms();
    StartScrolling();
    if (open) OpenSaveForm(typed ? typed : u"");
  }
  // Frees the copy from SaveFormText when writing and the text taken from the stream when reading.
  MemFree(typed);
}

// ---- The menu cover ----

CGallery::CMenuCover::CMenuCover(CGallery* owner)
    : Cwindow(gDesktop, 0, GALLERY_HEIGHT, gDesktop ? gDesktop->Width() : 320, MENU_BAR_HEIGHT), gallery(owner) {
  flags |= WINDOW_TAP_ON_PRESS | WINDOW_REDRAW;
  Raise();
}

void CGallery::CMenuCover::Paint() {
  const uint16_t background = GetThemeColor();
  FillRect(this, 0, 0, width, height, background);
  const uint16_t accent = GetAccentColour(MenuBar());
  // The key runs from its place on the key pitch to the right edge; OnPointer tests the same x, so
  // the two must change together.
  const int32_t x = MENU_KEY_PITCH * GALLERY_SAVE_KEY, w = width - x;
  DrawVLine(x - 1, 0, height - 1, accent);
  DrawSoftKeyFace(this, x, 0, w, accent);
  const TextStyle style = MakeTextStyle(MENU_LABEL_STYLE, uint32_t(w - 2), DesktopThemeColour(COLOUR_LABEL), background, 32);
  DrawText(this, GetLangString(TEXT_SAVE), x + 1, 3, style.attributes, style.colours);
  flags &= ~WINDOW_REDRAW;
}

int32_t CGallery::CMenuCover::OnPointer(WindowEvent* event, int32_t) {
  // Every event is answered with 1, also those outside the key, so the blank part of the cover
  // takes taps without acting on them.
  if (event->type != EVENT_TAP) return 1;
  if (EventX(*event) >= MENU_KEY_PITCH * GALLERY_SAVE_KEY)
    gallery->OpenSaveForm();
  return 1;
}

// ---- The scrolling layer ----

CGallery::CDrawUnscrolled::CDrawUnscrolled(CGallery* owner)
    : Cwindow(owner, 0, 0, GALLERY_COLUMN, owner->height), gallery(owner) {
  colours[0] = DesktopThemeColour(COLOUR_BAR);
  colours[1] = DesktopThemeColour(COLOUR_OTHER_BAR);
  colours[2] = DesktopThemeColour(COLOUR_TEXT);
  // The table points into this very object, so a copy of values would still depend on this layer
  // being alive.
  values.table = colours;
  flags |= WINDOW_REDRAW;
}

void CGallery::CDrawUnscrolled::Paint() {
  FillRect(this, 0, 0, width, height, gallery->backgroundColour);
  // PaintNumbers recognises this window as the gallery's layer and takes the colours from the
  // table.
  gallery->PaintNumbers(this, 0);
  flags &= ~WINDOW_REDRAW;
}

}  // namespace Implicit
