// Painting the equation list: the lines from the scroll position down, their cells, the selection
// frame, the column's label on the bottom line and the scroll bar.
#include <algorithm>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/persistentblock.h"
#include "core/uishared/chooseitem.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/formulacache.h"
#include "eqw/views/equationlist.h"
#include "ui/choosers/scrollbar.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textstyle.h"
#include "ui/forms/formentries.h"
#include "ui/titlebar/titlestrip.h"

namespace {

// Theme ids, not pixel values: Colour looks them up at every use, so nothing here holds a resolved
// colour between paints.
constexpr uint16_t TEXT = 305, BACKGROUND = 307, ROW = 308, SELECTED_ROW = 309, LIGHT = 311, DARK = 312;
constexpr int32_t LABEL_FONT = 3, CELL_FONT = 4;
constexpr int32_t LABEL_UNITS = 64;
constexpr int32_t ARROW_WIDTH = 7;  // the drop-down arrow's top row
constexpr int32_t TEXT_INSET = 2;

uint16_t Colour(uint32_t id) { return DesktopThemeColour(id); }

// Packs size, clip width and flags into one word. The width is clamped to 0 up to TEXT_WIDTH_MASK
// - 1, so a negative or very wide value cannot spill into the neighbouring bit fields.
uint32_t Style(int32_t size, int32_t width) {
  return uint32_t(size) << TEXT_SIZE_SHIFT | uint32_t(std::clamp(width, 0, int32_t(TEXT_WIDTH_MASK) - 1)) |
         TEXT_CLIP | uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT;
}

// The width is tested here because Style would turn a negative one into 0 and the text would still
// be sent to DrawText.
void Text(Cbitmap* window, const char16_t* text, int32_t x, int32_t y, int32_t size, int32_t width, uint16_t colour) {
  if (text && *text && width > 0) DrawText(window, text, x, y, Style(size, width), colour);
}

// A small triangle pointing down, its top row at (x, y).
void Arrow(Cbitmap* window, int32_t x, int32_t y, uint16_t colour) {
  // Each row starts one pixel further right and is two pixels shorter: an ARROW_WIDTH of 7 gives
  // rows of 7, 5, 3 and 1, so the arrow is four pixels high.
  for (int32_t i = 0; i < (ARROW_WIDTH + 1) / 2; ++i) FillRect(window, x + i, y + i, ARROW_WIDTH - 2 * i, 1, colour);
}

bool Textbook() { return gCalcState && (gCalcState->persistent.flags & FLAGS_TEXTBOOK_DISPLAY); }

struct Rect {
  int32_t x, y, w, h;
};

}  // namespace

