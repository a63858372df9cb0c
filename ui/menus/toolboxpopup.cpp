/*
 * Runs a pop-up whose rows come from two sources: a few fixed rows first, then the items of the
 * window that owns it. FileMenuFixedCount is the border between them, so counting, building and
 * picking a row all compare the index with it and subtract it for the owner's items. The owner
 * travels as the chooser's data. Services outside the window system are reached through g_links,
 * whose pointers are tested for null before use.
 */
#include "ui/menus/toolboxpopup.h"

#include "core/calcstate.h"
#include "core/langtext.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/forms/popups.h"
#include "ui/messagebox/keyprompt.h"
#include "ui/services/textservices.h"
#include "ui/services/uilinks.h"

namespace {

constexpr uint32_t TEXT_GET_FROM_HOME = 1745, TEXT_GET_FROM_CAS = 1746, TEXT_MESSAGES = 1747;
constexpr int32_t KEY_TOOLBOX = 13;

ToolboxPopupLinks g_links;

Cwindow* OwnerOf(CChoose2* c) { return static_cast<Cwindow*>(ChooserData(c)); }

int32_t OwnerItemCount(Cwindow* owner) {
  return owner && owner->toolboxItems ? ChooserItemCount(owner->toolboxItems, nullptr) : 0;
}

const char16_t* ExamNameText(CChoose2*, int32_t, int32_t) { return g_links.examName ? g_links.examName() : nullptr; }

// With 4 fixed rows, index 6 is the owner's item 2. Fixed rows are built in the shared menuItem,
// so the result holds until the next row is built there.
TChooseItem* ToolboxEntry(CChoose2* c, int32_t index) {
  if (!gCalcState || index < 0) return nullptr;
  const int32_t fixed = FileMenuFixedCount();
  Cwindow* owner = OwnerOf(c);
  if (index >= fixed) {
    if (!owner || !owner->toolboxItems) return nullptr;
    return const_cast<TChooseItem*>(ChooserGetItem(owner->toolboxItems, c, index - fixed));
  }
  // Covers rows 0 to 2; row 3 gets its text from a callback, so a further fixed row would need its
  // own text here.
  static const uint32_t TEXTS[] = {TEXT_GET_FROM_HOME, TEXT_GET_FROM_CAS, TEXT_MESSAGES};
  TChooseItem& r = gCalcState->menuItem;
  r.InitText();
  if (index == TOOLBOX_EXAM) r.entryText = ExamNameText;
  else r.item = (r.item & ~ITEM_TEXT_ID_MASK) | (TEXTS[index] << ITEM_TEXT_ID_SHIFT & ITEM_TEXT_ID_MASK);
  if (ToolboxEntryDisabled(owner, index)) r.item |= ITEM_DISABLED;
  return &r;
}

bool RpnHome() { return gCalcState && CalcState::IsRpnEntryActive(gCalcState); }

void RunFixedEntry(int32_t index) {
  switch (index) {
    case TOOLBOX_GET_FROM_HOME:
      CreateHomeList(gDesktop, HOME_LIST_MODE_HOME);
      break;
    case TOOLBOX_GET_FROM_CAS:
      CreateHomeList(gDesktop, HOME_LIST_MODE_CAS);
      break;
    case TOOLBOX_MESSAGES:
      OpenChat();
      break;
    case TOOLBOX_EXAM:
      if (g_links.openExamView) g_links.openExamView();
      break;
    default:
      break;
  }
}

int32_t ToolboxOwner(CChoose2* c, int32_t code, intptr_t argument) {
  if (!c) return code;
  if (code == CHOOSE_KEY) {
    const auto* event = reinterpret_cast<const WindowEvent*>(argument);
    // The toolbox key is answered with 0, as a handled pick is; other keys keep their code.
    return event && EventKeyCode(*event) == KEY_TOOLBOX ? 0 : code;
  }
  if (code != CHOOSE_PICK && code != CHOOSE_RIGHT) return code;
  const int32_t index = c->Selection(), fixed = FileMenuFixedCount();
  if (index < 0) return code;
  Cwindow* owner = OwnerOf(c);
  if (index >= fixed) {
    if (owner && owner->toolboxItemHandler) return owner->toolboxItemHandler(c, code, index - fixed);
    return code;
  }
  // The right key acts on the owner's items through their handler, but not on the fixed rows.
  if (code == CHOOSE_RIGHT) return code;
  // The selection was read above, while the chooser was still open; the pop-up goes before the new
  // list or window appears.
  CloseChoosers(c);
  RunFixedEntry(index);
  return 0;
}

const TChooseItem TOOLBOX_POPUP = [] {
  TChooseItem d;
  d.item = ITEM_LIST | (ITEM_HELP_FROM_OWNER << ITEM_HELP_SHIFT);
  d.getEntry = ToolboxEntry;
  d.getCount = ChooserCountWithExtra;
  return d;
}();

}  // namespace

const ToolboxPopupLinks& GetToolboxPopupLinks() { return g_links; }
void InstallToolboxPopupLinks(const ToolboxPopupLinks& links) { g_links = links; }

int32_t ChooserCountWithExtra(CChoose2* c, const TChooseItem*) { return FileMenuFixedCount() + OwnerItemCount(OwnerOf(c)); }

int32_t TemplateMenuChoice(CChoose2* c, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK || !c) return code;
  const int32_t index = c->Selection();
  CloseChoosers(c);
  // The index equal to the fixed count is the owner's first item; picks of other rows just close
  // the menu.
  if (index == FileMenuFixedCount()) AskKeyForTemplate();
  return 0;
}

int32_t ToolboxEntryDisabled(const Cwindow* owner, int32_t index) {
  const bool ownerRefuses = owner && (owner->flags & TOOLBOX_OWNER_NO_GET);
  switch (index) {
    case TOOLBOX_GET_FROM_HOME: {
      if (ownerRefuses || !gCalcState) return 1;
      // An active RPN entry selects history 1, otherwise 0; an empty history disables the row.
      return CalcState::History(gCalcState, RpnHome() ? 1 : 0).Size() == 0 ? 1 : 0;
    }
    case TOOLBOX_GET_FROM_CAS:
      // A missing link counts as an empty CAS history.
      return ownerRefuses || !g_links.casHistoryEntries || g_links.casHistoryEntries() <= 0 ? 1 : 0;
    case TOOLBOX_MESSAGES:
      return gChatWindow ? 1 : 0;
    default:
      return 0;
  }
}

CChoose2* OpenToolboxPopup(Cwindow* owner, int32_t x, int32_t y) {
  if (!gDesktop || !gCalcState) return nullptr;
  return CChoose2Auto::CreatePopup(gDesktop, &TOOLBOX_POPUP, ToolboxOwner, x, y, owner, CH_BAR_STYLE);
}

int32_t ToolboxAnchor(Cwindow* owner, int32_t* x, int32_t* y) {
  // x and y stay untouched on 0, so defaults the caller put there survive.
  if (!owner || !owner->toolboxAnchorHook) return 0;
  owner->toolboxAnchorHook(owner, x, y);
  return 1;
}

Cwindow* OpenChat() {
  if (gChatWindow) return CreateChatWindow();  // refreshed
  uint8_t hidden = 0;
  if (gCalcState) CalcState::CloseAllPopups(gCalcState, &hidden);
  return CreateChatWindow();
}
