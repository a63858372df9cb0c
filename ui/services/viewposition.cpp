/*
 * Turns the position of the focused view into a byte record and back. FillViewPositionRecord finds
 * the view through FindView, then either takes a NumViewPosition snapshot and encodes it, or
 * writes a form's page and item directly. ApplyViewPosition checks the size and kind, then decodes
 * into a snapshot or replays the form's steps. Both kinds share one head, with the entry line's
 * text behind it when the line was open. Copies of that text change hands on the way, so each path
 * has to free its copy exactly once.
 */
#include "ui/services/viewposition.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "core/stringutil.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formservices.h"
#include "ui/forms/popups.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/numview.h"
#include "ui/services/uilinks.h"
#include "ui/windows/keycodes.h"

namespace {

// Offsets of the record.
constexpr size_t AT_REQUEST = 0, AT_KIND = 8, AT_ZERO = 10, AT_ROW = 12, AT_COLUMN = 16, AT_FIRST_ROW = 20;
constexpr size_t AT_PAINT = 24, AT_SOURCE = 104, AT_FLAGS = 108, AT_FIRST_COLUMN = 112, AT_COLUMNS = 116;
constexpr size_t AT_PAINT_AFTER = 120, AT_REOPEN = 124, AT_FORM_BYTE = 125, AT_PAGES = 128, AT_ITEM = 132;
constexpr size_t AT_ITEM_KIND = 136, AT_ENTRY_OPEN = 140, AT_CURSOR = 144, AT_UNITS = 148;
// 24 + 4 × 20 = 104 and 148 + 4 = 152: a changed offset or word count that breaks the layout stops
// the build instead of shifting fields that saved records rely on.
static_assert(AT_PAINT + 4 * NUMVIEW_PAINT_WORDS == AT_SOURCE);
static_assert(AT_UNITS + 4 == VIEW_POSITION_HEAD);

void Put(uint8_t* r, size_t at, uint32_t v) { WriteU32Le(v, r + at); }
uint32_t Get(const uint8_t* r, size_t at) { return ReadU32Le(r + at); }

// The entry line open over a view: its text (a copy) and cursor.
struct EntryLineState {
  bool open = false;
  int32_t cursor = 0;
  // Owned once FindView has filled it: freed with MemFree or handed to a snapshot.
  // EncodeNumViewPosition only borrows the snapshot's text here.
  char16_t* text = nullptr;
};

Cwindow* EntryLine() { return GetUiLinks().entryLine ? GetUiLinks().entryLine() : nullptr; }

// True for windows that stand in front of the view they work for, so that FindView looks behind
// them.
bool ServesAnother(Cwindow* w) {
  const FormServices& s = GetFormServices();
  return dynamic_cast<CChoose2*>(w) || dynamic_cast<CMessageBox*>(w) || (s.isCharChooser && s.isCharChooser(w));
}

// The view the position is asked of, and the entry line when it is open over it.
Cwindow* FindView(EntryLineState* line) {
  Cwindow* w = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  // The limit of 8 steps ends the walk even if the chain of previous focuses runs in a circle.
  for (int32_t guard = 0; w && ServesAnother(w) && guard < 8; ++guard) w = w->PreviousFocus();
  if (w && w == EntryLine()) {
    const FormServices& s = GetFormServices();
    line->open = true;
    line->cursor = s.entryCursor ? s.entryCursor() : 0;
    line->text = s.entryText ? s.entryText() : nullptr;
    w = gDesktop->GetFocus(1);
    // The entry line can turn up again here; its previous focus is then the view it lies over.
    if (w == EntryLine()) w = w->PreviousFocus();
  }
  return w;
}

// Writes the flag, cursor and text together. With the line closed all three numbers are 0 and no
// text bytes are written, so units must match the count the record was allocated for.
void PutEntryLine(uint8_t* r, const EntryLineState& line, uint32_t units) {
  r[AT_ENTRY_OPEN] = line.open ? 1 : 0;
  Put(r, AT_CURSOR, uint32_t(line.open ? line.cursor : 0));
  Put(r, AT_UNITS, line.open ? units : 0);
  for (uint32_t i = 0; line.open && i < units; ++i) {
    // The last unit is 0 whatever the text holds, and a null text gives zeros throughout. "12"
    // takes 3 units: two characters and the terminator.
    const char16_t c = line.text && i + 1 < units ? line.text[i] : 0;
    r[VIEW_POSITION_HEAD + 2 * i] = uint8_t(c);
    r[VIEW_POSITION_HEAD + 2 * i + 1] = uint8_t(c >> 8);
  }
}

// Allocates the head plus two bytes a unit, so 3 units make 152 + 6 = 158 bytes. Size is set only
// on success; the caller owns the record.
uint8_t* NewRecord(const uint32_t* request, uint8_t kind, uint32_t units, uint32_t* size) {
  const uint32_t bytes = VIEW_POSITION_HEAD + 2 * units;
  auto* r = static_cast<uint8_t*>(MemAlloc(bytes));
  if (!r) return nullptr;
  // Cleared first because each kind fills only its own fields; a form record leaves the numeric
  // ones at 0.
  std::memset(r, 0, bytes);
  Put(r, AT_REQUEST, request ? request[0] : 0);
  Put(r, AT_REQUEST + 4, request ? request[1] : 0);
  r[AT_KIND] = kind;
  *size = bytes;
  return r;
}

// An unknown kind counts as 0 items, which makes the index test in ApplyForm fail and leaves the
// selection alone.
uint32_t ItemCount(const FormPage* p, uint32_t kind) {
  switch (kind) {
    case FORM_ITEM_CHECK_BOX: return p->checkBoxCount;
    case FORM_ITEM_CHOICE: return p->choiceCount;
    case FORM_ITEM_EDIT: return p->editFieldCount;
    default: return 0;
  }
}

// The text of a record when it lies within it: 152 + 2 × units bytes.
std::vector<char16_t> RecordText(const uint8_t* r, size_t size) {
  const uint32_t units = Get(r, AT_UNITS);
  // The size must be at least the head, as both paths to here check, or the subtraction would
  // wrap. Dividing the room by 2 avoids overflow in 2 × units: a record of 158 bytes admits at
  // most 3.
  if (!r[AT_ENTRY_OPEN] || units == 0 || units > (size - VIEW_POSITION_HEAD) / 2) return {};
  std::vector<char16_t> text(units, 0);
  // The last unit is not copied, so the text ends in 0 even when the record's does not. One unit
  // gives an empty string, which differs from the empty vector for no text.
  for (uint32_t i = 0; i + 1 < units; ++i)
    text[i] = char16_t(r[VIEW_POSITION_HEAD + 2 * i] | r[VIEW_POSITION_HEAD + 2 * i + 1] << 8);
  return text;
}

void ApplyForm(Cdialog* form, const uint8_t* r, size_t size) {
  // The count is outside input: never more pages than the chain has after the current one.
  const uint32_t left = uint32_t(std::max(0, form->PageCount() - form->PageNumber()));
  // On page 1 of 3 two pages are left, so a record asking for 5 gets 2.
  const uint32_t pages = std::min(Get(r, AT_PAGES), left);
  // The count was saved as the page number less 1, so replaying it as keys reaches the saved page
  // when the form starts on its first.
  for (uint32_t i = 0; i < pages; ++i) {
    WindowEvent key;
    key.type = EVENT_KEY;
    key.words[0] = KEY_ALPHA_DOWN;
    form->OnKey(&key);
  }
  const uint32_t index = Get(r, AT_ITEM), kind = Get(r, AT_ITEM_KIND);
  // Checked after the pages have turned, because the counts belong to the page now showing.
  if (index < ItemCount(form->page, kind)) form->SelectItem(kind, index);
  const std::vector<char16_t> text = RecordText(r, size);
  if (text.empty()) return;
  WindowEvent e = MakeTextEvent(text.data());
  form->OnText(&e);
  const FormServices& s = GetFormServices();
  // Comes after the text, since the saved cursor belongs to it.
  if (s.setEntryCursor) s.setEntryCursor(int32_t(Get(r, AT_CURSOR)));
}

}  // namespace

