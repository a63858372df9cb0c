/*
 * Draws the figure and turns keys, touches and cursor steps into window moves, picks and drags.
 * The window ranges and the cursor live in the Geometry state, and PlotWidth and PlotHeight tie
 * them to pixels, with row 0 at Ymax. A cursor change goes through CursorChanged, which either
 * rewrites the dragged definition and recomputes or looks for what lies under the cursor. Changes
 * set the redraw flag, and Paint later draws everything and shows the cursor last. Code that
 * changes the window must pass it on with GeoSetPlotRange; the zooms that can be undone also keep
 * the old one in previousWindow.
 */
#include "apps/geometry/geoplot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "apps/geometry/figurestore.h"
#include "apps/geometry/geocommands.h"
#include "apps/geometry/geocomputations.h"
#include "apps/geometry/geoconstruct.h"
#include "apps/geometry/geodraw.h"
#include "apps/geometry/geomenus.h"
#include "apps/geometry/geonumeric.h"
#include "apps/geometry/geoobjectmenu.h"
#include "apps/geometry/geoplotkeys.h"
#include "apps/geometry/geowindow.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "core/programs/appinstance.h"
#include "language/cas/casgeometry.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"

namespace geometry {

namespace {

constexpr uint32_t THEME_FOREGROUND = 305, THEME_BACKGROUND = 307;
constexpr uint32_t TEXT_CLEAR_ALL = 716, TEXT_HIT = 1886;
constexpr uint16_t UNIT_MARKER = 0x3ff, GRID_DOT = 0, PREVIEW_LINE = 0x4210;
constexpr double CROWDED = 40;
constexpr int32_t TICK = 4, RULER_TICK = 3;
constexpr std::size_t STATUS_NAMES_LIMIT = 100;

// The open view, set by the constructor and cleared by the destructor; callbacks test it instead
// of holding a view pointer.
CGeoPlot* g_plot = nullptr;

// The block to change, marked changed.
GeometryState* Writable() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  if (!app || app->header.appIndex != GEOMETRY_APP_INDEX) return nullptr;
  return static_cast<GeometryState*>(CAppInstance::StateForWrite(app));
}

std::u16string Wide(const std::string& s) {
  std::u16string out(s.size() + 1, u'\0');
  out.resize(Utf8ToWide(s.c_str(), out.data(), s.size()));
  return out;
}

std::string Narrow(const std::u16string& s) {
  // One UTF-16 unit needs at most 3 bytes of UTF-8 (a surrogate pair needs 4 for its two), and one
  // more byte holds the closing zero.
  std::string out(3 * s.size() + 1, '\0');
  out.resize(WideToUtf8(s.c_str(), out.data(), s.size()));
  return out;
}

// A pixel coordinate held within a million pixels of the plot, far off it but clear of integer
// overflow in what is drawn there: a window a value set to a tiny or huge range has units of any
// number of pixels (none for a range of no width).
int32_t Saturated(double v) {
  constexpr double FAR = 1 << 20;
  // NaN passes through clamp unchanged and has no integer value, so it is answered before the
  // conversion.
  if (std::isnan(v)) return 0;
  return int32_t(std::clamp(std::trunc(v), -FAR, FAR));
}

// The k·t tick positions along an axis of n pixels whose origin is at o (pixels), t·p pixels apart.
std::vector<int32_t> TickPositions(double o, double t, double p, int32_t n) {
  std::vector<int32_t> out;
  // The negated tests also turn away NaN. With n = 200 and t = 1, 10 pixels per unit make 20 steps
  // and are drawn; 2 per unit make 100, over the limit of 40, and give no ticks.
  if (!(t > 0) || !(p > 0) || !(n / (p * t) < CROWDED)) return out;
  // With o = 50, p·t = 20 and n = 110, k runs from trunc(-2.5) = -2 to 3 and gives 10, 30, 50, 70,
  // 90 and 110.
  for (double k = std::trunc(-o / (t * p)); k <= (n - o) / (p * t); ++k) out.push_back(int32_t(k * p * t + o + 0.5));
  return out;
}

// A trace is drawn unless the first trace definition of its name is hidden.
bool GeoTraceShown(GeometryState* s, const void* name) {
  // The search stops at the first definition that traces the name; a name that no definition
  // traces counts as shown.
  for (int32_t i = 0, n = GeoCount(s->definitions); i < n; ++i) {
    CasRef d(CasVectorElement(s->definitions, i));
    CasRef traced(CasGeoTracedNames(d.get()));
    for (int32_t k = 0, m = GeoCount(traced.get()); k < m; ++k) {
      CasRef t(CasVectorElement(traced.get(), k));
      if (CasGeoEqual(t.get(), name)) return GeoIsShown(s, i) != 0;
    }
  }
  return true;
}

}  // namespace

// ---- Construction and destruction ----

CGeoPlot::CGeoPlot()
    : ::CGeoPlot(gDesktop, 0, 0, gDesktop ? gDesktop->width : 320, gCalcState ? gCalcState->plotHeight : 219) {
  flags &= ~WINDOW_WANTS_MOVES;
  textAttributes = uint32_t(GetDefaultFontSize()) << TEXT_SIZE_SHIFT | GEO_TEXT_ATTRIBUTES;
  // Two 16-bit colours in one word, the foreground in the low half and the background in the high
  // half.
  textColours = uint32_t(DesktopThemeColour(THEME_FOREGROUND)) | uint32_t(DesktopThemeColour(THEME_BACKGROUND)) << 16;
  backgroundColour = DesktopThemeColour(THEME_BACKGROUND);
  g_plot = this;
  if (GeometryState* s = Writable()) {
    s->plotView = this;
    s->currentFigure = 0;
    s->plotFlags = 0;
    CasGeoRemoveShortNames();
    // The window takes its final shape before the range is passed on, and the calculations are
    // evaluated after that.
    MakeOrthonormal();
    GeoSetPlotRange(s);
    GeoNumRecompute(s);
  }
  SetSoftKeys(GeoPlotSoftKeys());
  GeoStartCommand(this, 0, u"", true);
  CasTextOutput();
  toolboxItems = GeoObjectMenuItems();
  toolboxItemHandler = GeoObjectMenu;
  Raise();
  if (gDesktop) gDesktop->SetFocus(this);
  flags |= WINDOW_REDRAW;
}

