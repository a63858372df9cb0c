// The drawing of the CAS plot objects on the Geometry Plot view: each drawable piece the bridge's
// walk gives, in its colour, point style, line width, fill and label from its attribute word.
#pragma once

#include <cstdint>
#include <string>

#include "language/cas/casgeometry.h"

namespace geometry {

class CGeoPlot;

// The fields of the attribute word.
struct GeoAttribute {
  explicit GeoAttribute(uint32_t word)
      : colour(word & 0xffff),
        lineWidth((word >> 16) & 7),
        pointWidth((word >> 19) & 7),
        pointStyle((word >> 25) & 7),
        quadrant((word >> 28) & 3),
        filled((word >> 30) & 1),
        hiddenName((word >> 31) & 1) {}
  uint32_t colour, lineWidth, pointWidth, pointStyle, quadrant, filled, hiddenName;
};

struct GeoPixelPoint {
  int32_t x, y;
};

// The plot rectangle and densities one paint draws with.
struct GeoDrawArea {
  double px, py;
  int32_t x, y, width, height;
};

// A figure's value (index −1 for what is no figure) drawn piece by piece.
void GeoDrawCasObject(CGeoPlot* view, int32_t index, const void* value, const GeoDrawArea& area);
// One piece of it.
void GeoDrawPiece(CGeoPlot* view, int32_t index, const CasGeoPiece& piece, const GeoDrawArea& area);
// Every plot option the value carries applied to the view and the state block.
void ApplyPlotOptions(CGeoPlot* view, const void* value);
// The mark of a point style centred at (x + dx, y + dy), half-size s, in the drawing colour.
void DrawPointMark(CGeoPlot* view, int32_t dx, int32_t dy, int32_t x, int32_t y, int32_t s, uint32_t style);
// The label of a piece near (x, y) in the quadrant.
void DrawFigureLabel(CGeoPlot* view, const CasGeoPiece& piece, int32_t x, int32_t y, uint32_t quadrant);
void LabelOffset(const CGeoPlot* view, const std::string& text, uint32_t quadrant, int32_t fontHeight, int32_t* dx,
                 int32_t* dy);
// The back corners of an arrow head at the tip, the direction pointing back along the segment;
// false (nothing drawn) for a zero direction.
bool ArrowHeadCorners(double tipX, double tipY, double dx, double dy, uint32_t lineWidth, GeoPixelPoint* p,
                      GeoPixelPoint* q);
void DrawArrowHead(CGeoPlot* view, double tipX, double tipY, double dx, double dy, uint32_t lineWidth);
// The crossing of segment p1 p2 with the border segment q1 q2 in whole pixels, (−1, −1) when they
// do not meet within both.
GeoPixelPoint ClipSegment(GeoPixelPoint p1, GeoPixelPoint p2, GeoPixelPoint q1, GeoPixelPoint q2);
// The name a label shows: in CAS mode a name of more than one letter loses its leading G.
std::string GeoLabelName(const std::string& name, bool casMode);

}  // namespace geometry
