// The equation list's life, marks, layout, hit test, moving the selection and its texts.
#include "eqw/views/equationlist.h"

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "core/calcstate.h"
#include "core/entry/entrylinks.h"
#include "core/langtext.h"
#include "core/persistentblock.h"
#include "core/textwriter.h"
#include "core/uishared/chooseitem.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/formulacache.h"
#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/forms/formentries.h"
#include "ui/forms/formservices.h"
#include "ui/menubar/menubar.h"

namespace {

constexpr int32_t LABEL_FONT = 3;
constexpr int32_t LINE_FONT = 4;
constexpr int32_t LABEL_UNITS = 64;
constexpr int32_t LABEL_MARGIN = 2;

int32_t TextWidth(const char16_t* text, int32_t size) {
  int32_t w = 0;
  if (text) MeasureText(nullptr, text, &w, nullptr, size, INT_MAX, INT_MAX, 0, 0, 0);
  return w;
}

bool Textbook() { return gCalcState && (gCalcState->persistent.flags & FLAGS_TEXTBOOK_DISPLAY); }

}  // namespace

// ---- Life ----

CEQList::CEQList(const EquationListDesc* descriptor)
    : Cwindow(gDesktop, 0, 0, gDesktop ? gDesktop->Width() : 320,
              (gDesktop ? gDesktop->Height() : 240) - (MenuBar() ? MENU_BAR_HEIGHT : 0)),
      descriptor_(descriptor) {}

// Allocates the line heights, marks and boxes once, sized by the descriptor, then takes focus and
// keys, lays out and selects the first cell. The list keeps the pointer and indexes by its counts
// from then on, so the descriptor must outlive the list and its counts must not change. Null on an
// empty descriptor, without a desktop or without memory.
CEQList* CEQList::Create(const EquationListDesc* descriptor, int32_t adoptFocus) {
  if (!descriptor || !descriptor->cells || descriptor->entryCount == 0 || descriptor->cellsPerLine == 0 ||
      descriptor->linesPerEntry == 0 || !gDesktop)
    return nullptr;
  auto* list = new (std::nothrow) CEQList(descriptor);
  if (!list) return nullptr;
  const int32_t lines = descriptor->entryCount * descriptor->linesPerEntry;
  const int32_t cells = lines * descriptor->cellsPerLine;
  list->lineHeights_ = new (std::nothrow) uint16_t[size_t(lines)]();
  list->marks_ = new (std::nothrow) uint8_t[size_t(cells)];
  list->boxes_ = new (std::nothrow) EquationCellBox[size_t(cells)]();
  // Focus and key set are taken only after this point, so a failed list has neither to give back.
  if (!list->lineHeights_ || !list->marks_ || !list->boxes_) {
    delete list;
    return nullptr;
  }
  // Each cell starts marked, so what can be selected at first depends on the descriptor alone.
  std::fill_n(list->marks_, cells, uint8_t(1));
  if (adoptFocus) {
    // Read before the focus moves, or the list would hand the focus back to itself when it closes.
    list->previousFocus = gDesktop->GetFocus(0);
    list->Raise();
    // The window that had the focus learns that it loses it.
    gDesktop->SetFocusAndRun(list, nullptr, 0, 0, 0);
  }
  if (Cmenu* bar = MenuBar()) {
    bar->PushKeySet();
    list->pushedKeys_ = 1;
  }
  list->Layout();
  list->SetSelection(0, 0);
  list->UpdateSoftKeys();
  list->flags |= WINDOW_REDRAW;
  return list;
}

CEQList::~CEQList() {
  const FormServices& services = GetFormServices();
  // An edit owned by this list ends first, while the list still has its arrays.
  if (services.fieldEditOwner && services.endFieldEdit && services.fieldEditOwner() == this) services.endFieldEdit(this);
  delete[] lineHeights_;
  delete[] marks_;
  delete[] boxes_;
  lineHeights_ = nullptr;
  marks_ = nullptr;
  boxes_ = nullptr;
  if (gCalcState && gCalcState->popupWindow == this) gCalcState->popupWindow = nullptr;
  Cwindow* back = previousFocus;
  previousFocus = nullptr;
  if (back && back != this && gDesktop) gDesktop->SetFocusAndRun(back, nullptr, 0, 0, 0);
  if (pushedKeys_)
    if (Cmenu* bar = MenuBar()) bar->PopKeySet(1);
}

// ---- Marks and state ----

int32_t CEQList::CellsPerEntry() const { return descriptor_->cellsPerLine * descriptor_->linesPerEntry; }

