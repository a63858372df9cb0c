// The text form of a geometric value as the Numeric view and the clipboard show it: a point as
// point(x,y), a segment as segment(point(…),point(…)), a circle as circle(point(x,y),r), a curve
// as plotparam(…), a value too big to show as "Done".
#pragma once

#include <string>

namespace geometry {

// Values whose size measure exceeds this read "Done".
constexpr unsigned GEO_VALUE_TEXT_LIMIT = 200;

// value: a CAS copy; the text in UTF-8.
std::string GeoValueText(const void* value);

}  // namespace geometry
