// Painting a form: title strip, body, labels, the frames of the items and the current item's
// double frame, all in the desktop's back buffer and shown in one step.
#include <algorithm>

#include "core/langtext.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/scrollbar.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textline.h"
#include "ui/fonts/textstyle.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formentries.h"
#include "ui/titlebar/titlestrip.h"

namespace {

constexpr uint32_t C_FOREGROUND = 305, C_BACKGROUND = 307, C_ALTERNATE = 308, C_ARROW_LIGHT = 309;
constexpr uint32_t C_HIGHLIGHT = 310, C_ARROW_DARK = 311, C_FRAME = 312;
// Stands in the background half of a colour pair, or as a rectangle's fill, where what is already
// painted has to stay visible, as with the frames that go around the current item after its
// content is drawn.
constexpr uint16_t NO_FILL = 0x8000;
constexpr int32_t WIDE = 10000;

uint16_t Colour(uint32_t id) { return DesktopThemeColour(id); }

// The clamp protects the neighbouring fields: a negative width converted to unsigned would set the
// high bits and overwrite both size and limit. Widths above TEXT_WIDTH_TO_EDGE are cut to that
// value.
uint32_t Attributes(int32_t size, int32_t width) {
  return uint32_t(size) << TEXT_SIZE_SHIFT | uint32_t(std::clamp(width, 0, int32_t(TEXT_WIDTH_TO_EDGE))) |
         uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT;
}

// Text colour goes in the low half and background in the high half, so text 0x1234 with NO_FILL
// gives 0x80001234.
uint32_t Colours(uint16_t text, uint16_t background) { return uint32_t(text) | uint32_t(background) << 16; }

int32_t TextWidth(Cwindow* w, const char16_t* text, int32_t size) {
  int32_t width = 0;
  MeasureText(w, text, &width, nullptr, size, WIDE, 1 << 20, 0, 0, 0);
  return width;
}

// The drop-down mark of a choice: a small triangle pointing down.
void DrawArrowMark(Cwindow* w, int32_t x, int32_t y, uint16_t colour) {
  // Each row starts one pixel further right and ends one further left: row 0 goes from x to x + 6,
  // row 3 has shrunk to x + 3. The rows lie at y + 4 to y + 7, so y is above the triangle, not its
  // top edge.
  for (int32_t row = 0; row < 4; ++row) w->DrawHLine(x + row, x + 6 - row, y + 4 + row, colour);
}

}  // namespace

// The side of the square, frame included. Paint puts the box at b.x - 1 and the mark at b.x + 1,
// so the 4 extra pixels leave 2 on either side of the mark.
int32_t CheckBoxSize() { return TextWidth(nullptr, GetLangString(TEXT_CHECK_MARK), FORM_FONT) + 4; }

void DrawTitleStripById(Cwindow* window, int32_t x, int32_t y, int32_t width, uint32_t textId, TitleIconCallback icons,
                        int32_t full) {
  DrawViewTitleBar(window, x, y, width, GetLangString(textId), icons, full);
}

// Gives the content area without its frame; Paint draws the frames outside it. The index is not
// checked here, and a kind that is neither check box nor choice is taken as an edit field, so
// callers must pass an index that the page has.
FormRect Cdialog::ItemRect(uint32_t index, uint32_t kind) const {
  if (kind == FORM_ITEM_CHECK_BOX) {
    const FormCheckBox& b = page->checkBoxes[index];
    return {b.x, b.y, TextWidth(nullptr, GetLangString(TEXT_CHECK_MARK), FORM_SMALL_FONT),
            GetLineHeight(FORM_SMALL_FONT)};
  }
  if (kind == FORM_ITEM_CHOICE) {
    const FormChoice& c = page->choices[index];
    return {c.x, c.y, c.width, GetLineHeight(FORM_FONT)};
  }
  const FormEditField& f = page->editFields[index];
  return {f.x, f.y, f.width, GetLineHeight(FORM_FONT)};
}

