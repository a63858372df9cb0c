// The four most recent entry texts, slots 1 (newest) to 4 of the core's text slots.
#include "core/calcstate.h"
#include "core/entry/entrylinks.h"
#include "core/memory.h"
#include "core/stringutil.h"

void CalcState::PushRecentText(CalcState* core) {
  MemFree(core->textSlots[CORE_TEXT_SLOTS - 1]);
  for (int i = CORE_TEXT_SLOTS - 1; i > 1; --i) core->textSlots[i] = core->textSlots[i - 1];
  const char16_t* text = GetEntryLinks().text ? GetEntryLinks().text() : nullptr;
  core->textSlots[1] = WideDup(text ? text : u"");
}
