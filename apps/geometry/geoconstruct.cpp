/*
 * Turns cursor positions and Enter presses into figures. Pick finds what lies under the cursor,
 * PickAtCursor makes it the view's candidate, and Common tries that candidate as the next
 * argument: provisionally for a preview, for good on Enter. Once enough arguments are accepted,
 * Complete writes the definitions and the same command starts over. The view's pickedArgs and
 * tempObjects run in parallel, and step tells how many entries are accepted; whatever lies beyond
 * it belongs to a preview and is cut off by the next call of Common. BuildPreview evaluates both
 * lists for drawing.
 */
#include "apps/geometry/geoconstruct.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "apps/geometry/figurestore.h"
#include "apps/geometry/geocommands.h"
#include "apps/geometry/geocomputations.h"
#include "apps/geometry/geometrystate.h"
#include "apps/geometry/geoplot.h"
#include "language/cas/casgeometry.h"
#include "ui/display/desktop.h"

namespace geometry {

namespace {

// While this is set, Pick answers undef and leaves the view's selection alone.
bool g_painting = false;
// Null selects the built-in generator in AddRandomPoints.
GeoRandomSource g_random = nullptr;

// The value of a CAS expression evaluated numerically; null when it does not evaluate.
void* Evaluated(const void* cas) {
  void* out = nullptr;
  if (!cas || CasGeoEvaluate(cas, 1, true, &out) != 0) return nullptr;
  return out;
}

// A name refers to a figure that is already defined; other values are free and may still need a
// definition of their own.
bool IsName(const void* cas) { return cas && CasGeoKindOf(cas) == CasGeoKind::Identifier; }

bool Is(const std::string& command, const char* name) { return command == name; }

CasRef Copy(const void* cas) { return CasRef(CasGeoCopy(cas)); }

std::vector<const void*> Pointers(const std::vector<CasRef>& list) {
  std::vector<const void*> out;
  for (const CasRef& r : list) out.push_back(r.get());
  return out;
}

CasRef Apply(const std::string& function, const std::vector<CasRef>& arguments) {
  std::vector<const void*> p = Pointers(arguments);
  return CasRef(CasGeoApply(function.c_str(), int32_t(p.size()), p.data()));
}

// A null b makes it a call with one argument.
CasRef Apply(const char* function, const void* a, const void* b = nullptr) {
  const void* p[2] = {a, b};
  return CasRef(CasGeoApply(function, b ? 2 : 1, p));
}

// at(vertices(figure), i).
CasRef Vertex(const void* figure, int32_t i) {
  CasRef vertices(Apply("vertices", figure));
  CasRef index(CasGeoInteger(i));
  return Apply("at", vertices.get(), index.get());
}

// A point (complex, a point in space or a name) as the last argument of a circle: its
// difference from the centre makes it the radius vector.
bool EvaluatesToPoint(const void* cas) {
  if (IsName(cas)) return true;
  CasRef v(Evaluated(cas));
  return v && CasGeoShapeOf(v.get()).shape == CasGeoShape::Point;
}

// Turns (centre, point) into (centre, point − centre): centre 1+i and point 4+5i give the vector
// 3+4i, hence radius 5. A single argument, as with a diameter, stays as it is.
void CircleRadiusForm(std::vector<CasRef>* args) {
  if (args->size() < 2 || !EvaluatesToPoint(args->back().get())) return;
  CasRef d(CasGeoDifference(args->back().get(), args->front().get()));
  if (d) args->back() = std::move(d);
}

bool PointOf(const void* cas, double* x, double* y) {
  CasRef v(Evaluated(cas));
  return v && CasGeoPointCoordinates(v.get(), x, y);
}

// The tolerance grows with the coordinate: about 1e-9 near 0 and 1e-6 at 999. A point without
// coordinates (has false) matches nothing.
bool Same(bool has, double ax, double ay, double bx, double by) {
  return has && std::fabs(ax - bx) <= 1e-9 * (1 + std::fabs(bx)) && std::fabs(ay - by) <= 1e-9 * (1 + std::fabs(by));
}

// Which end of a two-point figure an angle measure takes, from the picked points P1 and P2: the
// end index, with swap set when P2 is the shared point; −1 when no end is shared.
int32_t AngleEnd(CGeoPlot* view, const void* figure, bool* swap) {
  *swap = false;
  // Both ends of the figure as x0, y0, x1, y1.
  double e[4], p1x = 0, p1y = 0, p2x = 0, p2y = 0;
  for (int32_t i = 0; i < 2; ++i) {
    CasRef at(Vertex(figure, i));
    if (!PointOf(at.get(), &e[2 * i], &e[2 * i + 1])) return -1;
  }
  const bool has1 = PointOf(view->pickedArgs[0].get(), &p1x, &p1y);
  const bool has2 = view->pickedArgs.size() > 1 && PointOf(view->pickedArgs[1].get(), &p2x, &p2y);
  // The far end is returned, not the shared one: with P1 = (0, 0), P2 = (3, 0) and a side from (0,
  // 0) to (0, 4), P1 matches end 0 and the answer is 1. The second test rules out the segment P1P2
  // itself, which would give no angle; it ends in −1.
  if (Same(has1, p1x, p1y, e[0], e[1]) && !Same(has2, p2x, p2y, e[2], e[3])) return 1;
  if (Same(has1, p1x, p1y, e[2], e[3]) && !Same(has2, p2x, p2y, e[0], e[1])) return 0;
  *swap = true;
  if (Same(has2, p2x, p2y, e[0], e[1]) && !Same(has1, p1x, p1y, e[2], e[3])) return 1;
  if (Same(has2, p2x, p2y, e[2], e[3]) && !Same(has1, p1x, p1y, e[0], e[1])) return 0;
  *swap = false;
  return -1;
}

void Cut(std::vector<CasRef>* list, size_t n) {
  if (list->size() > n) list->resize(n);
}

// A nonzero redraw suppresses the refresh here.
void Repaint(CGeoPlot* view, int32_t redraw) {
  if (!redraw) view->Refresh();
}

// The rounded world position of the cursor.
void CursorWorld(CGeoPlot* view, GeometryState* s, double* x, double* y) {
  view->PixelToWorld(s->cursorPixel[0], s->cursorPixel[1], x, y);
  GeoRoundCoordinate(x, s->Xmin(), s->Xmax());
  GeoRoundCoordinate(y, s->Ymin(), s->Ymax());
  *x += 0.0, *y += 0.0;  // no −0 in a new point
}

// An empty reference means that no name could be made; callers stop adding figures then.
CasRef NewName(GeometryState* s) {
  char name[GEO_NAME_UNITS];
  if (!GeoNewName(s, name)) return CasRef();
  return CasRef(CasGeoIdentifier(name));
}

// The figure's definition appended under the name (makeCurrent set).
void Define(GeometryState* s, const void* expression, const void* name) {
  CasRef sto(CasGeoMakeSto(expression, name));
  if (sto) GeoAppendDefinition(s, sto.get(), true);
}

// All arguments collected: the free points, the result, a polygon's further vertices and its
// sides become figures; the construction waits again for the same command.
void Complete(CGeoPlot* view, GeometryState* s) {
  // Taken before the first definition is appended, so that the snapshot holds the figures without
  // this construction.
  GeoSnapshot(s);
  const std::string& command = view->lastStepFunction;
  if (view->preview && !command.empty()) {
    CasRef name(NewName(s));
    s->currentFigure = GeoCount(s->definitions) - 1;
    const size_t last = view->pickedArgs.size() - 1;
    for (size_t i = 0; i < view->pickedArgs.size() && name; ++i) {
      CasRef& arg = view->pickedArgs[i];
      // The last argument of angleat is passed on as it is and becomes no figure.
      if (!CasGeoIsDraggable(arg.get()) || (Is(command, "angleat") && i == last)) continue;
      CasRef shown(CasGeoWithAttribute(arg.get(), view->newFigureAttribute));
      Define(s, shown.get(), name.get());
      // From here on the argument is the name, so the result refers to the new figure and not to a
      // copy of its value. The next name is requested only after Define has put this one to use.
      arg = std::move(name);
      name = NewName(s);
    }
    // An empty name means that the names ran out above, and then no result is made either.
    if (name && !Is(command, "point") && !Is(command, "locus")) {
      std::vector<CasRef> args;
      if (Is(command, "plotode")) args.push_back(Copy(view->zeroValue.get()));
      for (const CasRef& a : view->pickedArgs) args.push_back(Copy(a.get()));
      if (Is(command, "circle")) CircleRadiusForm(&args);
      CasRef call(Apply(command, args));
      CasRef result(CasGeoWithAttribute(call.get(), view->newFigureAttribute));
      if (result) {
        Define(s, result.get(), name.get());
        // The result is evaluated through its name, so Define must come first. The value tells
        // whether there are vertices and sides to add.
        CasRef value(Evaluated(name.get()));
        const CasGeoShapeInfo shape = CasGeoShapeOf(value.get());
        if (shape.shape == CasGeoShape::Group && shape.points > 2) {
          const int32_t n = shape.points;
          std::vector<CasRef> vertices;
          if (Is(command, "projection")) {
            for (int32_t i = 0; i < n; ++i) vertices.push_back(Vertex(name.get(), i));
          } else {
            // The picked arguments serve as the first vertices, and only the others are read from
            // the result: with 2 arguments and 4 points, vertices 0 and 1 are the picked ones, 2
            // and 3 are taken by index from the figure.
            for (const CasRef& a : view->pickedArgs) vertices.push_back(Copy(a.get()));
            Cut(&vertices, size_t(n));
            for (int32_t i = s->pendingArgCount; i < n; ++i) vertices.push_back(Vertex(name.get(), i));
          }
          // Vertices that are no figure yet get names of their own.
          for (size_t i = 0; i < vertices.size(); ++i) {
            if (IsName(vertices[i].get())) continue;
            CasRef vertexName(NewName(s));
            if (!vertexName) break;
            CasRef sto(CasGeoMakeSto(vertices[i].get(), vertexName.get()));
            if (sto) GeoAppendSymbolic(s, sto.get(), true);
            if (!Is(command, "projection")) view->pickedArgs.push_back(Copy(vertexName.get()));
            vertices[i] = std::move(vertexName);
          }
          // Side i joins vertices i − 1 and i, the modulus closing the outline: for n = 4 the last
          // side runs from vertex 3 to vertex 0. No side is made when the vertices collected are
          // not exactly n.
          for (int32_t i = 1; i <= n && size_t(n) == vertices.size(); ++i) {
            CasRef sideName(NewName(s));
            if (!sideName) break;
            CasRef side(Apply("segment", vertices[size_t(i - 1)].get(), vertices[size_t(i % n)].get()));
            CasRef shown(CasGeoWithAttribute(side.get(), view->newFigureAttribute));
            CasRef sto(CasGeoMakeSto(shown.get(), sideName.get()));
            if (sto) GeoAppendSymbolic(s, sto.get(), true);
          }
        }
      }
    }
  }
  view->pickedArgs.clear();
  view->tempObjects.clear();
  view->step = 0;
  // The last accepted argument remains as a temporary object, but step is 0, so the next call of
  // Common cuts it off.
  if (view->acceptedValue) {
    view->pickedArgs.push_back(Copy(view->acceptedValue.get()));
    view->tempObjects.push_back(Copy(view->acceptedValue.get()));
  }
  // Far from any pixel, so that the distance test in Common does not refuse the first Enter of the
  // next round.
  s->anchorPixel[0] = -1000000;
}

// The common part of a preview and an Enter: the candidate as the argument being asked for.
int32_t Common(CGeoPlot* view, GeometryState* s, bool enter, int32_t redraw) {
  const std::string& command = view->lastStepFunction;
  // Drops what the previous preview appended, keeping only the accepted arguments. Without this
  // each cursor move would add another one.
  view->step = std::min<int32_t>(view->step, int32_t(view->pickedArgs.size()));
  Cut(&view->pickedArgs, size_t(view->step));
  Cut(&view->tempObjects, size_t(view->step));
  // Working copies: they may be replaced below, while the view keeps its own candidate for a later
  // Enter.
  CasRef candidate(Copy(view->candidate.get())), shown(Copy(view->candidateShown.get()));
  if (!candidate) {
    Repaint(view, redraw);
    return 1;
  }
  CasRef value(Evaluated(candidate.get()));
  if (!value) {
    Repaint(view, redraw);
    return 1;
  }
  CasGeoShapeInfo shape = CasGeoShapeOf(value.get());
  double x, y;
  CursorWorld(view, s, &x, &y);
  const size_t asked = view->pickedArgs.size();
  // A prefix test, so "Point1" and "Point2" both count.
  const bool pointPrompt = asked < view->prompts.size() && view->prompts[asked].rfind(u"Point", 0) == 0;
  // A named curve picked where a point is wanted becomes a point on that curve: the cursor is
  // projected onto it and the parameter found goes into element(curve, t). For circle, a picked
  // circle is treated this way whatever the prompt says. If the projection yields nothing, the
  // curve itself stays the candidate.
  if (IsName(candidate.get()) && !view->previewFunction.empty() && !Is(command, "altitude") &&
      shape.shape != CasGeoShape::Vector && shape.shape != CasGeoShape::Point &&
      (pointPrompt || (Is(command, "circle") && shape.shape == CasGeoShape::Circle))) {
    CasRef at(MakePoint(x, y, 0, true));
    CasRef t(CasGeoProjection(value.get(), at.get()));
    if (t) {
      CasRef element(CasGeoMakeElement(candidate.get(), t.get(), nullptr));
      const void* only[1] = {candidate.get()};
      // Has to be built before candidate is replaced, since the array points into the old value.
      CasRef elementShown(CasGeoApply("element", 1, only));
      candidate = std::move(element);
      shown = std::move(elementShown);
      value.Reset(Evaluated(candidate.get()));
      shape = CasGeoShapeOf(value.get());
    }
  }
  // How many arguments the candidate supplies.
  int32_t k = 1;
  if (shape.shape == CasGeoShape::Group && shape.points >= 2 && !Is(command, "single_inter")) k = shape.points;
  // A figure whose points do not all fit counts as one argument. With 3 arguments asked for, a
  // segment supplies 2 as the first pick, but after 2 picks only one place is left and k falls
  // back to 1.
  if (k > s->pendingArgCount - int32_t(asked)) k = 1;
  // A segment as the circle's first argument is its diameter: taken whole, and the circle made.
  const bool diameter = Is(command, "circle") && asked == 0 && IsName(candidate.get()) &&
                        shape.shape == CasGeoShape::Group && shape.points == 2;
  if (diameter) k = 1;
  bool swap = false;
  if ((Is(command, "angleat") || Is(command, "angleatraw")) && (asked == 1 || asked == 2) &&
      shape.shape == CasGeoShape::Group && shape.points == 2) {
    // A side at the angle's vertex supplies its other end; the shared point goes first.
    const int32_t end = AngleEnd(view, value.get(), &swap);
    if (end >= 0) {
      candidate = Vertex(candidate.get(), end);
      shown = Copy(candidate.get());
      k = 1;
    } else {
      // No shared end: the side gives both its ends if there is room. With 3 arguments asked for
      // and 1 picked this is min(2, 2) = 2; with 2 picked it is 1, and the candidate is appended
      // whole.
      k = std::min(2, s->pendingArgCount - int32_t(asked));
    }
  }
  // Both lists must grow by the same number of entries, since step indexes them together.
  auto append = [&] {
    if (k == 1) {
      view->pickedArgs.push_back(Copy(candidate.get()));
      view->tempObjects.push_back(Copy(shown.get()));
      return;
    }
    for (int32_t i = 0; i < k; ++i) {
      view->pickedArgs.push_back(Vertex(candidate.get(), i));
      view->tempObjects.push_back(Vertex(candidate.get(), i));
    }
  };
  const bool running = s->pendingArgCount != 0 && s->pendingArgCount != GEO_BOX_ZOOM;
  if (!enter) {
    // step is not advanced, so this argument lasts only until the next call. The value just
    // accepted is not offered again, which would show the same figure as two arguments.
    if (running && !(view->acceptedValue && CasGeoEqual(candidate.get(), view->acceptedValue.get()))) append();
    Repaint(view, redraw);
    return 1;
  }
  // An Enter less than 3 pixels from the last accepted one in both directions is ignored, so a
  // repeated press does not take the same argument twice. A move of 2 and 2 pixels is refused, one
  // of 3 in either direction is enough.
  if (std::abs(s->cursorPixel[0] - s->anchorPixel[0]) < 3 && std::abs(s->cursorPixel[1] - s->anchorPixel[1]) < 3) {
    Repaint(view, redraw);
    return 1;
  }
  s->anchorPixel[0] = s->cursorPixel[0];
  s->anchorPixel[1] = s->cursorPixel[1];
  view->acceptedValue = Copy(candidate.get());
  append();
  // Brings the angle's vertex to the front: picks A, B and a side from B to C become B, A, C.
  if (swap && view->pickedArgs.size() >= 2) {
    std::swap(view->pickedArgs[0], view->pickedArgs[1]);
    std::swap(view->tempObjects[0], view->tempObjects[1]);
  }
  // One pick supplies both arguments, the figure and the parameter of the cursor's projection.
  // Setting the count to 2 makes the construction complete just below.
  if (view->pickedArgs.size() == 1 && Is(command, "element")) {
    CasRef at(MakePoint(x, y, 0, true));
    CasRef t(CasGeoProjection(value.get(), at.get()));
    if (t) {
      view->pickedArgs.push_back(Copy(t.get()));
      view->tempObjects.push_back(Copy(t.get()));
      s->pendingArgCount = 2;
    }
  }
  if (view->pickedArgs.size() == 1 && Is(command, "tangent")) {
    // A point on a curve: the curve it lies on is the first argument.
    char name[GEO_WIDE_NAME_UNITS];
    // Only a name can be looked up; for other candidates the definition stays empty and the
    // tangent keeps its single argument.
    CasRef definition(CasGeoNameOf(candidate.get(), name, sizeof name) >= 0 ? GeoDefinitionOf(name) : nullptr);
    if (definition && CasGeoKindOf(definition.get()) == CasGeoKind::Element) {
      CasRef carrier(CasGeoPart(definition.get(), 0));
      if (carrier) {
        view->pickedArgs.insert(view->pickedArgs.begin(), Copy(carrier.get()));
        view->tempObjects.insert(view->tempObjects.begin(), Copy(carrier.get()));
      }
    }
  }
  // A diameter fills one entry only, so step is set to the full count by hand; otherwise the
  // circle would wait for another point.
  view->step = diameter ? s->pendingArgCount : std::min<int32_t>(int32_t(view->pickedArgs.size()), s->pendingArgCount);
  if (view->step >= s->pendingArgCount) {
    Complete(view, s);
  } else if (view->step == 1) {
    // The number a transformation needs is typed: the entry line opens with a default.
    const char16_t* number = nullptr;
    if (Is(command, "rotation")) {
      number = GeoDefaultAngleText();
    } else if (Is(command, "homothety") || Is(command, "similarity")) {
      number = u"2";
    } else if (Is(command, "inversion")) {
      number = u"1";
    }
    // Returns without moving the cursor or picking again, since the next argument comes from the
    // keyboard.
    if (number) {
      GeoOpenEntryLine(number);
      Repaint(view, redraw);
      return 1;
    }
  }
  // The next pick is not the figure just taken.
  const int32_t nudge = int32_t(s->pickRadius) + 1;
  // Moves the cursor one pixel more than the pick radius to the right, or to the left where that
  // would leave the plot. With a radius of 5 and a width of 320, 310 becomes 316, while 316
  // becomes 310. The lower limit is 0.
  const int32_t old = s->cursorPixel[0];
  s->cursorPixel[0] = old + nudge < view->PlotWidth() ? old + nudge : std::max(0, old - nudge);
  // A preview pass, which cannot come back to this point, so the recursion ends after one level.
  PickAtCursor(view, 1, redraw);
  return 1;
}

}  // namespace

// Returns the previous state, so that a caller can put it back when it is done.
bool GeoPainting(bool on) {
  const bool old = g_painting;
  g_painting = on;
  return old;
}

void GeoSetRandomSource(GeoRandomSource source) { g_random = source; }

// The result and *outValue belong to the caller. An index of −1 means that no named figure was
// found; the result is then the bare point (x, y), or undef while painting or without a view or
// state.
void* Pick(CGeoPlot* view, double x, double y, double tolerance, int32_t* outIndex, void** outValue, bool prefer) {
  GeometryState* s = CurrentState();
  if (outIndex) *outIndex = -1;
  if (outValue) *outValue = nullptr;
  if (!view || !s || g_painting) return CasGeoUndef();
  void* result = MakePoint(x, y, 0, true);
  view->selection = CasGeoNearest(s->values, x, y, tolerance);
  if (view->selection.empty()) return result;
  std::vector<int32_t> order = view->selection;
  // Sorts a copy: view->selection keeps the order of CasGeoNearest, in which PickAtCursor goes
  // through it again.
  if (prefer) std::sort(order.begin(), order.end());
  const std::string& command = view->lastStepFunction;
  int32_t chosen = -1;
  // Areas and perimeters need a closed figure, so the first circle or closed group wins, even over
  // a nearer point. If there is none, the general search below decides.
  if (Is(command, "areaat") || Is(command, "areaatraw") || Is(command, "perimeterat") || Is(command, "perimeteratraw")) {
    for (int32_t i : order) {
      CasRef v(CasVectorElement(s->values, i));
      const CasGeoShapeInfo shape = CasGeoShapeOf(v.get());
      if (shape.shape == CasGeoShape::Circle || (shape.shape == CasGeoShape::Group && shape.closed)) {
        chosen = i;
        break;
      }
    }
  }
  if (chosen < 0) {
    // A point under the cursor before any other figure (a point on a curve lies on it), then the
    // nearest, ties by figure index.
    CasRef p(MakePoint(x, y, 0, true));
    double best = INFINITY;
    bool bestIsPoint = false;
    for (int32_t i : order) {
      CasRef v(CasVectorElement(s->values, i));
      CasRef d(Apply("distance", p.get(), v.get()));
      CasRef dv(Evaluated(d.get()));
      double re = INFINITY, im = 0;
      // A distance that cannot be evaluated ranks last, but such a figure can still be chosen if
      // nothing better is there.
      if (!dv || !CasGeoComplexOf(dv.get(), &re, &im)) re = INFINITY;
      const bool point = CasGeoShapeOf(v.get()).shape == CasGeoShape::Point;
      // A point at distance 0.3 beats a segment at 0.1. Between two points, or two other figures,
      // the smaller distance wins, and at equal distance the lower index.
      if (chosen < 0 || (point && !bestIsPoint) ||
          (point == bestIsPoint && (re < best || (re == best && i < chosen)))) {
        best = re;
        chosen = i;
        bestIsPoint = point;
      }
    }
  }
  CasRef definition(CasVectorElement(s->definitions, chosen));
  // Only a stored definition has a name to hand out; for anything else the bare point is returned
  // and the index stays −1.
  if (CasGeoKindOf(definition.get()) != CasGeoKind::Sto) return result;
  CasValueRelease(result);
  if (outIndex) *outIndex = chosen;
  if (outValue) *outValue = CasVectorElement(s->values, chosen);
  return CasGeoPart(definition.get(), 1);
}

// A previewFlag of 0 means Enter, which uses the candidate left by the last preview instead of
// picking afresh. A preview therefore has to come first at each cursor position.
int32_t PickAtCursor(CGeoPlot* view, int32_t previewFlag, int32_t redraw) {
  GeometryState* s = CurrentState();
  if (!view || !s) return 0;
  const std::string& command = view->lastStepFunction;
  if (!previewFlag) {
    // Bypasses Common, which would split a two-point figure into its two ends, whereas translation
    // needs it whole as one vector.
    if (Is(command, "translation") && view->step == 0) {
      // The vector under the cursor is the first argument (kept, so that the next preview does
      // not drop it).
      if (!view->candidate) return 1;
      view->pickedArgs.clear();
      view->tempObjects.clear();
      view->pickedArgs.push_back(Copy(view->candidate.get()));
      view->tempObjects.push_back(Copy(view->candidate.get()));
      view->acceptedValue = Copy(view->candidate.get());
      s->anchorPixel[0] = s->cursorPixel[0];
      s->anchorPixel[1] = s->cursorPixel[1];
      view->step = 1;
      Repaint(view, redraw);
      return 1;
    }
    // A candidate that is already an intersection call is complete: it is defined at once, and the
    // command starts over at step 0.
    if (view->candidate && CasGeoFunctionName(view->candidate.get()) == "inter") {
      CasRef name(NewName(s));
      if (name) Define(s, view->candidate.get(), name.get());
      view->pickedArgs.clear();
      view->tempObjects.clear();
      view->step = 0;
      view->acceptedValue = Copy(view->candidate.get());
      view->pickedArgs.push_back(Copy(view->acceptedValue.get()));
      view->tempObjects.push_back(Copy(view->acceptedValue.get()));
      s->anchorPixel[0] = -1000000;
      Repaint(view, redraw);
      return 1;
    }
    return Common(view, s, true, redraw);
  }
  // The box zoom collects no arguments, so nothing is picked.
  if (s->pendingArgCount == GEO_BOX_ZOOM) {
    if (view->moving && !redraw) view->Refresh();
    return 0;
  }
  if (s->pendingArgCount >= 0) {
    Cut(&view->pickedArgs, size_t(s->pendingArgCount));
    Cut(&view->tempObjects, size_t(s->pendingArgCount));
  }
  double x, y;
  CursorWorld(view, s, &x, &y);
  const bool prefer = s->pendingArgCount == 0 || Is(command, "tangent") ||
                      (Is(command, "projection") && int32_t(view->pickedArgs.size()) >= s->pendingArgCount);
  int32_t index = -1;
  void* value = nullptr;
  CasRef candidate(Pick(view, x, y, view->PickTolerance(), &index, &value, prefer));
  // Takes ownership of the value so that it is released on every return below.
  CasRef pickedValue(value);
  // Without a construction the candidate is only recorded, and no argument lists are touched.
  if (s->pendingArgCount == 0) {
    view->candidate = std::move(candidate);
    view->candidateShown.Reset();
    return 1;
  }
  if (Is(command, "translation") && view->step == 0) {
    // Cleared first, so that with no vector or two-point figure under the cursor an Enter finds no
    // candidate and does nothing.
    view->candidate.Reset();
    view->candidateShown.Reset();
    for (int32_t i : view->selection) {
      CasRef v(CasVectorElement(s->values, i));
      const CasGeoShapeInfo shape = CasGeoShapeOf(v.get());
      if (shape.shape == CasGeoShape::Vector || (shape.shape == CasGeoShape::Group && shape.points == 2)) {
        CasRef d(CasVectorElement(s->definitions, i));
        view->candidate.Reset(CasGeoPart(d.get(), 1));
        view->candidateShown = Copy(view->candidate.get());
        break;
      }
    }
    Repaint(view, redraw);
    return 1;
  }
  if (Is(command, "inter") && view->step == 0 && view->selection.size() >= 2) {
    // Two curves under the cursor: their intersection nearest to it.
    std::vector<CasRef> names;
    for (int32_t i : view->selection) {
      CasRef v(CasVectorElement(s->values, i));
      const CasGeoShape shape = CasGeoShapeOf(v.get()).shape;
      if (shape == CasGeoShape::Point || shape == CasGeoShape::Other) continue;
      CasRef d(CasVectorElement(s->definitions, i));
      if (CasGeoKindOf(d.get()) == CasGeoKind::Sto) names.emplace_back(CasGeoPart(d.get(), 1));
    }
    // Needs exactly two curves; with one, or with three or more, the pick goes on as an ordinary
    // one. The cursor position is passed as the third argument to choose among several
    // intersections.
    if (names.size() == 2) {
      CasRef at(MakePoint(x, y, 0, true));
      view->pickedArgs.clear();
      view->tempObjects.clear();
      for (const void* a : {names[0].get(), names[1].get(), at.get()}) {
        view->pickedArgs.push_back(Copy(a));
        view->tempObjects.push_back(Copy(a));
      }
      view->candidate = Apply("inter", view->pickedArgs);
      view->candidateShown = Copy(view->candidate.get());
      Repaint(view, redraw);
      return 1;
    }
  }
  // A bare complex number is a free position, not a figure, and is wrapped in a point call.
  // directPoints decides whether its coordinates stay doubles or are made exact.
  if (candidate && !IsName(candidate.get()) && CasGeoFunctionName(candidate.get()) != "extract_measure") {
    double re = 0, im = 0;
    if (CasGeoComplexOf(candidate.get(), &re, &im)) {
      CasRef p(MakePoint(re, im, 0, s->directPoints != 0));
      candidate.Reset(CasGeoMakePointCall(p.get()));
    }
  }
  view->candidate = Copy(candidate.get());
  view->candidateShown = std::move(candidate);
  return Common(view, s, false, redraw);
}

// Returns the evaluated picks in order, followed by the figure they define if it evaluates.
// pending receives the call itself, even when its evaluation fails.
std::vector<CasRef> BuildPreview(CGeoPlot* view, CasRef* pending) {
  std::vector<CasRef> out;
  if (pending) pending->Reset();
  GeometryState* s = CurrentState();
  if (!view || !s || !view->preview || s->pendingArgCount == 0 || s->pendingArgCount == GEO_BOX_ZOOM ||
      view->pickedArgs.empty())
    return out;
  auto evaluatedCopy = [](const void* cas) { return CasRef(Evaluated(cas)); };
  for (const CasRef& t : view->tempObjects) {
    CasRef v(evaluatedCopy(t.get()));
    if (v) out.push_back(std::move(v));
  }
  if (view->pickedArgs.size() == 1) return out;
  // The real command is used only when all its arguments are there. For a command with 3, two
  // picks are drawn with the preview function and three with the command; an empty preview
  // function draws the picks alone.
  const std::string& function = int32_t(view->pickedArgs.size()) == s->pendingArgCount ? view->lastStepFunction
                                                                                       : view->previewFunction;
  if (function.empty()) return out;
  std::vector<CasRef> args;
  for (const CasRef& a : view->pickedArgs) args.push_back(Copy(a.get()));
  if (Is(view->lastStepFunction, "circle")) CircleRadiusForm(&args);
  CasRef call(Apply(function, args));
  // The syntax mode is global to the CAS, so the old one is put back right after the evaluation; a
  // negative return leaves nothing to restore.
  const int32_t syntax = CasGeoSetSyntaxMode(0);
  CasRef value(evaluatedCopy(call.get()));
  if (syntax >= 0) CasGeoSetSyntaxMode(syntax);
  if (pending) *pending = Copy(call.get());
  if (value) out.push_back(std::move(value));
  return out;
}

void AddRandomPoints(CGeoPlot* view, int32_t count) {
  GeometryState* s = CurrentState();
  if (!view || !s || count < 1 || count > 4) return;
  // Seeded once, at the first call, and shared by all later ones.
  static std::mt19937 engine{std::random_device{}()};
  auto uniform = [](double lo, double hi) {
    const double u = g_random ? g_random() : std::uniform_real_distribution<double>(0, 1)(engine);
    return lo + u * (hi - lo);
  };
  for (int32_t i = 0; i < count; ++i) {
    // Rounded to thousandths: 1.23456 becomes 1235 / 1000 = 1.235.
    const double x = std::round(uniform(s->Xmin(), s->Xmax()) * 1000) / 1000;
    const double y = std::round(uniform(s->Ymin(), s->Ymax()) * 1000) / 1000;
    CasRef p(MakePoint(x, y, 0, true));
    CasRef call(CasGeoMakePointCall(p.get()));
    CasRef shown(CasGeoWithAttribute(call.get(), view->newFigureAttribute));
    CasRef name(NewName(s));
    if (!name) return;
    Define(s, shown.get(), name.get());
  }
  view->Refresh();
}

// Forgets the picks only. The command, its prompts and the pending count stay, so the same
// construction can begin again at its first argument.
void ClearConstruction(CGeoPlot* view) {
  if (!view) return;
  view->step = 0;
  view->pickedArgs.clear();
  view->tempObjects.clear();
  view->candidate.Reset();
  view->candidateShown.Reset();
  view->acceptedValue.Reset();
}

}  // namespace geometry
