// Values typed into a numeric view: the shared entry line lent to the view on its independent
// column, accepted into the own table or as Start, refused with the line kept open.
#include <algorithm>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "ui/display/desktop.h"
#include "ui/forms/formservices.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/numview.h"
#include "ui/services/uilinks.h"
#include "ui/windows/windowgone.h"

namespace {

constexpr uint8_t KEY_ENTER = 30, KEY_ON_CANCEL = 46, KEY_ESC = 4;
constexpr uint32_t TEXT_ERROR_INVALID_INPUT = 647 + 24;

ABCNumView* EditedView() {
  const FormServices& forms = GetFormServices();
  return forms.fieldEditOwner ? dynamic_cast<ABCNumView*>(forms.fieldEditOwner()) : nullptr;
}

void EndEdit(ABCNumView* view, bool clear) {
  const FormServices& forms = GetFormServices();
  if (clear && forms.setEntryText) forms.setEntryText(u"");
  if (forms.endFieldEdit) forms.endFieldEdit(view);
  view->flags |= WINDOW_REDRAW;
}

// The entry as a real: no value for nothing, an error, or (with the message) what is not a real.
// The entry may take the view away (STARTAPP, a view change): then there is nothing to store into
// and nothing to say.
bool EntryReal(const WindowLink<ABCNumView>& view, BcdReal* out) {
  const FormServices& forms = GetFormServices();
  CalcValue* result = forms.evaluateEditLine ? forms.evaluateEditLine(0) : nullptr;
  if (!result) return false;
  bool ok = false;
  if (!view) {
    ValueDestroyIfUnused(result);
    return false;
  }
  if (!ValueIsError(result)) {
    ok = ObjectToBcd(result, out);
    if (!ok) ShowTextMessageBox(GetLangString(TEXT_ERROR_INVALID_INPUT));
  }
  ValueDestroyIfUnused(result);
  return ok;
}

}  // namespace

int32_t NumViewEntryKeyHook(Cwindow*, WindowEvent* event, int32_t phase) {
  if (phase != 1 || event->type != EVENT_KEY) return 0;
  WindowLink<ABCNumView> view = EditedView();
  if (!view) return 0;
  const uint8_t code = EventKeyCode(*event);
  const FormServices& forms = GetFormServices();
  if (code == KEY_ENTER) {
    BcdReal value{};
    if (!EntryReal(view, &value)) return 1;  // the line stays open with its text, or the view went
    EndEdit(view, false);
    if (view->IsOwnTable()) {
      view->StoreOwnValue(value);
    } else {
      view->SetStart(value);
    }
    return 1;
  }
  if (code == KEY_ON_CANCEL || (code == KEY_ESC && forms.entryTextEmpty && forms.entryTextEmpty())) {
    EndEdit(view, true);
    return 1;
  }
  if (IsDialogNavKey(event)) {
    FlashUiError();
    return 1;
  }
  return 0;
}

bool BeginNumViewEdit(ABCNumView* view, WindowEvent* first, bool withValue) {
  const FormServices& forms = GetFormServices();
  if (!view || view->selectedColumn > 0 || !forms.beginFieldEdit) return false;
  char16_t text[40] = {};
  if (withValue) {
    const int32_t row = view->firstVisibleRow + view->selectedRow;
    BcdReal x = NumEmptyValue();
    if (view->IsOwnTable()) {
      const int32_t perRow = std::max(view->ValuesPerRow(), 1);
      const int64_t index = int64_t(row) * perRow + std::clamp(view->selectedColumn + view->FixedColumnCount() - 1, 0, perRow - 1);
      if (row >= 0 && index < view->columnDescription->ownCount) {
        const PackedReal p = view->columnDescription->ownValues[index];
        if ((p.word >> 60) != PACKED_NIBBLE_UNDEFINED) x = LoadPackedReal(p);
      }
    } else {
      x = view->IndependentValueAt(row);
    }
    if (!IsNumEmptyValue(x)) FormatRealInFormat(&x, text, 40, 0, 0);
  }
  WindowEvent textEvent = MakeTextEvent(text);
  WindowEvent* event = first ? first : &textEvent;
  const bool rpn = gCalcState && CalcState::IsRpnEntryActive(gCalcState);
  forms.beginFieldEdit(view, nullptr, NumViewEntryKeyHook, event, rpn ? 1 : 0, view->height / 3, 1, 0);
  view->flags |= WINDOW_REDRAW;
  return true;
}

int32_t ABCNumView::OnText(WindowEvent* event) {
  if (selectedColumn > 0) {
    FlashUiError();
    return 1;
  }
  return BeginNumViewEdit(this, event, false) ? 1 : Cwindow::OnText(event);
}

int32_t ABCNumView::BeginEdit(void* record) {
  return BeginNumViewEdit(this, static_cast<WindowEvent*>(record), false) ? 1 : 0;
}

bool ABCNumView::EditFromBottomLine(WindowEvent* event) {
  if (!BeginNumViewEdit(this, nullptr, true)) return false;
  const UiLinks& links = GetUiLinks();
  Cwindow* line = links.entryLine ? links.entryLine() : nullptr;
  return line && !line->IsHidden() && line->OnPointer(event, 0);
}