CGeoPlot::~CGeoPlot() {
  // Each pointer is cleared just when it still names this view.
  if (GeometryState* s = CurrentState(); s && s->plotView == this) s->plotView = nullptr;
  if (g_plot == this) g_plot = nullptr;
  // The soft keys go back to what they were before the view set its own.
  if (Cmenu* bar = MenuBar()) bar->PopKeySet(0);
  if (gDesktop) {
    if (gDesktop->focusWindow == this) gDesktop->HideCaret();
    MarkWindowTreeForRedraw(gDesktop);
  }
}

CGeoPlot* OpenedGeoPlot() { return g_plot; }

int32_t OpenGeoPlot(const AppViewEntry*) {
  if (!CurrentState() || !gDesktop) return 0;
  // The old view goes first: its destructor pops the soft keys, and run after the new view's
  // constructor it would pop the new ones.
  delete g_plot;
  auto* view = new CGeoPlot();
  if (gCalcState) gCalcState->viewWindow = view;
  return 1;
}

void CloseGeoPlot(const AppViewEntry*) {
  // There is at most one Plot view.
  CGeoPlot* view = g_plot;
  if (!view) return;
  // Cleared before the delete, so gCalcState does not keep a pointer to a dead window.
  if (gCalcState && gCalcState->viewWindow == view) gCalcState->viewWindow = nullptr;
  view->HideAndRestoreFocus();
  delete view;
}

// Marks the view and draws nothing itself, so several calls before the next paint cost one
// drawing.
void CGeoPlot::Refresh() { flags |= WINDOW_REDRAW; }

// ---- Coordinates ----

int32_t CGeoPlot::FontHeight() const { return StyleFontHeight(textAttributes); }

// The label margin is stored in font heights and comes off while axes are shown. An even width
// loses a pixel, so there is a true middle column: 320 wide, margin 2 and font height 14 give 292,
// then 291, with 145 columns on each side of column 145.
int32_t CGeoPlot::PlotWidth() const {
  const GeometryState* s = CurrentState();
  int32_t w = width;
  if (s && s->axes) w -= int32_t(s->window[GEO_LABEL_MARGIN] * FontHeight());
  return w % 2 == 0 ? w - 1 : w;
}

// Gives up one text line to the ruler when axes are shown and one to the bottom caption when there
// is one, then makes the height odd as PlotWidth does.
int32_t CGeoPlot::PlotHeight() const {
  const GeometryState* s = CurrentState();
  const int32_t lines = (s && s->axes ? 1 : 0) + (bottomCaption.empty() ? 0 : 1);
  const int32_t h = height - lines * FontHeight();
  return h % 2 == 0 ? h - 1 : h;
}

// Pixels per unit. The outer pixels lie on the range's ends, so a width of 319 spans 318 steps: a
// range of 31.8 units gives 10 pixels per unit.
void CGeoPlot::Densities(double* px, double* py) const {
  GeometryState* s = CurrentState();
  if (!s) {
    *px = *py = 1;
    return;
  }
  *px = (PlotWidth() - 1) / (s->Xmax() - s->Xmin());
  *py = (PlotHeight() - 1) / (s->Ymax() - s->Ymin());
}

// Without a state the outputs are left untouched, so callers that draw regardless must set them
// beforehand.
void CGeoPlot::WorldToPixel(double wx, double wy, double px, double py, double* x, double* y) const {
  GeometryState* s = CurrentState();
  if (!s) return;
  *x = (wx - s->Xmin()) * px;
  *y = (s->Ymax() - wy) * py;
}

// The outputs also stay as they were when the object has no complex value.
void CGeoPlot::WorldToPixel(const void* point, double px, double py, double* x, double* y) const {
  double re = 0, im = 0;
  if (CasGeoComplexOf(point, &re, &im)) WorldToPixel(re, im, px, py, x, y);
}

void CGeoPlot::WorldToPixel(const void* point, double* x, double* y) const {
  double px, py;
  Densities(&px, &py);
  WorldToPixel(point, px, py, x, y);
}

// The inverse of WorldToPixel, with the same count of steps: column 0 gives Xmin and column
// PlotWidth() - 1 gives Xmax.
void CGeoPlot::PixelToWorld(double x, double y, double* wx, double* wy) const {
  GeometryState* s = CurrentState();
  if (!s) return;
  *wx = s->Xmin() + x * (s->Xmax() - s->Xmin()) / (PlotWidth() - 1);
  *wy = s->Ymax() - y * (s->Ymax() - s->Ymin()) / (PlotHeight() - 1);
}

// pickRadius is in pixels; of its lengths along the two axes the smaller is taken, so the reach is
// not too wide on either.
double CGeoPlot::PickTolerance() const {
  GeometryState* s = CurrentState();
  if (!s || width <= 0 || height <= 0) return 0;
  return std::min((s->Xmax() - s->Xmin()) * s->pickRadius / width, (s->Ymax() - s->Ymin()) * s->pickRadius / height);
}

// The result tells whether pixels are square to within 1e-6, not whether the sizes are usable:
// they are filled in for any state, also when it is false.
bool CGeoPlot::PixelSize(double* xSize, double* ySize) const {
  GeometryState* s = CurrentState();
  if (!s) return false;
  *xSize = (s->Xmax() - s->Xmin()) / (PlotWidth() - 1);
  *ySize = (s->Ymax() - s->Ymin()) / (PlotHeight() - 1);
  return std::fabs(*xSize - *ySize) < 1e-6;
}

void CGeoPlot::RoundToPixel(double* x, double* y) const {
  double xs, ys;
  if (!PixelSize(&xs, &ys) && !(xs > 0)) return;
  // The largest power of ten not above the pixels per x unit. A pixel of 0.05 gives 20 per unit,
  // so m = 10 and both coordinates are rounded to tenths.
  const double m = std::pow(10.0, std::floor(std::log10(1 / xs)));
  *x = std::round(*x * m) / m;
  *y = std::round(*y * m) / m;
}

void GeoRoundCoordinate(double* value, double low, double high) {
  // Rounds to a step about a thousandth of the range's power of ten: for a range of 20 e is 1 and
  // q is 0.01, so 3.14159 becomes 3.14. The two branches make halves go away from zero on both
  // sides.
  const double e = std::trunc(std::log10(std::fabs(high - low)));
  const double q = std::pow(10.0, e - 3);
  *value = *value > 0 ? std::trunc(*value / q + 0.5) * q : std::trunc(*value / q - 0.5) * q;
}

// ---- Window ----

