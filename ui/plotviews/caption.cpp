#include "ui/plotviews/caption.h"

#include "core/textwriter.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"

namespace Grapher {

CBaseCaption::CBaseCaption(const BitmapTemplate& placement, CPlotModel* plotModel)
    : Cwindow(placement, 0), model(plotModel) {
  flags |= WINDOW_REDRAW;
}

void CBaseCaption::Reveal() { flags = (flags & ~WINDOW_HIDDEN) | WINDOW_REDRAW; }

int32_t CBaseCaption::DrawLabel(Utf16TextWriter* textContext, const char16_t* text, int32_t px) {
  TextStyle style = MakeTextStyle(0x18000, TEXT_WIDTH_TO_EDGE, DesktopThemeColour(305), GetThemeColor(), TEXT_NO_LIMIT);
  return DrawText(this, text, px, 0, style.attributes, style.colours, textContext);
}

void CBaseCaption::DrawLabelValue(Utf16TextWriter* textContext, int32_t px, int32_t right, const char16_t* label,
                                  const BcdReal* value) {
  int32_t end = DrawLabel(textContext, label, px);
  DrawValue(textContext, value, end, right);
}

int32_t CaptionSplitPoint(int32_t a, int32_t w, int32_t c) { return (a + w - c) / 2; }

void CBaseCaption::DrawTwoColumns(Utf16TextWriter* textContext, const char16_t* leftLabel, const BcdReal* leftValue,
                                  const char16_t* rightLabel, const BcdReal* rightValue) {
  int32_t split = CaptionSplitPoint(MeasureTextWidth(this, leftLabel, 0), width, MeasureTextWidth(this, rightLabel, 0));
  DrawLabelValue(textContext, 0, split - CAPTION_COLUMN_GAP, leftLabel, leftValue);
  if (textContext) textContext->AppendChar(u' ');
  DrawLabelValue(textContext, split + CAPTION_COLUMN_GAP, width, rightLabel, rightValue);
}

void CBaseCaption::SetText(Utf16TextWriter* textContext, const char16_t* text) {
  if (textContext)
    textContext->AppendString(text);
  else
    SetValue(CAPTION_HIDE_VALUE);
}

}  // namespace Grapher
