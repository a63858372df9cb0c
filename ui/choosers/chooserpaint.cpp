// How a chooser paints itself: frame, soft-key tab, title, rows or cells, shortcut labels, marks
// and the scroll bar.
#include <algorithm>

#include "core/langtext.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/scrollbar.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/menubar/menubar.h"

namespace {

// Draws a chooser in two levels that share one dispatcher. Paint hands the chooser's own
// description to TChooseItemDraw with PAINT_WHOLE set; the list or grid painter then draws the
// frame, narrows the viewport to the content and calls the same dispatcher for each visible entry,
// without that flag, to get a row or a cell. An item's own draw function goes before the standard
// drawing at both levels. The content viewport must be popped before the scroll bar is drawn,
// since the bar is placed in the chooser's coordinates.
constexpr uint32_t C_TEXT = 305, C_SUB_DISABLED = 306, C_BACK = 307, C_ALT = 308, C_SEL_FOCUS = 309, C_SEL = 310,
                   C_SHADOW_FOCUS = 311, C_SHADOW = 312;
constexpr int32_t SHORTCUT_SIZE = 0;

uint16_t Colour(uint32_t id) { return DesktopThemeColour(id); }

// Used for unselected rows and for the empty space around entries alike, so that both blend.
uint16_t Background(const CChoose2* c) { return Colour((c->flags & (CH_FULLSCREEN | CH_ALT_BACK)) ? C_BACK : C_ALT); }

bool Focused(CChoose2* c) { return gDesktop && gDesktop->GetFocus(0) == c; }

// Packs width, size and limit into one word. The clamp keeps a width out of the neighbouring
// fields: -4 would set their bits too, so it becomes 0.
uint32_t Attributes(int32_t size, int32_t width) {
  return uint32_t(std::clamp(width, 0, int32_t(TEXT_WIDTH_MASK - 1))) | uint32_t(size) << TEXT_SIZE_SHIFT |
         TEXT_NO_LIMIT << TEXT_LIMIT_SHIFT;
}

void Text(CChoose2* c, const char16_t* text, int32_t x, int32_t y, int32_t width, int32_t height, int32_t size,
          uint16_t ink, uint16_t back) {
  // Centres the line in the given height: 20 high with a 12-high line starts 4 below y. The colour
  // word holds the ink in its low half and the background in its high half.
  const int32_t top = y + (height - GetLineHeight(size)) / 2;
  DrawText(c, text, x, top, Attributes(size, width), uint32_t(ink) | uint32_t(back) << 16);
}

int32_t Width(const char16_t* text, int32_t size) {
  int32_t w = 0;
  if (text) MeasureText(nullptr, text, &w, nullptr, size, 0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 0);
  return w;
}

const char16_t* MarkText(const CChoose2* c) {
  return (c->flags & CH_DOT_MARK) ? u" \u00B7" : GetLangString(TEXT_CHECK_MARK);
}

bool Disabled(const TChooseItem* e) { return e && (e->item & ITEM_DISABLED); }

// A standard row (kinds 1 and 5) and a submenu row (kinds 0 and 3).
void DrawRow(const TChooseItem* e, CChoose2* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pf,
             int32_t index) {
  const bool submenu = e->Kind() == ITEM_LIST || e->Kind() == ITEM_GRID;
  const int32_t size = int32_t(pf & PAINT_SIZE_MASK);
  const uint16_t back = (pf & PAINT_SELECTED) ? Colour((pf & PAINT_FOCUSED) ? C_SEL_FOCUS : C_SEL) : Background(c);
  FillRect(c, x, y, w, h, back);
  int32_t tx = x;
  // The mark's width is taken off in every row of such a chooser, marked or not, so that the texts
  // line up.
  if (pf & (PAINT_MARK_COLUMN | PAINT_MULTI)) {
    const char16_t* mark = MarkText(c);
    const int32_t mw = Width(mark, size) + 1;
    if (pf & PAINT_MULTI) {
      // The box leaves at least 2 pixels above and below it: in a row 16 high, a mark 14 wide gets
      // a box of 12.
      const int32_t box = std::min(mw, h - 4);
      c->DrawRect(tx, y + (h - box) / 2, box, box, Colour(C_TEXT), Colour(C_BACK));
      if (c->IsMarked(index)) Text(c, mark, tx, y, mw, h, size, Colour(C_TEXT), Colour(C_BACK));
    } else if ((c->flags & CH_MARKS) && (pf & PAINT_SECOND)) {
      Text(c, mark, tx, y, mw, h, size, Colour(C_TEXT), back);
    }
    tx += mw;
  }
  // The column is skipped over even when the entry has no label, which keeps the texts aligned.
  if (!(pf & PAINT_MANY)) {
    DrawShortcutLabel(c, tx, y, CHOOSER_SHORTCUT_WIDTH, h, index);
    tx += CHOOSER_SHORTCUT_WIDTH;
  }
  const uint16_t ink = Disabled(e) ? Colour(submenu ? C_SUB_DISABLED : C_SHADOW_FOCUS) : Colour(C_TEXT);
  // The text can be null, from which no string can be built, so the kinds other than ITEM_TEXT
  // fall back to an empty one.
  const std::u16string shown = e->Kind() == ITEM_TEXT ? MakeDisplayText(MenuItemText(e, c, index))
                                                      : std::u16string(MenuItemText(e, c, index) ? MenuItemText(e, c, index) : u"");
  int32_t room = x + w - (tx + 2);
  if (submenu) {
    const int32_t mw = Width(u"\u203A", size);
    Text(c, u"\u203A", x + w - 2 - mw, y, mw, h, size, ink, back);
    room -= mw + 2;
  }
  // The highlighted row ends in the preview of its value, which takes at most half the room.
  if (!submenu && index == c->Selection() && !c->PreviewText().empty()) {
    // With room 100 and a preview 70 wide, the preview is cut to 50 and the entry's own text keeps
    // 100 - 50 - 2 = 48.
    const int32_t pw = std::min(Width(c->PreviewText().c_str(), size), room / 2);
    Text(c, c->PreviewText().c_str(), x + w - 2 - pw, y, pw, h, size, ink, back);
    room -= pw + 2;
  }
  Text(c, shown.c_str(), tx + 2, y, room, h, size, ink, back);
  // The line belongs to the top of the lower row, so the first row has none; it comes after the
  // fill, which would cover it.
  if (index > 0) c->DrawHLine(x, x + w - 1, y, Colour(C_SHADOW));
}

void DrawCell(const TChooseItem* e, CChoose2* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pf,
              int32_t index) {
  const int32_t size = int32_t(pf & PAINT_SIZE_MASK);
  const bool light = (c->flags & (CH_FULLSCREEN | CH_ALT_BACK)) || (pf & PAINT_MARK_COLUMN);
  const uint16_t back = (pf & PAINT_SELECTED) ? Colour(C_SEL_FOCUS) : Colour(light ? C_BACK : C_ALT);
  FillRect(c, x, y, w, h, back);
  const int32_t cols = c->columns ? c->columns : 1;
  // Lines are drawn only between cells. With 10 entries in 3 columns the last row is 9 / 3 = 3, so
  // entry 9 gets no line below it, and entries 2, 5 and 8 get none at their right.
  const int32_t lastRow = (c->Count() - 1) / cols;
  if (index / cols != lastRow) c->DrawHLine(x, x + w - 1, y + h - 1, Colour(C_SHADOW_FOCUS));
  if (index % cols != cols - 1) c->DrawVLine(x + w - 1, y, y + h - 1, Colour(C_SHADOW_FOCUS));
  if (!(pf & PAINT_MANY)) DrawShortcutLabel(c, x, y, CHOOSER_SHORTCUT_WIDTH, h, index);
  Text(c, MenuItemText(e, c, index), x + 1, y, w - 2, h, size, Colour(Disabled(e) ? C_SHADOW_FOCUS : C_TEXT), back);
}

// The whole flag is 0 here: an entry that is itself a list or grid is thus drawn as a submenu row
// instead of starting another whole chooser. The second selection is the row that bears the check
// mark.
uint32_t RowFlags(CChoose2* c, int32_t index, bool focused) {
  return MakeItemPaintFlags(GetDefaultFontSize(), index == c->Selection(), index == c->state.secondSelection,
                            (c->flags & CH_MARKS) != 0, 0, focused, (c->flags & CH_MULTI) != 0, (c->flags & CH_MANY) != 0);
}

// The frame, the soft-key tab and the title row; answers the content's width.
void DrawFrame(CChoose2* c, bool focused) {
  const int32_t W = c->width, H = c->height;
  if (!(c->flags & CH_FULLSCREEN)) {
    // The frame encloses all but the last column and row, which are left to the shadow, set in by
    // one pixel at its start.
    const uint16_t frame = Colour(C_TEXT), shadow = Colour(focused ? C_SHADOW_FOCUS : C_SHADOW);
    c->DrawHLine(0, W - 2, 0, frame);
    c->DrawHLine(0, W - 2, H - 2, frame);
    c->DrawVLine(0, 0, H - 2, frame);
    c->DrawVLine(W - 2, 0, H - 2, frame);
    c->DrawVLine(W - 1, 1, H - 1, shadow);
    c->DrawHLine(1, W - 1, H - 1, shadow);
  }
  if ((c->flags & CH_SOFTKEY) && c->level == 0 && c->softKey >= 0) {
    // The tab reaches below the chooser's lower edge, so it needs a viewport taller by the gap.
    c->PushViewport(W, H + CHOOSER_TAB_GAP, c->x, c->y);
    // The tab's offset inside the chooser: if the chooser stands at x 180 and its key begins at
    // 212, the tab starts 32 pixels in. It is 0 when the two line up.
    const int32_t k = std::abs(c->x - MENU_KEY_PITCH * c->softKey), tall = H + CHOOSER_TAB_GAP;
    // Starting at the bottom inset lets the fill wipe out the frame's lower line between the tab's
    // sides, so the tab opens into the chooser.
    const int32_t top = tall - c->bottomInset - CHOOSER_TAB_GAP;
    const bool last = c->softKey == MENU_KEY_COUNT - 1;
    FillRect(c, k + 1, top, last ? 53 : 50, c->bottomInset + CHOOSER_TAB_GAP, Colour((c->flags & CH_ALT_BACK) ? C_BACK : C_ALT));
    c->DrawVLine(k, top, tall, Colour(C_TEXT));
    c->DrawVLine(k + (last ? 54 : 51), top, tall, Colour(C_TEXT));
    c->PopViewport();
  }
  if (c->flags & CH_TITLE)
    DrawViewTitleBar(c, c->leftInset, c->topInset, W - c->leftInset - c->rightInset,
                     MenuItemText(c->description, c, -1), c->titleCallback, 0);
}

void DrawListWhole(CChoose2* c, bool focused) {
  DrawFrame(c, focused);
  const bool scrolling = (c->flags & CH_SCROLLBAR) != 0;
  const int32_t cw = c->width - c->leftInset - c->rightInset - (scrolling ? CHOOSER_SCROLLBAR_WIDTH : 0);
  const int32_t vh = c->height - c->ContentTop() - c->bottomInset;
  const int32_t scroll = c->state.scroll;
  c->PushViewport(cw, std::max(0, vh), c->x + c->leftInset, c->y + c->ContentTop());
  // Painting also records whether the first and last visible rows are cut off, so both marks are
  // cleared on each pass.
  c->state.clipFirst = c->state.clipLast = 0;
  int32_t filled = 0;
  const int32_t n = c->Count();
  for (int32_t i = 0; i < n; ++i) {
    // Rows run downwards, so the loop can stop at the first one below the view. With rows 20 high,
    // scroll 30 and 100 visible, row 0 is skipped, row 1 (-10 to 10) is cut at the top, row 6 (90
    // to 110) at the bottom, and row 7 ends the loop.
    const int32_t top = c->RowTop(i) - scroll, bottom = c->RowBottom(i) - scroll;
    if (bottom <= 0) continue;
    if (top >= vh) break;
    if (top < 0) c->state.clipFirst = 1;
    if (bottom > vh) c->state.clipLast = 1;
    TChooseItemDraw(c->EntryAt(i), c, 0, top, cw, bottom - top, RowFlags(c, i, focused), i);
    filled = bottom;
  }
  // Covers what the rows left free; for an empty list that is the whole content area.
  if (filled < vh) FillRect(c, 0, filled, cw, vh - filled, Background(c));
  c->PopViewport();
  if (scrolling)
    DrawScrollBar(c, c->width - c->rightInset - CHOOSER_SCROLLBAR_WIDTH, c->ContentTop(), vh, c->LastRowBottom(),
                  scroll, vh, Colour(C_TEXT));
}

void DrawGridWhole(CChoose2* c, bool focused) {
  DrawFrame(c, focused);
  const bool scrolling = (c->flags & CH_SCROLLBAR) != 0;
  const int32_t cw = c->width - c->leftInset - c->rightInset - (scrolling ? CHOOSER_SCROLLBAR_WIDTH : 0);
  const int32_t vh = c->height - c->ContentTop() - c->bottomInset;
  const int32_t cols = c->columns ? c->columns : 1, ch = c->cellHeight, n = c->Count();
  c->PushViewport(cw, std::max(0, vh), c->x + c->leftInset, c->y + c->ContentTop());
  const int32_t rows = (n + cols - 1) / cols;
  int32_t filled = 0;
  for (int32_t r = 0; r < rows && ch > 0; ++r) {
    const int32_t top = r * ch - c->state.scroll;
    if (top + ch <= 0) continue;
    if (top >= vh) break;
    int32_t cx = 0;
    for (int32_t col = 0; col < cols; ++col) {
      const int32_t i = r * cols + col;
      // The same choice of widths as in GridHitTest; the two must agree or taps would land on the
      // wrong cell.
      const int32_t w = size_t(col) < c->columnWidths.size() ? c->columnWidths[size_t(col)] : c->cellWidth;
      if (i < n) TChooseItemDraw(c->EntryAt(i), c, cx, top, w, ch, RowFlags(c, i, focused), i);
      else FillRect(c, cx, top, w, ch, Background(c));
      cx += w;
    }
    filled = top + ch;
  }
  if (filled < vh) FillRect(c, 0, filled, cw, vh - filled, Background(c));
  c->PopViewport();
  if (scrolling)
    DrawScrollBar(c, c->width - c->rightInset - CHOOSER_SCROLLBAR_WIDTH, c->ContentTop(), vh, c->LastRowBottom(),
                  c->state.scroll, vh, Colour(C_TEXT));
}

}  // namespace

