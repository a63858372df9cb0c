/*
 * Builds the list editor's soft keys and carries out what they do. Each action asks for the
 * current editor when it is pressed, so the key records hold no editor and do nothing harmful
 * without one. Edit, insert, delete and close act on that editor directly, while the size and list
 * keys open a pop-up through OpenAbove. The pop-up gets its rows from Row and RowText, and a pick
 * reaches MenuOwner, which passes the row index to the editor as the new setting. InstallSoftKeys
 * chooses the key set from the cursor's place and the modal state.
 */
#include "home/listedit/listeditmenus.h"

#include "core/calcstate.h"
#include "core/langtext.h"
#include "home/hometexts.h"
#include "home/listedit/listedit.h"
#include "home/matedit/matrixeditmenus.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/menubar/keyfaces.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"

namespace listview {
namespace {

using HomeScreen::HomeText;
using HomeScreen::HomeTextId;

constexpr uint32_t TEXT_EDIT = 13, TEXT_INS = 426, TEXT_DELETE = 496, TEXT_SIZE = 308, TEXT_FONT_SIZE = 569,
                   TEXT_OK = 6;
// These are the places of the two menu keys in InstallSoftKeys and must change together with them.
constexpr int32_t KEY_SIZE = 4, KEY_LISTS = 5;

// Numbered from 1, since 0 stands for a chooser without a description and must match neither menu.
enum MenuId : uint32_t { MENU_FONT_SIZE = 1, MENU_LIST_COUNT };

// Both menus share this function and are told apart by the id that MakeMenu put in reserved2. A
// count row outside 0 to 3 gives an empty text.
const char16_t* RowText(CChoose2* c, int32_t index, int32_t) {
  const uint32_t menu = c && c->description ? c->description->reserved2 : 0;
  if (menu == MENU_FONT_SIZE)
    return HomeText(index == 0 ? HomeTextId::SmallFont : index == 1 ? HomeTextId::MediumFont : HomeTextId::LargeFont);
  static const char16_t* const COUNTS[4] = {u"1", u"2", u"3", u"4"};
  return index >= 0 && index < 4 ? COUNTS[index] : u"";
}

// Every row is handed out through the same record in the calculator state, so a later call
// overwrites an earlier row. The record can be the same for all of them because RowText works from
// the index.
TChooseItem* Row(CChoose2*, int32_t) {
  if (!gCalcState) return nullptr;
  TChooseItem& e = gCalcState->menuItem;
  e.InitText();
  e.entryText = RowText;
  return &e;
}

TChooseItem MakeMenu(uint32_t menu, uint32_t title, uint32_t count) {
  TChooseItem d;
  d.item = ITEM_LIST | (title << ITEM_TEXT_ID_SHIFT & ITEM_TEXT_ID_MASK) |
           (LIST_EDIT_HELP_TOPIC << ITEM_HELP_SHIFT & ITEM_HELP_MASK) | ITEM_HAS_TITLE;
  d.count = count;
  d.getEntry = Row;
  d.reserved2 = menu;
  return d;
}

const TChooseItem FONT_SIZE_MENU = MakeMenu(MENU_FONT_SIZE, TEXT_FONT_SIZE, 3);
// "List Count" has no number in the language tables: the record's own label gives it.
const TChooseItem LIST_COUNT_MENU = [] {
  TChooseItem d = MakeMenu(MENU_LIST_COUNT, 0, 4);
  d.text = [](CChoose2*, int32_t, int32_t) { return HomeText(HomeTextId::ListCount); };
  return d;
}();

// Codes other than a pick go back unchanged. The menu id and the selection are read before
// CloseChoosers, as c is not used once it has been closed.
int32_t MenuOwner(CChoose2* c, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK || !c) return code;
  const uint32_t menu = c->description ? c->description->reserved2 : 0;
  const int32_t index = c->Selection();
  CloseChoosers(c);
  CListEdit* editor = CurrentListEditor();
  if (!editor || index < 0) return 0;
  // The row index is the setting itself: row 2 of the count menu, labelled 3, gives listsIndex 2,
  // which is three columns.
  if (menu == MENU_FONT_SIZE) editor->SetFontIndex(index);
  if (menu == MENU_LIST_COUNT) editor->SetListsIndex(index);
  return 0;
}

// Only over a focused list editor.
void OpenAbove(const TChooseItem* menu, int32_t key, int32_t selection) {
  CListEdit* editor = CurrentListEditor();
  if (!editor || !gDesktop || !gDesktop->IsFocused(editor)) {
    FlashListRefusal();
    return;
  }
  // The current setting is passed as the selection, and MenuOwner receives the result.
  CChoose2MenuSelection::Create(gDesktop, menu, MenuOwner, key, selection, editor, CH_BAR_STYLE);
}

void EditAction(const SoftKey*, int32_t) {
  if (CListEdit* e = CurrentListEditor()) e->EditExistingElement();
}
void InsAction(const SoftKey*, int32_t) {
  if (CListEdit* e = CurrentListEditor(); e && e->InsertZero()) e->Changed();
}
void DeleteAction(const SoftKey*, int32_t) {
  if (CListEdit* e = CurrentListEditor(); e && e->DeleteElement()) e->Changed();
}
void SizeAction(const SoftKey*, int32_t) {
  CListEdit* e = CurrentListEditor();
  OpenAbove(&FONT_SIZE_MENU, KEY_SIZE, e ? e->fontIndex : 0);
}
void ListsAction(const SoftKey*, int32_t) {
  CListEdit* e = CurrentListEditor();
  OpenAbove(&LIST_COUNT_MENU, KEY_LISTS, e ? e->listsIndex : 0);
}
void CloseAction(const SoftKey*, int32_t) {
  // Close deletes the editor, so e must not be used after it.
  if (CListEdit* e = CurrentListEditor(); e && e->modal) e->Close();
}

SoftKey MakeKey(uint32_t text, void (*action)(const SoftKey*, int32_t), bool menu) {
  SoftKey k;
  k.labelTextId = text;
  k.action = action;
  if (menu) k.draw = DrawMenuKey;
  return k;
}

// The key set holds pointers to these records. They live as long as the program, unlike the set
// itself, which InstallSoftKeys builds on its stack.
const SoftKey KEY_EDIT = MakeKey(TEXT_EDIT, EditAction, false);
const SoftKey KEY_INS = MakeKey(TEXT_INS, InsAction, false);
const SoftKey KEY_DELETE = MakeKey(TEXT_DELETE, DeleteAction, false);
const SoftKey KEY_SIZE_MENU = MakeKey(TEXT_SIZE, SizeAction, true);
const SoftKey KEY_LISTS_MENU = [] {
  SoftKey k = MakeKey(0, ListsAction, true);
  // This key has no text number, so its label comes from a function.
  k.label = [](const SoftKey*) { return HomeText(HomeTextId::Lists); };
  return k;
}();
// The one key a modal editor adds, on the blank place: it closes the editor.
const SoftKey KEY_MODAL_OK = MakeKey(TEXT_OK, CloseAction, false);

}  // namespace

const SoftKeySet* ListTypingKeys() { return matedit::TypingKeys(); }

void FlashListRefusal() { matedit::FlashRefusal(); }

void CListEdit::InstallSoftKeys() {
  Cmenu* bar = MenuBar();
  if (!bar) return;
  SoftKeySet s;
  // A null pointer leaves the place blank: there is nothing to edit when the cursor stands after
  // the last element.
  s.keys[0] = ElementExists() ? &KEY_EDIT : nullptr;
  s.keys[1] = &KEY_INS;
  s.keys[2] = &KEY_DELETE;
  s.keys[3] = modal ? &KEY_MODAL_OK : nullptr;
  s.keys[4] = &KEY_SIZE_MENU;
  s.keys[5] = &KEY_LISTS_MENU;
  bar->SetKeySet(&s, 0);
  bar->MarkForRedraw();
}

}  // namespace listview