// Places the line one small text line below the lowest visible item, or flush with the form's
// bottom if it would not fit there. With a small line of 15, a line of 20 and a bottom of 240, a
// lowest edge of 100 gives 115, while 215 would give 230 and is pulled back to 220.
int32_t Cdialog::EditLineTop() {
  const int32_t lh3 = GetLineHeight(FORM_SMALL_FONT);
  int32_t lowest = TITLE_STRIP_HEIGHT;
  // Bit i of a mask stands for item i, so hidden items do not push the line down. Labels are not
  // considered.
  auto take = [&](uint32_t mask, uint32_t count, uint32_t kind) {
    for (uint32_t i = 0; i < count; ++i)
      if (mask & (1u << i)) lowest = std::max(lowest, ItemRect(i, kind).y + lh3);
  };
  take(state->visibleCheckBoxes, page->checkBoxCount, FORM_ITEM_CHECK_BOX);
  take(state->visibleChoices, page->choiceCount, FORM_ITEM_CHOICE);
  take(state->visibleEditFields, page->editFieldCount, FORM_ITEM_EDIT);
  const int32_t line = GetLineHeight(GetDefaultFontSize());
  const int32_t bottom = y + height;
  const int32_t top = lowest + lh3;
  return top + line <= bottom ? top : bottom - line;
}

// Returns the left edge of what was drawn, which Paint keeps in labelX for items. kindCode is 0
// for a free label, 1 for a check box, 2 for a choice and 3 for an edit field. A callback takes
// precedence over a text id, and an id over the literal.
int32_t Cdialog::DrawItemText(const FormText& text, int32_t kindCode, uint32_t index, int32_t x, int32_t y,
                              int32_t width, int32_t visibleLines, uint8_t style) {
  const char16_t* t = text.callback ? text.callback(this, int32_t(index))
                      : text.textId ? GetLangString(text.textId)
                                    : text.literal;
  // The page's own draw function gets the first chance; a nonzero result means the text is dealt
  // with, and x stands as its left edge.
  if (page->draw && page->draw(this, t, kindCode, int32_t(index), x, y, width, 0)) return x;
  const int32_t lh3 = GetLineHeight(FORM_SMALL_FONT);
  const uint32_t colours = Colours(Colour(C_FOREGROUND), NO_FILL);
  if (kindCode == 0 && visibleLines > 0) {
    TextLine* lines = nullptr;
    int32_t count = 0;
    // Wrapping 5 pixels short of the width keeps the text clear of the scroll bar, which starts at
    // x + width - 5.
    WrapText(this, t ? t : u"", &lines, &count, width - 5, FORM_SMALL_FONT, 0, 0, 0);
    uint16_t* scroll = state->labelScroll[index];
    // scroll[0] is the largest offset in pixels, scroll[1] the current one. Ten lines with four
    // visible and a line height of 15 give a largest offset of 90. The current offset is cut to it
    // again on each paint, because the text may have become shorter.
    scroll[0] = uint16_t(count > visibleLines ? (count - visibleLines) * lh3 : 0);
    scroll[1] = std::min(scroll[1], scroll[0]);
    if (count > visibleLines)
      DrawScrollBar(this, x + width - 5, y, visibleLines * 16, count * lh3, scroll[1], visibleLines * lh3,
                    Colour(C_FOREGROUND));
    PushViewport(width, visibleLines * lh3, x, y);
    const int32_t first = scroll[1] / lh3;
    for (int32_t i = 0; i < visibleLines + 1 && first + i < count; ++i) {
      const TextLine& line = lines[first + i];
      std::u16string piece(t + line.offset, line.count);
      while (!piece.empty() && (piece.back() == u'\n' || piece.back() == u' ')) piece.pop_back();
      DrawText(this, piece.c_str(), 0, i * lh3 - scroll[1] % lh3, Attributes(FORM_SMALL_FONT, width - 5), colours);
    }
    PopViewport();
    // The line array made by WrapText belongs to this method and is released once the last line is
    // drawn.
    MemFree(lines);
    return x;
  }
  if (kindCode == 0) {
    DrawText(this, t, x, y, Attributes(FORM_SMALL_FONT, width) | ((style & 1) ? uint32_t(TEXT_BOLD) : 0u), colours);
    return x;
  }
  if (!t || !*t) return x - 2;
  const bool noColon = (kindCode == 1 && (page->checkBoxes[index].flags & FORM_CHECK_NO_COLON)) ||
                       (kindCode == 3 && (page->editFields[index].flags & FORM_EDIT_NO_COLON));
  std::u16string label = t;
  if (!noColon) label += u':';
  // The label ends 4 pixels before the item and does not start left of 0. For an item at x = 100
  // and a 60 pixel label, start is 36; at x = 50 it is 0, and the width passed on is then 50,
  // which keeps a long label from running into the item.
  const int32_t start = std::max(0, x - 4 - TextWidth(this, label.c_str(), FORM_SMALL_FONT));
  DrawText(this, label.c_str(), start, y, Attributes(FORM_SMALL_FONT, x - start), colours);
  return start;
}

