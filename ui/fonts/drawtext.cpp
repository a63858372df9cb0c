/*
 * Lays out one line of text and renders it glyph by glyph through a window's clipped fill.
 * DrawText settles the field, returns early when none of it is visible, fits characters by their
 * advances, aligns them, paints background and lines, then sends each glyph to DrawGlyph or each
 * character to a writer. The title and entry line helpers rely on the same font measurements.
 * Glyph lookups share one record in the font engine, so a glyph must be used before the next
 * lookup.
 */
#include "ui/fonts/drawtext.h"

#include <climits>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "core/uishared/textspans.h"
#include "ui/services/uilinks.h"
#include "ui/services/viewswitch.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"

namespace {

constexpr char16_t ELLIPSIS = u'\u2026';

// Advance falls back to the regular face in the same cases as GetStyledGlyph, so the width found
// while fitting matches the width drawn.
struct Style {
  int32_t size, bold, italic, mono;
  int32_t Advance(char16_t c) const {
    int32_t advance = 0;
    GetGlyphWithFallback(c, size, bold, italic, mono, &advance, nullptr, nullptr);
    return advance;
  }
};

}  // namespace

int32_t DrawGlyph(Cbitmap* window, const Glyph* glyph, int32_t x, int32_t baseline, uint32_t packed) {
  if (!glyph) return x;
  int32_t columns = int32_t(packed & 0x1FF);
  if (columns > glyph->width) columns = glyph->width;
  int32_t left = x + glyph->left, top = baseline - glyph->top;
  if (columns > 0 && glyph->height > 0 && glyph->buffer) {
    int32_t rootX = left, rootY = top;
    ToRootBitmap(window, &rootX, &rootY);
    // The record lives on this stack frame and is passed by address, so it is valid only while
    // FillClipped runs. It holds root coordinates, while the fill takes window coordinates.
    GlyphSpanRecord record;
    record.left = rootX;
    record.top = rootY;
    record.colour = uint16_t(packed >> 16);
    record.columns = uint8_t(columns);
    record.width = glyph->width;
    record.pitch = uint8_t(glyph->pitch < 0 ? -glyph->pitch : glyph->pitch);
    record.oneBit = glyph->format == 1 ? 1 : 0;
    record.rows = glyph->buffer;
    window->FillClipped(left, top, left + columns - 1, top + glyph->height - 1, reinterpret_cast<uintptr_t>(&record),
                        GlyphSpan);
  }
  return x + glyph->xadvance;
}