void CGeoPlot::ShiftWindow(double dx, double dy) {
  GeometryState* s = Writable();
  if (!s) return;
  s->Xmin() += dx, s->Xmax() += dx;
  s->Ymin() += dy, s->Ymax() += dy;
  // While a box is being drawn its fixed corner is kept in pixels, so it moves against the window
  // to stay on the same point of the plane. Rows grow downwards, hence the opposite sign for y.
  if (s->pendingArgCount == 255 && moving) {
    double px, py;
    Densities(&px, &py);
    s->anchorPixel[0] -= RoundHalfUp(dx * px);
    s->anchorPixel[1] += RoundHalfUp(dy * py);
  }
  GeoSetPlotRange(s);
  Refresh();
}

// Keeps both range widths and moves their centre to the point under the cursor, then puts the
// cursor in the middle so that it still marks that point. The caller has to pass on the range and
// repaint.
void CGeoPlot::CentreOnCursor() {
  GeometryState* s = Writable();
  if (!s) return;
  double wx, wy;
  PixelToWorld(s->cursorPixel[0], s->cursorPixel[1], &wx, &wy);
  const double hx = (s->Xmax() - s->Xmin()) / 2, hy = (s->Ymax() - s->Ymin()) / 2;
  s->Xmin() = wx - hx, s->Xmax() = wx + hx;
  s->Ymin() = wy - hy, s->Ymax() = wy + hy;
  s->cursorPixel[0] = PlotWidth() / 2;
  s->cursorPixel[1] = PlotHeight() / 2;
}

namespace {
void ZoomRange(double* lo, double* hi, double factor, double* tick) {
  const double c = (*lo + *hi) / 2;
  // A factor of 2 on [-5, 5] gives half = 10 and so [-10, 10]; factors below 1 zoom in. A width
  // outside the limits is set to the nearer limit about the same centre.
  double half = factor / 2 * (*hi - *lo);
  const double w = 2 * half;
  if (w > GEO_MAX_WIDTH) half = GEO_MAX_WIDTH / 2;
  if (w < GEO_MIN_WIDTH) half = GEO_MIN_WIDTH / 2;
  *lo = c - half, *hi = c + half;
  *tick = GeoTickStep(*hi - *lo);
}
}  // namespace

void CGeoPlot::ZoomX(double factor) {
  if (GeometryState* s = Writable()) ZoomRange(&s->Xmin(), &s->Xmax(), factor, &s->window[GEO_XTICK]);
}

void CGeoPlot::ZoomY(double factor) {
  GeometryState* s = Writable();
  if (!s) return;
  ZoomRange(&s->Ymin(), &s->Ymax(), factor, &s->window[GEO_YTICK]);
  // New y ticks can have wider or narrower labels, which changes the room left for the plot.
  FitLabelMargin();
}

void CGeoPlot::Zoom(double factor) {
  // x goes first because ZoomY ends in FitLabelMargin, which may scale x once more to match the
  // new y range.
  ZoomX(factor);
  ZoomY(factor);
}

namespace {
// A zoom about the cursor that Undo can take back: the window before it kept with its undo slot.
template <typename Zoom>
void ZoomAboutCursor(CGeoPlot* view, double slot, Zoom zoom) {
  // The window is copied before anything moves and becomes previousWindow at the end, with the
  // slot in its zoom factor place: a factor is undone by its inverse, -1 by swapping the windows
  // back.
  GeometryState* s = Writable();
  if (!s) return;
  double saved[GEO_WINDOW_DOUBLES];
  std::copy(std::begin(s->window), std::end(s->window), saved);
  view->CentreOnCursor();
  zoom();
  std::copy(std::begin(saved), std::end(saved), s->previousWindow);
  s->previousWindow[GEO_ZOOM_FACTOR] = slot;
  GeoSetPlotRange(s);
  view->Refresh();
}
}  // namespace

void CGeoPlot::ZoomByFactor(double factor) {
  ZoomAboutCursor(this, factor, [&] { Zoom(factor); });
}

void CGeoPlot::ZoomToScale(double unitsPerPixel) {
  ZoomAboutCursor(this, -1, [&] {
    double xs, ys;
    PixelSize(&xs, &ys);
    // The factor is wanted size over present size: 0.1 units per pixel asked for with pixels of
    // 0.05 gives 2, twice the range.
    ZoomX(unitsPerPixel / xs);
    ZoomY(unitsPerPixel / ys);
  });
}

void CGeoPlot::UndoZoom() {
  GeometryState* s = Writable();
  if (!s) return;
  const double slot = s->previousWindow[GEO_ZOOM_FACTOR];
  // A slot of 0 means that there is no zoom to take back.
  if (slot == 0) return;
  if (slot == -1) {
    // Swapping keeps the present window as the previous one, so a second undo returns to it. The
    // slot is written again because the swap replaced it with the window's own value.
    std::swap_ranges(std::begin(s->window), std::end(s->window), s->previousWindow);
    s->previousWindow[GEO_ZOOM_FACTOR] = -1;
    s->window[GEO_YTICK] = GeoTickStep(s->Ymax() - s->Ymin());
    GeoSetPlotRange(s);
    Refresh();
    return;
  }
  // This zoom records its own factor in turn: undoing 2 stores 0.5, and the next undo applies 2
  // again.
  ZoomByFactor(1 / slot);
}

void CGeoPlot::Autoscale() {
  GeometryState* s = Writable();
  if (!s) return;
  double saved[GEO_WINDOW_DOUBLES];
  std::copy(std::begin(s->window), std::end(s->window), saved);
  double x0, x1, y0, y1;
  // A figure with no box, or one with no width or height such as a single point, leaves the window
  // as it is.
  if (!CasGeoBoundingBox(s->values, &x0, &x1, &y0, &y1) || !(x1 > x0) || !(y1 > y0)) return;
  s->Xmin() = x0, s->Xmax() = x1, s->Ymin() = y0, s->Ymax() = y1;
  // Widens one axis and narrows neither, so the box just set still fits.
  MakeOrthonormal();
  FitLabelMargin();
  s->window[GEO_YTICK] = GeoTickStep(s->Ymax() - s->Ymin());
  std::copy(std::begin(saved), std::end(saved), s->previousWindow);
  s->previousWindow[GEO_ZOOM_FACTOR] = -1;
  GeoSetPlotRange(s);
  Refresh();
}

// Without the qualifier the lookup would stop at this member, which takes one argument.
void CGeoPlot::ApplyPlotOptions(const void* value) { geometry::ApplyPlotOptions(this, value); }