// The order is that of layers: the body fill covers the whole area below the title, so items must
// follow it, and the current item's frames come last to lie over the ordinary ones. An invalid
// form returns before BeginOffscreen, so that call stays paired with EndOffscreen.
void Cdialog::Paint() {
  if (!valid_) return;
  const int32_t lh3 = GetLineHeight(FORM_SMALL_FONT), lh4 = GetLineHeight(FORM_FONT);
  const int32_t t = CheckBoxSize();
  const int32_t defaultSize = GetDefaultFontSize();
  if (gDesktop) gDesktop->BeginOffscreen();
  if (page->title) {
    // The title function may return a pointer into this buffer, so the buffer has to live until
    // the title bar is drawn. The extra unit leaves room for the terminator.
    char16_t buffer[FORM_TITLE_UNITS + 1] = {};
    FormTitleRequest request{FORM_TITLE_UNITS, buffer};
    DrawViewTitleBar(this, 0, 0, width, page->title(this, page->titleTextId, &request), nullptr, 0);
  } else {
    DrawTitleStripById(this, 0, 0, width, page->titleTextId, nullptr, 0);
  }
  FillRect(this, 0, TITLE_STRIP_HEIGHT, width, height - TITLE_STRIP_HEIGHT, Colour(C_ALTERNATE));
  FormPageState* s = state;
  for (uint32_t i = 0; i < page->labelCount; ++i) {
    if (!(s->visibleLabels & (1u << i))) continue;
    const FormLabel& l = page->labels[i];
    DrawItemText(l.text, 0, i, l.x, l.y, l.width, l.visibleLines, l.style);
  }
  // Collects the bottom edge of the visible items, frame included, to decide at the end whether
  // the help line has room.
  int32_t lowest = 0;
  for (uint32_t i = 0; i < page->checkBoxCount; ++i) {
    if (!(s->visibleCheckBoxes & (1u << i))) continue;
    const FormCheckBox& b = page->checkBoxes[i];
    // The box is aligned to the bottom of the text line, not its top: with a line height of 20 and
    // a side of 14 it starts at b.y + 5.
    DrawRect(b.x - 1, b.y + lh4 - t - 1, t, t, Colour(C_FRAME), Colour(C_BACKGROUND));
    if (s->checked & (1u << i))
      DrawText(this, GetLangString(TEXT_CHECK_MARK), b.x + 1, b.y, Attributes(FORM_FONT, t),
               Colours(GetThemeTextColour(), NO_FILL));
    s->labelX[FORM_LABEL_X_CHECK_BOX + i] =
        uint16_t(DrawItemText(b.label, 1, i, b.x - 1, b.y + (lh4 - lh3) / 2, 0, 0, 0));
    lowest = std::max(lowest, b.y + lh4 + 1);
  }
  for (uint32_t i = 0; i < page->choiceCount; ++i) {
    if (!(s->visibleChoices & (1u << i))) continue;
    const FormChoice& c = page->choices[i];
    DrawRect(c.x - 1, c.y - 1, c.width + 2, lh4 + 2, Colour(C_FRAME), NO_FILL);
    FillRect(this, c.x + c.width - FORM_CHOICE_ARROW_WIDTH, c.y, FORM_CHOICE_ARROW_WIDTH, lh4, Colour(C_HIGHLIGHT));
    // The light copy lies one pixel right of and below the dark one and is drawn first, so that
    // only its edge shows, as a relief.
    DrawArrowMark(this, c.x + c.width - 12, c.y + 1, Colour(C_ARROW_LIGHT));
    DrawArrowMark(this, c.x + c.width - 13, c.y, Colour(C_ARROW_DARK));
    // Names the choice whose entry text is being fetched and drawn; it is back at -1 before the
    // label is drawn.
    drawnChoice = int32_t(i);
    DrawText(this, ChoiceEntryText(c.entries, s->choiceValues[i]), c.x + 1,
             c.y + (lh4 - GetLineHeight(defaultSize)) / 2,
             Attributes(defaultSize, c.width - FORM_CHOICE_ARROW_WIDTH - 1) | TEXT_ELLIPSIS,
             Colours(Colour(C_FOREGROUND), NO_FILL));
    drawnChoice = -1;
    s->labelX[FORM_LABEL_X_CHOICE + i] = uint16_t(DrawItemText(c.label, 2, i, c.x, c.y + lh4 / 2 - lh3 / 2, 0, 0, 0));
    lowest = std::max(lowest, c.y + lh4 + 1);
  }
  for (uint32_t i = 0; i < page->editFieldCount; ++i) {
    if (!(s->visibleEditFields & (1u << i))) continue;
    const FormEditField& f = page->editFields[i];
    DrawRect(f.x - 2, f.y - 1, f.width + 4, lh4 + 2, Colour(C_FRAME), Colour(C_BACKGROUND));
    const bool lit = highlightedEdits & (1u << i);
    if (lit) FillRect(this, f.x, f.y, f.width, lh4, Colour(C_HIGHLIGHT));
    DrawText(this, s->editTexts[i], f.x, f.y + (lh4 - GetLineHeight(defaultSize)) / 2,
             Attributes(defaultSize, f.width) | TEXT_ELLIPSIS | ((f.flags & FORM_EDIT_ALTERNATE) ? uint32_t(TEXT_ITALIC) : 0u),
             Colours(Colour(C_FOREGROUND), lit ? Colour(C_HIGHLIGHT) : Colour(C_BACKGROUND)));
    s->labelX[i] = uint16_t(DrawItemText(f.label, 3, i, f.x, f.y + lh4 / 2 - lh3 / 2, 0, 0, 0));
    lowest = std::max(lowest, f.y + lh4 + 1);
  }
  const uint32_t kind = s->currentKind, index = s->currentIndex;
  const uint16_t frame = Colour(C_FOREGROUND);
  const char16_t* helpText = nullptr;
  // The current item may be hidden or its index may not exist on this page; in both cases it gets
  // neither frame nor help text.
  if (kind == FORM_ITEM_CHECK_BOX && index < page->checkBoxCount && (s->visibleCheckBoxes & (1u << index))) {
    const FormCheckBox& b = page->checkBoxes[index];
    DrawRect(b.x - 1, b.y + lh4 - t - 1, t, t, frame, NO_FILL);
    DrawRect(b.x - 2, b.y + lh4 - t - 2, t + 2, t + 2, frame, NO_FILL);
    helpText = b.helpText ? b.helpText : b.helpTextId ? GetLangString(b.helpTextId) : nullptr;
  } else if ((kind == FORM_ITEM_CHOICE && index < page->choiceCount && (s->visibleChoices & (1u << index))) ||
             (kind == FORM_ITEM_EDIT && index < page->editFieldCount && (s->visibleEditFields & (1u << index)))) {
    const FormRect r = ItemRect(index, kind);
    DrawRect(r.x - 1, r.y - 1, r.width + 2, lh4 + 2, frame, NO_FILL);
    DrawRect(r.x - 2, r.y - 2, r.width + 4, lh4 + 4, frame, NO_FILL);
    if (kind == FORM_ITEM_CHOICE) {
      const FormChoice& c = page->choices[index];
      helpText = c.helpText ? c.helpText : c.helpTextId ? GetLangString(c.helpTextId) : nullptr;
    } else {
      const FormEditField& f = page->editFields[index];
      helpText = f.helpText ? f.helpText : f.helpTextId ? GetLangString(f.helpTextId) : nullptr;
    }
  }
  // Help goes on the bottom small line only if no item reaches into it: with a height of 240 and a
  // line of 15, the lowest edge must be under 225.
  if (helpText && lowest < height - lh3)
    DrawText(this, helpText, 0, height - lh3, Attributes(FORM_SMALL_FONT, width) | TEXT_ELLIPSIS,
             Colours(Colour(C_FOREGROUND), NO_FILL));
  if (gDesktop) gDesktop->EndOffscreen(this, 1);
  // Sent after the offscreen step has ended, so a handler runs when the form's own painting is
  // complete.
  Event(FORM_EVENT_PAINTED, 0, 0);
}
