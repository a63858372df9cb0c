/*
 * Draws one CAS plot value on the plot view. GeoDrawCasObject walks the value, and the walk hands
 * each drawable piece back through a thunk to GeoDrawPiece, which picks the colour and the routine
 * for that kind of piece. World coordinates become pixels through the view's WorldToPixel with the
 * densities of the area, and lines are then cut at the plot's borders. The drawing colour lives in
 * the view and is shared by these routines, so it has to be set before the shape that uses it.
 * ApplyPlotOptions is a separate path that copies a value's options into the view and the current
 * state.
 */
#include "apps/geometry/geodraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "apps/geometry/figurestore.h"
#include "apps/geometry/geocomputations.h"
#include "apps/geometry/geometrystate.h"
#include "apps/geometry/geoplot.h"
#include "core/calcstate.h"
#include "ui/gfx/arcs.h"

namespace geometry {

namespace {

constexpr uint16_t HIGHLIGHT = 0x3ff, WHITE = 0x7fff;
constexpr int32_t FULL_TURN = 4096;
// An equation of up to 18 characters is shown whole; a longer one keeps its first 16 characters
// and gains three dots.
constexpr std::size_t LABEL_EQUATION_LIMIT = 18, LABEL_EQUATION_CUT = 16;

// A negative index stands for something that is no figure, so it can never count as selected.
bool InSelection(const CGeoPlot* view, int32_t index) {
  return index >= 0 && std::find(view->selection.begin(), view->selection.end(), index) != view->selection.end();
}

bool CasModeOn() { return CasGeoCalcMode() == 38; }

// Carries the arguments of GeoDrawCasObject through the walk's untyped context pointer. The area
// is borrowed, so a Sink must not outlive the call that made it.
struct Sink {
  CGeoPlot* view;
  int32_t index;
  const GeoDrawArea* area;
};

void DrawPieceThunk(const CasGeoPiece& piece, void* context) {
  auto* sink = static_cast<Sink*>(context);
  GeoDrawPiece(sink->view, sink->index, piece, *sink->area);
}

int32_t Round(double v) { return RoundHalfUp(v); }

// The characters of a UTF-8 text counted up to limit; with bytes, the bytes those characters take.
std::size_t Utf8Characters(const std::string& text, std::size_t limit, bool bytes = false) {
  std::size_t n = 0, i = 0;
  for (; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. The loop stops on the
    // first byte of the character past the limit, so the byte count never splits one: "aéb" with
    // limit 2 gives 3 bytes.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (n == limit) break;
    ++n;
  }
  return bytes ? i : n;
}

bool InsidePlot(double x, double y, const GeoDrawArea& a) { return x > 0 && x < a.width && y > 0 && y < a.height; }

// An end outside the plot replaced by its crossing with the borders.
bool ClipToPlot(GeoPixelPoint* a, GeoPixelPoint* b, const GeoDrawArea& area) {
  const int32_t w = area.width - 1, h = area.height - 1;
  auto inside = [&](const GeoPixelPoint& p) { return p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h; };
  // A segment with both ends inside needs no cutting and keeps its exact pixels.
  if (inside(*a) && inside(*b)) return true;
  const GeoPixelPoint corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  std::vector<GeoPixelPoint> hits;
  for (int32_t k = 0; k < 4; ++k) {
    // The four borders are tried in turn: top, right, bottom, left. ClipSegment's (-1, -1) can
    // serve as "no crossing" because a point on a border has no negative coordinate.
    const GeoPixelPoint c = ClipSegment(*a, *b, corners[k], corners[(k + 1) % 4]);
    if (c.x != -1 || c.y != -1) hits.push_back(c);
  }
  if (inside(*a)) {
    if (hits.empty()) return false;
    *b = hits.front();
  } else if (inside(*b)) {
    if (hits.empty()) return false;
    *a = hits.front();
  } else {
    // With both ends outside, the visible part runs between two border crossings; fewer than two
    // leave nothing to draw.
    if (hits.size() < 2) return false;
    *a = hits[0], *b = hits[1];
  }
  return true;
}

// The supporting line of a b through the plot: (false) when it misses.
bool ExtendLine(double ax, double ay, double bx, double by, bool half, const GeoDrawArea& area, GeoPixelPoint* from,
                GeoPixelPoint* to) {
  const double dx = bx - ax, dy = by - ay;
  // Two equal points give no direction, so there is no line to extend.
  if (dx == 0 && dy == 0) return false;
  const double w = area.width - 1, h = area.height - 1;
  std::vector<double> ts;
  auto add = [&](double t, double x, double y) {
    // The half pixel of slack keeps a crossing at a corner from being lost to floating-point
    // error.
    if (x >= -0.5 && x <= w + 0.5 && y >= -0.5 && y <= h + 0.5) ts.push_back(t);
  };
  if (dx != 0) {
    for (double x : {0.0, w}) {
      // t measures position along the line: 0 at a, 1 at b. With a = (10, 50), b = (20, 50) and w
      // = 100, the side borders give t = -1 and t = 9.
      const double t = (x - ax) / dx;
      add(t, x, ay + t * dy);
    }
  }
  if (dy != 0) {
    for (double y : {0.0, h}) {
      const double t = (y - ay) / dy;
      add(t, ax + t * dx, y);
    }
  }
  if (ts.empty()) return false;
  // Up to four crossings can be collected, since a line through a corner meets two borders there.
  // Taking the smallest and largest t makes such duplicates harmless.
  std::sort(ts.begin(), ts.end());
  double t0 = ts.front(), t1 = ts.back();
  if (half) {
    // From the second point on.
    if (t1 < 1) return false;
    // The part before b is left out because DrawPoints handles the segment from a to b itself. In
    // the example above the half line runs from t = 1 to t = 9, from (20, 50) to (100, 50).
    t0 = std::max(t0, 1.0);
  }
  *from = {Round(ax + t0 * dx), Round(ay + t0 * dy)};
  *to = {Round(ax + t1 * dx), Round(ay + t1 * dy)};
  return true;
}

void DrawPoints(CGeoPlot* view, const CasGeoPiece& piece, const GeoAttribute& attr, const GeoDrawArea& area) {
  const std::size_t n = piece.xy.size() / 2;
  std::vector<double> px(n), py(n);
  for (std::size_t i = 0; i < n; ++i)
    view->WorldToPixel(piece.xy[2 * i], piece.xy[2 * i + 1], area.px, area.py, &px[i], &py[i]);
  // A lone point has no segment, so it is drawn through DrawPoint and returns before the code
  // below that reads the last two points.
  if (n == 1) {
    if (InsidePlot(px[0], py[0], area)) view->DrawPoint(Round(px[0]), Round(py[0]));
    return;
  }
  // Closure is tested on the world coordinates, which must match exactly; after rounding, distinct
  // ends could fall on the same pixel.
  const bool closed = piece.xy[0] == piece.xy[2 * n - 2] && piece.xy[1] == piece.xy[2 * n - 1];
  bool outline = true;
  if (attr.filled && closed) {
    std::vector<IntPoint> corners(n);
    for (std::size_t i = 0; i < n; ++i) corners[i] = {Round(px[i]), Round(py[i])};
    view->FillPolygon(corners.data(), int32_t(n), view->colour, 255);
    // For a filled polygon, line width 0 means no outline. Otherwise the two point fields, unused
    // by the fill, together give the outline's colour: pointWidth 3 and pointStyle 2 make 3 + 8 *
    // 2 = 19.
    if (attr.lineWidth == 0)
      outline = false;
    else
      view->colour = uint16_t(attr.pointWidth + 8 * attr.pointStyle);
  }
  const uint32_t s = attr.pointWidth + 2;
  for (std::size_t i = 0; outline && i + 1 < n; ++i) {
    // Point style 0 joins the points with clipped lines. Any other style draws no line and puts a
    // mark at the far end of each segment instead, if that end is inside the plot.
    if (attr.pointStyle == 0) {
      GeoPixelPoint a{Round(px[i]), Round(py[i])}, b{Round(px[i + 1]), Round(py[i + 1])};
      if (ClipToPlot(&a, &b, area)) view->DrawLine(a.x, a.y, b.x, b.y);
    } else if (InsidePlot(px[i + 1], py[i + 1], area)) {
      DrawPointMark(view, 0, 0, Round(px[i + 1]), Round(py[i + 1]), int32_t(s), attr.pointStyle);
    }
    // The direction passed runs from the far end back to the near one, as DrawArrowHead expects,
    // so the head sits at the end of the segment.
    if (piece.subtype == 7) DrawArrowHead(view, px[i + 1], py[i + 1], px[i] - px[i + 1], py[i] - py[i + 1], attr.lineWidth);
  }
  // Two-point pieces of these subtypes go on past their points: subtype 6 in both directions,
  // subtype 9 only beyond the second point.
  if (outline && n == 2 && (piece.subtype == 6 || piece.subtype == 9)) {
    GeoPixelPoint a, b;
    if (ExtendLine(px[0], py[0], px[1], py[1], piece.subtype == 9, area, &a, &b)) view->DrawLine(a.x, a.y, b.x, b.y);
  }
  if (piece.hiddenName || attr.hiddenName) return;
  double lx, ly;
  const double ax = px[n - 2], ay = py[n - 2], bx = px[n - 1], by = py[n - 1];
  if (piece.subtype == 6) {
    // This is b + (b - a) / 5, a fifth of the segment's length beyond the second point: ends at 0
    // and 100 put the label at 120. Other subtypes are labelled at the middle of their last
    // segment.
    lx = (6 * bx - ax) / 5, ly = (6 * by - ay) / 5;
  } else {
    lx = (ax + bx) / 2, ly = (ay + by) / 2;
  }
  DrawFigureLabel(view, piece, Round(lx), Round(ly), attr.quadrant);
}

void DrawCircle(CGeoPlot* view, const CasGeoPiece& piece, const GeoAttribute& attr, const GeoDrawArea& area) {
  double cx, cy;
  view->WorldToPixel(piece.xy[0], piece.xy[1], area.px, area.py, &cx, &cy);
  // The two radii are scaled separately because the horizontal and vertical densities may differ,
  // which turns a circle into an ellipse on the screen.
  const int32_t rx = Round(piece.radius * area.px), ry = Round(piece.radius * area.py);
  const double a1 = piece.arc ? piece.direction + piece.a1 : 0, a2 = piece.arc ? piece.direction + piece.a2 : 0;
  // An arc spanning a whole turn, within a small tolerance, is drawn as a closed ellipse and so
  // gets no arrow head.
  const bool full = !piece.arc || std::fabs((piece.a2 - piece.a1) - 2 * std::numbers::pi) < 1e-6;
  // In 4096ths of a turn. The layer's angles turn clockwise on the screen (rows grow downwards),
  // so the arc from a1 to a2 is the layer's from -a2 to -a1.
  int32_t start = 0, end = FULL_TURN;
  if (!full) {
    // An arc from 0 to π/2 gives start = -1024 and end = 0; one turn is then added to both, making
    // 3072 to 4096.
    start = int32_t(std::floor(-a2 * 2048 / std::numbers::pi)), end = int32_t(std::floor(-a1 * 2048 / std::numbers::pi));
    // Brings start into 0 to 4095. Integer division truncates towards zero, so negative and
    // positive starts need different formulas. The same shift is applied to end, which keeps the
    // arc's length.
    const int32_t turns = start < 0 ? (FULL_TURN - 1 - start) / FULL_TURN : -(start / FULL_TURN);
    start += turns * FULL_TURN, end += turns * FULL_TURN;
  }
  if (!attr.filled) {
    DrawEllipseArc(view, Round(cx), Round(cy), rx, ry, start, end, view->colour);
    if (piece.arrow && !full) {
      // The arc ends at a2. The sine is subtracted because world y grows upwards while pixel rows
      // grow downwards.
      const double ex = cx + piece.radius * area.px * std::cos(a2), ey = cy - piece.radius * area.py * std::sin(a2);
      // Back along the tangent, against the arc's direction.
      DrawArrowHead(view, ex, ey, std::sin(a2), std::cos(a2), attr.lineWidth);
    }
  } else {
    view->FillEllipse(Round(cx), Round(cy), rx, ry, view->colour, start, end, 255);
  }
  if (piece.hiddenName || attr.hiddenName) return;
  // The label sits on the rim 0.3 radians past the arc's start, or past the piece's direction for
  // a whole circle.
  const double t = (piece.arc ? a1 : piece.direction) + 0.3;
  DrawFigureLabel(view, piece, Round(cx + piece.radius * area.px * std::cos(t)),
                  Round(cy - piece.radius * area.py * std::sin(t)), attr.quadrant);
}

void DrawSlider(CGeoPlot* view, const CasGeoPiece& piece) {
  // Sliders stack in the order they are drawn, one text row each. The count is only raised here,
  // so it has to be reset elsewhere before the rows can start from the top again.
  const int32_t n = ++view->sliderCount;
  const int32_t h = view->FontHeight();
  // With a font height of 10 the first slider's baseline is 11 * 1 + 10 = 21 and the second's is
  // 32.
  const int32_t baseline = (h + 1) * n + h;
  const int32_t w = view->TextWidth(piece.name);
  const uint16_t saved = view->colour;
  // A white box behind the name keeps figures underneath from showing through the text; the
  // previous colour is then restored for the name and the track.
  view->colour = WHITE;
  view->Fill(0, baseline - h + 1, w, h - 1);
  view->colour = saved;
  view->DrawLabel(piece.name, 0, baseline);
  if (view->moving && view->sliderRow != 0) {
    view->DrawLine(GEO_SLIDER_LEFT, baseline - 5, GEO_SLIDER_RIGHT, baseline - 5);
    view->DrawLine(GEO_SLIDER_LEFT, baseline, GEO_SLIDER_LEFT, baseline - h);
    view->DrawLine(GEO_SLIDER_RIGHT, baseline, GEO_SLIDER_RIGHT, baseline - h);
  }
}

// Each set bit a pixel: the source window is the plot's unless the bitmap gives its own.
void DrawBitmap(CGeoPlot* view, const CasGeoPiece& piece, const GeoDrawArea& area) {
  GeometryState* s = CurrentState();
  if (!s) return;
  const double x0 = piece.xy[0], y0 = piece.xy[1];
  // With its own window, the piece's xy must hold eight values: the corner offset, the x and y
  // ranges, then the column and row counts.
  const double xmin = piece.window ? piece.xy[2] : s->Xmin(), xmax = piece.window ? piece.xy[3] : s->Xmax();
  const double ymin = piece.window ? piece.xy[4] : s->Ymin(), ymax = piece.window ? piece.xy[5] : s->Ymax();
  const double columns = piece.window ? piece.xy[6] : area.width, rows = piece.window ? piece.xy[7] : area.height;
  for (size_t r = 0; r < piece.rows.size(); ++r)
    for (size_t c = 0; c < piece.rows[r].size(); ++c) {
      if (!piece.rows[r][c]) continue;
      // Each bit goes through world coordinates, so a bitmap keeps its place when the plot's
      // window changes: with x from -10 to 10 over 100 columns, column 50 lies at x = 0. Rows
      // count down from ymax.
      const double wx = xmin + (x0 + double(c)) * (xmax - xmin) / columns;
      const double wy = ymax - (y0 + double(r)) * (ymax - ymin) / rows;
      double x, y;
      view->WorldToPixel(wx, wy, area.px, area.py, &x, &y);
      const int32_t px = int32_t(x + 0.5), py = int32_t(y + 0.5);
      if (px >= 0 && px < area.width && py >= 0 && py < area.height) view->SetPixel(area.x + px, area.y + py, view->colour);
    }
}

}  // namespace

void GeoDrawCasObject(CGeoPlot* view, int32_t index, const void* value, const GeoDrawArea& area) {
  if (!view || !value) return;
  GeometryState* s = CurrentState();
  Sink sink{view, index, &area};
  // Without a current state the walk is given a paint count of 0 rather than the call being
  // refused.
  CasGeoWalk(value, s ? s->paintCount : 0, DrawPieceThunk, &sink);
}

void GeoDrawPiece(CGeoPlot* view, int32_t index, const CasGeoPiece& piece, const GeoDrawArea& area) {
  GeometryState* s = CurrentState();
  const GeoAttribute attr(piece.attribute);
  // Sliders, pixons, bitmaps and legends return before the highlight is worked out, so being
  // selected does not change their colour.
  if (piece.kind == CasGeoPieceKind::Slider) return DrawSlider(view, piece);
  if (piece.kind == CasGeoPieceKind::Pixon) {
    // A pixon covers a block of 2 by 2 pixels: (3, 4) fills columns 6 and 7 of rows 8 and 9. Its
    // colour comes from the piece, not from the attribute word.
    const int32_t x = 2 * int32_t(piece.xy[0]), y = 2 * int32_t(piece.xy[1]);
    if (x < 0 || x >= area.width || y < 0 || y >= area.height) return;
    const uint16_t c = GeoColour(piece.colour);
    for (int32_t j = 0; j < 2; ++j)
      for (int32_t i = 0; i < 2; ++i) view->SetPixel(x + i, y + j, c);
    return;
  }
  if (piece.kind == CasGeoPieceKind::Bitmap) {
    view->colour = GeoColour(int32_t(attr.colour));
    return DrawBitmap(view, piece, area);
  }
  if (piece.kind == CasGeoPieceKind::Legend) {
    view->colour = GeoColour(piece.colour);
    int32_t dx, dy;
    LabelOffset(view, piece.name, attr.quadrant, view->FontHeight(), &dx, &dy);
    // A legend's position is already in pixels, so it is not passed through WorldToPixel and stays
    // put when the window changes.
    view->DrawLabel(piece.name, int32_t(piece.xy[0]) + dx, int32_t(piece.xy[1]) + dy);
    return;
  }
  // With no argument count pending, or the value 255, every selected figure is highlighted. While
  // arguments are being asked for, only the last pick is, so that the proposed candidate stands
  // out from others under the cursor.
  const bool highlight = InSelection(view, index) && s &&
                         (s->pendingArgCount <= 0 || s->pendingArgCount == 255 || view->lastPick == index);
  view->colour = highlight ? HIGHLIGHT : GeoColour(int32_t(attr.colour));
  switch (piece.kind) {
    case CasGeoPieceKind::Circle:
      return DrawCircle(view, piece, attr, area);
    case CasGeoPieceKind::Points:
      return DrawPoints(view, piece, attr, area);
    case CasGeoPieceKind::Point: {
      double x, y;
      view->WorldToPixel(piece.xy[0], piece.xy[1], area.px, area.py, &x, &y);
      if (!InsidePlot(x, y, area)) return;
      const int32_t ix = Round(x), iy = Round(y);
      DrawPointMark(view, 0, 0, ix, iy, int32_t(attr.pointWidth + 2), attr.pointStyle);
      if (!piece.hiddenName && !attr.hiddenName) DrawFigureLabel(view, piece, ix, iy, attr.quadrant);
      return;
    }
    default:
      return;
  }
}

namespace {

// Called once for each option found in the value. An option whose data is not of the expected type
// leaves the setting as it was.
void ApplyOption(const CasGeoPlotOption& o, void* context) {
  auto* view = static_cast<CGeoPlot*>(context);
  GeometryState* s = CurrentState();
  if (!s) return;
  // An absent text reads as empty, so option 5 with a single name sets the x axis name and clears
  // the y one.
  auto text = [&](size_t i) { return i < o.texts.size() ? o.texts[i] : std::string(); };
  switch (o.option) {
    case CAS_GEO_OPTION_LEGEND:
      if (o.texts.size() == 2) view->rulerCaption = text(0), view->yLabelSuffix = text(1);
      break;
    case 1:
    case 91:
      if (o.hasInteger) s->axes = uint32_t(o.integer);
      break;
    case 5:
      if (!o.texts.empty()) view->xAxisName = text(0), view->yAxisName = text(1);
      break;
    case 15: view->bottomCaption = o.text; break;
    case 82:
      // Only the value 1 acts; any other integer does not undo an orthonormal window.
      if (o.hasInteger && o.integer == 1) view->MakeOrthonormal();
      break;
    case 84:
      if (o.hasInterval) {
        s->Xmin() = o.a, s->Xmax() = o.b;
        GeoSetPlotRange(s);
      }
      break;
    case 85:
      if (o.hasInterval) s->Ymin() = o.a, s->Ymax() = o.b;
      break;
    case 87:
      if (o.hasDouble) s->window[GEO_XTICK] = o.value;
      break;
    case 88:
      if (o.hasDouble) s->window[GEO_YTICK] = o.value;
      break;
    case 90:
      if (o.hasDouble) s->plotOption = o.value;
      break;
    case 92:
      if (o.hasInteger) s->labelMode = uint32_t(o.integer);
      break;
    case 93: view->xAxisName = o.text; break;
    case 94: view->yAxisName = o.text; break;
    case 96: view->rulerCaption = o.text; break;
    case 97: view->yLabelSuffix = o.text; break;
    case 101:
      if (o.hasInteger) s->xAxisColour = uint32_t(o.integer);
      break;
    case 102:
      if (o.hasInteger) s->yAxisColour = uint32_t(o.integer);
      break;
    default: break;
  }
}

}  // namespace

void ApplyPlotOptions(CGeoPlot* view, const void* value) {
  // The view is refreshed only when CasGeoPlotOptions reports success, so a value without options
  // costs no repaint.
  if (view && value && CasGeoPlotOptions(value, ApplyOption, view)) view->Refresh();
}

// A style without a case here, such as 4, draws nothing. No clipping is done, so callers test the
// centre against the plot first.
void DrawPointMark(CGeoPlot* view, int32_t dx, int32_t dy, int32_t x, int32_t y, int32_t s, uint32_t style) {
  x += dx, y += dy;
  switch (style) {
    case 0:
      view->DrawLine(x - s, y - s, x + s, y + s);
      view->DrawLine(x - s, y + s, x + s, y - s);
      break;
    case 1:
      view->DrawLine(x - s, y, x, y - s);
      view->DrawLine(x, y - s, x + s, y);
      view->DrawLine(x + s, y, x, y + s);
      view->DrawLine(x, y + s, x - s, y);
      break;
    case 2:
      view->DrawLine(x, y - s, x, y + s);
      view->DrawLine(x - s, y, x + s, y);
      break;
    case 3:
      view->DrawLine(x - s, y - s, x + s, y - s);
      view->DrawLine(x + s, y - s, x + s, y + s);
      view->DrawLine(x + s, y + s, x - s, y + s);
      view->DrawLine(x - s, y + s, x - s, y - s);
      break;
    case 5:
      view->DrawLine(x - s, y, x, y - s);
      view->DrawLine(x, y - s, x + s, y);
      view->DrawLine(x - s, y, x + s, y);
      break;
    case 6:
      view->DrawLine(x - s, y, x + s, y);
      view->DrawLine(x - s, y - s, x + s, y + s);
      view->DrawLine(x - s, y + s, x + s, y - s);
      break;
    case 7:
      // At half-size 2 or less the disc's radius would be at most 1, so a line from x to x + 1
      // stands in for it.
      if (s <= 2) {
        view->DrawLine(x, y, x + 1, y);
      } else {
        view->FillEllipse(x, y, s - 1, s - 1, view->colour, 0, FULL_TURN, 255);
      }
      break;
    default:
      break;
  }
}

std::string GeoLabelName(const std::string& name, bool casMode) {
  if (casMode && name.size() > 1 && name[0] == 'G') return name.substr(1);
  return name;
}

// The bits of labelMode choose what is shown: the name, the equation of a curve, or both joined by
// a colon, as in "C:y=x". Mode 0 shows no label.
void DrawFigureLabel(CGeoPlot* view, const CasGeoPiece& piece, int32_t x, int32_t y, uint32_t quadrant) {
  GeometryState* s = CurrentState();
  if (!s || s->labelMode == 0) return;
  std::string text = (s->labelMode & GEO_LABEL_OBJECTS) ? GeoLabelName(piece.name, CasModeOn()) : std::string();
  if (piece.curve && (s->labelMode & GEO_LABEL_FUNCTIONS) && !piece.equation.empty()) {
    std::string equation = piece.equation;
    // Counting stops at 19, which is enough to tell that the text is too long. The cut is made in
    // bytes at a character boundary, so a multi-byte character is never broken.
    if (Utf8Characters(equation, LABEL_EQUATION_LIMIT + 1) > LABEL_EQUATION_LIMIT)
      equation = equation.substr(0, Utf8Characters(equation, LABEL_EQUATION_CUT, true)) + "...";
    text = text.empty() ? equation : text + ":" + equation;
  }
  if (text.empty()) return;
  const int32_t h = view->FontHeight();
  int32_t dx, dy;
  LabelOffset(view, text, quadrant, h, &dx, &dy);
  // Tests the text against the right edge and the top. Flipping the lowest bit of the quadrant
  // swaps 0 with 1 and 2 with 3, which changes left and right but keeps above or below.
  if (x + dx + view->TextWidth(text) > view->PlotWidth() || y + dy - h < 2) {
    // Once to the other side.
    LabelOffset(view, text, quadrant ^ 1u, h, &dx, &dy);
    // If the text is still too high, it is moved below the point whatever its quadrant.
    if (y + dy - h < 2) dy = h - 2;
  }
  view->DrawLabel(text, x + dx, y + dy);
}

// Quadrants 0 to 3 are right above, left above, left below and right below. The offset leads to
// the text's baseline, so going below takes nearly a font height: for a text 20 wide and a height
// of 10, quadrant 2 gives (-23, 8). A null view counts the width as 0.
void LabelOffset(const CGeoPlot* view, const std::string& text, uint32_t quadrant, int32_t fontHeight, int32_t* dx,
                 int32_t* dy) {
  *dx = 3, *dy = 1;
  const int32_t w = view ? view->TextWidth(text) : 0;
  switch (quadrant & 3) {
    case 1:
      *dx = -(w + 3);
      break;
    case 2:
      *dx = -(w + 3);
      *dy = fontHeight - 2;
      break;
    case 3:
      *dy = fontHeight - 2;
      break;
    default:
      break;
  }
}

bool ArrowHeadCorners(double tipX, double tipY, double dx, double dy, uint32_t lineWidth, GeoPixelPoint* p,
                      GeoPixelPoint* q) {
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return false;
  // The head grows with the segment, a tenth of its length up to 5, plus the line width: length 30
  // and width 1 give 4, length 80 gives 6.
  const double m = std::min(5, int32_t(length / 10)) + int32_t(lineWidth);
  const double ux = dx / length * m, uy = dy / length * m;
  const double nx = -uy, ny = ux;
  // The corners lie √3 · m back from the tip and m to either side, so the head is an equilateral
  // triangle of side 2m.
  const double r3 = std::sqrt(3.0);
  *p = {Round(tipX + r3 * ux + nx), Round(tipY + r3 * uy + ny)};
  *q = {Round(tipX + r3 * ux - nx), Round(tipY + r3 * uy - ny)};
  return true;
}

void DrawArrowHead(CGeoPlot* view, double tipX, double tipY, double dx, double dy, uint32_t lineWidth) {
  GeoPixelPoint p, q;
  if (!ArrowHeadCorners(tipX, tipY, dx, dy, lineWidth, &p, &q)) return;
  const int32_t tx = Round(tipX), ty = Round(tipY);
  view->DrawLine(tx, ty, p.x, p.y);
  view->DrawLine(p.x, p.y, q.x, q.y);
  view->DrawLine(q.x, q.y, tx, ty);
}

GeoPixelPoint ClipSegment(GeoPixelPoint p1, GeoPixelPoint p2, GeoPixelPoint q1, GeoPixelPoint q2) {
  // The products are taken in 64 bits, since ends far outside the plot would overflow 32 bits when
  // multiplied.
  auto cross = [](int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; };
  const int64_t rx = p2.x - p1.x, ry = p2.y - p1.y, sx = q2.x - q1.x, sy = q2.y - q1.y;
  const int64_t d = cross(rx, ry, sx, sy);
  // A zero determinant means parallel or degenerate segments. One lying along the border also
  // counts as not crossing it.
  if (d == 0) return {-1, -1};
  // t is the position along p1 p2 and u along q1 q2; both must be in 0 to 1. For (-10, 5)-(10, 5)
  // against (0, 0)-(0, 20), d = 400, t = 0.5 and u = 0.25, which gives (0, 5).
  const double t = double(cross(q1.x - p1.x, q1.y - p1.y, sx, sy)) / double(d);
  const double u = double(cross(q1.x - p1.x, q1.y - p1.y, rx, ry)) / double(d);
  if (t < 0 || t > 1 || u < 0 || u > 1) return {-1, -1};
  return {int32_t(p1.x + t * double(rx)), int32_t(p1.y + t * double(ry))};
}

}  // namespace geometry
