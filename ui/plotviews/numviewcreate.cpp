/*
 * Builds the plain numeric view and swaps the automatic one in and out. A CNumView holds a list of
 * function columns, picks one of two soft-key sets from its source kind when constructed, and
 * answers the base class's requests for column headers, definitions and cell values from that
 * list. SetColumns must give the list a descriptor before a column can show anything.
 * CreateAutoNumView is separate: it works entirely through the callbacks in g_auto, so
 * InstallAutoNumViewServices has to run first.
 */
#include "ui/plotviews/numviewcreate.h"

#include <algorithm>
#include <new>

#include "core/langtext.h"
#include "language/interpreter/interpreter.h"
#include "ui/plotviews/curveevaluators.h"
#include "ui/display/desktop.h"
#include "ui/menubar/keyfaces.h"
#include "ui/menubar/menubar.h"

namespace {

constexpr uint32_t TEXT_EDIT = 13, TEXT_INSERT = 426, TEXT_SORT = 118, TEXT_SIZE = 308, TEXT_COLUMN = 2395,
                   TEXT_ZOOM = 239, TEXT_DEFINITION = 245, TEXT_DEFINITION_ON = 246;

const SoftKey EDIT_KEY{nullptr, TEXT_EDIT, {}, NumViewEditKey, nullptr};
const SoftKey INSERT_KEY{nullptr, TEXT_INSERT, {}, NumViewInsertKey, nullptr};
// The keys that open a menu carry DrawMenuKey as their last member; the keys that act at once
// leave it null.
const SoftKey SORT_KEY{nullptr, TEXT_SORT, {}, NumViewSortKey, DrawMenuKey};
const SoftKey SIZE_KEY{nullptr, TEXT_SIZE, {}, NumViewSizeKey, DrawMenuKey};
const SoftKey DEFINITION_KEY{DefinitionKeyLabel, TEXT_DEFINITION, {}, NumViewDefinitionKey, nullptr};
const SoftKey COLUMN_KEY{nullptr, TEXT_COLUMN, {}, NumViewColumnMenuKey, DrawMenuKey};
const SoftKey ZOOM_KEY{nullptr, TEXT_ZOOM, {}, NumViewZoomKey, DrawMenuKey};

const SoftKeySet VALUE_LIST_KEYS{{&EDIT_KEY, &INSERT_KEY, &SORT_KEY, &SIZE_KEY, &DEFINITION_KEY, &COLUMN_KEY}, 0, nullptr};
const SoftKeySet COMPUTED_KEYS{{&ZOOM_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &SIZE_KEY, &DEFINITION_KEY, &COLUMN_KEY},
                               0, nullptr};

AutoNumViewServices g_auto;

}  // namespace

const SoftKeySet& NumViewValueListKeys() { return VALUE_LIST_KEYS; }
const SoftKeySet& NumViewComputedKeys() { return COMPUTED_KEYS; }

CNumView::CNumView(const BitmapTemplate& placement, NumSetup* description, NumDataSource* source, uint32_t firstColumn,
                   uint32_t viewFlags)
    : ABCNumView(placement, description, source, firstColumn, viewFlags), dataSource(source) {
  SetSoftKeys(source && source->kind == NUM_SOURCE_VALUE_LIST ? &VALUE_LIST_KEYS : &COMPUTED_KEYS);
}

// The base class is constructed before ownSource exists, so the source pointer is set in the body,
// once ownSource.kind is known.
CNumView::CNumView(const BitmapTemplate& placement, NumSetup* setup, const char16_t* letterText, uint32_t descriptionId,
                   uint32_t options)
    : ABCNumView(placement, setup, letterText, descriptionId, options), dataSource(&ownSource) {
  ownSource.kind = setup && setup->type == NUM_TYPE_OWN ? NUM_SOURCE_VALUE_LIST : 0;
  source = &ownSource;
  SetSoftKeys(ownSource.kind == NUM_SOURCE_VALUE_LIST ? &VALUE_LIST_KEYS : &COMPUTED_KEYS);
}

CNumView* CNumView::Create(const BitmapTemplate& placement, NumSetup* setup, const char16_t* letterText,
                           uint32_t descriptionId, uint32_t options) {
  return new (std::nothrow) CNumView(placement, setup, letterText, descriptionId, options);
}

CNumView::~CNumView() { columns.Release(); }

// Entries are released while the list still carries the descriptor they were added under. Only
// bits 0 to 9 of the mask count: mask 0x5 adds functions 0 and 2.
void CNumView::SetColumns(const Grapher::PlotItemOperations* descriptor, uint32_t mask) {
  columns.Release();
  columns.operations = descriptor;
  for (int32_t n = 0; n < 10; ++n)
    if (mask & (1u << n)) columns.Add(n);
  ClampColumnToVisible();
  flags |= WINDOW_REDRAW;
}

