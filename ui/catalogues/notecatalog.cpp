/*
 * Keeps the open note list and the order its rows follow, and carries out picks from the list and
 * from its "More" menu. The order is a vector of note indexes; the notes themselves stay in the
 * calculator state, and row callbacks reach them through NoteAtDisplayIndex. A change to the notes
 * or to the sort flag therefore needs RebuildNoteOrder before the list is reloaded. A null chooser
 * means that the catalogue is closed.
 */
#include "ui/catalogues/notecatalog.h"

#include <algorithm>

#include "core/calcstate.h"
#include "core/programs/notes.h"
#include "core/stringutil.h"
#include "ui/catalogues/catalogrows.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/keyfaces.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/services/noteactions.h"

namespace {

constexpr uint32_t TEXT_CHRONOLOGICALLY = 188, TEXT_ALPHABETICALLY = 187;
constexpr uint32_t TEXT_SAVE = 115, TEXT_RENAME = 1421, TEXT_DELETE = 496, TEXT_CLEAR = 1392;
constexpr int32_t MORE_KEY = 2;
constexpr uint32_t KEYS_THROUGH_LIST = 0x3Fu << SOFT_KEYS_THROUGH_CHOOSERS_SHIFT;

struct NoteCatalogState {
  CChoose2* chooser = nullptr;
  std::vector<int32_t> order;
};
NoteCatalogState g;

CalcState* Core() { return gCalcState; }
int32_t NoteCount() { return Core() ? Core()->noteCount : 0; }
bool Alphabetical() { return Core() && Core()->persistent.noteSort != 0; }

void Reload() {
  if (!g.chooser) return;
  g.chooser->Reload();
  g.chooser->flags |= WINDOW_REDRAW;
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
}

int32_t MoreOwner(CChoose2* c, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK || c->Selection() < 0 || !Core()) return code;
  const TChooseItem* picked = c->CurrentItem();
  if (!picked || picked->Kind() == ITEM_LIST) return code;  // the "Sort" submenu opens
  const uint32_t id = picked->TextId();
  if (id != TEXT_CHRONOLOGICALLY && id != TEXT_ALPHABETICALLY) {
    // The text id was read beforehand, so the picked item is not touched once the menu is closing.
    CloseChoosers(c);
    switch (id) {
      case TEXT_SAVE: SaveNoteAction(); break;
      case TEXT_RENAME: RenameNoteAction(); break;
      case TEXT_DELETE: AskDeleteNote(); break;
      case TEXT_CLEAR: AskClearNotes(); break;
      default: break;
    }
    return 0;
  }
  CalcState* core = Core();
  core->persistent.noteSort = id == TEXT_ALPHABETICALLY ? 1 : 0;
  CloseChoosers(c);
  RebuildNoteOrder();
  Reload();
  return 0;
}

// After the last note went only "New" stays.
const SoftKeySet NOTE_KEYS_EMPTY{{nullptr, &NEW_NOTE_KEY, nullptr, nullptr, nullptr, nullptr}, KEYS_THROUGH_LIST, nullptr};

int32_t CatalogOwner(CChoose2* c, int32_t code, intptr_t argument) {
  if (code == CHOOSE_PICK && c == g.chooser) {
    if (NoteCount() == 0) {
      FlashErrorIcon();
      return 0;
    }
    EditNoteAction();
    return 0;
  }
  // The argument is read as a WindowEvent for this code only, so the test of the code must stay
  // first. A key that NoteCatalogKey declines is handed back as the code.
  if (code == CHOOSE_KEY && c == g.chooser && NoteCatalogKey(*reinterpret_cast<const WindowEvent*>(argument)))
    return 0;
  if (code == CHOOSE_CLOSING && c == g.chooser) {
    g.chooser = nullptr;
    g.order.clear();
  }
  if (code != CHOOSE_CLOSING)
    if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
  return code;
}

}  // namespace

void RebuildNoteOrder() {
  g.order.resize(size_t(std::max(0, NoteCount())));
  for (size_t i = 0; i < g.order.size(); ++i) g.order[i] = int32_t(i);
  if (Alphabetical()) {
    const NoteEntry* notes = Core()->notes;
    // The vector starts as 0 … count − 1 and the sort is stable, so names that differ only in case
    // keep their chronological order.
    std::stable_sort(g.order.begin(), g.order.end(),
                     [notes](int32_t a, int32_t b) { return CompareTextNoCase(notes[a].name, notes[b].name) > 0; });
  }
}

const std::vector<int32_t>& NoteOrder() { return g.order; }

int32_t NoteAtDisplayIndex(int32_t displayIndex) {
  if (displayIndex < 0 || displayIndex >= NoteCount()) return -1;
  // A different length shows that notes were added or deleted since the last rebuild. A rename or
  // a rotation keeps the length and needs its own call of RebuildNoteOrder.
  if (size_t(NoteCount()) != g.order.size()) RebuildNoteOrder();
  return g.order[size_t(displayIndex)];
}

int32_t CurrentNoteIndex() { return g.chooser ? NoteAtDisplayIndex(g.chooser->Selection()) : -1; }

void MoveNoteToFront(int32_t displayIndex) {
  const int32_t note = NoteAtDisplayIndex(displayIndex);
  if (note < 0) return;
  NoteEntry* notes = Core()->notes;
  // Notes A B C D with note 2 chosen become C A B D: those before it move back one place and those
  // after it stay. The next note is thus still at displayIndex + 1; the last one has no follower
  // and the selection is left alone.
  std::rotate(notes, notes + note, notes + note + 1);
  RebuildNoteOrder();
  if (!Alphabetical() && g.chooser && displayIndex + 1 < NoteCount()) g.chooser->SetSelection(displayIndex + 1);
}

void NotesChanged() {
  RebuildNoteOrder();
  Reload();
  if (g.chooser) SetSoftKeys(NoteCatalogKeySet());
}

const SoftKeySet* NoteCatalogKeySet() { return NoteCount() > 0 ? NotesKeySet() : &NOTE_KEYS_EMPTY; }

void OpenNoteMoreMenu() {
  CChoose2MenuSelection::Create(gDesktop, &NOTE_MORE_MENU, MoreOwner, MORE_KEY, 0, nullptr, CH_BAR_STYLE);
}

void OpenNoteCatalog() {
  CloseNoteCatalog();
  if (!gDesktop || !Core()) return;
  // The order must be ready before the chooser exists, since its rows are looked up in it.
  RebuildNoteOrder();
  g.chooser = CChoose2Fullscreen::CreatePopup(gDesktop, &NOTE_CATALOG, CatalogOwner, 0, nullptr, CH_UNOWNED | CH_TITLE);
  if (g.chooser) InstallNotesKeys();
}

void CloseNoteCatalog() {
  // The pointer is cleared before the delete, so a closing notice sent meanwhile no longer matches
  // in CatalogOwner.
  CChoose2* c = g.chooser;
  g.chooser = nullptr;
  delete c;
  g.order.clear();
}

int32_t NoteCatalogViewOpen(const AppViewEntry*) {
  OpenNoteCatalog();
  return 1;
}

void NoteCatalogViewLeave(const AppViewEntry*) { CloseNoteCatalog(); }

CChoose2* NoteCatalogChooser() { return g.chooser; }
