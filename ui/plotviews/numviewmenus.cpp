// The numeric views' pop-up menus (zoom, font size, column count, sort), their pick, the open
// menu's part of the view's state, and the soft-key actions of the two key sets.
#include <algorithm>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/textwriter.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/forms/formservices.h"
#include "ui/menubar/softkeys.h"
#include "ui/menus/numviewmenu.h"
#include "ui/plotviews/numview.h"
#include "ui/plotviews/numviewcreate.h"
#include "ui/services/uilinks.h"
#include "ui/windows/recordstream.h"

namespace {

// Builds the zoom, font size, column count and sort menus into one shared row table, g_rows, and
// carries out the chosen row on the view. A soft key calls OpenMenu, which has GetMenuDescriptor
// fill g_rows and then opens a chooser over kMenu. The chooser reads title and rows back from
// g_rows while it is open, and NumViewMenuPick turns the picked index into an action through the
// same table. The rows must therefore stay as they were built until the pick has run.
constexpr uint32_t TEXT_ZOOM = 239, TEXT_IN = 729, TEXT_OUT = 730, TEXT_DECIMAL = 738, TEXT_INTEGER = 739,
                   TEXT_TRIG = 740, TEXT_FONT_SIZE = 569, TEXT_COLUMN_COUNT = 594, TEXT_ASCENDING = 475,
                   TEXT_DESCENDING = 476;
// The zoom menu is the longest: it fills exactly six rows when the integer flag is off and an undo
// start is set.
constexpr int32_t MENU_ROWS = 6, ROW_UNITS = 40;
// One past the last row index (0 to 5), so a byte can also say that no row is highlighted.
constexpr uint8_t NO_HIGHLIGHT = 6;

// The rows of the menu being built or open: one menu at a time.
struct MenuRows {
  // 1 zoom, 2 font size, 3 column count, 4 sort, 0 none.
  int32_t kind = 0;
  int32_t count = 0;
  char16_t labels[MENU_ROWS][ROW_UNITS] = {};
  int32_t actions[MENU_ROWS] = {};
  char16_t title[ROW_UNITS] = {};
};
MenuRows g_rows;

// Rows past MENU_ROWS are dropped silently. With a factor, the row reads label, space, formatted
// number.
void AddRow(const char16_t* label, int32_t action, const BcdReal* factor = nullptr) {
  if (g_rows.count >= MENU_ROWS) return;
  Utf16TextWriter w;
  w.Init(g_rows.labels[g_rows.count], ROW_UNITS);
  w.AppendString(label);
  if (factor) {
    char16_t number[24];
    w.AppendChar(u' ');
    w.AppendString(FormatRealInFormat(factor, number, 24, 0, 0));
  }
  g_rows.actions[g_rows.count++] = action;
}

void SetTitle(const char16_t* text) {
  Utf16TextWriter w;
  w.Init(g_rows.title, ROW_UNITS);
  w.AppendString(text);
}

const char16_t* RowText(CChoose2*, int32_t index, int32_t) {
  return index >= 0 && index < g_rows.count ? g_rows.labels[index] : u"";
}
// One item serves for each row; RowText tells the rows apart by the index it is given.
TChooseItem g_row = [] {
  TChooseItem e;
  e.item = ITEM_TEXT;
  e.entryText = RowText;
  return e;
}();
const TChooseItem kMenu = [] {
  TChooseItem e;
  e.item = ITEM_LIST | ITEM_HAS_TITLE;
  e.getEntry = [](CChoose2*, int32_t) -> TChooseItem* { return &g_row; };
  e.getCount = [](CChoose2*, const TChooseItem*) { return g_rows.count; };
  e.text = [](CChoose2*, int32_t, int32_t) -> const char16_t* { return g_rows.title; };
  return e;
}();

// An open menu holds the focus itself, so the view is looked for as the chooser's previous focus
// first.
ABCNumView* MenuView(CChoose2* chooser) {
  auto* view = chooser ? dynamic_cast<ABCNumView*>(chooser->PreviousFocus()) : nullptr;
  return view ? view : GetFocusedNumView();
}

// Finds the row that matches the present state: three visible columns give index 2, the row
// labelled 3. Zoom and sort start at the first row.
int32_t Highlight(ABCNumView* view, int32_t kind) {
  if (kind == 2) return (view->flags & NUMVIEW_FONT_LARGE) ? 2 : (view->flags & NUMVIEW_FONT_MEDIUM) ? 1 : 0;
  if (kind == 3) return view->paintState.visibleDataColumns - 1;
  return 0;
}

// A negative selection asks for the highlight of the present state. The descriptor has to be
// fetched first because fetching it fills g_rows.
CChoose2* OpenMenu(ABCNumView* view, int32_t kind, int32_t softKey, int32_t selection) {
  const TChooseItem* menu = view ? view->GetMenuDescriptor(kind) : nullptr;
  if (!menu) {
    FlashUiError();
    return nullptr;
  }
  return CreateMenuChooser(menu, softKey, NumViewMenuPick, selection < 0 ? Highlight(view, kind) : selection,
                           nullptr, 0);
}

// The open menu of the view: the focused chooser that runs the views' pick over it.
CChoose2* OpenMenuOf(ABCNumView* view) {
  auto* chooser = gDesktop ? dynamic_cast<CChoose2*>(gDesktop->GetFocus(0)) : nullptr;
  if (!chooser || chooser->owner != NumViewMenuPick || MenuView(chooser) != view) return nullptr;
  return chooser;
}

// The soft key each menu opens above.
int32_t MenuSoftKey(int32_t kind) { return kind == 1 ? 0 : kind == 2 ? 3 : kind == 3 ? 5 : 2; }

// Without a stream this just reports the kind of the view's open menu, or 0. With one it transfers
// highlight, scroll and selection, five bytes in this order, and after a read opens the menu again
// if it is not open.
int32_t MenuState(ABCNumView* view, RecordStream* stream, int32_t kind) {
  CChoose2* open = OpenMenuOf(view);
  if (!stream) return open ? g_rows.kind : 0;
  uint8_t item = NO_HIGHLIGHT;
  uint16_t scroll = 0, selection = 0;
  if (open && stream->mode != STREAM_READ) {
    const int32_t s = open->Selection();
    item = s >= 0 && s < NO_HIGHLIGHT ? uint8_t(s) : NO_HIGHLIGHT;
    scroll = uint16_t(std::clamp(open->state.scroll, 0, 0xFFFF));
    selection = uint16_t(s >= 0 ? s : 0);
  }
  RecordStream::Transfer(stream, 1, &item);
  RecordStream::Transfer(stream, 2, &scroll);
  RecordStream::Transfer(stream, 2, &selection);
  // Writing ends here. A failed read must not open a menu from values that did not arrive.
  if (stream->mode != STREAM_READ || RecordStreamFailed(*stream)) return 0;
  ABCNumView* focused = GetFocusedNumView();
  if (!focused) {
    FlashUiError();
    return 0;
  }
  if (!open) open = OpenMenu(focused, kind, MenuSoftKey(kind), item == NO_HIGHLIGHT ? -1 : item);
  if (open) {
    open->SetSelection(selection);
    open->state.scroll = scroll;
    open->ScrollSelectionIntoView();
  }
  return 0;
}


}  // namespace