// Frees the text before the reset drops its pointer. A plain copy of a snapshot shares that
// pointer, so only one of the two may be cleared.
void NumViewPositionClear(NumViewPosition* p) {
  MemFree(p->entryText);
  *p = NumViewPosition{};
}

void NumViewSavePosition(ABCNumView* view, NumViewPosition* p, const uint32_t (&flagList)[3]) {
  NumViewPositionClear(p);
  p->selectedRow = view->selectedRow;
  p->selectedColumn = view->selectedColumn;
  p->firstVisibleRow = view->firstVisibleRow;
  // The paint state's own words lead; the value list is the painter's copy and is made again.
  p->paintWords[0] = uint32_t(view->paintState.sourceKind);
  p->paintWords[1] = view->paintState.firstDataColumn;
  p->paintWords[2] = uint32_t(view->paintState.visibleDataColumns);
  // The kind of the attached source wins over the paint state's word; without a source that word
  // serves.
  p->sourceKind = view->source ? view->source->kind : view->paintState.sourceKind;
  // The list is extended by a closing 0 for CollectFlagList. NumViewRestorePosition reads bits 0
  // to 2 against NUMVIEW_POSITION_FLAGS, so a snapshot meant for it needs that same list.
  const uint32_t list[4] = {flagList[0], flagList[1], flagList[2], 0};
  p->packedFlags = view->CollectFlagList(list);
  p->firstDataColumn = view->paintState.firstDataColumn;
  p->visibleDataColumns = view->paintState.visibleDataColumns;
  EntryLineState line;
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  if (focus && focus == EntryLine()) FindView(&line);
  p->entryOpen = line.open ? 1 : 0;
  p->entryCursor = line.open ? line.cursor : 0;
  p->entryUnits = line.open ? uint32_t(WideLengthSafe(line.text) + 1) : 0;
  // Ownership of the copy passes to the snapshot; NumViewPositionClear frees it.
  p->entryText = line.text;
}

