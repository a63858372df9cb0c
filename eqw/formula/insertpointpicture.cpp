// The curve of a geometry point drawn as a small picture inside a formula.
#include <cmath>
#include <vector>

#include "core/memory.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/insertcontent.h"
#include "eqw/nodes/eqw5nodebitmap.h"
#include "language/compiledform.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "numbers/conversions.h"
#include "numbers/matrixvalues.h"
#include "ui/display/desktop.h"
#include "ui/gfx/bitmap.h"
#include "ui/gfx/lines.h"

namespace {

// Plot coordinates run from 0 to 64 inclusive, 65 positions, which fit in the 66 pixels of the
// picture; the two sizes have to change together.
constexpr int32_t PICTURE_SIZE = 66;
constexpr int32_t PLOT_SIZE = 64;
constexpr uint32_t CURVE_COLOUR_ID = 305;
constexpr uint32_t PICTURE_BACKGROUND_ID = 307;

struct PlotPoint {
  double x;
  double y;
};

// The name is taken from the call's entry when there is one, else from its name value; a null
// value, another type or a call with neither gives false.
bool NamedCall(const CalcValue* v, const char16_t* name) {
  if (!v || ValueTypeOf(v) != VALUE_CALL) return false;
  const auto* call = reinterpret_cast<const CallNodeValue*>(v);
  const char16_t* own = nullptr;
  if (call->entry)
    own = call->entry->name;
  else if (call->name && ValueTypeOf(call->name) == VALUE_NAME)
    own = NameValueName(call->name);
  // The loop stops at the first difference or at the end of own, so equal units there mean equal
  // names; pn against pnt stops at 0 and t and fails.
  if (!own) return false;
  while (*own && *own == *name) ++own, ++name;
  return *own == *name;
}

const CallNodeValue* AsCallNode(const CalcValue* v) { return reinterpret_cast<const CallNodeValue*>(v); }

// The conversion works on a copy whose type byte is set to a real, so the parts of a complex
// number can pass through it and the source stays unchanged. The output is written even when the
// result is false.
bool FiniteDouble(const BcdReal& x, double* out) {
  BcdReal plain = x;
  plain.typeByte = VALUE_REAL;
  int status = 0;
  *out = BcdToDoubleChecked(&plain, &status);
  return status == 0 && std::isfinite(*out);
}

// The points of the curve; false when the value is no drawable curve.
bool CurvePoints(const CalcValue* value, std::vector<PlotPoint>* points) {
  if (!NamedCall(value, u"pnt") || AsCallNode(value)->head.count < 1) return false;
  const CalcValue* curve = AsCallNode(value)->args[0];
  // An argument that is a list stands for its first item; an empty one gives null, which NamedCall
  // refuses.
  if (curve && ValueTypeOf(curve) == VALUE_LIST) curve = AsList(curve)->itemCount ? AsList(curve)->items[0] : nullptr;
  if (!NamedCall(curve, u"curve")) return false;
  const CallNodeValue* c = AsCallNode(curve);
  const CalcValue* parameters = nullptr;
  const CalcValue* list = nullptr;
  // Two shapes are taken: one argument that is a pair of parameters and points, or the two as
  // separate arguments.
  if (c->head.count == 1) {
    const CalcValue* pair = c->args[0];
    if (!pair || ValueTypeOf(pair) != VALUE_LIST || AsList(pair)->itemCount != 2) return false;
    parameters = AsList(pair)->items[0];
    list = AsList(pair)->items[1];
  } else if (c->head.count == 2) {
    parameters = c->args[0];
    list = c->args[1];
  } else {
    return false;
  }
  if (!parameters || ValueTypeOf(parameters) != VALUE_LIST || AsList(parameters)->itemCount < 5) return false;
  // These two items must be finite reals, but their values play no part in the picture, whose
  // scale comes from the points.
  for (int i = 2; i <= 3; ++i) {
    const CalcValue* bound = AsList(parameters)->items[i];
    double ignored;
    if (!bound || ValueTypeOf(bound) != VALUE_REAL || !FiniteDouble(*AsReal(bound), &ignored)) return false;
  }
  if (!list) return false;
  if (ValueTypeOf(list) == VALUE_MATRIX) {
    const MatrixValue* m = AsMatrix(list);
    if (!MatrixIsComplex(list) || m->rows != 1 || m->columns < 2) return false;
    for (uint32_t i = 0; i < m->columns; ++i) {
      BcdComplex z{};
      Matrix::GetComplex(list, i, &z);
      PlotPoint p{};
      if (!FiniteDouble(z.re, &p.x) || !FiniteDouble(z.im, &p.y)) return false;
      // Points stored before a bad one stay in the vector, so its content counts only when the
      // result is true.
      points->push_back(p);
    }
    return true;
  }
  if (ValueTypeOf(list) != VALUE_LIST || AsList(list)->itemCount < 2) return false;
  for (uint32_t i = 0; i < AsList(list)->itemCount; ++i) {
    const CalcValue* item = AsList(list)->items[i];
    // A real item sets x alone and so lies at y = 0.
    PlotPoint p{0, 0};
    if (item && ValueTypeOf(item) == VALUE_REAL) {
      if (!FiniteDouble(*AsReal(item), &p.x)) return false;
    } else if (item && ValueTypeOf(item) == VALUE_COMPLEX) {
      if (!FiniteDouble(AsComplex(item)->re, &p.x) || !FiniteDouble(AsComplex(item)->im, &p.y)) return false;
    } else {
      return false;
    }
    points->push_back(p);
  }
  return true;
}

// A coordinate in 0 … 64; an axis without extent maps to the middle.
int32_t PlotPixel(double v, double low, double high) {
  if (!(high > low)) return PLOT_SIZE / 2;
  // With low 1 and high 5 the value 3 gives 0.5 * 64 = 32, and high itself gives 64.
  double pixel = std::floor((v - low) / (high - low) * PLOT_SIZE);
  // A span near the double range can still round out: keep to the square.
  if (!(pixel >= 0)) return 0;
  return pixel > PLOT_SIZE ? PLOT_SIZE : static_cast<int32_t>(pixel);
}

}  // namespace