// Null for a cell out of range and also for an empty slot inside it, so callers test the result
// either way.
const EquationCellDesc* CEQList::CellDesc(int32_t cell) const {
  if (cell < 0 || cell >= CellsPerEntry()) return nullptr;
  return descriptor_->cells[cell];
}

namespace {
int32_t MarkIndex(const EquationListDesc* d, int32_t entry, int32_t line, int32_t cell) {
  if (entry < 0 || entry >= d->entryCount || line < 0 || line >= d->linesPerEntry || cell < 0 ||
      cell >= d->cellsPerLine)
    return -1;
  return (entry * d->linesPerEntry + line) * d->cellsPerLine + cell;
}
}  // namespace

void CEQList::SetMark(int32_t entry, int32_t line, int32_t cell) {
  const int32_t i = MarkIndex(descriptor_, entry, line, cell);
  if (i >= 0) marks_[i] = 1;
  flags |= WINDOW_REDRAW;
}

void CEQList::ClearMark(int32_t entry, int32_t line, int32_t cell) {
  const int32_t i = MarkIndex(descriptor_, entry, line, cell);
  if (i >= 0) marks_[i] = 0;
  flags |= WINDOW_REDRAW;
}

int32_t CEQList::IsMarked(int32_t entry, int32_t line, int32_t cell) const {
  const int32_t i = MarkIndex(descriptor_, entry, line, cell);
  return i >= 0 ? marks_[i] : 0;
}

void CEQList::RestoreState(const EquationListState& state) {
  // The words come from a saved view record: out-of-range ones fall back to the first cell.
  const bool inRange = state.entry >= 0 && state.entry < descriptor_->entryCount && state.cell >= 0 &&
                       state.cell < CellsPerEntry();
  SetSelection(inRange ? state.entry : 0, inRange ? state.cell : 0);
  // Only the lower bound is set here; Layout brings a scroll beyond the end back.
  scroll_ = std::max(0, state.scroll);
  Layout();
  UpdateSoftKeys();
  flags |= WINDOW_REDRAW;
  if (state.text) {
    // Comes last, after SetSelection has set the text flag for the restored cell that is to
    // receive the text.
    WindowEvent event = MakeTextEvent(state.text);
    OnText(&event);
  }
}

// Takes entry and cell unchecked and does not scroll, so callers pass valid ones and see to the
// scroll and the soft keys themselves.
void CEQList::SetSelection(int32_t entry, int32_t cell) {
  entry_ = entry;
  cell_ = cell;
  FollowTextFlag();
  flags |= WINDOW_REDRAW;
}

void CEQList::FollowTextFlag() {
  const EquationCellDesc* d = CellDesc(cell_);
  // WINDOW_NO_TEXT is on for a chooser, check box, label or empty slot and off only for a formula.
  SetFlags(WINDOW_NO_TEXT, !(d && d->kind == EQ_CELL_FORMULA));
}

// ---- Texts ----

void CEQList::LabelText(int32_t entry, int32_t cell, char16_t* buffer, int32_t capacity) const {
  if (!buffer || capacity <= 0) return;
  buffer[0] = 0;
  const EquationCellDesc* d = CellDesc(cell);
  if (!d) return;
  const char16_t* text = d->label ? d->label(entry, cell) : GetLangString(d->labelText);
  if (!text) return;
  int32_t n = 0;
  // Stops one unit short to leave room for the terminator. The digit mark becomes the entry's
  // number counted from 1, last digit only: entry 0 shows 1, entry 9 shows 0.
  for (; text[n] && n < capacity - 1; ++n)
    buffer[n] = text[n] == EQ_ENTRY_DIGIT_MARK ? char16_t(u'0' + (entry + 1) % 10) : text[n];
  buffer[n] = 0;
}

const char16_t* CEQList::FormulaText(int32_t entry, int32_t cell, intptr_t mode) const {
  const EquationCellDesc* d = CellDesc(cell);
  if (!d || !d->text) return nullptr;
  // What the text hook returns depends on the kind: here a string pointer, for a check box in
  // GetTitle a truth value.
  if (d->kind == EQ_CELL_FORMULA) return reinterpret_cast<const char16_t*>(d->text(entry, cell, mode));
  if (d->kind == EQ_CELL_CHOOSER) {
    const TChooseItem* chooser = ChooserOf(entry, cell);
    if (!chooser || !d->value) return nullptr;
    return ChoiceEntryText(chooser, uint32_t(d->value(entry, cell)));
  }
  return nullptr;
}

const TChooseItem* CEQList::ChooserOf(int32_t entry, int32_t cell) const {
  const EquationCellDesc* d = CellDesc(cell);
  if (!d || d->kind != EQ_CELL_CHOOSER) return nullptr;
  return d->chooserOf ? d->chooserOf(entry, cell) : d->chooser;
}