void NumViewRestorePosition(ABCNumView* view, const NumViewPosition& p) {
  view->selectedRow = p.selectedRow;
  view->selectedColumn = p.selectedColumn;
  view->firstVisibleRow = p.firstVisibleRow;
  view->paintState.sourceKind = int32_t(p.paintWords[0]);
  // The columns come from their own fields, not from paint words 1 and 2, which hold the same
  // values after a save.
  view->paintState.firstDataColumn = p.firstDataColumn;
  view->paintState.visibleDataColumns = p.visibleDataColumns;
  for (int32_t i = 0; i < 3; ++i) {
    // Flags are cleared as well as set: packed flags of 5 set 0x10000 and 0x40000 and clear
    // 0x20000, whatever the view had before.
    if (p.packedFlags & (1u << i)) view->flags |= NUMVIEW_POSITION_FLAGS[i];
    else view->flags &= ~NUMVIEW_POSITION_FLAGS[i];
  }
  view->flags |= WINDOW_REDRAW;
  const FormServices& s = GetFormServices();
  if (p.entryOpen && p.entryText) {
    if (s.setEntryText) s.setEntryText(p.entryText);
    if (s.setEntryCursor) s.setEntryCursor(p.entryCursor);
  }
}

uint8_t* EncodeNumViewPosition(const uint32_t* request, const NumViewPosition& p, uint8_t reopen, uint32_t* size) {
  // An open line takes at least one unit, so that its terminator is there even for an empty text.
  const uint32_t units = p.entryOpen ? std::max<uint32_t>(p.entryUnits, 1) : 0;
  uint8_t* r = NewRecord(request, VIEW_POSITION_NUMERIC, units, size);
  if (!r) return nullptr;
  r[AT_ZERO] = 0;
  Put(r, AT_ROW, uint32_t(p.selectedRow));
  Put(r, AT_COLUMN, uint32_t(p.selectedColumn));
  Put(r, AT_FIRST_ROW, uint32_t(p.firstVisibleRow));
  for (int32_t i = 0; i < NUMVIEW_PAINT_WORDS; ++i) Put(r, AT_PAINT + 4 * size_t(i), p.paintWords[i]);
  Put(r, AT_SOURCE, uint32_t(p.sourceKind));
  Put(r, AT_FLAGS, p.packedFlags);
  Put(r, AT_FIRST_COLUMN, p.firstDataColumn);
  Put(r, AT_COLUMNS, uint32_t(p.visibleDataColumns));
  Put(r, AT_PAINT_AFTER, p.paintWordAfter);
  r[AT_REOPEN] = reopen;
  r[AT_FORM_BYTE] = 0;
  EntryLineState line{p.entryOpen != 0, p.entryCursor, p.entryText};
  PutEntryLine(r, line, units);
  return r;
}

