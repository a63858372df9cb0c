/*
 * Provides the windows behind the language's input commands by filling its service table. Each
 * window carries a waiter that passes the outcome back to the command, and only the first outcome
 * counts, so a window may report again while it closes. The message box hands its waiter to the
 * close callback. The chooser keeps its waiter, with its texts, in the one global record, so there
 * is a single chooser record at a time.
 */
#include "ui/services/commandwindows.h"

#include <memory>
#include <string>
#include <vector>

#include "language/cmds/commandwindows.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/commandform.h"

namespace {

using Waiter = CommandWaiter;

int32_t MessageBoxClosed(Cwindow*, int32_t result, void* extra) {
  // Takes ownership of the waiter, which is freed on return after it has been told.
  std::unique_ptr<Waiter> waiter(static_cast<Waiter*>(extra));
  if (waiter) waiter->Tell(result);
  return 1;
}

int32_t ShowMessageBoxFor(const char16_t* text, int32_t withCancel, CommandWindowClosed closed, void* data) {
  auto waiter = std::make_unique<Waiter>();
  waiter->closed = closed;
  waiter->data = data;
  CMessageBox* box = ShowMessageTextCallback(text, MessageBoxClosed, withCancel);
  // With no box the waiter is freed here and "closed" is not called. The 0 tells the caller that
  // no answer will come.
  if (!box) return 0;
  box->ownedBuffer = waiter.release();
  return 1;
}

// The chooser's texts and description live until the next chooser replaces them, since the
// chooser still reads them while it closes.
struct ChooserRecord {
  std::u16string title;
  std::vector<std::u16string> items;
  TChooseItem description;
  // One entry serves all rows: ChooserEntry returns it for each valid index, and ChooserItemText
  // then supplies the text by index.
  TChooseItem entry;
  Waiter waiter;
};
std::unique_ptr<ChooserRecord> g_chooser;

const char16_t* ChooserTitle(CChoose2*, int32_t, int32_t) { return g_chooser ? g_chooser->title.c_str() : nullptr; }

const char16_t* ChooserItemText(CChoose2*, int32_t index, int32_t) {
  if (!g_chooser || index < 0 || size_t(index) >= g_chooser->items.size()) return nullptr;
  return g_chooser->items[size_t(index)].c_str();
}

TChooseItem* ChooserEntry(CChoose2*, int32_t index) {
  if (!g_chooser || index < 0 || size_t(index) >= g_chooser->items.size()) return nullptr;
  return &g_chooser->entry;
}

int32_t ChooserOwner(CChoose2* chooser, int32_t code, intptr_t) {
  auto* record = static_cast<ChooserRecord*>(ChooserData(chooser));
  if (!record) return code;
  if (code == CHOOSE_PICK) {
    // A pick without a selected row is ignored and the chooser stays open.
    if (chooser->Selection() < 0) return 0;
    // The pick must be told before closing. Choosing row 2 tells 2, and the -1 sent by
    // CHOOSE_CLOSING is then dropped. In the other order the command would see a cancel.
    record->waiter.Tell(chooser->Selection());
    CloseChoosers(chooser);
    return 0;
  }
  if (code == CHOOSE_CLOSING) record->waiter.Tell(-1);
  return code;
}

int32_t ShowChooserFor(const char16_t* title, const char16_t* const* items, int32_t count, int32_t initial,
                       CommandWindowClosed closed, void* data) {
  if (!gDesktop) return 0;
  auto record = std::make_unique<ChooserRecord>();
  record->title = title ? title : u"";
  // A null item becomes an empty text instead of being skipped, so row numbers still match the
  // caller's array.
  for (int32_t i = 0; i < count; ++i) record->items.emplace_back(items[i] ? items[i] : u"");
  record->entry.item = ITEM_TEXT;
  record->entry.entryText = ChooserItemText;
  record->description.item = ITEM_LIST | ITEM_HAS_TITLE;
  record->description.getEntry = ChooserEntry;
  record->description.count = uint32_t(count);
  record->description.text = ChooserTitle;
  record->waiter.closed = closed;
  record->waiter.data = data;
  // Destroys the previous chooser's record. The new one must be in place before the popup is
  // created, because the text callbacks read g_chooser.
  g_chooser = std::move(record);
  ChooserRecord* open = g_chooser.get();
  CChoose2Centered::CreatePopup(gDesktop, &open->description, ChooserOwner, initial, open, 0);
  return 1;
}

void WindowPointToScreen(Cwindow* window, int32_t* x, int32_t* y) {
  if (window) window->WindowToScreen(x, y);
}

}  // namespace

void InstallCommandWindows() {
  CommandWindowServices s;
  s.showMessageBox = ShowMessageBoxFor;
  s.showChooser = ShowChooserFor;
  s.windowToScreen = WindowPointToScreen;
  s.measureText = MeasureDialogText;
  s.showForm = ShowCommandForm;
  InstallCommandWindowServices(s);
}
