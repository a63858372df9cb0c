/*
 * Shows CAS variable names in a two-level menu, groups first and their names below, and types the
 * picked name into a window. The caller's data travels as the chooser's data pointer, and the
 * callbacks read it from there. GroupRecord stores the group's index in reserved1 of the record,
 * and the submenu's callbacks find their group by it.
 */
#include "ui/menus/casvarsmenu.h"

#include "core/calcstate.h"
#include "core/eventloop/windowevent.h"
#include "core/stringutil.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/menus/menurecords.h"

namespace {

constexpr uint32_t CAS_VARS_TEXT = 212;

const CasVarsData* DataOf(const CChoose2* c) { return static_cast<const CasVarsData*>(ChooserData(c)); }

// The group a submenu lists (reserved1), or null at the top.
const CasNameGroup* GroupOf(const CChoose2* c) {
  const CasVarsData* d = DataOf(c);
  if (!d || !c->description || c->level == 0) return nullptr;
  const int32_t g = int32_t(c->description->reserved1);
  return g >= 0 && g < d->groupCount ? &d->groups[g] : nullptr;
}

const char16_t* NameText(CChoose2* c, int32_t index, int32_t) {
  const CasNameGroup* g = GroupOf(c);
  return g && index >= 0 && uint32_t(index) < g->count ? g->names[index] : nullptr;
}

// The name lookup doubles as the range check, so an index past the group's end gives no record.
TChooseItem* NameRecord(CChoose2* c, int32_t index) {
  return NameText(c, index, index) ? SharedTextEntry(NameText) : nullptr;
}

// Takes the group from the record passed in, not from the chooser, which may still be at the top
// level where GroupOf answers null.
int32_t NameCount(CChoose2* c, const TChooseItem* d) {
  const CasVarsData* data = DataOf(c);
  const int32_t g = d ? int32_t(d->reserved1) : -1;
  return data && g >= 0 && g < data->groupCount ? int32_t(data->groups[g].count) : 0;
}

const char16_t* GroupTitle(CChoose2* c, int32_t index, int32_t) {
  const CasVarsData* d = DataOf(c);
  if (!d) return nullptr;
  // In the group's own submenu the index is one of its rows: the record names the group.
  const int32_t g = c && c->level > 0 && c->description ? int32_t(c->description->reserved1) : index;
  return g >= 0 && g < d->groupCount ? d->groups[g].title : nullptr;
}

TChooseItem* GroupRecord(CChoose2* c, int32_t index) {
  const CasVarsData* d = DataOf(c);
  if (!gCalcState || !d || index < 0 || index >= d->groupCount) return nullptr;
  // The core's one shared record is refilled on each call, so its contents last only until the
  // next entry is asked for.
  TChooseItem& r = gCalcState->menuItem;
  r.InitList();
  r.text = GroupTitle;
  r.reserved1 = uint32_t(index);
  r.getEntry = NameRecord;
  r.getCount = NameCount;
  return &r;
}

int32_t GroupCount(CChoose2* c, const TChooseItem*) {
  const CasVarsData* d = DataOf(c);
  return d ? d->groupCount : 0;
}

int32_t CasVarsOwner(CChoose2* c, int32_t code, intptr_t) {
  // Group rows at the top level keep their code, so the chooser handles them itself. On a name,
  // right acts like a pick.
  if ((code != CHOOSE_PICK && code != CHOOSE_RIGHT) || !c || c->level == 0) return code;
  const char16_t* name = NameText(c, c->Selection(), c->Selection());
  if (!name) return code;
  // The text is prepared while the chooser is still open, and c is not used after CloseChoosers.
  WindowEvent e = MakeTextEvent(CasVarPickText(name));
  Cwindow* target = CloseChoosers(c);
  if (target) target->OnText(&e);
  return 0;
}

const TChooseItem CAS_VARS_MENU = TitledList(CAS_VARS_TEXT, ITEM_HELP_FROM_OWNER, GroupRecord, GroupCount);

}  // namespace

// The result lies in the core's text buffer and lasts until that buffer is next written. A null
// name gives an empty text, and only a missing core gives null.
const char16_t* CasVarPickText(const char16_t* name) {
  if (!gCalcState) return nullptr;
  WideCopyN(gCalcState->textBuffer, name ? name : u"", CORE_TEXT_BUFFER_UNITS);
  return gCalcState->textBuffer;
}

CChoose2* OpenCasVarsMenu(const CasVarsData* data, int32_t softKey, int32_t selection) {
  if (!gDesktop || !gCalcState || !data) return nullptr;
  // Only the pointer is handed over, so data must stay valid while the menu is open. The cast is
  // for the parameter's type; the callbacks here read it as const.
  return CChoose2MenuSelection::Create(gDesktop, &CAS_VARS_MENU, CasVarsOwner, softKey, selection,
                                       const_cast<CasVarsData*>(data), CH_BAR_STYLE);
}