void CGeoPlot::MakeOrthonormal() {
  GeometryState* s = Writable();
  if (!s) return;
  const double w = PlotWidth(), h = PlotHeight();
  // t is the y range that would match the present x range with square pixels. For a plot of 201 by
  // 101, r is 0.5: an x range of 20 gives t = 10, and with a y range of 15 the x range grows to
  // 30. Differences within about 1 % are left alone.
  const double r = (h - 1) / (w - 1), t = r * (s->Xmax() - s->Xmin()), yr = s->Ymax() - s->Ymin();
  if (1.01 * t < yr) {
    const double c = (s->Xmin() + s->Xmax()) / 2, half = (w - 1) / (h - 1) * yr / 2;
    s->Xmin() = c - half, s->Xmax() = c + half;
    GeoSetPlotRange(s);
  } else if (0.99 * t > yr) {
    const double c = (s->Ymin() + s->Ymax()) / 2;
    s->Ymin() = c - t / 2, s->Ymax() = c + t / 2;
  }
  s->window[GEO_XTICK] = GeoTickStep(s->Xmax() - s->Xmin());
  s->window[GEO_YTICK] = GeoTickStep(s->Ymax() - s->Ymin());
}

void CGeoPlot::FitLabelMargin() {
  GeometryState* s = Writable();
  if (!s) return;
  std::vector<std::string> labels;
  CasGeoTicks(s->Ymin(), s->Ymax(), nullptr, &labels);
  int32_t widest = 0;
  // Measured with the suffix, since the labels are drawn with it.
  for (const std::string& l : labels) widest = std::max(widest, TextWidth(l + yLabelSuffix));
  double xs, ysOld;
  PixelSize(&xs, &ysOld);
  // Taken before the margin is stored, because PlotWidth reads the margin.
  const int32_t oldW = PlotWidth();
  // Five pixels are the gap before the labels. A widest label of 23 pixels with font height 14
  // stores 28 / 14 = 2.
  s->window[GEO_LABEL_MARGIN] = double(std::max(widest + 5, 5)) / FontHeight();
  const int32_t newW = PlotWidth();
  if (newW == oldW) return;
  double xsNew, ysNew;
  PixelSize(&xsNew, &ysNew);
  // Over the new width x takes the y axis's units per pixel.
  if (xsNew > 0 && ysNew > 0) ZoomX(ysNew / xsNew);
  // A centred cursor stays centred: width 291 to 277 moves it from 145 to 138. Any other position
  // shifts by half the change, so 100 becomes 93.
  if (s->cursorPixel[0] == oldW / 2)
    s->cursorPixel[0] = newW / 2;
  else
    s->cursorPixel[0] += RoundHalfUp((newW - oldW) / 2.0);
}

// ---- Cursor ----

uint32_t GeoCursorKeyStep(Cwindow* window, uintptr_t argument, uint32_t) {
  // Directions 1 and -1 step right and left, 2 and -2 down and up. The result is the delay before
  // the next step, and 0 when the window is no plot view or there is no state.
  auto* view = dynamic_cast<CGeoPlot*>(window);
  GeometryState* s = view ? Writable() : nullptr;
  if (!view || !s) return 0;
  const int32_t direction = int32_t(intptr_t(argument));
  // Before a box has its first corner the arrows move the window, by a sixteenth of the x range or
  // an eighth of the y range.
  if (s->pendingArgCount == 255 && !view->moving) {
    const double dx = (s->Xmax() - s->Xmin()) / 16, dy = (s->Ymax() - s->Ymin()) / 8;
    if (direction == 1 || direction == -1) view->ShiftWindow(direction * dx, 0);
    else view->ShiftWindow(0, direction == 2 ? -dy : dy);
    return 100;
  }
  ++view->keyRepeat;
  // The first step is one pixel for exact placing; repeats go five pixels, after 400, then 80,
  // then 40 from the twelfth step on.
  const int32_t step = view->keyRepeat == 1 ? 1 : 5;
  const uint32_t delay = view->keyRepeat == 1 ? 400 : view->keyRepeat < 12 ? 80 : 40;
  const bool horizontal = direction == 1 || direction == -1;
  const int32_t sign = direction > 0 ? 1 : -1;
  int32_t& c = s->cursorPixel[horizontal ? 0 : 1];
  const bool slider = view->moving && view->sliderRow != 0;
  const int32_t lo = horizontal && slider ? GEO_SLIDER_LEFT : 0;
  const int32_t hi = horizontal ? (slider ? GEO_SLIDER_RIGHT : view->PlotWidth() - 1) : view->PlotHeight() - 1;
  // A slider is dragged along its row, so vertical keys leave the cursor alone.
  if (!horizontal && slider) return delay;
  const int32_t target = c + sign * step;
  // At an edge the cursor stops there and the window shifts by the full step, so the movement goes
  // on. A slider stops at its end without moving the window.
  if (target < lo || target > hi) {
    c = std::clamp(target, lo, hi);
    if (!slider) {
      double xs, ys;
      view->PixelSize(&xs, &ys);
      if (horizontal) view->ShiftWindow(sign * step * xs, 0);
      else view->ShiftWindow(0, -sign * step * ys);
    }
  } else {
    c = target;
  }
  view->CursorChanged(0);
  return delay;
}

int32_t CGeoPlot::MoveCursorX(int32_t delta) {
  GeometryState* s = Writable();
  if (!s) return 0;
  const bool slider = moving && sliderRow != 0;
  // Stops at the edge without scrolling the window, unlike the key step.
  s->cursorPixel[0] = std::clamp(s->cursorPixel[0] + delta, slider ? GEO_SLIDER_LEFT : 0,
                                 slider ? GEO_SLIDER_RIGHT : PlotWidth() - 1);
  return CursorChanged(0);
}

int32_t CGeoPlot::MoveCursorY(int32_t delta) {
  GeometryState* s = Writable();
  if (!s) return 0;
  // Vertical movement is ignored while a slider is dragged; the nonzero row is returned in place
  // of a pick result.
  if (moving && sliderRow != 0) return sliderRow;
  s->cursorPixel[1] = std::clamp(s->cursorPixel[1] + delta, 0, PlotHeight() - 1);
  return CursorChanged(0);
}

int32_t CGeoPlot::CursorChanged(int32_t tap) {
  GeometryState* s = CurrentState();
  if (!s) return 0;
  int32_t result = 0;
  // In effect a drag needs pendingArgCount 0 and moving set; with 255 the box is being drawn and
  // the cursor just picks.
  if ((s->pendingArgCount == 0 || s->pendingArgCount == 255) && moving && s->pendingArgCount != 255) {
    result = DragFigure();
    Refresh();
  } else {
    result = PickAtCursor(this, 1, 0);
  }
  Refresh();
  // After the first paint this is left to Paint, which the Refresh above has asked for.
  if (!painted) ShowCursor();
  return result;
}