int32_t CEQList::GetTitle(char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = 0;
  const EquationCellDesc* d = CellDesc(cell_);
  if (!d) return 0;
  Utf16TextWriter writer;
  writer.Init(buffer, capacity);
  switch (d->kind) {
    case EQ_CELL_FORMULA:
      writer.AppendString(FormulaText(entry_, cell_, EQ_TEXT_EDITING));
      break;
    case EQ_CELL_CHECK_BOX:
      writer.AppendString(d->text && d->text(entry_, cell_, 0) ? u"TRUE" : u"FALSE");
      break;
    case EQ_CELL_CHOOSER:
      // A chooser's hook is given the writer itself as its mode and appends its own text.
      if (d->text) d->text(entry_, cell_, reinterpret_cast<intptr_t>(&writer));
      break;
    default:
      break;
  }
  return int32_t(writer.cursor - writer.begin);
}

int32_t CEQList::GetHelpTopic() {
  if (const TChooseItem* chooser = ChooserOf(entry_, cell_)) {
    const int32_t topic = int32_t(chooser->HelpTopic());
    if (topic != HELP_TOPIC_GENERAL) return topic;
  }
  return int32_t(descriptor_->helpTopic);
}

// ---- Layout ----

int32_t CEQList::LineHeight(int32_t entry, int32_t line) const {
  const int32_t g = entry * descriptor_->linesPerEntry + line;
  if (g < 0 || g >= descriptor_->entryCount * descriptor_->linesPerEntry) return 0;
  return lineHeights_[g];
}

EquationCellBox CEQList::Box(int32_t entry, int32_t cell) const {
  if (entry < 0 || entry >= descriptor_->entryCount || cell < 0 || cell >= CellsPerEntry()) return {};
  return boxes_[entry * CellsPerEntry() + cell];
}

// Content height less visible height, so it is above 0 only when the content overflows. With a
// window 200 high, a top of 5, a label line of 20 and 300 of content it is 20 + 300 - 200 + 5 =
// 125.
int32_t CEQList::ScrollLimit() const { return GetLineHeight(LABEL_FONT) + contentHeight_ - height + EQ_LIST_TOP; }