int32_t DecodeNumViewPosition(const uint8_t* r, size_t size, NumViewPosition* p) {
  // Tested before the snapshot is touched, so a refused record leaves it as it was.
  if (!r || size < VIEW_POSITION_HEAD || r[AT_KIND] != VIEW_POSITION_NUMERIC) return 0;
  NumViewPositionClear(p);
  p->selectedRow = int32_t(Get(r, AT_ROW));
  p->selectedColumn = int32_t(Get(r, AT_COLUMN));
  p->firstVisibleRow = int32_t(Get(r, AT_FIRST_ROW));
  for (int32_t i = 0; i < NUMVIEW_PAINT_WORDS; ++i) p->paintWords[i] = Get(r, AT_PAINT + 4 * size_t(i));
  p->sourceKind = int32_t(Get(r, AT_SOURCE));
  // Only the three flag bits are taken over from the record.
  p->packedFlags = Get(r, AT_FLAGS) & 7;
  p->firstDataColumn = Get(r, AT_FIRST_COLUMN);
  p->visibleDataColumns = int32_t(Get(r, AT_COLUMNS));
  p->paintWordAfter = Get(r, AT_PAINT_AFTER);
  const std::vector<char16_t> text = RecordText(r, size);
  if (!text.empty()) {
    p->entryText = static_cast<char16_t*>(MemAlloc(text.size() * sizeof(char16_t)));
    // When the heap is full the rest of the position still counts: the line stays closed in the
    // snapshot and the result is 1.
    if (p->entryText) {
      std::memcpy(p->entryText, text.data(), text.size() * sizeof(char16_t));
      p->entryOpen = 1;
      p->entryUnits = uint32_t(text.size());
      p->entryCursor = int32_t(Get(r, AT_CURSOR));
    }
  }
  return 1;
}

void FillViewPositionRecord(const uint32_t* request, uint32_t* size, uint8_t** record, uint8_t reopen, uint8_t form) {
  *record = nullptr;
  *size = 0;
  // Before FindView, so that the focus is read after help has closed.
  CloseHelp();
  EntryLineState line;
  Cwindow* view = FindView(&line);
  if (auto* numeric = dynamic_cast<ABCNumView*>(view)) {
    NumViewPosition p;
    // The snapshot fetches its own copy of the entry text, separate from the one in line; each is
    // freed below once the record holds the characters.
    NumViewSavePosition(numeric, &p, NUMVIEW_POSITION_FLAGS);
    *record = EncodeNumViewPosition(request, p, reopen, size);
    NumViewPositionClear(&p);
  } else if (auto* dialog = dynamic_cast<Cdialog*>(view)) {
    const uint32_t units = line.open ? uint32_t(WideLengthSafe(line.text) + 1) : 0;
    if (uint8_t* r = NewRecord(request, VIEW_POSITION_FORM, units, size)) {
      r[AT_FORM_BYTE] = form;
      // Stored as pages to turn from the first: page 3 gives 2.
      Put(r, AT_PAGES, uint32_t(dialog->PageNumber() - 1));
      Put(r, AT_ITEM, dialog->state->currentIndex);
      Put(r, AT_ITEM_KIND, dialog->state->currentKind);
      PutEntryLine(r, line, units);
      *record = r;
    }
  }
  MemFree(line.text);
}

void ApplyViewPosition(Cwindow* view, uintptr_t argument, const uint8_t* record, size_t size, ReopenCallback reopen,
                       FormByteCallback formCallback) {
  if (!record || size < VIEW_POSITION_HEAD) return;
  if (record[AT_KIND] == VIEW_POSITION_NUMERIC) {
    // Runs before the focus is read, because the callback may change which view has it.
    if (record[AT_REOPEN] && reopen) reopen(record[AT_REOPEN], argument, record);
    Cwindow* focus = gDesktop ? gDesktop->GetFocus(1) : nullptr;
    if (!focus) return;
    auto* numeric = dynamic_cast<ABCNumView*>(focus);
    // The focused view comes first; the caller's view serves when the focus is not numeric.
    if (!numeric) numeric = dynamic_cast<ABCNumView*>(view);
    NumViewPosition p;
    if (numeric && DecodeNumViewPosition(record, size, &p)) NumViewRestorePosition(numeric, p);
    NumViewPositionClear(&p);
    return;
  }
  if (record[AT_KIND] != VIEW_POSITION_FORM) return;
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(1) : nullptr;
  if (auto* form = dynamic_cast<Cdialog*>(focus)) ApplyForm(form, record, size);
  else return;
  // Reached only when a form had the focus, and after its page, item and text are back.
  if (record[AT_FORM_BYTE] && formCallback) formCallback(record[AT_FORM_BYTE]);
}