int InsertPointPicture(CFormula* formula, const CalcValue* value, const PrinterWords& words) {
  std::vector<PlotPoint> points;
  if (!formula->cursor.node || !CurvePoints(value, &points)) return 0;
  double xmin = points[0].x, xmax = xmin, ymin = points[0].y, ymax = ymin;
  for (const PlotPoint& p : points) {
    xmin = std::fmin(xmin, p.x);
    xmax = std::fmax(xmax, p.x);
    ymin = std::fmin(ymin, p.y);
    ymax = std::fmax(ymax, p.y);
  }
  auto* picture = new Cbitmap(PICTURE_SIZE, PICTURE_SIZE);
  if (!picture->pixels) {
    delete picture;
    return 0;
  }
  uint16_t ink = DesktopThemeColour(CURVE_COLOUR_ID);
  picture->DrawRect(0, 0, PICTURE_SIZE, PICTURE_SIZE, ink, DesktopThemeColour(PICTURE_BACKGROUND_ID));
  for (size_t i = 1; i < points.size(); ++i) {
    // Pixel rows count downward, so y is subtracted from 64: ymin lands on row 64 and ymax on row
    // 0.
    int32_t x1 = PlotPixel(points[i - 1].x, xmin, xmax), y1 = PLOT_SIZE - PlotPixel(points[i - 1].y, ymin, ymax);
    int32_t x2 = PlotPixel(points[i].x, xmin, xmax), y2 = PLOT_SIZE - PlotPixel(points[i].y, ymin, ymax);
    DrawLine(picture, x1, y1, x2, y2, ink);
  }
  // A null text becomes an empty one for the node, and nothing is freed then.
  char16_t* text = ObjectToText(value, words.word1, words.word2, words.flags);
  InsertNodeAtCaret(formula, new CEqw5NodeBitmap(picture, text ? text : u""));
  if (text) MemFree(text);
  return 1;
}