void CGeoPlot::ShowCursor() {
  GeometryState* s = CurrentState();
  if (!s || !gDesktop || gDesktop->focusWindow != this) return;
  double wx, wy;
  PixelToWorld(s->cursorPixel[0], s->cursorPixel[1], &wx, &wy);
  // The selection is whatever lies within reach of the cursor now, found anew at each call, and it
  // also chooses the cursor's image.
  selection = CasGeoNearest(s->values, wx, wy, PickTolerance());
  const TBitmap* image = &IMAGE_GEO_CURSOR[selection.empty() ? 0 : 1];
  cursorSprite = image;
  gDesktop->ShowBlockCaret(s->cursorPixel[0] - 4, s->cursorPixel[1] - 4, image, 1);
}

// ---- Drag ----

int32_t CGeoPlot::StartDrag(const void* name) {
  GeometryState* s = Writable();
  if (!s || !name) return 0;
  // Taken before the drag changes any definition, so it holds the figure as it was.
  GeoSnapshot(s);
  dragName.Reset(CasGeoCopy(name));
  // Stays -1 when the name is not found, and DragFigure then does nothing.
  s->currentFigure = -1;
  moving = 0;
  const int32_t n = GeoCount(s->definitions);
  int32_t sliders = 0, index = -1;
  for (int32_t i = 0; i < n && index < 0; ++i) {
    CasRef d(CasVectorElement(s->definitions, i));
    CasRef v(CasVectorElement(s->values, i));
    // Counted before the test for a sto and up to the figure itself, so the count ends as the
    // slider's row from 1: the third slider gets 3.
    if (v && CasGeoIsSlider(v.get())) ++sliders;
    if (CasGeoKindOf(d.get()) != CasGeoKind::Sto) continue;
    CasRef dn(CasGeoPart(d.get(), 1));
    if (CasGeoEqual(dn.get(), name)) index = i;
  }
  if (index < 0) return 0;
  s->currentFigure = index;
  GeoDependents(s, index, nullptr, &dependents);
  CasRef value(CasVectorElement(s->values, index));
  sliderRow = value && CasGeoIsSlider(value.get()) ? sliders : 0;
  CasRef definition(CasVectorElement(s->definitions, index));
  CasRef e(CasGeoPart(definition.get(), 0));
  // Kept because it decides in DragFigure which kind of expression the cursor's position becomes.
  dragFunction.Reset(CasGeoFunctionOf(e.get()));
  dragParameter.Reset();
  dragCarrier.Reset();
  dragCarrierValue.Reset();
  if (CasGeoKindOf(e.get()) == CasGeoKind::Element) {
    dragResolution = 1.0 / 128;
    dragCarrier.Reset(CasGeoPart(e.get(), 0));
    dragParameter.Reset(CasGeoPart(e.get(), 1));
    // A carrier that names a figure has its value in the store; any other expression is evaluated
    // here once, so the drag steps need not repeat it.
    const int32_t carrier = GeoIndexOfName(s, dragCarrier.get());
    if (carrier >= 0)
      dragCarrierValue.Reset(CasVectorElement(s->values, carrier));
    else {
      void* out = nullptr;
      if (CasGeoEvaluate(dragCarrier.get(), 1, false, &out) == 0) dragCarrierValue.Reset(out);
    }
  }
  // The definition that CancelConstruction puts back if the drag is given up.
  heldDefinition.Reset(CasGeoCopy(definition.get()));
  moving = 1;
  return 1;
}

void CGeoPlot::RefreshDragIndex() {
  if (GeometryState* s = Writable()) s->currentFigure = GeoIndexOfName(s, dragName.get());
}

int32_t CGeoPlot::DragFigure() {
  GeometryState* s = Writable();
  if (!s || s->currentFigure < 0 || s->currentFigure >= GeoCount(s->definitions)) return 0;
  // Until the cursor leaves its starting pixel the definition is not rewritten, so a pick without
  // a move keeps the exact original.
  if (s->cursorPixel[0] == s->anchorPixel[0] && s->cursorPixel[1] == s->anchorPixel[1]) return 1;
  CasRef expression;
  double x, y;
  PixelToWorld(s->cursorPixel[0], s->cursorPixel[1], &x, &y);
  // Rounded to the window's scale, so the definition gets short coordinates and not all the digits
  // of a pixel's position.
  GeoRoundCoordinate(&x, s->Xmin(), s->Xmax());
  GeoRoundCoordinate(&y, s->Ymin(), s->Ymax());
  if (sliderRow != 0) {
    // One pixel is 1/128 of the slider: 64 pixels from its left end give t = 0.5, which on an
    // interval from 2 to 6 is 4. Without an interval t itself is the value.
    const double t = (s->cursorPixel[0] - GEO_SLIDER_LEFT) * dragResolution;
    double a = 0, b = 0;
    const double v = CasGeoIntervalOf(dragCarrierValue.get(), &a, &b) ? a + t * (b - a) : t;
    CasRef vv(CasGeoDouble(v)), res(CasGeoDouble(dragResolution));
    expression.Reset(CasGeoMakeElement(dragCarrier.get(), vv.get(), res.get()));
  } else if (CasGeoIsFunctionNamed(dragFunction.get(), "point")) {
    CasRef p(CasGeoMakePoint(x, y, 0, true));
    expression.Reset(CasGeoMakePointCall(p.get()));
  } else if (CasGeoIsFunctionNamed(dragFunction.get(), "element")) {
    CasRef p(CasGeoMakePoint(x, y, 0, true));
    // A point on a curve keeps to it: the cursor's point is projected on the carrier and the
    // parameter found there is stored. With no projection the last position stays.
    CasRef t(CasGeoProjection(dragCarrierValue.get(), p.get()));
    if (!t) return 1;
    expression.Reset(CasGeoMakeElement(dragCarrier.get(), t.get(), nullptr));
  } else {
    // Figures of other kinds follow from their definitions and are not moved by the cursor.
    return 1;
  }
  CasRef sto(CasGeoMakeSto(expression.get(), dragName.get()));
  if (!sto) return 1;
  CasVectorSet(s->definitions, s->currentFigure, sto.get());
  // The figure comes first, since the calculations read its values.
  GeoRecompute(s);
  GeoNumRecompute(s);
  return 1;
}

void CGeoPlot::CancelConstruction() {
  GeometryState* s = Writable();
  if (!s) return;
  s->plotFlags &= ~3u;
  // Arguments already picked are dropped; with none picked, a drag in progress gets its held
  // definition back and the figure is recomputed from it.
  if (s->pendingArgCount != 0 && s->pendingArgCount != 255) {
    ClearConstruction(this);
  } else if (moving && s->currentFigure >= 0 && heldDefinition) {
    CasVectorSet(s->definitions, s->currentFigure, heldDefinition.get());
    GeoRecompute(s);
    GeoNumRecompute(s);
  }
  moving = 0;
  GeoStartCommand(this, 0, u"", false);
  Refresh();
}

