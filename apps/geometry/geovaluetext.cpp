/*
 * Builds the display text of a CAS value by taking it apart and printing the pieces. GeoValueText
 * first turns away oversized values, then asks whether the value is a pnt object. A list made up
 * only of such objects is walked recursively, and other values go out as the CAS prints them. For
 * a pnt object the content decides the form, tested in the order legend, curve, circle, list, and
 * what is left is taken as a point.
 */
#include "apps/geometry/geovaluetext.h"

#include "apps/geometry/casref.h"
#include "apps/geometry/figurestore.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "language/cas/casgeometry.h"

namespace geometry {

namespace {

constexpr int32_t SUBTYPE_SEGMENT = 5, SUBTYPE_LINE = 6, SUBTYPE_HALF_LINE = 9;

std::string Printed(const void* cas) {
  char16_t* text = CasGeoText(cas);
  std::string out;
  if (text) {
    // A UTF-16 unit needs at most three bytes in UTF-8, so 10 units reserve 31 bytes before the
    // string is cut to the length really written. A null printout gives an empty string.
    out.assign(3 * WideLength(text) + 1, '\0');
    out.resize(WideToUtf8(text, out.data(), WideLength(text)));
  }
  MemFree(text);
  return out;
}

bool IsPointObject(const void* cas) { return CasGeoFunctionName(cas) == "pnt"; }

// A number as point(x,y); anything else as point(its printout), and so any number while the CAS
// shows complex numbers unless asked for its parts.
std::string PointText(const void* p, bool parts = false) {
  void* re = nullptr;
  void* im = nullptr;
  // With complex display on, a circle's centre is printed whole, while a lone point passes parts =
  // true and still splits into x and y.
  if ((parts || !CasGeoShowsComplex()) && CasGeoNumberParts(p, &re, &im)) {
    CasRef x(re), y(im);
    return "point(" + Printed(x.get()) + "," + Printed(y.get()) + ")";
  }
  return "point(" + Printed(p) + ")";
}

std::string PointsText(const char* head, const void* list) {
  std::string out = head;
  for (int32_t i = 0, n = GeoCount(list); i < n; ++i) {
    CasRef p(CasVectorElement(list, i));
    out += (i ? "," : "") + PointText(p.get());
  }
  return out + ")";
}

}  // namespace

std::string GeoValueText(const void* value) {
  if (!value) return "";
  if (CasGeoSizeMeasure(value, GEO_VALUE_TEXT_LIMIT) > GEO_VALUE_TEXT_LIMIT) return "Done";
  if (!IsPointObject(value)) {
    // The -1 for a value that is no list and the 0 of an empty list both leave points false, so
    // both are printed as they are.
    const int32_t n = CasGeoIsList(value) ? GeoCount(value) : -1;
    bool points = n > 0;
    for (int32_t i = 0; points && i < n; ++i) {
      CasRef e(CasVectorElement(value, i));
      points = IsPointObject(e.get());
    }
    if (!points) return Printed(value);
    std::string out = "[";
    for (int32_t i = 0; i < n; ++i) {
      CasRef e(CasVectorElement(value, i));
      out += (i ? "," : "") + GeoValueText(e.get());
    }
    return out + "]";
  }
  CasRef content(CasGeoPointContent(value));
  if (!content) return Printed(value);
  const std::string function = CasGeoFunctionName(content.get());
  if (function == "legend") return Printed(value);
  if (function == "curve") {
    void* parts[4] = {};
    if (CasGeoCurveParts(content.get(), parts)) {
      CasRef expression(parts[0]), parameter(parts[1]), lo(parts[2]), hi(parts[3]);
      return "plotparam(" + Printed(expression.get()) + "," + Printed(parameter.get()) + "=" + Printed(lo.get()) +
             ".." + Printed(hi.get()) + ")";
    }
    return Printed(value);
  }
  if (function == "circle") {
    void* c = nullptr;
    void* r = nullptr;
    if (!CasGeoCircleParts(content.get(), &c, &r)) return "circle_error";
    CasRef centre(c), radius(r);
    return "circle(" + PointText(centre.get()) + "," + Printed(radius.get()) + ")";
  }
  if (CasGeoIsList(content.get())) {
    const int32_t subtype = CasGeoVectorSubtype(content.get());
    const int32_t n = GeoCount(content.get());
    CasRef first(n > 0 ? CasVectorElement(content.get(), 0) : nullptr);
    void* re = nullptr;
    void* im = nullptr;
    if (n == 2 && subtype == SUBTYPE_LINE && CasGeoNumberParts(first.get(), &re, &im)) {
      CasRef x(re), y(im);
      CasRef equation(CasGeoEquationOf(value));
      // Without an equation the line falls through to the two-point form below.
      if (equation) return "line(" + Printed(equation.get()) + ")";
    }
    if (n == 2 && subtype == SUBTYPE_SEGMENT) return PointsText("segment(", content.get());
    if (n == 2 && subtype == SUBTYPE_LINE) return PointsText("line(", content.get());
    if (n == 2 && subtype == SUBTYPE_HALF_LINE) return PointsText("half_line(", content.get());
    // Also takes a two-element list whose subtype is none of the three above.
    return PointsText("polygon(", content.get());
  }
  return PointText(content.get(), true);
}

}  // namespace geometry