// Works in three passes, since each needs the one before: line heights and fixed widths, then the
// scroll and the bar, then the cell boxes, whose room depends on whether the bar is there. It must
// run again after a change of texts or window size, because the hit test and the selection read
// its stored results.
void CEQList::Layout() {
  const EquationListDesc& d = *descriptor_;
  const int32_t cpl = d.cellsPerLine, perEntry = CellsPerEntry();
  checkWidth_ = TextWidth(GetLangString(EQ_TEXT_TICK), LINE_FONT) + EQ_CHECK_GAP;
  const int32_t baseHeight = GetLineHeight(LINE_FONT) + EQ_LINE_PADDING;
  const bool textbook = Textbook();
  layoutWidth_ = width;
  layoutHeight_ = height;
  // 1-3. Line heights and the fixed widths of each line's cells.
  std::vector<int32_t> fixed(size_t(d.entryCount * perEntry), -1);
  contentHeight_ = 0;
  for (int32_t e = 0; e < d.entryCount; ++e)
    for (int32_t k = 0; k < d.linesPerEntry; ++k) {
      int32_t h = baseHeight;
      for (int32_t c = 0; c < cpl; ++c) {
        const int32_t cell = k * cpl + c;
        const EquationCellDesc* cd = d.cells[cell];
        if (!cd) continue;
        // Stays -1 for formulas and choosers, which share what the fixed cells leave over.
        int32_t& w = fixed[size_t(e * perEntry + cell)];
        if (cd->kind == EQ_CELL_LABEL) {
          if (cd->width) {
            w = cd->width;
          } else {
            char16_t text[LABEL_UNITS];
            LabelText(e, cell, text, LABEL_UNITS);
            w = TextWidth(text, LABEL_FONT) + LABEL_MARGIN;
          }
        } else if (cd->kind == EQ_CELL_CHECK_BOX) {
          w = cd->width ? cd->width : checkWidth_;
        } else if (cd->kind == EQ_CELL_FORMULA && textbook) {
          const char16_t* text = FormulaText(e, cell, EQ_TEXT_DISPLAY);
          if (text && *text)
            if (FormulaCacheSlot* slot = TheFormulaCache().FindOrAddText(text); slot && slot->formula) {
              slot->formula->Relayout(this);
              h = std::max(h, slot->formula->RootHeight() + EQ_LINE_PADDING);
            }
        }
      }
      lineHeights_[e * d.linesPerEntry + k] = uint16_t(h);
      contentHeight_ += h;
    }
  // 4-5. The scroll's clamp and the bar.
  const int32_t limit = ScrollLimit();
  if (limit > 0 && scroll_ > limit) scroll_ = limit;
  needsScrollBar_ = height - GetLineHeight(LABEL_FONT) - EQ_LIST_TOP < contentHeight_ ? 1 : 0;
  // 6. The cells of every line in tab order; the rightmost reaches the edge.
  const int32_t room = width + (needsScrollBar_ ? 0 : EQ_SCROLL_BAR_WIDTH);
  for (int32_t e = 0; e < d.entryCount; ++e)
    for (int32_t k = 0; k < d.linesPerEntry; ++k) {
      std::vector<int32_t> order;
      int32_t fixedSum = 0, weights = 0;
      for (int32_t c = 0; c < cpl; ++c) {
        const int32_t cell = k * cpl + c;
        const EquationCellDesc* cd = d.cells[cell];
        boxes_[e * perEntry + cell] = {};
        if (!cd) continue;
        order.push_back(cell);
        const int32_t w = fixed[size_t(e * perEntry + cell)];
        if (w >= 0)
          fixedSum += w;
        else
          weights += cd->width;
      }
      // Stable, so cells with equal tab order keep their descriptor order.
      std::stable_sort(order.begin(), order.end(),
                       [&](int32_t a, int32_t b) { return d.cells[a]->tabOrder < d.cells[b]->tabOrder; });
      const int32_t free = room - 5 - fixedSum;
      int32_t x = 0, rightmost = -1, rightX = -1;
      for (int32_t cell : order) {
        const int32_t f = fixed[size_t(e * perEntry + cell)];
        // A weighted cell's width is its weight: with 200 pixels free, weights 1 and 3 get 50 and
        // 150, each plus the gap. Division rounds down, and the zero test guards a line whose
        // weights add up to nothing.
        const int32_t w = f >= 0 ? f : (weights > 0 ? free * d.cells[cell]->width / weights : 0) + EQ_WEIGHTED_GAP;
        boxes_[e * perEntry + cell] = {uint16_t(std::max(0, x)), uint16_t(std::max(0, w))};
        if (x >= rightX) {
          rightX = x;
          rightmost = cell;
        }
        x += w;
      }
      // The rightmost cell drops its computed width and runs to 7 pixels short of the room: from x
      // 100 in a room of 320 it is 213 wide.
      if (rightmost >= 0) boxes_[e * perEntry + rightmost].width = uint16_t(std::max(0, room - rightX - 7));
    }
  flags |= WINDOW_REDRAW;
}

// In content pixels, before scrolling; line numbers run through all entries.
int32_t CEQList::LineTop(int32_t globalLine) const {
  int32_t top = 0;
  for (int32_t g = 0; g < globalLine; ++g) top += lineHeights_[g];
  return top;
}

// Answers cell + 256 * entry, so entry 2, cell 3 is 515, or -1 outside the cells. The two can be
// told apart again only while an entry has at most 256 cells.
int32_t CEQList::HitTest(int32_t px, int32_t py) const {
  const EquationListDesc& d = *descriptor_;
  const int32_t y = py + scroll_ - EQ_LIST_TOP;
  if (y < 0) return -1;
  int32_t top = 0;
  for (int32_t e = 0; e < d.entryCount; ++e)
    for (int32_t k = 0; k < d.linesPerEntry; ++k) {
      const int32_t h = lineHeights_[e * d.linesPerEntry + k];
      if (y >= top && y < top + h) {
        for (int32_t c = 0; c < d.cellsPerLine; ++c) {
          const int32_t cell = k * d.cellsPerLine + c;
          if (!d.cells[cell]) continue;
          const EquationCellBox b = Box(e, cell);
          if (px >= b.x && px < b.x + b.width) return cell + 256 * e;
        }
        return -1;
      }
      top += h;
    }
  return -1;
}

// ---- Moving the selection ----

int32_t CEQList::Qualifies(int32_t entry, int32_t cell) const {
  // A selectable cell must also be marked, so ClearMark takes it out of the reach of Move.
  const EquationCellDesc* d = CellDesc(cell);
  if (!d || !d->selectable || entry < 0 || entry >= descriptor_->entryCount) return 0;
  return marks_[entry * CellsPerEntry() + cell] ? 1 : 0;
}

