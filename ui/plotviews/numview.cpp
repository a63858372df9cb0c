// The numeric view's fields, its empty value, value list copy, evaluation context and layout.
#include "ui/plotviews/numview.h"

#include "core/memory.h"
#include "ui/fonts/fontengine.h"

// Exponent 1 tells an empty cell from other undefined values, such as a zero-filled one.
BcdReal NumEmptyValue() {
  BcdReal v{};
  v.kind = BCD_KIND_UNDEFINED;
  v.exponent = 1;
  return v;
}

bool IsNumEmptyValue(const BcdReal& value) {
  return value.kind == BCD_KIND_UNDEFINED && value.exponent == 1 && value.mantissa == 0;
}

void NumValueListClear(NumValueList* list) {
  MemFree(list->items);
  list->items = nullptr;
  list->count = 0;
}

// The old list goes first, so a failed allocation leaves it empty. A count of zero or a null
// source is a success that also leaves it empty.
int32_t NumValueListAssign(NumValueList* list, const PackedReal* values, int32_t count) {
  NumValueListClear(list);
  if (count <= 0 || !values) return 1;
  auto* items = static_cast<BcdReal*>(MemAlloc(sizeof(BcdReal) * size_t(count)));
  if (!items) return 0;
  for (int32_t i = 0; i < count; ++i) {
    // A stored empty entry (kind nibble 4) is the painter's empty value.
    items[i] = (values[i].word >> 60) == PACKED_NIBBLE_UNDEFINED ? NumEmptyValue() : LoadPackedReal(values[i]);
  }
  list->items = items;
  list->count = count;
  return 1;
}

// The context is destroyed only if Get has initialised it.
NumEvalContext::~NumEvalContext() {
  if (created_) CEvalContext::Destroy(&context_);
}

CEvalContext* NumEvalContext::Get() {
  if (!created_) {
    CEvalContext::Init(&context_);
    created_ = true;
  }
  return &context_;
}

// The source's kind and the setup's start are copied, so later changes to either do not reach
// these fields by themselves. Infinite bounds leave the range open until others are set.
ABCNumView::ABCNumView(const BitmapTemplate& placement, NumSetup* description, NumDataSource* dataSource,
                       uint32_t firstColumn, uint32_t viewFlags)
    : Cwindow(placement, 0), columnDescription(description), source(dataSource) {
  flags |= viewFlags | WINDOW_REDRAW;
  paintState.firstDataColumn = firstColumn;
  paintState.sourceKind = dataSource ? dataSource->kind : 0;
  if (description) viewStart = description->start;
  lowerBound = MakeBcdReal(BCD_KIND_MINUS_INFINITY, 0, 0);
  upperBound = MakeBcdReal(BCD_KIND_PLUS_INFINITY, 0, 0);
}

ABCNumView::~ABCNumView() {
  // A view that lent the entry line its font gives it the system's size back.
  if (flags & NUMVIEW_SHARED_FONT) SetEntryLineFont(0);
  // The list has no destructor of its own, so its heap items are freed here.
  NumValueListClear(&paintState.values);
}

// The large bit is tested first and wins when both are set.
uint32_t NumViewTextStyle(const ABCNumView* view) {
  if (view->flags & NUMVIEW_TEXT_LARGE) return 0x20000;
  if (view->flags & NUMVIEW_TEXT_MEDIUM) return 0x18000;
  return 0x10000;
}

// With a line height of 14, a title, an echo line, the normal header and a window height of 200,
// rows are 15 high and the body runs from 14 + 3 + 19 = 36 to 200 - 14 - 2 = 184. Without the echo
// line it ends at 199, and the short-header bit no longer takes a pixel off.
NumLayout NumViewLayout(ABCNumView* view) {
  int32_t line = StyleFontHeight(NumViewTextStyle(view));
  bool noEcho = view->flags & NUMVIEW_NO_ECHO_LINE;
  NumLayout layout;
  layout.rowHeight = line + 1;
  layout.bodyTop = line + ((view->flags & NUMVIEW_SHORT_HEADER) && !noEcho ? 2 : 3);
  layout.bodyTop += view->HasTitle() ? NUM_TITLE_HEIGHT - 1 : -1;
  layout.bodyBottom = noEcho ? view->height - 1 : view->height - line - 2;
  return layout;
}

void DrawFullWidthLine(Cwindow* window, int32_t y, uint16_t colour) { window->DrawHLine(0, window->width, y, colour); }