// Draws one cell inside its line's band. The rectangle r starts as the cell box inset by two
// pixels above and below, and check boxes and choosers replace it with their own. What r holds
// after the switch becomes the selection frame, so a kind that draws elsewhere must update r
// first.
void CEQList::PaintCell(int32_t entry, int32_t cell, int32_t y, int32_t lineHeight) {
  const EquationCellDesc* d = CellDesc(cell);
  if (!d) return;
  const EquationCellBox box = Box(entry, cell);
  // The marks are one flat array with CellsPerEntry() elements per entry: with 8 cells per entry,
  // cell 3 of entry 2 is element 19.
  const bool active = marks_[entry * CellsPerEntry() + cell] != 0;
  Rect r{box.x, y + 2, box.width, lineHeight - 4};
  switch (d->kind) {
    case EQ_CELL_LABEL: {
      char16_t text[LABEL_UNITS];
      LabelText(entry, cell, text, LABEL_UNITS);
      Text(this, text, box.x + 1, y + (lineHeight - GetLineHeight(LABEL_FONT)) / 2, LABEL_FONT, box.width, Colour(TEXT));
      break;
    }
    case EQ_CELL_FORMULA: {
      // An inactive cell is filled with its border colour and becomes a solid block, which is why
      // the ink below switches as well.
      DrawRect(r.x, r.y, r.w, r.h, Colour(DARK), Colour(active ? BACKGROUND : DARK));
      const char16_t* text = FormulaText(entry, cell, EQ_TEXT_DISPLAY);
      // Leaves the switch, not the method, so an empty field can still receive the selection
      // frame.
      if (!text || !*text) break;
      const uint16_t ink = Colour(active ? TEXT : LIGHT);
      if (Textbook()) {
        FormulaCacheSlot* slot = TheFormulaCache().FindOrAddText(text);
        if (slot && slot->formula) {
          CFormula* f = slot->formula;
          // A root width of 0 is taken as not laid out yet. The layout has to come before
          // RootHeight, which centres the formula in the line.
          if (f->RootWidth() == 0) f->Relayout(this);
          const int32_t fy = y + (lineHeight - f->RootHeight()) / 2;
          // The bounds are the corners just inside the border: a cell at x 10 and 50 wide has its
          // border at 10 and 59 and passes 11 and 58.
          f->DrawEx(this, r.x + TEXT_INSET, fy, r.x + 1, r.y + 1, r.x + r.w - 2, r.y + r.h - 2, ink,
                    active ? Colour(BACKGROUND) : Colour(DARK));
        }
      } else {
        Text(this, text, r.x + TEXT_INSET, y + (lineHeight - GetLineHeight(CELL_FONT)) / 2, CELL_FONT,
             r.w - 2 * TEXT_INSET, ink);
      }
      break;
    }
    case EQ_CELL_CHECK_BOX: {
      const int32_t side = checkWidth_;
      // Set before the visibility test, so a hidden check box draws nothing but still passes its
      // square to the frame.
      r = {box.x + (box.width - side) / 2, y + (lineHeight - side) / 2, side, side};
      if (d->visible && !d->visible(entry, cell)) break;
      DrawRect(r.x, r.y, r.w, r.h, Colour(DARK), Colour(active ? BACKGROUND : DARK));
      if (d->text && d->text(entry, cell, 0)) {
        const char16_t* tick = GetLangString(EQ_TEXT_TICK);
        DrawText(this, tick, r.x, r.y + (side - GetLineHeight(LABEL_FONT)) / 2,
                 Style(LABEL_FONT, side) | TEXT_CENTRE, Colour(TEXT));
      }
      break;
    }
    case EQ_CELL_CHOOSER: {
      const int32_t h = GetLineHeight(CELL_FONT) + 2;
      r = {box.x, y + (lineHeight - h) / 2, box.width, h};
      DrawRect(r.x, r.y, r.w, r.h, Colour(DARK), Colour(BACKGROUND));
      const TChooseItem* chooser = ChooserOf(entry, cell);
      if (!chooser || !d->value) break;
      const int32_t value = d->value(entry, cell);
      if (chooser->Kind() == ITEM_GRID) {
        // The current grid item stands alone: its own drawing when it has one, else its text.
        const TChooseItem* item = chooser->EntryAt(value);
        // A non-zero answer means the item has drawn itself; the break then leaves the whole
        // switch and skips the text.
        if (item && item->ops && item->ops->draw && item->ops->draw(item, nullptr, r.x + 1, r.y + 1, r.w - 2, r.h - 2, 0, value))
          break;
        DrawText(this, ChoiceEntryText(chooser, uint32_t(value)), r.x + 1, r.y + 1,
                 Style(CELL_FONT, r.w - 2) | TEXT_CENTRE, Colour(TEXT));
        break;
      }
      // In a chooser 60 wide the arrow starts 49 pixels in, and the text gets 45 from its inset of
      // 2, ending 2 short of the arrow.
      const int32_t arrowX = r.x + r.w - ARROW_WIDTH - 4, arrowY = r.y + (h - 4) / 2;
      Text(this, ChoiceEntryText(chooser, uint32_t(value)), r.x + TEXT_INSET, r.y + 1, CELL_FONT,
           arrowX - r.x - 2 * TEXT_INSET, Colour(TEXT));
      // The second arrow lies one pixel right and down and covers all of the first except its top
      // row, which stays as an edge.
      Arrow(this, arrowX, arrowY, Colour(SELECTED_ROW));
      Arrow(this, arrowX + 1, arrowY + 1, Colour(LIGHT));
      break;
    }
    default:
      break;
  }
  if (entry == entry_ && cell == cell_) {
    frame_[0] = r.x;
    frame_[1] = r.y;
    frame_[2] = r.w;
    frame_[3] = r.h;
  }
}

