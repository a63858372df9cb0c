/*
 * Lists the local variables of an evaluation context in a centred popup. The context travels as
 * the chooser's data, and the count and name callbacks read it back from there on each call, so
 * the list keeps no copy of its own.
 */
#include "ui/menus/debugvariables.h"

#include "core/calcstate.h"
#include "numbers/vars.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/menus/menurecords.h"

namespace {

CEvalContext* ContextOf(const CChoose2* c) { return static_cast<CEvalContext*>(ChooserData(c)); }

const char16_t* LocalName(CChoose2* c, int32_t index, int32_t) {
  const char16_t* name = nullptr;
  LocalSlotAt(ContextOf(c), index, &name);
  return name;
}

TChooseItem* LocalRecord(CChoose2* c, int32_t index) {
  // The name is fetched here only to learn whether the slot has one; the shared record carries the
  // callback, not the text.
  return LocalName(c, index, index) ? SharedTextEntry(LocalName) : nullptr;
}

int32_t LocalsCount(CChoose2* c, const TChooseItem*) { return LocalCount(ContextOf(c)); }

const TChooseItem DEBUG_VARIABLES = [] {
  TChooseItem d;
  d.item = MenuItemWord(ITEM_LIST, 0, ITEM_HELP_FROM_OWNER);
  d.getEntry = LocalRecord;
  d.getCount = LocalsCount;
  return d;
}();

}  // namespace

CChoose2* DebugVariablesChooser(CEvalContext* context, ChooserOwnerCallback owner) {
  if (!gDesktop || !context) return nullptr;
  return CChoose2Centered::CreatePopup(gDesktop, &DEBUG_VARIABLES, owner, 0, context, 0);
}