void CGeoPlot::ConfirmClearAll() {
  const char16_t* text = GetLangString(TEXT_CLEAR_ALL);
  ShowMessageTextCallback(text ? text : u"", [](Cwindow*, int32_t result, void*) -> int32_t {
    // The view may be closed before the answer comes, so it is looked up again.
    if (result == MESSAGE_OK && g_plot) g_plot->ClearAll();
    return 1;
  }, 1);
}

void CGeoPlot::ClearAll() {
  if (GeometryState* s = Writable()) GeoClearAll(s);
  selection.clear();
  Refresh();
}

void* CGeoPlot::SelectedFigures(bool all, bool definitionsFlag) const {
  GeometryState* s = CurrentState();
  // Holds the references while items lists their bare pointers; the pointers lead to the objects,
  // so growth of this vector does not disturb them.
  std::vector<CasRef> held;
  std::vector<const void*> items;
  if (s) {
    for (int32_t i : selection) {
      CasRef d(CasVectorElement(s->definitions, i));
      if (CasGeoKindOf(d.get()) != CasGeoKind::Sto) continue;
      CasRef e(CasGeoPart(d.get(), 0));
      // Without `all`, objects that cannot be dragged are left out, which is how OnPointer tells a
      // drag from a pan.
      if (!all && !CasGeoIsDraggable(e.get())) continue;
      held.emplace_back(definitionsFlag ? CasGeoCopy(d.get()) : CasGeoPart(d.get(), 1));
      items.push_back(held.back().get());
    }
  }
  return CasGeoList(int32_t(items.size()), items.data(), false);
}

// ---- Text ----

int32_t CGeoPlot::TextWidth(const std::string& text) const {
  // Longer texts are not measured and count as 512 wide.
  if (text.size() > 127) return 512;
  const std::u16string wide = Wide(text);
  return MeasureTextWidth(const_cast<CGeoPlot*>(this), wide.c_str(), 0);
}

void CGeoPlot::DrawLabel(const std::string& text, int32_t x, int32_t y) {
  // Texts of 64 bytes or more are not drawn at all. y is the lower edge of the line, so drawing
  // starts one font height above it.
  if (text.size() >= 64) return;
  const std::u16string wide = Wide(text);
  DrawText(this, wide.c_str(), x, y - FontHeight(), textAttributes, textColours);
}

// The prompt and status lines lie over the axes' names and the ruler's labels: they are read on
// the background.
void CGeoPlot::DrawLabelOnBackground(const std::string& text, int32_t x, int32_t y) {
  const uint16_t background = DesktopThemeColour(THEME_BACKGROUND);
  const int32_t fh = FontHeight();
  DrawRect(x - 1, y - fh, TextWidth(text) + 2, fh, background, background);
  DrawLabel(text, x, y);
}

// ---- Paint ----

void CGeoPlot::Paint() {
  GeometryState* s = Writable();
  if (!s) return;
  // Cleared first, so that a Refresh during the drawing asks for another paint.
  flags &= ~WINDOW_REDRAW;
  // Also catches definitions that have no values yet.
  if (!s->evaluated || (GeoCount(s->definitions) > 0 && GeoCount(s->values) <= 0)) {
    s->currentFigure = 0;
    GeoRecompute(s);
    GeoNumRecompute(s);
  }
  // The syntax mode and the painting mark are changed for the drawing alone and put back after it.
  const int32_t syntax = CasGeoSetSyntaxMode(0);
  const bool wasPainting = GeoPainting(true);
  const int32_t h = DrawContents(0, 0, width, height);
  if (moving && s->cursorPixel[0] >= 0 && s->cursorPixel[0] <= PlotWidth() && s->cursorPixel[1] >= 0 &&
      s->cursorPixel[1] <= h &&
      (s->anchorPixel[0] != s->cursorPixel[0] || s->anchorPixel[1] != s->cursorPixel[1]) && s->anchorPixel[0] >= 0) {
    colour = PREVIEW_LINE;
    // A construction shows a line from the anchor to the cursor, a box zoom its frame.
    if (s->pendingArgCount != 255 && ((s->pendingArgCount != 0) || (s->plotFlags & 3))) {
      DrawLine(s->anchorPixel[0], s->anchorPixel[1], s->cursorPixel[0], s->cursorPixel[1]);
    } else if (s->pendingArgCount == 255) {
      const int32_t x0 = std::min(s->anchorPixel[0], s->cursorPixel[0]), y0 = std::min(s->anchorPixel[1], s->cursorPixel[1]);
      // Both corner pixels belong to the frame, so columns 10 to 14 make a width of 5.
      Frame(x0, y0, std::abs(s->anchorPixel[0] - s->cursorPixel[0]) + 1, std::abs(s->anchorPixel[1] - s->cursorPixel[1]) + 1);
    }
  }
  ++s->paintCount;
  GeoPainting(wasPainting);
  if (syntax >= 0) CasGeoSetSyntaxMode(syntax);
  painted = 1;
  // After the painting byte is cleared, so that the cursor's image can say what lies under it.
  ShowCursor();
}

