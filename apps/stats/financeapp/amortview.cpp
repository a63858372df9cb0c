/*
 * Shows a loan's payments in groups, one table row per group, and computes a row when a cell first
 * asks for it. Opening loads the view settings from the app's state into one shared setup, hides
 * the form and gives the table the focus. Cell requests go through the row cache to the
 * amortisation routine. Deleting the view, by key or by the close function, stores the setup and
 * brings the form back.
 */
#include "apps/stats/financeapp/amortview.h"

#include <algorithm>

#include "apps/framework/viewhooks.h"
#include "apps/stats/financeapp/financeapp.h"
#include "core/programs/appinstance.h"
#include "numbers/finance.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/menubar/menubar.h"
#include "ui/windows/keycodes.h"

namespace financeapp {
namespace {

// Bounds the row cache, which is allocated in full when the view is built.
constexpr int32_t MAX_ROWS = 1 << 20;

CAmortView* g_view = nullptr;
NumSetup g_setup{};

void TvmAction(const SoftKey*, int32_t) { CloseAmortView(); }
const SoftKey KEY_TVM{nullptr, 0, {u'T', u'V', u'M'}, TvmAction, nullptr};
const SoftKeySet AMORT_KEYS{{nullptr, nullptr, nullptr, nullptr, &KEY_TVM, nullptr}, 0, nullptr};

}  // namespace

CAmortView::CAmortView(const BitmapTemplate& placement, NumSetup* setup, Cdialog* form)
    : ABCNumView(placement, setup, u"#", 0, NUMVIEW_INTEGER), form_(form) {
  CAppInstance* app = FinanceApp();
  const void* state = app ? CAppInstance::State(app) : nullptr;
  if (state) {
    groupSize_ = WholeCountOf(SlotValue(state, SLOT_GROUP));
    rowCount_ = std::min(GroupCount(SlotValue(state, SLOT_N), groupSize_), MAX_ROWS);
    places_ = AmortisationPlaces(app);
    if (void* w = CAppInstance::StateForWrite(app)) SetSlot(w, SLOT_PLACES, IntToBcdValue(places_));
  }
  rows_.resize(size_t(rowCount_));
  // With no rows the upper bound is still 1, so the range never ends before it starts.
  SetBounds(kBcdOne, IntToBcdValue(std::max(rowCount_, 1)));
  // The table always counts groups from the first.
  if (setup) {
    setup->type = NUM_TYPE_AUTOMATIC;
    setup->step = kBcdOne;
  }
  viewStart = kBcdOne;
  // A stored start is kept only if it is whole and within the bounds: with 20 rows, 7 stays, while
  // 25 or 2.5 falls back to 1.
  if (setup && BcdIsInteger(&setup->start) && !BcdLess(&setup->start, &kBcdOne) &&
      !BcdGreater(&setup->start, &upperBound))
    viewStart = setup->start;
  if (setup) setup->start = viewStart;
}

CAmortView::~CAmortView() {
  // Clearing the pointer here covers both ways of deletion, so a later close does not delete the
  // view twice.
  if (g_view == this) g_view = nullptr;
  if (CAppInstance* app = FinanceApp())
    if (void* state = CAppInstance::StateForWrite(app)) StoreNumSetup(state, AMORT_VIEW_WORD, g_setup);
  if (form_) {
    form_->Show();
    form_->flags |= WINDOW_REDRAW;
    form_->Event(FORM_EVENT_SOFT_KEYS, 0, 0);
    if (gDesktop) gDesktop->SetFocus(form_);
  }
  if (gDesktop) MarkWindowTreeForRedraw(gDesktop);
}

int32_t CAmortView::OnKey(WindowEvent* event) {
  const uint8_t code = event ? EventKeyCode(*event) : 0;
  if (code == KEY_ON || code == KEY_ESCAPE) {
    // No member may be touched after this, hence the immediate return.
    delete this;
    return 1;
  }
  return ABCNumView::OnKey(event);
}

const char16_t* CAmortView::DataColumnHeader(int32_t column) {
  static constexpr const char16_t* HEADERS[3] = {u"Principal", u"Interest", u"Balance"};
  return column >= 0 && column < 3 ? HEADERS[column] : u"";
}

const AmortRow& CAmortView::Row(int32_t k) {
  static const AmortRow NONE{NumEmptyValue(), NumEmptyValue(), NumEmptyValue(), TVM_INVALID_N};
  if (k < 0 || k >= rowCount_) return NONE;
  AmortRow& row = rows_[size_t(k)];
  // A failed status is cached too, so a failing row is not computed again. The reference stays
  // valid while the view lives, since rows_ is sized only in the constructor.
  if (row.status >= 0) return row;
  CAppInstance* app = FinanceApp();
  const void* state = app ? CAppInstance::State(app) : nullptr;
  if (!state) return NONE;
  const TvmProblem p = ProblemOf(state);
  // A copy of the loan: the routine leaves the balance after the row in it.
  BcdReal balance = p.values[UNKNOWN_PV];
  // Payments count from 1: with groups of 12, row 2 starts at payment 25.
  const BcdReal start = IntToBcdValue(k * groupSize_ + 1), count = IntToBcdValue(groupSize_);
  const BcdReal& beg = BeginningFlag(p.timing);
  row.status = AmortizeRange(&start, &count, &p.values[UNKNOWN_N], &p.values[UNKNOWN_IYR], &balance,
                             &p.values[UNKNOWN_PMT], &p.ppyr, &p.cpyr, &beg, places_, &row.principal, &row.interest);
  row.balance = balance;
  // These slots keep the last row computed, not the last one shown, because a cached row returns
  // earlier.
  if (row.status < 2)
    if (void* w = CAppInstance::StateForWrite(app)) {
      SetSlot(w, SLOT_PRINCIPAL, row.principal);
      SetSlot(w, SLOT_INTEREST, row.interest);
    }
  return row;
}

int32_t CAmortView::CellValue(BcdReal* out, int32_t column, const BcdReal* first, NumEvalContext*) {
  *out = NumEmptyValue();
  if (!first || !BcdIsFinite(first) || column < 0 || column > 2) return 1;
  // The table's argument counts from 1 and rows from 0; an argument past the last row gets the
  // placeholder row.
  const AmortRow& row = Row(BcdToIntSaturating(first) - 1);
  if (row.status >= 2) return 1;
  *out = column == 0 ? row.principal : column == 1 ? row.interest : row.balance;
  return 0;
}

CAmortView* OpenAmortView(Cdialog* form) {
  CAppInstance* app = FinanceApp();
  const void* state = app ? CAppInstance::State(app) : nullptr;
  if (!state || !gDesktop) return nullptr;
  // Closing comes before loading: the old view's destructor saves the shared setup, which loading
  // first would have overwritten.
  CloseAmortView();
  LoadNumSetup(state, AMORT_VIEW_WORD, &g_setup);
  static Cbitmap* parent = nullptr;
  parent = gDesktop;
  BitmapTemplate placement{&parent, 0, 0, gDesktop->width, FORM_HEIGHT};
  auto* view = new CAmortView(placement, &g_setup, form);
  g_view = view;
  if (form) form->Hide();
  view->Raise();
  view->flags |= WINDOW_REDRAW;
  SetSoftKeys(&AMORT_KEYS);
  gDesktop->SetFocus(view);
  return view;
}

void CloseAmortView() { delete g_view; }

CAmortView* OpenedAmortView() { return g_view; }

}  // namespace financeapp
