/*
 * Supplies the matrix editor's soft keys and pop-up menus and turns a press or a pick into a call
 * on the editor. A key's action looks up the focused editor and either calls it or opens a menu;
 * the menu's id, kept in its description, selects both the row texts and the method that MenuOwner
 * calls with the picked index. The keys shown during typing go to the owner of the entry line
 * instead. InstallSoftKeys builds the normal set from the editor's present state, so it has to run
 * again when the cursor or the mode changes.
 */
#include "home/matedit/matrixeditmenus.h"

#include "core/calcstate.h"
#include "core/langtext.h"
#include "home/commandline.h"
#include "home/hometexts.h"
#include "home/matedit/matrixedit.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/menubar/keyfaces.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/services/uilinks.h"

namespace matedit {
namespace {

using HomeScreen::HomeText;
using HomeScreen::HomeTextId;

constexpr uint32_t TEXT_EDIT = 13, TEXT_INS = 426, TEXT_SIZE = 308, TEXT_COLUMN = 2395, TEXT_DELETE = 496,
                   TEXT_INSERT = 585, TEXT_FONT_SIZE = 569, TEXT_COLUMN_COUNT = 594, TEXT_CANCEL = 5, TEXT_OK = 6;
// These are the slots InstallSoftKeys gives the three menu keys; the two must change together.
constexpr int32_t KEY_INS = 1, KEY_SIZE = 3, KEY_COLUMN = 5;

// ---- Pop-up menus ----

enum MenuId : uint32_t { MENU_INSERT = 1, MENU_DELETE, MENU_FONT_SIZE, MENU_COLUMN_COUNT };

// The row order is a contract with the editor: the index shown here is the one InsertAt, DeleteAt,
// SetFontIndex and SetColumnIndex receive.
const char16_t* RowText(uint32_t menu, int32_t index) {
  switch (menu) {
    case MENU_INSERT:
    case MENU_DELETE:
      if (index == 0) return HomeText(HomeTextId::MatrixRow);
      if (index == 1) return GetLangString(TEXT_COLUMN);
      return HomeText(HomeTextId::MatrixWhole);
    case MENU_FONT_SIZE:
      return HomeText(index == 0 ? HomeTextId::SmallFont : index == 1 ? HomeTextId::MediumFont : HomeTextId::LargeFont);
    case MENU_COLUMN_COUNT: {
      // The text is one more than the index, as columnIndex 0 shows one column.
      static const char16_t* const COUNTS[4] = {u"1", u"2", u"3", u"4"};
      return index >= 0 && index < 4 ? COUNTS[index] : u"";
    }
    default: return u"";
  }
}

// Reads back the id MakeMenu stored. 0 stands for no menu, as the ids start at 1, and gives empty
// texts and no action.
uint32_t MenuOf(const CChoose2* c) { return c && c->description ? c->description->reserved2 : 0; }

const char16_t* EntryText(CChoose2* c, int32_t index, int32_t) { return RowText(MenuOf(c), index); }

TChooseItem* Entry(CChoose2*, int32_t) {
  if (!gCalcState) return nullptr;
  // All rows share this one item, which is filled again at each call. They differ only by the
  // index passed to EntryText.
  TChooseItem& e = gCalcState->menuItem;
  e.InitText();
  e.entryText = EntryText;
  return &e;
}

TChooseItem MakeMenu(uint32_t menu, uint32_t title, uint32_t count) {
  TChooseItem d;
  // Packs the title's text id and the help topic into their bit fields beside the flags; each mask
  // keeps a value from spilling into its neighbour.
  d.item = ITEM_LIST | (title << ITEM_TEXT_ID_SHIFT & ITEM_TEXT_ID_MASK) |
           (MATRIX_EDIT_HELP_TOPIC << ITEM_HELP_SHIFT & ITEM_HELP_MASK) | ITEM_HAS_TITLE;
  d.count = count;
  d.getEntry = Entry;
  d.reserved2 = menu;
  return d;
}

// The count decides which rows can be picked: Insert stops at 2 and so does not offer the whole
// matrix, which RowText has as index 2.
const TChooseItem INSERT_MENU = MakeMenu(MENU_INSERT, TEXT_INSERT, 2);
const TChooseItem DELETE_MENU = MakeMenu(MENU_DELETE, TEXT_DELETE, 3);
const TChooseItem FONT_SIZE_MENU = MakeMenu(MENU_FONT_SIZE, TEXT_FONT_SIZE, 3);
const TChooseItem COLUMN_COUNT_MENU = MakeMenu(MENU_COLUMN_COUNT, TEXT_COLUMN_COUNT, 4);

// Handles a pick for all four menus; other codes go back unchanged. The id, index and editor are
// read before CloseChoosers, after which the chooser must not be used.
int32_t MenuOwner(CChoose2* c, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK || !c) return code;
  const uint32_t menu = MenuOf(c);
  const int32_t index = c->Selection();
  auto* editor = static_cast<CMatrixEdit*>(ChooserData(c));
  CloseChoosers(c);
  // The pointer was stored when the menu opened. It is only compared until it proves to be the
  // focused editor, so one that has closed meanwhile is not touched.
  if (!editor || editor != FocusedMatrixEditor() || index < 0) return 0;
  switch (menu) {
    case MENU_INSERT: editor->InsertAt(index); break;
    case MENU_DELETE: editor->DeleteAt(index); break;
    case MENU_FONT_SIZE: editor->SetFontIndex(index); break;
    case MENU_COLUMN_COUNT: editor->SetColumnIndex(index); break;
    default: break;
  }
  return 0;
}

void OpenAbove(const TChooseItem* menu, int32_t key, int32_t selection) {
  CMatrixEdit* editor = FocusedMatrixEditor();
  if (!editor || !gDesktop) {
    FlashRefusal();
    return;
  }
  CChoose2MenuSelection::Create(gDesktop, menu, MenuOwner, key, selection, editor, CH_BAR_STYLE);
}

// ---- Soft keys ----

void EditAction(const SoftKey*, int32_t) {
  if (CMatrixEdit* e = FocusedMatrixEditor()) e->EditExistingCell();
}
void InsAction(const SoftKey*, int32_t) { OpenAbove(&INSERT_MENU, KEY_INS, 0); }
void SizeAction(const SoftKey*, int32_t) {
  CMatrixEdit* e = FocusedMatrixEditor();
  // The menu opens on the present size. The 0 is never shown, since OpenAbove refuses when there
  // is no editor.
  OpenAbove(&FONT_SIZE_MENU, KEY_SIZE, e ? e->fontIndex : 0);
}
void AdvanceAction(const SoftKey*, int32_t) {
  if (CMatrixEdit* e = FocusedMatrixEditor()) e->NextAdvance();
}
void ColumnAction(const SoftKey*, int32_t) {
  CMatrixEdit* e = FocusedMatrixEditor();
  OpenAbove(&COLUMN_COUNT_MENU, KEY_COLUMN, e ? e->columnIndex : 0);
}
// Worked out from the editor's state instead of a fixed text, so the key names the current
// direction.
const char16_t* AdvanceLabel(const SoftKey*) {
  CMatrixEdit* e = FocusedMatrixEditor();
  const int32_t a = e ? e->advance : ADVANCE_RIGHT;
  return HomeText(a == ADVANCE_RIGHT ? HomeTextId::GoRight : a == ADVANCE_DOWN ? HomeTextId::GoDown : HomeTextId::Go);
}
// The typing keys act on whichever editor lent the entry line.
CellEditor* LendingEditor() {
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  // The cast is to CellEditor, not CMatrixEdit, so these keys serve any kind of cell editor that
  // has lent the line.
  return line && line->FieldEditDepth() > 0 ? dynamic_cast<CellEditor*>(line->Owner()) : nullptr;
}
void CancelAction(const SoftKey*, int32_t) {
  if (CellEditor* e = LendingEditor()) e->EndCellEdit();
}
void OkAction(const SoftKey*, int32_t) {
  if (CellEditor* e = LendingEditor()) e->Commit();
}
void CloseAction(const SoftKey*, int32_t) {
  // Close destroys the editor. An editor that is not modal is left alone.
  if (CMatrixEdit* e = FocusedMatrixEditor(); e && e->modal) e->Close();
}

SoftKey MakeKey(uint32_t text, void (*action)(const SoftKey*, int32_t), bool menu) {
  SoftKey k;
  k.labelTextId = text;
  k.action = action;
  if (menu) k.draw = DrawMenuKey;
  return k;
}

const SoftKey KEY_EDIT_CELL = MakeKey(TEXT_EDIT, EditAction, false);
const SoftKey KEY_INSERT = MakeKey(TEXT_INS, InsAction, true);
const SoftKey KEY_FONT = MakeKey(TEXT_SIZE, SizeAction, true);
const SoftKey KEY_ADVANCE = [] {
  // Text id 0, because AdvanceLabel supplies the label.
  SoftKey k = MakeKey(0, AdvanceAction, false);
  k.label = AdvanceLabel;
  return k;
}();
const SoftKey KEY_COLUMNS = MakeKey(TEXT_COLUMN, ColumnAction, true);
const SoftKey KEY_CANCEL = MakeKey(TEXT_CANCEL, CancelAction, false);
const SoftKey KEY_OK = MakeKey(TEXT_OK, OkAction, false);
// The one key a modal editor adds: it closes the editor.
const SoftKey KEY_MODAL_OK = MakeKey(TEXT_OK, CloseAction, false);

const SoftKeySet TYPING_KEYS = [] {
  SoftKeySet s;
  s.keys[4] = &KEY_CANCEL;
  s.keys[5] = &KEY_OK;
  return s;
}();

}  // namespace

// The set is static, so the pointer stays valid after the call.
const SoftKeySet* TypingKeys() { return &TYPING_KEYS; }

void FlashRefusal() {
  // The link may be unset; a refusal then shows nothing.
  if (const auto flash = GetUiLinks().flashErrorIcon) flash();
}

void OpenDeleteMenu(CMatrixEdit* editor) {
  if (!editor || !gDesktop) return;
  CChoose2Centered::CreatePopup(gDesktop, &DELETE_MENU, MenuOwner, 0, editor, 0);
}

void CMatrixEdit::InstallSoftKeys() {
  Cmenu* bar = MenuBar();
  if (!bar) return;
  SoftKeySet s;
  // Edit is offered only on an existing cell, not on the blank place past the end, so each cursor
  // move can change this slot.
  s.keys[0] = CellExists() ? &KEY_EDIT_CELL : nullptr;
  s.keys[1] = &KEY_INSERT;
  s.keys[2] = modal ? &KEY_MODAL_OK : nullptr;
  s.keys[3] = &KEY_FONT;
  s.keys[4] = &KEY_ADVANCE;
  s.keys[5] = &KEY_COLUMNS;
  bar->SetKeySet(&s, 0);
  bar->MarkForRedraw();
}

}  // namespace matedit