uint32_t MakeItemPaintFlags(int32_t size, int32_t selected, int32_t second, int32_t markColumn, int32_t whole,
                            int32_t focused, int32_t multi, int32_t many) {
  return (uint32_t(size) & PAINT_SIZE_MASK) | (selected ? PAINT_SELECTED : 0) | (second ? PAINT_SECOND : 0) |
         (markColumn ? PAINT_MARK_COLUMN : 0) | (whole ? PAINT_WHOLE : 0) | (focused ? PAINT_FOCUSED : 0) |
         (multi ? PAINT_MULTI : 0) | (many ? PAINT_MANY : 0);
}

int32_t TChooseItemDraw(const TChooseItem* e, CChoose2* c, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pf,
                        int32_t index) {
  if (!e) return 0;
  // An answer of 0 from the item's own function lets the standard drawing go ahead.
  if (e->ops && e->ops->draw && e->ops->draw(e, c, x, y, w, h, pf, index)) return 1;
  switch (e->Kind()) {
    case ITEM_LIST:
      if (pf & PAINT_WHOLE) DrawListWhole(c, (pf & PAINT_FOCUSED) != 0);
      else DrawRow(e, c, x, y, w, h, pf, index);
      return 1;
    case ITEM_GRID:
      if (pf & PAINT_WHOLE) DrawGridWhole(c, (pf & PAINT_FOCUSED) != 0);
      else DrawRow(e, c, x, y, w, h, pf, index);
      return 1;
    case ITEM_TEXT:
    case ITEM_STRING:
      DrawRow(e, c, x, y, w, h, pf, index);
      return 1;
    case ITEM_CELL:
      DrawCell(e, c, x, y, w, h, pf, index);
      return 1;
    default:
      return 0;
  }
}

