#include "home/editlimits.h"

#include <string>

#include "core/memory.h"
#include "core/calcstate.h"
#include "home/commandline.h"
#include "ui/forms/dialog.h"

namespace {

int32_t LimitEditText(CCommandLine* line, size_t limit) {
  if (!line) return 0;
  char16_t* text = GetEditBuffer(line, 0);
  if (!text) return 0;
  const std::u16string whole(text);
  if (whole.size() < limit) return 0;
  if (whole.size() > limit) line->SetText(whole.substr(0, limit).c_str());
  return 1;
}

}  // namespace

int32_t LimitEditText32(CCommandLine* line) { return LimitEditText(line, 32); }
int32_t LimitEditText10(CCommandLine* line) { return LimitEditText(line, 10); }

int32_t SetupViewEvent(Cwindow* window) {
  (void)window;
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  auto* form = line ? dynamic_cast<Cdialog*>(line->Owner()) : nullptr;
  if (!form || !form->Valid()) return 0;
  form->ResetAllPages(FORM_EVENT_BUILT);
  form->flags |= WINDOW_REDRAW;
  return 1;
}