int32_t CGeoPlot::DrawContents(int32_t x, int32_t y, int32_t w, int32_t h) {
  GeometryState* s = Writable();
  sliderCount = 0;
  CasRef pending;
  // Built before anything is drawn and painted after the figure, so the preview lies on top.
  std::vector<CasRef> temporary = BuildPreview(this, &pending);
  const int32_t W = PlotWidth(), H = PlotHeight();
  double px, py;
  Densities(&px, &py);
  const uint16_t foreground = DesktopThemeColour(THEME_FOREGROUND), background = DesktopThemeColour(THEME_BACKGROUND);
  DrawRect(x, y, w, h, background, background);
  if (!(s->displayFlags & GEO_NO_FRAME)) {
    colour = foreground;
    Frame(x, y, W, H);
  }
  double ox = 0, oy = 0;
  WorldToPixel(0, 0, px, py, &ox, &oy);
  // The origin may lie far outside the plot when the range does not hold 0, hence the bounded
  // conversion.
  const int32_t X0 = Saturated(ox + 0.5), Y0 = Saturated(oy + 0.5);
  const double xt = s->window[GEO_XTICK], yt = s->window[GEO_YTICK];
  std::vector<int32_t> columns = TickPositions(ox, xt, px, W), rows = TickPositions(oy, yt, py, H);
  if (s->axes && s->Ymin() <= 0 && 0 <= s->Ymax()) {
    colour = uint16_t(s->xAxisColour);
    DrawLine(x, Y0, W, Y0);
    colour = UNIT_MARKER;
    // Marks one unit from the origin in its own colour, over the axis line.
    DrawLine(X0, Y0, Saturated(double(X0) + std::trunc(px)), Y0);
    colour = uint16_t(s->xAxisColour);
    for (int32_t c : columns) DrawLine(c, Y0, c, Y0 - TICK);
    const int32_t nameWidth = TextWidth(xAxisName);
    DrawLabel(xAxisName, W - nameWidth - 1, Y0 + FontHeight());
  }
  if (s->axes && s->Xmin() <= 0 && 0 <= s->Xmax()) {
    colour = uint16_t(s->yAxisColour);
    DrawLine(X0, y, X0, H);
    colour = UNIT_MARKER;
    DrawLine(X0, Y0, X0, Saturated(double(Y0) - std::trunc(py)));
    colour = uint16_t(s->yAxisColour);
    // Rows grow downwards: the ticks of the y steps counted from the origin's row.
    for (int32_t r : TickPositions(oy, yt, py, H)) DrawLine(X0, r, X0 + TICK, r);
  }
  // The y axis's name stays at the top wherever the origin lies.
  if (s->axes && s->Xmin() <= 0 && 0 <= s->Xmax()) DrawLabel(yAxisName, X0 + 2, y + FontHeight());
  if (s->axes && !columns.empty() && !rows.empty()) {
    for (int32_t c : columns)
      for (int32_t r : rows) SetPixel(c, r, GRID_DOT);
  }
  GeoDrawArea area{px, py, x, y, W, H};
  if ((s->displayFlags & GEO_DRAW_FRAMES) && GeoCount(s->frames) > 0) {
    // One frame per paint: paintCount grows by one each time, and the remainder starts the
    // sequence again after the last.
    CasRef frame(CasVectorElement(s->frames, int32_t(s->paintCount % uint32_t(GeoCount(s->frames)))));
    GeoDrawCasObject(this, -1, frame.get(), area);
  }
  if (s->displayFlags & GEO_DRAW_TRACES) {
    for (int32_t i = 0, n = GeoCount(s->traces); i < n; ++i) {
      CasRef entry(CasVectorElement(s->traces, i));
      // A trace entry is a pair, the name and then its positions.
      CasRef name(CasVectorElement(entry.get(), 0)), positions(CasVectorElement(entry.get(), 1));
      if (GeoTraceShown(s, name.get())) GeoDrawCasObject(this, -1, positions.get(), area);
    }
  }
  if (s->displayFlags & GEO_DRAW_VALUES) {
    for (int32_t i = 0, n = GeoCount(s->values); i < n; ++i) {
      CasRef v(CasVectorElement(s->values, i));
      int32_t zero = 1;
      // Places with no value, an integer 0 or a cleared shown flag are passed over.
      if (!v || (CasGeoIntegerOf(v.get(), &zero) && zero == 0) || !GeoIsShown(s, i)) continue;
      GeoDrawCasObject(this, i, v.get(), area);
    }
    // Ticked calculations are drawn with their results: the pair at i = 4 has its value at index
    // 2. A last element without a partner is skipped.
    for (int32_t i = 0, n = GeoCount(s->numCalcs); i + 1 < n; i += 2) {
      CasRef flag(CasVectorElement(s->numCalcs, i + 1));
      int32_t on = 0;
      if (!CasGeoIntegerOf(flag.get(), &on) || on == 0) continue;
      CasRef e(CasVectorElement(s->numCalcs, i)), r(CasVectorElement(s->numValues, i / 2));
      CasRef p(CasGeoMakeParameter(e.get(), r.get()));
      GeoDrawCasObject(this, -1, p.get(), area);
    }
  }
  for (const CasRef& t : temporary) GeoDrawCasObject(this, -1, t.get(), area);
  const int32_t fh = FontHeight();
  // The status line, when no arguments are picked; the ruler's labels keep clear of it.
  std::string status;
  if (step == 0) {
    status = Narrow(statusPrefix) + " ";
    std::string names;
    if (s->pendingArgCount == 0 || s->pendingArgCount == 255) {
      CasRef chosen(SelectedFigures(true, false));
      for (int32_t i = 0, n = GeoCount(chosen.get()); i < n && names.size() < STATUS_NAMES_LIMIT; ++i) {
        CasRef name(CasVectorElement(chosen.get(), i));
        char buffer[64];
        if (CasGeoNameOf(name.get(), buffer, sizeof buffer) < 0) continue;
        if (!names.empty()) names += ",";
        names += buffer;
      }
    }
    if (!names.empty()) {
      status += names.substr(0, STATUS_NAMES_LIMIT);
    } else {
      double wx, wy;
      PixelToWorld(s->cursorPixel[0], s->cursorPixel[1], &wx, &wy);
      RoundToPixel(&wx, &wy);
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, " %.3g,%.3g", wx, wy);
      status += buffer;
    }
  }
  // Worked out before the ruler is drawn, because the x labels must end left of it.
  const int32_t statusLeft = w - TextWidth(status) - 1;
  if (s->axes) {
    // The strips beside and below the plot are wiped last, which cuts off objects drawn past its
    // edges and clears the ground for the ruler.
    DrawRect(W, y, w - W, h, background, background);
    DrawRect(x, H, w, h - H, background, background);
    // The strips cover the frame's right and bottom sides: drawn again, unless no frame is asked for.
    colour = foreground;
    if (!(s->displayFlags & GEO_NO_FRAME)) Frame(x, y, W, H);
    std::vector<double> values;
    std::vector<std::string> labels;
    CasGeoTicks(s->Xmin(), s->Xmax(), &values, &labels);
    for (std::size_t k = 0; k < values.size(); ++k) {
      const int32_t c = int32_t(W * (values[k] - s->Xmin()) / (s->Xmax() - s->Xmin()));
      const int32_t lw = TextWidth(labels[k]);
      if (c < lw / 2 || c > W) continue;
      DrawLine(c, H, c, H + RULER_TICK - 1);
      // The tick is drawn in any case, its label just where it fits: 20 wide at column 100 it ends
      // at 110, and 112 must lie left of the status line. While arguments are being picked there
      // are no x labels.
      if (step == 0 && c + lw - lw / 2 + 2 < statusLeft) DrawLabel(labels[k], c - lw / 2, H + fh);
    }
    if (!rulerCaption.empty()) DrawLabel(rulerCaption, w - TextWidth(rulerCaption) - 1, H + fh);
    values.clear();
    labels.clear();
    CasGeoTicks(s->Ymin(), s->Ymax(), &values, &labels);
    for (std::size_t k = 0; k < values.size(); ++k) {
      const int32_t r = int32_t(H * (s->Ymax() - values[k]) / (s->Ymax() - s->Ymin()));
      // Leaves out labels that would stick out above or below the plot by half a line.
      if (r < fh / 2 || r > H - fh / 2) continue;
      DrawLine(W, r, W + RULER_TICK - 1, r);
      DrawLabel(labels[k] + yLabelSuffix, W + 5, r + fh / 2);
    }
  }
  // Prompt.
  promptText.clear();
  const bool running = s->pendingArgCount != 0 && s->pendingArgCount != GEO_BOX_ZOOM;
  if (!prompts.empty() && step < int32_t(prompts.size())) {
    const char16_t* hit = GetLangString(TEXT_HIT);
    const bool hitForm = gCalcState && (gCalcState->optionWord & 2u) && !prompts[0].empty() && prompts[0][0] != u' ' && hit;
    const std::string line = hitForm ? " " + Narrow(hit) + " " + Narrow(prompts[size_t(step)])
                             : running && !lastStepFunction.empty()
                                 ? lastStepFunction + ": enter " + Narrow(prompts[size_t(step)])
                                 : Narrow(prompts[0]);
    promptText = line;
    DrawLabelOnBackground(line, x + 2, y + fh);
  }
  // Status line.
  if (step == 0) {
    statusText = status;
    DrawLabelOnBackground(status, statusLeft, y + h);
  }
  if (running && entryText.size() < 100) {
    std::string text = entryText;
    // With nothing typed, the pending object of the preview is shown in its place.
    if (text.empty() && pending && !lastStepFunction.empty()) {
      char16_t* printed = CasGeoText(pending.get());
      text = printed ? Narrow(printed) : "";
      MemFree(printed);
    }
    if (!text.empty() && text.size() < 100) {
      // Held to the plot's width, so the centred text never starts left of it.
      const int32_t tw = std::min(TextWidth(text), W);
      DrawLabelOnBackground(text, (W - tw) / 2, y + h);
    }
  }
  // Paint uses this height as the lower limit for the cursor.
  return H;
}