void CEQList::Paint() {
  // A non-zero answer replaces the whole painting, including the closing hook call with 0.
  if (paintHook && paintHook(this, 1)) return;
  if (layoutWidth_ != width || layoutHeight_ != height) Layout();
  const EquationListDesc& d = *descriptor_;
  const int32_t labelHeight = GetLineHeight(LABEL_FONT);
  const int32_t bottomLine = height - labelHeight;
  const int32_t areaWidth = width - (needsScrollBar_ ? EQ_SCROLL_BAR_WIDTH : 0);
  // 1-3. The lines in view and their cells; the first and last in view are recorded.
  for (int32_t& f : frame_) f = -1;
  firstVisible_ = lastVisible_ = -1;
  firstPartlyHidden_ = lastPartlyHidden_ = 0;
  int32_t y = EQ_LIST_TOP - scroll_;
  for (int32_t e = 0; e < d.entryCount; ++e)
    for (int32_t k = 0; k < d.linesPerEntry; ++k) {
      const int32_t g = e * d.linesPerEntry + k, h = lineHeights_[g];
      const int32_t top = y;
      // Advanced before the skip test, so that after the loops y is the bottom of the last line,
      // in view or not.
      y += h;
      if (top + h <= EQ_LIST_TOP || top >= bottomLine) continue;
      if (firstVisible_ < 0) {
        firstVisible_ = g;
        firstPartlyHidden_ = top < EQ_LIST_TOP;
      }
      lastVisible_ = g;
      lastPartlyHidden_ = top + h > bottomLine;
      FillRect(this, 0, top, areaWidth, h, Colour(e == entry_ ? SELECTED_ROW : ROW));
      for (int32_t c = 0; c < d.cellsPerLine; ++c) PaintCell(e, k * d.cellsPerLine + c, top, h);
    }
  // 4. The selection frame, one and two pixels outside the cell.
  if (frame_[2] > 0) {
    // Drawn after all the lines, whose fills would otherwise cover it. A selected cell that was
    // not painted leaves the width at -1 and gets no frame.
    DrawRect(frame_[0] - 1, frame_[1] - 1, frame_[2] + 2, frame_[3] + 2, Colour(TEXT), COLOUR_NONE);
    DrawRect(frame_[0] - 2, frame_[1] - 2, frame_[2] + 4, frame_[3] + 4, Colour(TEXT), COLOUR_NONE);
  }
  // 5. Below the last line.
  if (y < bottomLine) FillRect(this, 0, std::max(y, EQ_LIST_TOP), areaWidth, bottomLine - std::max(y, EQ_LIST_TOP), Colour(ROW));
  // The strip and the bottom line cover what the lines drew beyond them.
  char16_t title[TITLE_WRITER_UNITS] = {};
  if (titleHook) titleHook(this, title, TITLE_WRITER_UNITS);
  DrawViewTitleBar(this, 0, 0, width, title, nullptr, 1);
  // 6. The label of the selected cell's column for the selected entry, then the cell's prompt.
  FillRect(this, 0, bottomLine, width, labelHeight, Colour(BACKGROUND));
  // The search runs left from the selected cell to the start of its line: with 4 cells per line
  // and cell 6 selected it tries 6, 5 and 4.
  const int32_t cpl = d.cellsPerLine, line = cell_ / cpl;
  int32_t promptX = TEXT_INSET;
  for (int32_t c = cell_; c >= line * cpl; --c)
    if (const EquationCellDesc* cd = CellDesc(c); cd && cd->kind == EQ_CELL_LABEL) {
      char16_t text[LABEL_UNITS];
      LabelText(entry_, c, text, LABEL_UNITS);
      if (*text && width > 2 * TEXT_INSET)
        promptX = DrawText(this, text, TEXT_INSET, bottomLine, Style(LABEL_FONT, width - 2 * TEXT_INSET), Colour(TEXT)) +
                  GetLineHeight(LABEL_FONT) / 3;
      break;
    }
  if (const EquationCellDesc* cd = CellDesc(cell_); cd && cd->prompt)
    Text(this, cd->prompt, promptX, bottomLine, LABEL_FONT, width - TEXT_INSET - promptX, Colour(TEXT));
  // 7. The bar over the list area.
  if (needsScrollBar_) {
    // The list area's height serves both as the length of the bar and as the visible share of
    // contentHeight_.
    const int32_t visible = bottomLine - EQ_LIST_TOP;
    FillRect(this, width - EQ_SCROLL_BAR_WIDTH, EQ_LIST_TOP, EQ_SCROLL_BAR_WIDTH, visible, Colour(BACKGROUND));
    DrawScrollBar(this, width - EQ_SCROLL_BAR_WIDTH, EQ_LIST_TOP, visible, contentHeight_, scroll_, visible,
                  Colour(TEXT));
  }
  if (paintHook) paintHook(this, 0);
}

void CEQList::RefreshTitleArea() {
  if (!gDesktop) return;
  DrawStatusArea(this, width - TITLE_STATUS_WIDTH, 0, TITLE_STATUS_WIDTH);
}
