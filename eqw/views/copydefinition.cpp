#include "eqw/views/copydefinition.h"

#include "eqw/views/equationlist.h"
#include "language/compiledform.h"
#include "language/parser/parser.h"
#include "numbers/errorobject.h"
#include "numbers/valuetree.h"
#include "ui/gfx/icons.h"
#include "ui/windows/window.h"

namespace {

constexpr int32_t WALK_DEPTH = 40;
constexpr int32_t NAME_UNITS = 64;

bool SameText(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// A call of the entry's own function stays as it is; everything else may be rewritten.
int32_t KeepOwnFunction(CalcValue* value, int32_t*, void* data) {
  if (ValueTypeOf(value) != VALUE_CALL) return 1;
  const CalcValue* name = AsCall(value)->name;
  if (!name || ValueTypeOf(name) != VALUE_NAME) return 1;
  return SameText(NameValueName(name), static_cast<const char16_t*>(data)) ? 0 : 1;
}

// The entry's own function: the label of the nearest name cell at or before cell, its digit in
// place, cut at "(" → false when there is none.
bool OwnFunctionName(const CEQList* list, int32_t entry, int32_t cell, char16_t* name) {
  for (int32_t c = cell; c >= 0; --c) {
    const EquationCellDesc* desc = list->CellDesc(c);
    if (!desc || desc->kind != EQ_CELL_LABEL) continue;
    list->LabelText(entry, c, name, NAME_UNITS);
    for (char16_t* at = name; *at; ++at)
      if (*at == u'(') *at = 0;
    return true;
  }
  return false;
}

}  // namespace

void CopyDefinitionWithRename() {
  CEQList* list = GetFocusedEquationList();
  if (!list) return;
  const int32_t entry = list->Entry(), cell = list->Cell();
  const EquationCellDesc* desc = list->CellDesc(cell);
  if (!desc || desc->kind != EQ_CELL_FORMULA) return FlashErrorIcon();
  if (list->Descriptor()->copyDefinition) return list->Descriptor()->copyDefinition(entry);
  const char16_t* text = list->FormulaText(entry, cell, EQ_TEXT_EDITING);
  CalcValue* parsed = ParseText(text ? text : u"", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  if (!parsed || ValueIsError(parsed)) {
    if (parsed) ValueDestroyIfUnused(parsed);
    return FlashErrorIcon();
  }
  char16_t name[NAME_UNITS];
  const bool named = OwnFunctionName(list, entry, cell, name);
  CalcValue* rewritten = ValueWalk(parsed, WALK_DEPTH, named ? KeepOwnFunction : nullptr, nullptr, 0, name);
  // A failed walk (no memory for a copy) stores nothing: an error is no definition.
  if (!rewritten || ValueIsError(rewritten)) {
    FlashErrorIcon();
  } else if (desc->store) {
    desc->store(entry, cell, rewritten);
  }
  if (rewritten && rewritten != parsed) ValueDestroyIfUnused(rewritten);
  ValueDestroyIfUnused(parsed);
  list->Layout();
  list->flags |= WINDOW_REDRAW;
}
