/*
 * Turns one scene's text into a picture and a caption. SetScene drops everything the room held,
 * reads the scene, compiles its relations and hands the programs to the plotter, which draws them
 * over later timer ticks into the area's planes; LayoutCaption then fits the formulas underneath.
 * The arrays for slots, values and programs share one index, as do the plotter's relations and the
 * caption's formulas, and they are filled without gaps. The plotter only borrows the programs, so
 * Release frees it before them.
 */
#include <algorithm>
#include <cmath>

#include "apps/framework/implicit/iaprogram.h"
#include "apps/graphing/implicit/gallery.h"
#include "eqw/formula/formula.h"
#include "language/parser/parser.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"
#include "ui/display/desktop.h"

namespace Implicit {

using implicitapp::SCENE_ROOM_HEIGHT;
using implicitapp::SCENE_ROOM_WIDTH;
using implicitapp::SCENE_SLOTS;

namespace {

constexpr uint32_t COLOUR_TEXT = 305, COLOUR_BACKGROUND = 307;
constexpr int32_t CAPTION_FONT = 2;  // smaller sizes follow for what does not fit
constexpr double MIN_CONTRAST = 4.5;

// Relative luminance as the web's contrast rules define it, from a 5-5-5 colour with red in the
// high bits: 0 for black, 1 for white.
double Luminance(uint16_t c) {
  auto channel = [](uint32_t v5) {
    const double s = double(v5) / 31.0;
    // With 31 steps only the levels 0 and 1 (1/31 = 0.032) fall in the linear part; level 2
    // (0.065) already takes the power curve.
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((c >> 10) & 31) + 0.7152 * channel((c >> 5) & 31) + 0.0722 * channel(c & 31);
}

double Contrast(uint16_t a, uint16_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter. White on black
  // gives 1.05 / 0.05 = 21, equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// ---- The drawing area ----

uint16_t CGallery::CRoom::CArea::Picture::PlaneColour(int32_t i) {
  const CRoom* r = area_->room;
  // A plane without a relation gets the text colour; the check also keeps the index inside the
  // slots in use.
  return i >= 0 && i < r->relationCount ? r->reading.slots[i].colour : DesktopThemeColour(COLOUR_TEXT);
}

CGallery::CRoom::CArea::CArea(CRoom* owner)
    : Cwindow(owner, 0, 0, SCENE_ROOM_WIDTH, SCENE_ROOM_HEIGHT), room(owner), picture(this) {}

// The planes are the picture: they repaint themselves through the layer.
void CGallery::CRoom::CArea::Paint() {
  picture.InvalidateAll();
  flags &= ~WINDOW_REDRAW;
}

// ---- The room ----

CGallery::CRoom::CRoom(CGallery* gallery) : Cwindow(gallery, GALLERY_COLUMN, 0, SCENE_ROOM_WIDTH, GALLERY_ROOM_HEIGHT) {
  backgroundColour = DesktopThemeColour(COLOUR_BACKGROUND);
  area = new CArea(this);
}

CGallery::CRoom::~CRoom() {
  // The plotter and its programs go before the area that holds the picture they draw into.
  Release();
  delete area;
}

void CGallery::CRoom::Release() {
  // The plotter's relations point at the programs deleted below, so it is released and reset
  // first.
  ReleasePlotter(&plotter);
  plotter = ImplicitPlotter{};
  for (int32_t i = 0; i < SCENE_SLOTS; ++i) {
    DeleteIaProgram(programs[i]);
    programs[i] = nullptr;
    // Matches the ValueAddRef in SetScene.
    if (values[i]) ValueRelease(values[i]);
    values[i] = nullptr;
  }
  for (CFormula*& f : formulas) {
    CFormula::DeleteFormula(f);
    f = nullptr;
  }
  relationCount = formulaCount = 0;
}

void CGallery::CRoom::SetScene(int32_t k) {
  // With the old relations gone first, a scene number out of range or a text that cannot be read
  // leaves an empty room with the default window.
  Release();
  scene = k;
  reading = implicitapp::SceneReading{};
  implicitapp::SceneReading read;
  if (k >= 0 && k < implicitapp::GALLERY_SCENES &&
      implicitapp::ReadScene(implicitapp::GALLERY_SCENE_TEXTS[k], SCENE_ROOM_WIDTH, SCENE_ROOM_HEIGHT,
                             implicitapp::CurrentSceneMarks(), &read)) {
    reading.window = read.window;
    // The room's relations: an item repeated into further slots adds nothing to its picture, and
    // one that does not parse or compile is left out.
    for (int32_t i = 0; i < read.slotCount; ++i) {
      const implicitapp::SceneSlot& slot = read.slots[i];
      // Only neighbours in the list as read are compared. A scene item "000+1 …" fills two equal
      // slots, and the second is skipped here.
      if (i > 0 && slot.relation == read.slots[i - 1].relation && slot.colour == read.slots[i - 1].colour) continue;
      const char16_t* errorAt = nullptr;
      CalcValue* value = ParseText(slot.relation.c_str(), &errorAt, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
      if (!value || ValueIsError(value)) {
        // No reference has been taken yet, so an error value is disposed of this way and not by
        // ValueRelease.
        if (value) ValueDestroyIfUnused(value);
        continue;
      }
      // The room holds the value from here on, since the caption's formulas are built from it
      // later; a failed compile gives the reference back.
      ValueAddRef(value);
      IaProgram* program = CompileExpression(value);
      if (!program) {
        ValueRelease(value);
        continue;
      }
      // Accepted relations close up: if the second of three fails, the third goes to index 1 in
      // all three arrays.
      reading.slots[relationCount] = slot;
      values[relationCount] = value;
      programs[relationCount] = program;
      ++relationCount;
    }
    reading.slotCount = relationCount;
  }
  // The axes end on the last pixel, not one past it: 0 … SCENE_ROOM_WIDTH − 1 stands for xmin …
  // xmax.
  InitSketchAxis(&xAxis, reading.window.xmin, reading.window.xmax, 0, SCENE_ROOM_WIDTH - 1, 0);
  InitSketchAxis(&yAxis, reading.window.ymin, reading.window.ymax, 0, SCENE_ROOM_HEIGHT - 1, SKETCH_AXIS_VERTICAL);
  Grapher::OnionStack& picture = area->picture;
  picture.SetCurvePlanes(relationCount);
  // The count is read back from the picture, so the plotter gets no relation without a curve
  // plane.
  plotter.relationCount = picture.CurveCount();
  for (int32_t i = 0; i < plotter.relationCount; ++i) plotter.relations[i].program = programs[i];
  // The programs and axes must be in place before the tables are built and the relations
  // restarted.
  RebuildAxisTables(&plotter, &xAxis, &yAxis, &picture, 0);
  RestartAllRelations(&plotter, &picture);
  picture.RebuildPalette();
  // The caption: the first four relations as formulas.
  formulaCount = std::min(relationCount, GALLERY_CAPTION_FORMULAS);
  for (int32_t i = 0; i < formulaCount; ++i) formulas[i] = CFormula::NewColouredFormula(DisplayContext(), values[i], -1, -1, -1, nullptr);
  LayoutCaption();
  MarkWindowTreeForRedraw(this);
}

// Levels count down as the drawing gets finer, so the room is done once the highest level among
// its relations has come down to the last one wanted.
bool CGallery::CRoom::Finished() const { return PlotterMaxLevel(&plotter) <= GALLERY_LAST_LEVEL; }

void CGallery::CRoom::LayoutCaption() {
  compact = false;
  auto relayout = [&](CFormula* f, int32_t size) {
    f->SetFontSize(size);
    f->Relayout(this);
  };
  int32_t tallest = 0;
  for (int32_t i = 0; i < formulaCount; ++i) {
    relayout(formulas[i], CAPTION_FONT);
    tallest = std::max(tallest, formulas[i]->RootHeight());
  }
  // One formula that is too tall switches the whole row, so that the caption keeps one style.
  if (tallest > GALLERY_CAPTION_TALL) {
    compact = true;
    for (int32_t i = 0; i < formulaCount; ++i) {
      formulas[i]->SetTextFormMode(1);
      relayout(formulas[i], CAPTION_FONT);
    }
  }
  // Each formula is first made to fit by itself, one size down at a time to 0; the row as a whole
  // is tried after that.
  for (int32_t i = 0; i < formulaCount; ++i)
    for (int32_t size = CAPTION_FONT - 1; size >= 0 && formulas[i]->RootWidth() > GALLERY_CAPTION_WIDE; --size)
      relayout(formulas[i], size);
  // Side by side, 4 pixels apart, the row centred; a row too wide for the room is drawn smaller.
  auto rowWidth = [&] {
    int32_t w = 0;
    // The gap counts only between formulas: widths 60 and 80 make 60 + 4 + 80 = 144.
    for (int32_t i = 0; i < formulaCount; ++i) w += formulas[i]->RootWidth() + (i ? GALLERY_CAPTION_GAP : 0);
    return w;
  };
  for (int32_t size = CAPTION_FONT - 1; size >= 0 && rowWidth() > SCENE_ROOM_WIDTH; --size)
    for (int32_t i = 0; i < formulaCount; ++i) relayout(formulas[i], size);
  // Still too wide at the smallest size: the last formulas are left out rather than cut.
  while (formulaCount > 1 && rowWidth() > SCENE_ROOM_WIDTH) {
    --formulaCount;
    CFormula::DeleteFormula(formulas[formulaCount]);
    formulas[formulaCount] = nullptr;
  }
  tallest = 0;
  for (int32_t i = 0; i < formulaCount; ++i) tallest = std::max(tallest, formulas[i]->RootHeight());
  // For that row of 144 in a room 288 wide, x starts at 72 and the second formula stands at 72 +
  // 60 + 4 = 136.
  int32_t x = (SCENE_ROOM_WIDTH - rowWidth()) / 2;
  for (int32_t i = 0; i < formulaCount; ++i) {
    formulaX[i] = x;
    // Lower formulas are centred on the tallest: heights 20 and 40 put the first at 174 + 10 =
    // 184.
    formulaY[i] = GALLERY_CAPTION_TOP + (tallest - formulas[i]->RootHeight()) / 2;
    x += formulas[i]->RootWidth() + GALLERY_CAPTION_GAP;
  }
}

void CGallery::CRoom::Paint() {
  // Only the strip below the drawing is cleared; the area is a window of its own and paints
  // itself.
  FillRect(this, 0, SCENE_ROOM_HEIGHT, width, height - SCENE_ROOM_HEIGHT, backgroundColour);
  const uint16_t text = DesktopThemeColour(COLOUR_TEXT);
  for (int32_t i = 0; i < formulaCount; ++i) {
    // A relation's own colour where it reads well on the background, the text colour otherwise.
    const uint16_t own = reading.slots[i].colour;
    const uint16_t ink = Contrast(own, backgroundColour) >= MIN_CONTRAST ? own : text;
    formulas[i]->PaintAt(this, formulaX[i], formulaY[i], ink, backgroundColour);
  }
  flags &= ~WINDOW_REDRAW;
}

}  // namespace Implicit