// What an action means depends on the kind: a zoom code, a font size from 0 to 2, a column count
// less one, or 1 for ascending and 0 for descending.
int32_t NumViewMenuPick(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return 1;
  ABCNumView* view = MenuView(chooser);
  const int32_t index = chooser ? chooser->Selection() : -1;
  if (!view || index < 0 || index >= g_rows.count) {
    FlashUiError();
    return 1;
  }
  const int32_t action = g_rows.actions[index];
  switch (g_rows.kind) {
    case 1:
      view->Zoom(action);
      break;
    case 2:
      view->SetFontSize(action == 2 ? NUMVIEW_FONT_LARGE : action == 1 ? NUMVIEW_FONT_MEDIUM : 0);
      break;
    case 3:
      // Action 2 means three columns. A smaller count can hide the selected column, hence the
      // clamp after it.
      view->SetVisibleColumns(action + 1);
      view->ClampColumnToVisible();
      break;
    case 4:
      if (!view->SortRows(action)) FlashUiError();
      break;
    default:
      break;
  }
  return 1;
}

// Clears the shared table before filling it, so a call made while another menu is open replaces
// the rows that menu shows and picks from. Null means there is no menu to open.
const TChooseItem* ABCNumView::GetMenuDescriptor(int32_t kind) {
  g_rows = MenuRows{};
  g_rows.kind = kind;
  NumSetup* s = columnDescription;
  switch (kind) {
    case 1: {
      if (!s) return nullptr;
      SetTitle(GetLangString(TEXT_ZOOM));
      AddRow(GetLangString(TEXT_IN), NUM_ZOOM_IN, &s->zoomFactor);
      AddRow(GetLangString(TEXT_OUT), NUM_ZOOM_OUT, &s->zoomFactor);
      // A view limited to whole numbers is not offered the decimal and trig zooms.
      if (!(flags & NUMVIEW_INTEGER)) AddRow(GetLangString(TEXT_DECIMAL), NUM_ZOOM_DECIMAL);
      AddRow(GetLangString(TEXT_INTEGER), NUM_ZOOM_INTEGER);
      if (!(flags & NUMVIEW_INTEGER)) AddRow(GetLangString(TEXT_TRIG), NUM_ZOOM_TRIG);
      if (!BcdIsUndefined(&s->undoStart)) AddRow(u"Un-Zoom", NUM_ZOOM_UNDO);
      return &kMenu;
    }
    case 2:
      SetTitle(GetLangString(TEXT_FONT_SIZE));
      AddRow(u"Small Font", 0);
      AddRow(u"Medium Font", 1);
      AddRow(u"Large Font", 2);
      return &kMenu;
    case 3:
      SetTitle(GetLangString(TEXT_COLUMN_COUNT));
      for (int32_t n = 0; n < 4; ++n) {
        const char16_t digit[2] = {char16_t(u'1' + n), 0};
        AddRow(digit, n);
      }
      return &kMenu;
    case 4: {
      // "Sort ◇; Order:" with the selected column's header for the mark.
      Utf16TextWriter w;
      w.Init(g_rows.title, ROW_UNITS);
      w.AppendString(u"Sort ");
      // Data columns count from 1 and fixed columns end at 0: with two fixed columns, -1 gives
      // header 0 and 0 gives header 1.
      w.AppendString(selectedColumn >= 1 ? DataColumnHeader(selectedColumn - 1)
                                         : FixedColumnHeader(selectedColumn + FixedColumnCount() - 1));
      w.AppendString(u"; Order:");
      AddRow(GetLangString(TEXT_ASCENDING), 1);
      AddRow(GetLangString(TEXT_DESCENDING), 0);
      return &kMenu;
    }
    default:
      g_rows.kind = 0;
      return nullptr;
  }
}

