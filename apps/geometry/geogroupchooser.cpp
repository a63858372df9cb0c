/*
 * Runs a two-level chooser from one file-wide record, g. Opening it stores the groups and
 * callbacks there; the first level then asks for one row per group, and the group index stamped on
 * that row lets the second level find its entries. Owner passes picks on to the callback and
 * clears g when the chooser closes.
 */
#include "apps/geometry/geogroupchooser.h"

#include "core/calcstate.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/menus/menurecords.h"

namespace geometry {

namespace {

struct OpenChooser {
  CChoose2* chooser = nullptr;
  uint32_t title = 0;
  std::vector<GeoChooserGroup> groups;
  GeoGroupPick pick = nullptr;
  GeoGroupClosed closed = nullptr;
};
OpenChooser g;

const GeoChooserGroup* GroupOf(const CChoose2* c) {
  if (!c || !c->description || c->level == 0) return nullptr;
  const uint32_t i = c->description->reserved1;
  return i < g.groups.size() ? &g.groups[i] : nullptr;
}

const char16_t* EntryText(CChoose2* c, int32_t index, int32_t) {
  const GeoChooserGroup* group = GroupOf(c);
  return group && index >= 0 && size_t(index) < group->rows.size() ? group->rows[size_t(index)].c_str() : nullptr;
}

TChooseItem* EntryRecord(CChoose2* c, int32_t index) { return EntryText(c, index, index) ? SharedTextEntry(EntryText) : nullptr; }

// A null row gives index 0xFFFFFFFF, which fails the bound and counts as no entries.
int32_t EntryCount(CChoose2*, const TChooseItem* d) {
  const uint32_t i = d ? d->reserved1 : uint32_t(-1);
  return i < g.groups.size() ? int32_t(g.groups[i].rows.size()) : 0;
}

TChooseItem* GroupRecord(CChoose2*, int32_t index) {
  if (!gCalcState || index < 0 || size_t(index) >= g.groups.size()) return nullptr;
  // The record is shared in gCalcState, so the next call overwrites it.
  TChooseItem& r = gCalcState->menuItem;
  r.InitList();
  SetItemTextAndHelp(&r, g.groups[size_t(index)].caption, 0);
  r.reserved1 = uint32_t(index);
  r.getEntry = EntryRecord;
  r.getCount = EntryCount;
  return &r;
}

int32_t GroupCount(CChoose2*, const TChooseItem*) { return int32_t(g.groups.size()); }

TChooseItem g_menu;

void Forget() {
  // Copied out and g reset first, so that a chooser opened from within closed is not wiped
  // afterwards.
  GeoGroupClosed closed = g.closed;
  g = OpenChooser();
  if (closed) closed();
}

int32_t Owner(CChoose2* c, int32_t code, intptr_t) {
  if (code == CHOOSE_CLOSING) {
    if (c == g.chooser) Forget();
    return code;
  }
  if ((code != CHOOSE_PICK && code != CHOOSE_RIGHT) || !c || c->level == 0) return code;
  const GeoChooserGroup* group = GroupOf(c);
  const int32_t entry = c->Selection();
  if (!group || entry < 0 || size_t(entry) >= group->rows.size() || !g.pick) return code;
  // The callback may close the chooser, which forgets the groups: it works on a copy.
  const GeoChooserGroup chosen = *group;
  g.pick(c, chosen, entry);
  return 0;
}

}  // namespace

CChoose2* GeoOpenGroupChooser(uint32_t title, std::vector<GeoChooserGroup> groups, int32_t softKey, GeoGroupPick pick,
                              GeoGroupClosed closed) {
  if (!gDesktop || !gCalcState || groups.empty()) return nullptr;
  // Must come before g is filled: the old chooser's closing message leads to Forget, which would
  // erase the new groups.
  if (g.chooser) CloseChoosers(g.chooser);
  g.title = title;
  g.groups = std::move(groups);
  g.pick = pick;
  g.closed = closed;
  g_menu = TitledList(title, 0, GroupRecord, GroupCount);
  g.chooser = CChoose2MenuSelection::Create(gDesktop, &g_menu, Owner, softKey, 0, nullptr, CH_BAR_STYLE);
  // A failed creation still runs closed.
  if (!g.chooser) Forget();
  return g.chooser;
}

const std::vector<GeoChooserGroup>& GeoOpenChooserGroups() { return g.groups; }
uint32_t GeoOpenChooserTitle() { return g.title; }

}  // namespace geometry