// A shift by 32 or more would be undefined, hence the separate full mask; a negative n gives mask
// 0 and so no columns. For n = 3 the mask is 7.
void CNumView::SetColumnCount(int32_t n) { SetColumns(columns.operations, n >= 32 ? ~0u : (1u << std::max(n, 0)) - 1); }

int32_t CNumView::DataColumnCount() { return columns.count; }

const char16_t* CNumView::DataColumnHeader(int32_t column) {
  headerText[0] = 0;
  const char16_t* name = columns.EntryName(column);
  return name ? name : headerText;
}

const char16_t* CNumView::DataColumnEchoText(int32_t column) {
  if (!columns.operations || !columns.operations->text || column < 0 || column >= columns.count) return u"";
  // If PairShift() is 1, the second argument is the column's low bit, so columns 2 and 3 ask for
  // parts 0 and 1.
  const char16_t* text = columns.operations->text(columns.FunctionNumber(column), column & columns.PairShift());
  return text ? text : u"";
}

// Returns 0 when out holds a value and 1 when it is undefined. Out is set to the empty value
// first, so an early return never leaves it stale. The cellValue hook, when set, takes precedence
// over the stored definitions.
int32_t CNumView::CellValue(BcdReal* out, int32_t column, const BcdReal* first, NumEvalContext* context) {
  (void)context;
  *out = NumEmptyValue();
  if (cellValue && column >= 0 && column < columns.count) {
    cellValue(out, column, *first);
    return BcdIsUndefined(out) ? 1 : 0;
  }
  if (column < 0 || column >= columns.count || !columns.definitions[column]) return 1;
  // The definition reads the row's value through this variable, so it must be bound before the
  // evaluation.
  Grapher::BindIndependentVariable(letter, *first);
  EvalHolder holder{};
  EvaluateInNewContext(out, &columns.definitions[column], &holder);
  if (holder.initialised) CEvalContext::Destroy(&holder.context);
  return BcdIsUndefined(out) ? 1 : 0;
}

const char16_t* DefinitionKeyLabel(const SoftKey*) {
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  auto* view = dynamic_cast<ABCNumView*>(focus);
  // The focus may be on a child of the view, so its parent is tried as well.
  if (!view && focus) view = dynamic_cast<ABCNumView*>(focus->parent);
  bool definitions = view && (view->flags & NUMVIEW_COLUMN_ECHO);
  return GetLangString(definitions ? TEXT_DEFINITION_ON : TEXT_DEFINITION);
}

void InstallAutoNumViewServices(const AutoNumViewServices& services) { g_auto = services; }

void CreateAutoNumView(int32_t requested) {
  const AutoNumViewServices& s = g_auto;
  if (!s.currentView || !s.setCurrentView || !s.currentKind || !s.storeKind) return;
  int32_t kind = s.normaliseKind ? s.normaliseKind(requested) : requested;
  ABCNumView* old = s.currentView();
  // The kind alone is not enough: with no view in the slot, the same kind still creates one.
  if (old && s.currentKind() == kind) return;
  uint32_t selection = 0;
  uint8_t selectionByte = 0;
  if (old) {
    // These must be read before the old view is deleted. The mask covers 0x40000, so definition
    // mode carries over to the next view.
    selection = old->flags & AUTO_VIEW_SELECTION_MASK;
    if (s.selectionByte) selectionByte = s.selectionByte(old);
    // The slot is emptied first, so the app does not point at the view while it is being
    // destroyed.
    s.setCurrentView(nullptr);
    delete old;
  }
  s.storeKind(kind);
  ABCNumView* view = nullptr;
  // Each family spans 512 kinds: 1024 to 1535 give 2, and 2560 to 3071 give 5.
  switch (kind >> 9) {
    case 2:
      // Kinds 1024 to 1033 add 16 to their low four bits: 1030 passes 22, while 1040 passes 0.
      if (s.createBoundary) view = s.createBoundary((kind >= 1024 && kind <= 1033 ? 16 : 0) + (kind & 0xF));
      break;
    case 3:
      if (s.createIntercepts) view = s.createIntercepts();
      break;
    case 4:
      if (s.createIntersections) view = s.createIntersections();
      break;
    case 5:
      if (s.createExtrema) view = s.createExtrema(kind == AUTO_VIEW_EXTREMA_KIND ? AUTO_VIEW_EXACT_EXTREMA : 0);
      break;
    case 6:
      if (s.createInflections) view = s.createInflections();
      break;
    default:
      if (s.createOff) view = s.createOff();
      break;
  }
  if (view && old) {
    view->flags = (view->flags & ~AUTO_VIEW_SELECTION_MASK) | selection;
    if (s.setSelectionByte) s.setSelectionByte(view, selectionByte);
  }
  // View is null when its creator is not installed or returns null; the slot then stays empty and
  // a repeated request tries again.
  s.setCurrentView(view);
}
