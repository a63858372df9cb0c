/*
 * Gives a plot window its six axis labels in three stages: BuildAxisLabels fills in texts and
 * widths, LayoutAxisLabels turns the widths into positions and shown flags, and DrawLabelsInto
 * renders each label into the window's strip bitmap and copies it over the plot. The layout reads
 * the widths, so building has to come first; WindowAxisLabels runs the two in that order.
 * Measuring comes in as a callback with a context pointer, which keeps the first stage independent
 * of how the text is drawn.
 */
#include "ui/plotviews/axislabels.h"

#include "core/calcstate.h"
#include "numbers/plotpixels.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/sketch.h"

namespace Grapher {

namespace {

constexpr int32_t MARGIN = 1;

// A null text gives an empty label. Longer text is cut to 23 units so that the terminator still
// fits.
void CopyText(char16_t* out, const char16_t* text) {
  int32_t i = 0;
  for (; text && text[i] && i < AXIS_LABEL_UNITS - 1; ++i) out[i] = text[i];
  out[i] = 0;
}

// The value's text, cut from its end until it fits the room.
void ValueLabel(AxisLabel* label, const BcdReal& value, int32_t room, LabelMeasure measure, void* context) {
  char16_t text[40] = {};
  // Without a calculator state, or when formatting fails, the label gets an empty text rather than
  // a stale one.
  if (!gCalcState || !CalcState::FormatReal(gCalcState, &value, text, 40)) text[0] = 0;
  CopyText(label->text, text);
  int32_t length = 0;
  while (label->text[length]) ++length;
  int32_t w = measure(label->text, context);
  // Each pass drops the last character and measures again, so the stored width belongs to the text
  // as cut. The length test ends the loop even when the room is negative, as BuildAxisLabels can
  // pass for a window narrower than 11 pixels.
  while (length > 0 && w > room) {
    label->text[--length] = 0;
    w = measure(label->text, context);
  }
  label->width = int16_t(w);
}

// The position may lie partly or wholly outside the window; DrawLabelsInto tests each pixel when
// it copies.
void Place(AxisLabel* label, int32_t x, int32_t y) {
  label->x = int16_t(x);
  label->y = int16_t(y);
  label->shown = 1;
}

// The context must point to an int32_t that already holds the text size.
int32_t DefaultMeasure(const char16_t* text, void* context) {
  int32_t w = 0;
  MeasureText(nullptr, text, &w, nullptr, *static_cast<int32_t*>(context), 9999, 999, 0, 0, 0);
  return w;
}

}  // namespace

int32_t LabelTextHeight(bool compact) { return compact ? LABEL_TEXT_HEIGHT_COMPACT : LABEL_TEXT_HEIGHT; }

void LayoutAxisLabels(AxisLabels* labels, const LabelFrame& f) {
  const int32_t boxHeight = LabelTextHeight(f.compact) + 2 * MARGIN;
  auto boxWidth = [](const AxisLabel& l) { return l.width + 2 * MARGIN; };
  // Cleared first because each block below may be skipped, and the records could still carry flags
  // from an earlier layout.
  for (AxisLabel* l : {&labels->x[0], &labels->x[1], &labels->x[2], &labels->y[0], &labels->y[1], &labels->y[2]})
    l->shown = 0;

  // For example, with height 100, no axes and normal text, row is 50 and the box 11 high: the name
  // covers rows 37 to 47 and the values start at row 54.
  const int32_t row = f.axes ? f.axisRow : f.height / 2;
  if (row >= -LABEL_ROW_REACH && row <= f.height - 1 + LABEL_ROW_REACH) {
    AxisLabel* x = labels->x;
    // The name ends at the right edge, its bottom 3 pixels above the axis row; the values start
    // 1 pixel from the left edge and end at the right edge, their tops 4 pixels below it.
    Place(&x[LABEL_NAME], f.width - boxWidth(x[LABEL_NAME]), row - 3 - boxHeight + 1);
    Place(&x[LABEL_FIRST], 1, row + 4);
    Place(&x[LABEL_LAST], f.width - boxWidth(x[LABEL_LAST]), row + 4);
  }
  const int32_t column = f.axes ? f.axisColumn : f.width / 2;
  if (column >= -LABEL_COLUMN_REACH && column <= f.width - 1 + LABEL_COLUMN_REACH) {
    AxisLabel* y = labels->y;
    // The values on the side with more room, 4 pixels from the axis; the name on the other side,
    // ending 3 pixels from it.
    const bool valuesRight = f.width - 1 - column >= column;
    // Both positions leave one pixel row free between the box and the window's edge.
    const int32_t top = 1, bottom = f.height - 1 - boxHeight;
    // For example, in a window 200 wide, column 50 puts the values on the right at x 54. Column
    // 150 puts them on the left, where a box 30 wide starts at 150 - 4 - 30 + 1 = 117 and the name
    // goes to x 153.
    auto valueX = [&](const AxisLabel& l) { return valuesRight ? column + 4 : column - 4 - boxWidth(l) + 1; };
    Place(&y[LABEL_LAST], valueX(y[LABEL_LAST]), top);
    Place(&y[LABEL_FIRST], valueX(y[LABEL_FIRST]), bottom);
    Place(&y[LABEL_NAME], valuesRight ? column - 3 - boxWidth(y[LABEL_NAME]) + 1 : column + 3, top);
  }
}

void BuildAxisLabels(CSketch* window, AxisLabels* labels, LabelMeasure measure, void* context) {
  CPlotModel* model = window->model;
  CopyText(labels->x[LABEL_NAME].text, model ? model->HorizontalName() : u"X");
  CopyText(labels->y[LABEL_NAME].text, model ? model->VerticalName() : u"Y");
  labels->x[LABEL_NAME].width = int16_t(measure(labels->x[LABEL_NAME].text, context));
  labels->y[LABEL_NAME].width = int16_t(measure(labels->y[LABEL_NAME].text, context));
  // Half the width less 11 keeps the two values apart on their shared row. At width 264 each text
  // gets 126 pixels, so with margins the boxes cover at most columns 1 to 128 and 136 to 263.
  const int32_t xRoom = (window->width - 11) / 2;
  ValueLabel(&labels->x[LABEL_FIRST], PixelToValue(&window->xAxis, 0), xRoom, measure, context);
  ValueLabel(&labels->x[LABEL_LAST], PixelToValue(&window->xAxis, window->width - 1), xRoom, measure, context);
  // The y axis's first pixel is its bottom row.
  ValueLabel(&labels->y[LABEL_FIRST], PixelToValue(&window->yAxis, window->height - 1), LABEL_VERTICAL_VALUE_WIDTH,
             measure, context);
  ValueLabel(&labels->y[LABEL_LAST], PixelToValue(&window->yAxis, 0), LABEL_VERTICAL_VALUE_WIDTH, measure, context);
}

void WindowAxisLabels(ABCFramebufferSketch* window, AxisLabels* labels, int32_t* size, bool* compactOut) {
  CPlotModel* model = window->model;
  const uint32_t decorations = model ? model->DecorationFlags() : 0;
  const bool compact = (decorations & 0x40) != 0;
  *size = compact ? 0 : 2;
  // The size doubles as the measuring context, so it has to be set before this call.
  BuildAxisLabels(window, labels, DefaultMeasure, size);
  LabelFrame frame;
  frame.width = window->width;
  frame.height = window->height;
  // The axes cross over here: the x-axis line runs where y is zero, so its row comes from the y
  // axis, and the column of the y-axis line comes from the x axis.
  frame.axisRow = ZeroPixel(&window->yAxis);
  frame.axisColumn = ZeroPixel(&window->xAxis);
  frame.axes = (decorations & 0x1) != 0;
  frame.compact = compact;
  LayoutAxisLabels(labels, frame);
  if (compactOut) *compactOut = compact;
}

void DrawLabelsInto(ABCFramebufferSketch* window) {
  int32_t size = 2;
  bool compact = false;
  AxisLabels labels;
  WindowAxisLabels(window, &labels, &size, &compact);
  // Hidden and empty labels count too, because the drawing loop below advances its strip offset
  // for them as well.
  int32_t total = 0;
  for (const AxisLabel* l : {&labels.x[0], &labels.x[1], &labels.x[2], &labels.y[0], &labels.y[1], &labels.y[2]})
    total += l->width + 2 * MARGIN;
  Cbitmap& strip = window->label;
  // The strip is only ever widened here, so it keeps its size for later calls; its height stays as
  // it was.
  if (strip.width < total) strip.Resize(total, strip.height);
  const uint16_t text = DesktopThemeColour(305), background = DesktopThemeColour(307);
  const int32_t boxHeight = LabelTextHeight(compact) + 2 * MARGIN;
  int32_t at = 0;
  for (const AxisLabel* l : {&labels.x[0], &labels.x[1], &labels.x[2], &labels.y[0], &labels.y[1], &labels.y[2]}) {
    const int32_t w = l->width + 2 * MARGIN;
    if (l->shown && l->width > 0 && at + w <= strip.width) {
      // The strip is reused between calls, so its old pixels have to be covered before the text is
      // drawn.
      FillRect(&strip, at, 0, w, strip.height, background);
      const TextStyle style = PackTextStyle(size, l->width + 1, 0, text, 0, background, 1, 1, 0, 0, AXIS_LABEL_UNITS, 0, 0,
                                            0, 0, 0, 0);
      DrawText(&strip, l->text, at + MARGIN, MARGIN, style.attributes, style.colours);
      for (int32_t y = 0; y < boxHeight && y < strip.height; ++y)
        for (int32_t x = 0; x < w; ++x) {
          // Maps the strip pixel to its window position. The background is copied along with the
          // text, so a label hides the plot beneath its whole box.
          const int32_t wx = l->x + x, wy = l->y + y;
          if (wx >= 0 && wy >= 0 && wx < window->width && wy < window->height)
            window->SetPixel(wx, wy, strip.GetPixel(at + x, y));
        }
    }
    at += w;
  }
}

}  // namespace Grapher