int32_t DrawText(Cbitmap* window, const char16_t* text, int32_t x, int32_t y, uint32_t a, uint32_t colours,
                 Utf16TextWriter* writer) {
  static const char16_t EMPTY[] = u"";
  if (!text) text = EMPTY;
  Style style{int32_t((a & TEXT_SIZE_MASK) >> TEXT_SIZE_SHIFT), (a & TEXT_BOLD) ? 1 : 0, (a & TEXT_ITALIC) ? 1 : 0,
              (a & TEXT_MONO) ? 1 : 0};
  int32_t field = int32_t(a & TEXT_WIDTH_MASK);
  int32_t rightEnd;
  if (field == TEXT_WIDTH_TO_EDGE && window) {
    field = window->width - x;
    rightEnd = window->width;
  } else {
    rightEnd = x + field;
  }
  const FontSpec* regular = GetFontSpec(style.size, 0, 0);
  int32_t lineHeight = regular ? regular->lineHeight : GetLineHeight(style.size);
  int32_t ascent = regular ? regular->ascent : 0;
  bool anchor = (a & TEXT_ANCHOR) != 0;

  if (!anchor && window) {
    int32_t seen = 0;
    if (field > 0 && lineHeight > 0)
      window->FillClipped(x, y, int32_t(int64_t(x) + field - 1), y + lineHeight - 1, reinterpret_cast<uintptr_t>(&seen),
                          VisibleTestSpan);
    // An empty field skips the probe and counts as unseen. This return precedes all output, so a
    // writer gets nothing either.
    if (!seen) {
      int32_t width = 0;
      MeasureText(nullptr, text, &width, nullptr, GetDefaultFontSize(), INT32_MAX, INT32_MAX, 0, 0, 0);
      return x + width;
    }
  }

  // Fitting: the kept characters and the text width.
  uint32_t limit = (a & TEXT_LIMIT_MASK) >> TEXT_LIMIT_SHIFT;
  int32_t kept = 0, width = 0;
  bool ellipsis = false;
  for (; text[kept] != 0 && (limit == TEXT_NO_LIMIT || uint32_t(kept) < limit); ++kept) {
    int32_t advance = style.Advance(text[kept]);
    if (int64_t(width) + advance <= field) {
      width += advance;
      continue;
    }
    // Clip keeps the overflowing character for DrawGlyph to cut. The ellipsis gives back
    // characters until it fits: with field 20, advances of 6 and an ellipsis of 8, three
    // characters take 18, the ellipsis makes 26, and dropping one leaves two characters and width
    // 20.
    if (a & TEXT_CLIP) {
      ++kept;
      width = field;
    } else if (a & TEXT_ELLIPSIS) {
      ellipsis = true;
      width += style.Advance(ELLIPSIS);
      while (width > field && kept > 0) width -= style.Advance(text[--kept]);
    }
    break;
  }

  if (anchor) {
    if (a & TEXT_CENTRE) x -= width / 2;
    if (a & TEXT_RIGHT) x -= width;
  }
  if ((a & TEXT_BACKGROUND) && !writer && window) {
    int32_t bx = x, bw = (a & TEXT_FULL_BACKGROUND) && !anchor ? field : width, by = y, bh = lineHeight;
    // The margin adds a column on each side and a row above, none below: a 30 by 16 area at (10,
    // 5) becomes 32 by 17 at (9, 4), still ending at row 20.
    if (!(a & TEXT_NO_MARGIN)) --bx, bw += 2, --by, ++bh;
    FillRect(window, bx, by, bw, bh, uint16_t(colours >> 16));
  }
  if (!anchor) {
    if (a & TEXT_CENTRE) x += (field - width) / 2;
    if (a & TEXT_RIGHT) x += field - width;
  }
  uint16_t colour = uint16_t(colours & 0xFFFF);
  if (!writer && window) {
    if (a & TEXT_UNDERLINE) window->DrawHLine(x, x + width, y + ascent, colour);
    if (a & TEXT_STRIKE) window->DrawHLine(x, x + width, y + lineHeight / 2, colour);
  }

  int32_t baseline = y + ascent, remaining = field;
  auto draw = [&](char16_t c) {
    const Glyph* glyph = GetStyledGlyph(c, style.size, style.bold, style.italic, style.mono);
    int32_t advance = glyph ? glyph->xadvance : 0;
    if (writer) {
      writer->AppendChar(c);
      x += advance;
    } else if (window) {
      // DrawGlyph reads a nine-bit column limit, so the remainder is capped at 511; 512 would be
      // masked to 0 and draw nothing.
      x = DrawGlyph(window, glyph, x, baseline, uint32_t(colour) << 16 | uint32_t(remaining < 511 ? remaining : 511));
    }
    remaining -= advance;
  };
  for (int32_t i = 0; i < kept && remaining > 0; ++i) draw(text[i]);
  if (ellipsis && remaining > 0) draw(ELLIPSIS);
  return x < rightEnd ? x : rightEnd;
}

const char16_t* BuildViewTitle(Cbitmap* window, uint32_t textId, Utf16TextWriter* writer) {
  constexpr char16_t MARK = u'\u25C7';
  const char16_t* text = GetLangString(textId);
  if (!text) text = u"";
  int32_t mark = 0;
  while (text[mark] != 0 && text[mark] != MARK) ++mark;
  if (text[mark] == 0) return text;
  const CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  const UiLinks& links = GetUiLinks();
  const char16_t* name = AppInstanceDisplayName(app);
  int32_t margin = links.isBareDialog && links.isBareDialog(window) ? 0 : 46;
  // With a window width of 320 the title gets 275 pixels; minus 46, minus 40 of fixed text, minus
  // 4, the name may take 185. A negative result makes MeasureText take no character.
  int32_t available = window->width * 110 / 128 - margin - SplitTextWidth(TextTemplate{text, MARK}, 3) - 4;
  int32_t n = MeasureText(nullptr, name, nullptr, nullptr, 3, available, INT32_MAX, 0, 0, 0);
  writer->AppendN(text, mark).AppendN(name, n).AppendString(text + mark + 1);
  return writer->begin;
}

int32_t EntryLineFontSize(uint32_t flags) {
  if (flags & ENTRY_FONT_SMALL) return 3;
  if (flags & ENTRY_FONT_LARGE) return 4;
  return GetDefaultFontSize();
}

// At size 3 the line height is 16, so a desktop height of 240 gives top 202 and height 17.
void EntryLineGeometry(uint32_t flags, int32_t desktopHeight, int32_t* top, int32_t* height) {
  int32_t line = GetLineHeight(EntryLineFontSize(flags));
  *top = desktopHeight - line - 22;
  *height = line + 1;
}