// ---- Keys and touch ----

int32_t CGeoPlot::OnKey(WindowEvent* event) {
  GeometryState* s = Writable();
  if (!s || !event) return 0;
  // A key that arrives while another is being handled is dropped, so the handler is not entered
  // twice.
  if (s->busy) return 0;
  s->busy = 1;
  const int32_t syntax = CasGeoSetSyntaxMode(0);
  const int32_t result = GeoPlotKey(this, event);
  if (syntax >= 0) CasGeoSetSyntaxMode(syntax);
  // The state is fetched again because handling the key may have changed which one is current.
  if (GeometryState* after = CurrentState()) after->busy = 0;
  return result;
}

int32_t CGeoPlot::OnPointer(WindowEvent* event, int32_t grabbed) {
  GeometryState* s = Writable();
  if (!s || !event) return Cwindow::OnPointer(event, grabbed);
  const int32_t ex = EventX(*event), ey = EventY(*event);
  // Points on the ruler strips fail this test and leave the cursor where it is.
  auto inside = [&](int32_t px, int32_t py) { return px >= 0 && px < PlotWidth() && py >= 0 && py < PlotHeight(); };
  switch (event->type) {
    case EVENT_POINTER_DOWN:
      // touchState is 0 with no touch, 1 after the press, 2 while panning, 3 after a long press
      // and 5 while a figure is dragged; a second press during a touch is refused.
      if (touchState != 0) return 0;
      touchDown[0] = ex, touchDown[1] = ey;
      touchState = 1;
      if (inside(ex, ey)) s->cursorPixel[0] = ex, s->cursorPixel[1] = ey;
      CursorChanged(1);
      return 1;
    case EVENT_POINTER_MOVE:
      if (touchState == 5) CursorChanged(1);
      return touchState != 0 ? 1 : 0;
    case EVENT_POINTER_UP:
      if (touchState == 1) holdTime = 0;
      // Ending the drag clears moving first, so the CursorChanged below picks and does not drag
      // once more.
      if (touchState == 5) {
        moving = 0;
        GeoStartCommand(this, 0, u"", false);
        s->plotFlags &= ~1u;
      }
      touchState = 0;
      CursorChanged(1);
      return 1;
    case EVENT_TAP:
      if (touchState == 0 || touchState == 5) CursorChanged(1);
      return 1;
    case EVENT_DRAG: {
      // Each word holds two signed 16-bit numbers, x in the low half, so 0xFFFF reads as -1. The
      // first word is the step used for panning, the second the offset from where the touch began.
      const int32_t stepX = int16_t(event->words[0] & 0xffff), stepY = int16_t(event->words[0] >> 16);
      const int32_t offX = int16_t(event->words[1] & 0xffff), offY = int16_t(event->words[1] >> 16);
      if (touchState == 1 || touchState == 3) {
        CasRef chosen(SelectedFigures(false, false));
        // Exactly one draggable figure under the finger starts a drag; none or several make the
        // gesture a pan.
        if (GeoCount(chosen.get()) == 1) {
          if (!(s->plotFlags & 1)) GeoChooseObject(this);
          touchState = 5;
          return 0;
        }
        touchState = 2;
      }
      // Tested after the state was set above, so the first drag event already moves the window.
      if (touchState == 2) {
        double xs, ys;
        PixelSize(&xs, &ys);
        // The content follows the finger: the window moves the other way.
        ShiftWindow(-stepX * xs, stepY * ys);
        if (inside(touchDown[0] + offX, touchDown[1] + offY))
          s->cursorPixel[0] = touchDown[0] + offX, s->cursorPixel[1] = touchDown[1] + offY;
        return 1;
      }
      if (touchState == 5) {
        if (inside(touchDown[0] + offX, touchDown[1] + offY))
          s->cursorPixel[0] = touchDown[0] + offX, s->cursorPixel[1] = touchDown[1] + offY;
        CursorChanged(1);
      }
      return 1;
    }
    case EVENT_LONG_PRESS:
      // A long press counts just while the finger has not yet started a pan or a drag; a drag can
      // still begin from state 3.
      if (touchState == 1) {
        holdTime = 0;
        touchState = 3;
      }
      return 1;
    default:
      return 0;
  }
}

}  // namespace geometry