// ---- Soft keys ----

void NumViewZoomKey(const SoftKey*, int32_t key) { OpenMenu(GetFocusedNumView(), 1, key, -1); }
void NumViewSizeKey(const SoftKey*, int32_t key) { OpenMenu(GetFocusedNumView(), 2, key, -1); }
void NumViewColumnMenuKey(const SoftKey*, int32_t key) { OpenMenu(GetFocusedNumView(), 3, key, -1); }
// The menu opens only over an own table with at least two values, with ascending highlighted.
void NumViewSortKey(const SoftKey*, int32_t key) {
  ABCNumView* view = GetFocusedNumView();
  if (!view || !view->IsOwnTable() || view->columnDescription->ownCount < 2) {
    FlashUiError();
    return;
  }
  OpenMenu(view, 4, key, 0);
}
void NumViewDefinitionKey(const SoftKey*, int32_t) {
  ABCNumView* view = GetFocusedNumView();
  if (!view) {
    FlashUiError();
    return;
  }
  // The exclusive-or lets the same key switch the definitions on and off.
  view->flags ^= NUMVIEW_DEFINITIONS;
  view->flags |= WINDOW_REDRAW;
}
void NumViewInsertKey(const SoftKey*, int32_t) {
  ABCNumView* view = GetFocusedNumView();
  if (!view || !view->InsertOwnRow()) FlashUiError();
}
void NumViewEditKey(const SoftKey*, int32_t) {
  ABCNumView* view = GetFocusedNumView();
  if (!view || !BeginNumViewEdit(view, nullptr, true)) FlashUiError();
}

CChoose2* OpenNumViewMenu(ABCNumView* view, int32_t kind, int32_t softKey) { return OpenMenu(view, kind, softKey, -1); }

// The present view links are read first and just menuState is replaced, so the other links stay
// installed.
void InstallNumViewMenus() {
  NumViewMenuLinks links;
  links.columnMenu = [](ABCNumView* view) { return view->GetMenuDescriptor(3); };
  links.menuPick = NumViewMenuPick;
  InstallNumViewMenuLinks(links);
  NumViewLinks views = GetNumViewLinks();
  views.menuState = MenuState;
  InstallNumViewLinks(views);
}