void CEQList::StepLines(int32_t* entry, int32_t* line, int32_t step) const {
  const int32_t lines = descriptor_->linesPerEntry, entries = descriptor_->entryCount;
  *line += step;
  if (*line < 0) {
    *line = lines - 1;
    *entry = *entry == 0 ? entries - 1 : *entry - 1;
  } else if (*line >= lines) {
    *line = 0;
    *entry = *entry + 1 >= entries ? 0 : *entry + 1;
  }
}

int32_t CEQList::NearestInLine(int32_t entry, int32_t line, int32_t referenceX) const {
  int32_t best = -1, bestDistance = INT_MAX;
  for (int32_t c = 0; c < descriptor_->cellsPerLine; ++c) {
    const int32_t cell = line * descriptor_->cellsPerLine + c;
    if (!Qualifies(entry, cell)) continue;
    const int32_t distance = std::abs(Box(entry, cell).x - referenceX);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = cell;
    }
  }
  return best;
}

// Up and down go line by line through the whole list and pick the cell whose left edge is nearest;
// left and right go slot by slot within the entry, passing over its line ends and wrapping. Cells
// that do not qualify are skipped, and without a candidate nothing changes.
void CEQList::Move(int32_t entry, int32_t cell, EquationMove direction) {
  const int32_t cpl = descriptor_->cellsPerLine, perEntry = CellsPerEntry();
  int32_t e = entry, c = -1;
  if (direction == EQ_MOVE_UP || direction == EQ_MOVE_DOWN) {
    // Taken once from the starting cell, so skipped lines do not shift the column.
    const int32_t referenceX = Box(entry, cell).x;
    int32_t line = cell / cpl;
    // One full cycle through every line at most: a list without a qualifying cell stays put.
    for (int32_t n = 0; n < descriptor_->entryCount * descriptor_->linesPerEntry && c < 0; ++n) {
      StepLines(&e, &line, direction == EQ_MOVE_UP ? -1 : 1);
      c = NearestInLine(e, line, referenceX);
    }
  } else {
    int32_t k = cell;
    for (int32_t n = 0; n < perEntry && c < 0; ++n) {
      // Adding perEntry - 1 steps back without a negative remainder: with 6 cells, 0 goes to 5.
      k = direction == EQ_MOVE_RIGHT ? (k + 1) % perEntry : (k + perEntry - 1) % perEntry;
      if (Qualifies(entry, k)) c = k;
    }
  }
  if (c < 0) return;
  SetSelection(e, c);
  MakeSelectionVisible();
  UpdateSoftKeys();
}

void CEQList::MakeSelectionVisible() {
  const int32_t g = entry_ * descriptor_->linesPerEntry + cell_ / descriptor_->cellsPerLine;
  const int32_t top = LineTop(g), bottom = top + lineHeights_[g];
  // The scroll moves no further than needed. With 175 visible and a scroll of 0, a line from 200
  // to 230 needs 230 - 175 = 55.
  const int32_t visible = height - EQ_LIST_TOP - GetLineHeight(LABEL_FONT);
  if (top < scroll_)
    scroll_ = top;
  else if (bottom > scroll_ + visible)
    scroll_ = GetLineHeight(LABEL_FONT) - height + EQ_LIST_TOP + bottom;
  scroll_ = std::max(0, scroll_);
  flags |= WINDOW_REDRAW;
}

void CEQList::SelectFirst() {
  SetSelection(0, 0);
  MakeSelectionVisible();
  UpdateSoftKeys();
}

void CEQList::SelectLast() {
  SetSelection(descriptor_->entryCount - 1, 0);
  const int32_t further = std::min<int32_t>(descriptor_->linesPerEntry - 1, 2);
  for (int32_t k = 1; k <= further; ++k)
    if (descriptor_->cells[k * descriptor_->cellsPerLine]) Move(entry_, cell_, EQ_MOVE_DOWN);
  MakeSelectionVisible();
  UpdateSoftKeys();
}

// ---- Wiring ----

CEQList* GetFocusedEquationList() { return FocusedAs<CEQList>(); }

CEQList* OpenPopupWindow(const EquationListDesc* descriptor) {
  CEQList* list = CEQList::Create(descriptor, 1);
  // The list's destructor clears this pointer again.
  if (list && gCalcState) gCalcState->popupWindow = list;
  return list;
}

void InstallEquationListLinks() {
  // Copies the links in force and replaces one, leaving the rest as installed.
  EntryLinks links = GetEntryLinks();
  links.restoreListSelection = [] {
    CEQList* list = GetFocusedEquationList();
    if (!list) return;
    // The edit may have changed the lines: the selection is laid out and shown again.
    list->Layout();
    list->MakeSelectionVisible();
    list->UpdateSoftKeys();
  };
  InstallEntryLinks(links);
}
