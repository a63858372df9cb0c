/*
 * Converts the app's block to and from the fixed-size image kept in the app file, and finds the
 * block of an instance. Encoding clears the image and writes each setting at its own offset;
 * decoding reads the same offsets but limits or replaces values that cannot be used, and resets
 * what belongs to work in progress. The CAS values and pointers are not part of either path. The
 * lookups return null unless the instance belongs to Geometry.
 */
#include "apps/geometry/geometrystate.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "core/stringutil.h"

namespace geometry {

namespace {

constexpr int32_t SCREEN_WIDTH = 320, SCREEN_HEIGHT = 240;
constexpr int32_t DEFAULT_PIXEL_X = 143, DEFAULT_PIXEL_Y = 101;
constexpr uint32_t DEFAULT_PICK_RADIUS = 4, MAX_PICK_RADIUS = 64;
constexpr uint32_t DEFAULT_X_AXIS_COLOUR = 2, DEFAULT_Y_AXIS_COLOUR = 4;
constexpr uint32_t DISPLAY_FLAG_MASK = 0x1FF;
constexpr double MIN_WIDTH = 0.001, MAX_WIDTH = 10000;
constexpr double MAX_LABEL_MARGIN = 20;

// The low word goes first, so the eight bytes are little-endian on any host: 5.0 is
// 0x4014000000000000 and is stored as 00 00 00 00 00 00 14 40.
void PutDouble(uint8_t* at, double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  WriteU32Le(uint32_t(bits), at);
  WriteU32Le(uint32_t(bits >> 32), at + 4);
}

double GetDouble(const uint8_t* at) {
  // The high word is widened to 64 bits before the shift; shifting a 32-bit value by 32 would be
  // undefined.
  return std::bit_cast<double>(uint64_t(ReadU32Le(at)) | uint64_t(ReadU32Le(at + 4)) << 32);
}

int32_t GetInt(const uint8_t* at) { return int32_t(ReadU32Le(at)); }

// An axis pair that can be drawn: finite ends and a width the zoom keeps; a reversed pair is put
// in order. Otherwise the defaults.
void SoundPair(double* low, double* high, double defaultLow, double defaultHigh) {
  if (!std::isfinite(*low) || !std::isfinite(*high)) {
    *low = defaultLow, *high = defaultHigh;
    return;
  }
  // Swapping comes before the width test, so 10 … −10 becomes −10 … 10 with width 20 and is kept.
  if (*high < *low) std::swap(*low, *high);
  const double width = *high - *low;
  // Equal ends have width 0 and fall back to the defaults, as does a difference that overflows to
  // infinity.
  if (!(width >= MIN_WIDTH && width <= MAX_WIDTH)) *low = defaultLow, *high = defaultHigh;
}

bool PixelOnScreen(int32_t x, int32_t y) { return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT; }

}  // namespace

// Follows GeoWindowIndex: the two ranges, zoom factor 0, tick spacings 5 and 2, label margin
// 2.0625 and the reserved −1.
const double GEO_DEFAULT_WINDOW[GEO_WINDOW_DOUBLES] = {-14.3, 14.3, -10.1, 10.1, 0, 5, 2, 2.0625, -1};

void EncodeDefaultImage(uint8_t image[GEOMETRY_STATE_BYTES]) {
  // Fields not written below, the pointer and CAS fields among them, are left as 0.
  std::memset(image, 0, GEOMETRY_STATE_BYTES);
  WriteU32Le(GEO_DISPLAY_DEFAULT, image + offsets::DISPLAY_FLAGS);
  for (uint32_t i = 0; i < GEO_WINDOW_DOUBLES; ++i) {
    PutDouble(image + offsets::WINDOW + 8 * i, GEO_DEFAULT_WINDOW[i]);
    PutDouble(image + offsets::PREVIOUS_WINDOW + 8 * i, GEO_DEFAULT_WINDOW[i]);
  }
  WriteU32Le(DEFAULT_PICK_RADIUS, image + offsets::PICK_RADIUS);
  WriteU32Le(1, image + offsets::AXES);
  WriteU32Le(GEO_LABEL_OBJECTS, image + offsets::LABEL_MODE);
  for (size_t at : {offsets::ANCHOR, offsets::CURSOR}) {
    WriteU32Le(DEFAULT_PIXEL_X, image + at);
    WriteU32Le(DEFAULT_PIXEL_Y, image + at + 4);
  }
  WriteU32Le(DEFAULT_X_AXIS_COLOUR, image + offsets::X_AXIS_COLOUR);
  WriteU32Le(DEFAULT_Y_AXIS_COLOUR, image + offsets::Y_AXIS_COLOUR);
  image[offsets::DIRECT_POINTS] = 1;
}

// Values such as busy, undoPos and pendingArgCount are written as they stand, although
// DecodeStateImage sets them to 0 whatever the image says.
void EncodeStateImage(const GeometryState& s, uint8_t image[GEOMETRY_STATE_BYTES]) {
  std::memset(image, 0, GEOMETRY_STATE_BYTES);
  WriteU32Le(s.displayFlags, image + offsets::DISPLAY_FLAGS);
  for (uint32_t i = 0; i < GEO_WINDOW_DOUBLES; ++i) {
    PutDouble(image + offsets::WINDOW + 8 * i, s.window[i]);
    PutDouble(image + offsets::PREVIOUS_WINDOW + 8 * i, s.previousWindow[i]);
  }
  WriteU32Le(uint32_t(s.constructionMark), image + offsets::CONSTRUCTION_MARK);
  WriteU32Le(s.pickRadius, image + offsets::PICK_RADIUS);
  WriteU32Le(s.axes, image + offsets::AXES);
  WriteU32Le(s.labelMode, image + offsets::LABEL_MODE);
  PutDouble(image + offsets::PLOT_OPTION, s.plotOption);
  for (int i = 0; i < 2; ++i) {
    WriteU32Le(uint32_t(s.anchorPixel[i]), image + offsets::ANCHOR + 4 * i);
    WriteU32Le(uint32_t(s.cursorPixel[i]), image + offsets::CURSOR + 4 * i);
  }
  WriteU32Le(uint32_t(s.pendingArgCount), image + offsets::PENDING);
  WriteU32Le(s.paintCount, image + offsets::PAINT_COUNT);
  WriteU32Le(s.xAxisColour, image + offsets::X_AXIS_COLOUR);
  WriteU32Le(s.yAxisColour, image + offsets::Y_AXIS_COLOUR);
  image[offsets::DIRECT_POINTS] = s.directPoints;
  image[offsets::BUSY] = s.busy;
  WriteU32Le(s.plotFlags, image + offsets::PLOT_FLAGS);
  image[offsets::SHORTCUTS] = s.shortcuts;
  WriteU32Le(uint32_t(s.currentFigure), image + offsets::CURRENT_FIGURE);
  WriteU32Le(s.undoPos, image + offsets::UNDO_POS);
  image[offsets::EVALUATED] = s.evaluated;
  WriteU32Le(s.catalogMenuCount, image + offsets::CATALOG_MENU_COUNT);
  image[offsets::RENAME_PENDING] = s.renamePending;
}

// The current window is put right before the previous one is looked at, because it is the
// replacement for a previous window that cannot be used.
void DecodeStateImage(const uint8_t image[GEOMETRY_STATE_BYTES], GeometryState* s) {
  // Bits above the nine known ones are dropped: 0x245 becomes 0x045.
  s->displayFlags = ReadU32Le(image + offsets::DISPLAY_FLAGS) & DISPLAY_FLAG_MASK;
  for (uint32_t i = 0; i < GEO_WINDOW_DOUBLES; ++i) {
    s->window[i] = GetDouble(image + offsets::WINDOW + 8 * i);
    s->previousWindow[i] = GetDouble(image + offsets::PREVIOUS_WINDOW + 8 * i);
  }
  const double* d = GEO_DEFAULT_WINDOW;
  SoundPair(&s->window[GEO_XMIN], &s->window[GEO_XMAX], d[GEO_XMIN], d[GEO_XMAX]);
  SoundPair(&s->window[GEO_YMIN], &s->window[GEO_YMAX], d[GEO_YMIN], d[GEO_YMAX]);
  for (uint32_t i : {GEO_XTICK, GEO_YTICK})
    if (!(std::isfinite(s->window[i]) && s->window[i] > 0)) s->window[i] = d[i];
  // Written as a negated range test so that NaN, which fails every ordered comparison, also takes
  // the default.
  if (!(s->window[GEO_LABEL_MARGIN] >= 0 && s->window[GEO_LABEL_MARGIN] <= MAX_LABEL_MARGIN))
    s->window[GEO_LABEL_MARGIN] = d[GEO_LABEL_MARGIN];
  for (uint32_t i : {GEO_ZOOM_FACTOR, GEO_WINDOW_RESERVED})
    if (!std::isfinite(s->window[i])) s->window[i] = d[i];
  // The zoom undo record is only ever a whole earlier window: one that is not sound means nothing
  // to undo.
  bool previousSound = true;
  for (double v : s->previousWindow) previousSound = previousSound && std::isfinite(v);
  double px0 = s->previousWindow[GEO_XMIN], px1 = s->previousWindow[GEO_XMAX];
  double py0 = s->previousWindow[GEO_YMIN], py1 = s->previousWindow[GEO_YMAX];
  // NaN serves as the default here to mark failure: SoundPair writes it into these local copies
  // when a pair is unusable, and the test below looks for it.
  SoundPair(&px0, &px1, NAN, NAN);
  SoundPair(&py0, &py1, NAN, NAN);
  if (!previousSound || std::isnan(px0) || std::isnan(py0)) {
    // The whole record is replaced, never single fields, and zoom factor 0 then marks that there
    // is nothing to undo.
    std::memcpy(s->previousWindow, s->window, sizeof s->window);
    s->previousWindow[GEO_ZOOM_FACTOR] = 0;
  }
  s->constructionMark = GetInt(image + offsets::CONSTRUCTION_MARK);
  const uint32_t radius = ReadU32Le(image + offsets::PICK_RADIUS);
  // A radius of 0 or 65 becomes 4, while 1 and 64 are kept.
  s->pickRadius = radius >= 1 && radius <= MAX_PICK_RADIUS ? radius : DEFAULT_PICK_RADIUS;
  s->axes = ReadU32Le(image + offsets::AXES) ? 1 : 0;
  s->labelMode = ReadU32Le(image + offsets::LABEL_MODE) & (GEO_LABEL_OBJECTS | GEO_LABEL_FUNCTIONS);
  s->plotOption = GetDouble(image + offsets::PLOT_OPTION);
  if (!std::isfinite(s->plotOption)) s->plotOption = 0;
  // The pair holds each array as a pointer, so writing through out changes the block itself and
  // not a copy.
  for (auto [at, out] : {std::pair{offsets::ANCHOR, s->anchorPixel}, std::pair{offsets::CURSOR, s->cursorPixel}}) {
    const int32_t x = GetInt(image + at), y = GetInt(image + at + 4);
    // The two coordinates stand or fall together: (400, 50) becomes (143, 101), not (143, 50).
    const bool on = PixelOnScreen(x, y);
    out[0] = on ? x : DEFAULT_PIXEL_X;
    out[1] = on ? y : DEFAULT_PIXEL_Y;
  }
  // A construction, a repaint or a key in progress did not survive the power cycle.
  s->pendingArgCount = 0;
  s->paintCount = ReadU32Le(image + offsets::PAINT_COUNT);
  // Colours keep their low 16 bits only.
  s->xAxisColour = ReadU32Le(image + offsets::X_AXIS_COLOUR) & 0xFFFF;
  s->yAxisColour = ReadU32Le(image + offsets::Y_AXIS_COLOUR) & 0xFFFF;
  s->directPoints = image[offsets::DIRECT_POINTS] ? 1 : 0;
  s->busy = 0;
  s->plotFlags = ReadU32Le(image + offsets::PLOT_FLAGS) & 0x3;
  s->shortcuts = image[offsets::SHORTCUTS] ? 1 : 0;
  const int32_t current = GetInt(image + offsets::CURRENT_FIGURE);
  // −1 is the lowest value kept. There is no upper limit here, as the image does not hold the
  // number of figures.
  s->currentFigure = current >= -1 ? current : -1;
  s->undoPos = 0;
  s->evaluated = 0;
  s->catalogMenuCount = 0;
  s->renamePending = 0;
}

GeometryState* StateOf(CAppInstance* instance) {
  // The app index is checked before the cast, since another app's block has a different layout.
  if (!instance || instance->header.appIndex != GEOMETRY_APP_INDEX) return nullptr;
  return static_cast<GeometryState*>(CAppInstance::State(instance));
}

GeometryState* CurrentState() { return StateOf(gCalcState ? gCalcState->currentApp : nullptr); }

// Goes through StateForWrite where CurrentState uses State, so code that changes the block should
// get it here.
GeometryState* CurrentStateForWrite() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  if (!app || app->header.appIndex != GEOMETRY_APP_INDEX) return nullptr;
  return static_cast<GeometryState*>(CAppInstance::StateForWrite(app));
}

}  // namespace geometry
