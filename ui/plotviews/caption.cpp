/*
 * Paints the caption line of a plot and can produce the same content as text. Paint clips to the
 * area inside the margins and calls DrawContent with a null text context; when a context is given,
 * the helpers append to it instead. CCaption picks one of three read-outs from its flags and the
 * trace state and takes names and values from the plot model. The remaining functions keep the
 * visibility flags consistent while the caption is suspended, resumed or streamed.
 */
#include "ui/plotviews/caption.h"

#include <string>

#include "core/calcstate.h"
#include "core/textwriter.h"
#include "numbers/numbertext.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/windows/recordstream.h"

namespace Grapher {

CBaseCaption::CBaseCaption(const BitmapTemplate& placement, CPlotModel* plotModel)
    : Cwindow(placement, 0), model(plotModel) {
  flags |= WINDOW_REDRAW;
}

// Changes flags only; the drawing waits for the next Paint.
void CBaseCaption::Reveal() { flags = (flags & ~WINDOW_HIDDEN) | WINDOW_REDRAW; }

int32_t CBaseCaption::DrawLabel(Utf16TextWriter* textContext, const char16_t* text, int32_t px) {
  TextStyle style = MakeTextStyle(0x18000, TEXT_WIDTH_TO_EDGE, DesktopThemeColour(305), GetThemeColor(), TEXT_NO_LIMIT);
  return DrawText(this, text, px, 0, style.attributes, style.colours, textContext);
}

void CBaseCaption::DrawLabelValue(Utf16TextWriter* textContext, int32_t px, int32_t right, const char16_t* label,
                                  const BcdReal* value) {
  // The value starts where the label ended, so a longer label leaves it less room.
  int32_t end = DrawLabel(textContext, label, px);
  DrawValue(textContext, value, end, right);
}

// Chosen so that both values get equal room after their labels. With a = 20, w = 320 and c = 30
// the split is 155: 135 pixels remain on the left and 320 - 155 - 30 = 135 on the right, before
// the column gap is taken from each.
int32_t CaptionSplitPoint(int32_t a, int32_t w, int32_t c) { return (a + w - c) / 2; }

void CBaseCaption::DrawTwoColumns(Utf16TextWriter* textContext, const char16_t* leftLabel, const BcdReal* leftValue,
                                  const char16_t* rightLabel, const BcdReal* rightValue) {
  int32_t split = CaptionSplitPoint(MeasureTextWidth(this, leftLabel, 0), width, MeasureTextWidth(this, rightLabel, 0));
  DrawLabelValue(textContext, 0, split - CAPTION_COLUMN_GAP, leftLabel, leftValue);
  // In text form the space stands in for the pixel gap between the columns.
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

namespace Grapher {

namespace {

constexpr int32_t CAPTION_FONT_SIZE = 3;  // the size of the caption text style 0x18000

// The flags StreamState carries, bit n for entry n.
constexpr uint32_t kStreamedFlags[4] = {WINDOW_HIDDEN, CAPTION_DEFINITIONS, CAPTION_SUSPENDED, CAPTION_WAS_VISIBLE};

}  // namespace

// Row 0 of the caption is left untouched. The margins are filled before the viewport is pushed
// because they lie outside it, and each call needs a matching CaptionLayoutEnd to restore the
// clip.
void CaptionLayout(CBaseCaption* caption, int32_t left, int32_t right) {
  const uint16_t menu = GetThemeColor();
  const int32_t w = caption->width, h = caption->height;
  caption->backgroundColour = menu;
  caption->DrawRect(0, 1, left, h - 1, menu, menu);
  caption->DrawRect(w - right, 1, right, h - 1, menu, menu);
  caption->PushViewport(w - left - right, h - 1, caption->x + left, caption->y + 1);
}

void CaptionLayoutEnd(CBaseCaption* caption) { caption->PopViewport(); }

void CBaseCaption::Paint() {
  if (!(flags & WINDOW_REDRAW)) return;
  // Cleared before drawing, so a redraw requested while the content is drawn survives for the next
  // Paint.
  flags &= ~WINDOW_REDRAW;
  if (gDesktop) gDesktop->DropCaret();
  CaptionLayout(this, LeftMargin(), RightMargin());
  Clear(backgroundColour);
  DrawContent(nullptr);
  CaptionLayoutEnd(this);
}

int32_t CaptionTextWidth(CBaseCaption* caption, const char16_t* text) {
  (void)caption;
  int32_t w = 0;
  MeasureText(nullptr, text, &w, nullptr, CAPTION_FONT_SIZE, INT32_MAX, INT32_MAX, 0, 0, 0);
  return w;
}

char16_t* FormatCaptionValue(char16_t* buffer, const BcdReal* value, int32_t width) {
  const PersistentBlock* b = gCalcState ? &gCalcState->persistent : nullptr;
  uint32_t format = b ? uint32_t(b->homeFormat) : NUMBER_STANDARD;
  // The format is unsigned by now, so a negative setting has become a large number and is capped
  // here as well.
  if (format > NUMBER_ENGINEERING) format = NUMBER_ENGINEERING;
  const uint32_t digits = b && b->homeDigits >= 0 && b->homeDigits <= 11 ? uint32_t(b->homeDigits) : 0u;
  // The width shares a word with the font size, which starts at bit 8, so it must stay within 0 to
  // 255. A width of 300 becomes 255 and is passed as 0x3FF.
  const uint32_t w = uint32_t(width < 0 ? 0 : width > 255 ? 255 : width);
  char16_t text[BCD_TEXT_UNITS];
  // Leaves an empty result should the formatter write nothing.
  text[0] = 0;
  FormatRealText(value, text, w | uint32_t(CAPTION_FONT_SIZE) << 8, CurrentNumberSeparators(), format, digits << 16);
  int32_t n = 0;
  while (n < CAPTION_VALUE_UNITS - 1 && text[n]) {
    buffer[n] = text[n];
    ++n;
  }
  buffer[n] = 0;
  // Points at the terminator, so a caller can go on writing from there.
  return buffer + n;
}

void DrawTracePoint(CBaseCaption* caption, Utf16TextWriter* textContext, int32_t left, int32_t right) {
  DrawPointPair(caption, textContext, left, right, caption->model->traceX, caption->model->traceY);
}

void DrawPointPair(CBaseCaption* caption, Utf16TextWriter* textContext, int32_t left, int32_t right, const BcdReal& x,
                   const BcdReal& y) {
  const int32_t inner = right - left;
  char16_t xText[CAPTION_VALUE_UNITS], yText[CAPTION_VALUE_UNITS];
  const int32_t fixed = CaptionTextWidth(caption, u" (") + CaptionTextWidth(caption, u",") +
                        CaptionTextWidth(caption, u")");
  // y is formatted first, with at most half the free room, and x then gets whatever y left over.
  // With 200 pixels inside and 20 for the punctuation, y may take 90; if it needs only 40, x may
  // use 140.
  FormatCaptionValue(yText, &y, (inner - fixed) / 2);
  const int32_t yWidth = CaptionTextWidth(caption, yText);
  FormatCaptionValue(xText, &x, inner - fixed - yWidth);
  int32_t at = caption->DrawLabel(textContext, u" (", left);
  at = caption->DrawLabel(textContext, xText, at);
  at = caption->DrawLabel(textContext, u",", at);
  at = caption->DrawLabel(textContext, yText, at);
  caption->DrawLabel(textContext, u")", at);
}

int32_t CaptionDigitWidth(CBaseCaption* caption) {
  const PersistentBlock* b = gCalcState ? &gCalcState->persistent : nullptr;
  // A digit setting outside 1 to 11, or no calculator state, is measured as one digit. The upper
  // bound also keeps the digits and terminator inside the field buffer.
  const int32_t digits = b && b->homeDigits > 0 && b->homeDigits <= 11 ? b->homeDigits : 1;
  char16_t field[13];
  for (int32_t i = 0; i < digits; ++i) field[i] = u'0';
  field[digits] = 0;
  return CaptionTextWidth(caption, u" ") + CaptionTextWidth(caption, field);
}

void SuspendCaption(CBaseCaption* caption) {
  const bool already = (caption->flags & CAPTION_SUSPENDED) != 0;
  caption->flags |= CAPTION_SUSPENDED;
  // A repeated call must not look at the visibility again: the caption is hidden by then, and
  // CAPTION_WAS_VISIBLE would be lost.
  if (already) return;
  if (!(caption->flags & WINDOW_HIDDEN)) {
    caption->flags |= CAPTION_WAS_VISIBLE;
    caption->Hide();
  } else {
    caption->flags &= ~CAPTION_WAS_VISIBLE;
  }
}

void ResumeCaption(CBaseCaption* caption) {
  const bool was = (caption->flags & CAPTION_SUSPENDED) != 0;
  caption->flags &= ~CAPTION_SUSPENDED;
  // Resuming a caption that was not suspended shows nothing. CAPTION_WAS_VISIBLE stays set
  // afterwards, which does no more than wait for the next suspension to decide it anew.
  if (was && (caption->flags & CAPTION_WAS_VISIBLE)) {
    caption->Reveal();
    caption->Show();
  }
}

void CBaseCaption::StreamState(RecordStream* stream) {
  // Kept because reading overwrites the suspended flag, which is tested further down in its old
  // state.
  const uint32_t before = flags;
  uint32_t word = 0;
  for (uint32_t n = 0; n < 4; ++n)
    if (flags & kStreamedFlags[n]) word |= 1u << n;
  RecordStream::TransferWord(stream, &word);
  // Writing ends here; the rest applies a word that was read successfully, so a failed read leaves
  // the flags as they were.
  if (stream->mode != STREAM_READ || RecordStreamFailed(*stream)) return;
  for (uint32_t n = 0; n < 4; ++n) {
    // Bit 0 is left out because hiding goes through Hide below rather than a plain flag change.
    if (n == 0) continue;
    SetFlags(kStreamedFlags[n], (word >> n) & 1);
  }
  if (word & 1)
    Hide();
  else
    flags &= ~WINDOW_HIDDEN;
  // When the mode handler has its own streamState, or the caption was already suspended before the
  // read, neither the caption nor the menu is brought up here.
  if (model->CurrentModeHandler()->streamState || (before & CAPTION_SUSPENDED)) return;
  const bool suspended = (word >> 2) & 1;
  flags &= ~CAPTION_SUSPENDED;
  // A caption saved while suspended is judged by its was-visible flag, since suspending had hidden
  // it. A word of 13 (hidden, suspended, was visible) shows the caption, while 5 shows the view
  // menu.
  const bool show = suspended ? (flags & CAPTION_WAS_VISIBLE) != 0 : !(flags & WINDOW_HIDDEN);
  if (show)
    model->ShowCaption();
  else
    model->ShowViewMenu();
}

// ---- The plot caption ----

void CCaption::DrawValue(Utf16TextWriter* textContext, const BcdReal* value, int32_t px, int32_t right) {
  char16_t text[CAPTION_VALUE_UNITS];
  FormatCaptionValue(text, value, right - px);
  if (textContext) {
    textContext->AppendString(text);
    return;
  }
  const int32_t w = CaptionTextWidth(this, text);
  // Half the spare room goes before the text: between 40 and 140 a value 60 wide starts at 60.
  DrawLabel(nullptr, text, px + (right - px - w) / 2);
}

void CCaption::DrawContent(Utf16TextWriter* textContext) {
  // The definitions take precedence, even while tracing is on.
  if (flags & CAPTION_DEFINITIONS)
    DrawDefinitionReadout(textContext);
  else if (gCalcState && (gCalcState->traceWord & TRACE_ON))
    DrawTracedReadout(textContext);
  else
    DrawPointReadout(textContext);
}

namespace {

constexpr int32_t READOUT_LABEL_UNITS = 40;

// name + ": " into buffer.
const char16_t* ReadoutLabel(char16_t* buffer, const char16_t* name) {
  // The sink writes straight into the caller's buffer, which must therefore hold
  // READOUT_LABEL_UNITS units.
  Utf16TextWriter sink;
  sink.Init(buffer, READOUT_LABEL_UNITS);
  sink.AppendString(name);
  sink.AppendString(u": ");
  return buffer;
}

}  // namespace

// Used by both the traced and the definition read-out, so an override changes the label in both.
void CCaption::CurveLabel(Utf16TextWriter* sink) {
  model->ItemName(model->CurrentItem(), sink);
}

void CCaption::DrawVariableAndCurve(Utf16TextWriter* textContext, const BcdReal* x, const BcdReal* y) {
  char16_t xLabel[READOUT_LABEL_UNITS], curve[READOUT_LABEL_UNITS], yLabel[READOUT_LABEL_UNITS];
  Utf16TextWriter sink;
  // The curve's name needs a buffer of its own, because ReadoutLabel takes a finished string and
  // copies it into yLabel with the colon added.
  sink.Init(curve, READOUT_LABEL_UNITS);
  CurveLabel(&sink);
  DrawTwoColumns(textContext, ReadoutLabel(xLabel, model->IndependentVariable()), x, ReadoutLabel(yLabel, curve), y);
}

void CCaption::DrawTracedReadout(Utf16TextWriter* textContext) {
  DrawVariableAndCurve(textContext, &model->traceX, &model->traceY);
}

// Reads the same traceX and traceY as the traced read-out; only the labels differ, being the axis
// names here.
void CCaption::DrawPointReadout(Utf16TextWriter* textContext) {
  char16_t xLabel[READOUT_LABEL_UNITS], yLabel[READOUT_LABEL_UNITS];
  DrawTwoColumns(textContext, ReadoutLabel(xLabel, model->HorizontalName()), &model->traceX,
                 ReadoutLabel(yLabel, model->VerticalName()), &model->traceY);
}

void CCaption::DrawDefinitionReadout(Utf16TextWriter* textContext) {
  char16_t curve[READOUT_LABEL_UNITS], label[READOUT_LABEL_UNITS];
  Utf16TextWriter sink;
  sink.Init(curve, READOUT_LABEL_UNITS);
  CurveLabel(&sink);
  const int32_t at = DrawLabel(textContext, ReadoutLabel(label, curve), 0);
  DrawCutText(this, textContext, model->ItemDefinitionText(model->CurrentItem()), at, width);
}

// Tries one more unit at a time and stops at the first that makes the text too wide. The pixel
// limit holds with a text context too, so appended text is shortened in the same way. A null text
// draws as empty.
void DrawCutText(CBaseCaption* caption, Utf16TextWriter* textContext, const char16_t* text, int32_t x, int32_t right) {
  std::u16string cut;
  for (const char16_t* p = text; p && *p; ++p) {
    std::u16string longer = cut + *p;
    if (CaptionTextWidth(caption, longer.c_str()) > right - x) break;
    cut = longer;
  }
  caption->DrawLabel(textContext, cut.c_str(), x);
}

}  // namespace Grapher