char16_t ShortcutLabel(const CChoose2* c, int32_t index) {
  if (index < 0) return 0;
  if (c->IsGrid()) {
    static constexpr char16_t KEYPAD[4][4] = {
        {u'7', u'8', u'9', 0x00F7}, {u'4', u'5', u'6', 0x00D7}, {u'1', u'2', u'3', u'-'}, {u'0', u'.', 0x2423, u'+'}};
    const int32_t cols = c->columns ? c->columns : 1, row = index / cols, col = index % cols;
    // Rows and columns follow the key codes of GridShortcut: in 3 columns, entry 4 is row 1,
    // column 1 and shows 5. Cells beyond the 4 × 4 keypad have no label.
    return row < 4 && col < 4 ? KEYPAD[row][col] : 0;
  }
  if (index >= CHOOSER_SHORTCUT_LIMIT) return 0;
  // Entry 0 gives 49, the digit 1, and entry 9 gives 65, the letter A; this order must match the
  // ranges in ListShortcut.
  return char16_t(index < 9 ? index + 49 : index + 56);
}

void DrawShortcutLabel(CChoose2* c, int32_t x, int32_t y, int32_t width, int32_t height, int32_t index) {
  const char16_t label[2] = {ShortcutLabel(c, index), 0};
  if (!label[0]) return;
  const uint32_t colours = uint32_t(Colour(C_TEXT)) | uint32_t(Colour(C_BACK)) << 16;
  if (c->IsGrid()) {
    DrawText(c, label, x + 5, y + 2, Attributes(SHORTCUT_SIZE, width), colours);
  } else {
    const int32_t top = y + (height - GetLineHeight(SHORTCUT_SIZE)) / 2;
    DrawText(c, label, x + 5, top, Attributes(SHORTCUT_SIZE, width), colours);
  }
}

void CChoose2::Paint() {
  lastCode = CHOOSE_PAINT;
  const bool focused = Focused(this);
  const uint32_t pf = MakeItemPaintFlags(GetDefaultFontSize(), 0, 0, (flags & (CH_MARKS | CH_SUBMENU | CH_MULTI)) != 0,
                                         1, focused, 0, (flags & CH_MANY) != 0);
  // Index -1 stands for the chooser itself rather than one of its entries.
  TChooseItemDraw(description, this, 0, 0, width, height, pf, -1);
}
