/*
 * Shows the results of the checked analyses six rows at a time, on three pages that soft keys
 * switch between. Row contents and labels are looked up from the view's current page, so a page
 * change gives the same six rows new meanings. A key press finds its page by the key's address and
 * passes it to ShowPage on the open view, and the key labels read the same page to mark the one
 * shown. The constructor pushes the page keys and the destructor pops them, so the two must stay
 * paired.
 */
#include "apps/stats/statistics2var/stat2varstatsview.h"

#include <new>

#include "apps/stats/statistics/statanalyses.h"
#include "apps/stats/statistics2var/stat2var.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"

namespace Statistics2Var {

// The first index is a StatsPage value, so the lines must stay in the order pair, X, Y. Page 1,
// row 3 gives RESULT_SX.
const int32_t PAGE_RESULTS[3][PAGE_ROWS] = {
    {RESULT_N, RESULT_CORR, RESULT_COEF_DET, RESULT_SCOV, RESULT_SIGMA_COV, RESULT_SUM_XY},
    {RESULT_MEAN_X, RESULT_SUM_X, RESULT_SUM_X2, RESULT_SX, RESULT_SIGMA_X, RESULT_SERR_X},
    {RESULT_MEAN_Y, RESULT_SUM_Y, RESULT_SUM_Y2, RESULT_SY, RESULT_SIGMA_Y, RESULT_SERR_Y},
};

namespace {

// Labels and descriptions by result index.
const char16_t* const LABELS[PUBLISHED_RESULTS] = {
    u"x\u0304", u"sX", u"\u03C3X", u"serrX", u"\u03A3X", u"\u03A3X\u00B2", u"y\u0304", u"sY", u"\u03C3Y",
    u"serrY", u"\u03A3Y", u"\u03A3Y\u00B2", u"\u03A3XY", u"sCOV", u"\u03C3COV", u"r", u"R\u00B2", u"n"};
// Entry k must describe the same result as LABELS[k], since LabelOfRow reads either table with one
// index.
const char16_t* const DESCRIPTIONS[PUBLISHED_RESULTS] = {
    u"Mean of X", u"Sample standard deviation of X", u"Population standard deviation of X",
    u"Standard error of sample X", u"Sum of X", u"Sum of X\u00B2", u"Mean of Y", u"Sample standard deviation of Y",
    u"Population standard deviation of Y", u"Standard error of sample Y", u"Sum of Y", u"Sum of Y\u00B2",
    u"Sum of X*Y", u"Sample covariance", u"Population covariance", u"Correlation", u"Coefficient of determination",
    u"Number of items"};

// Null when no results view is open or when the open one is of another class, so callers test it.
CStat2VarStatsView* View() { return dynamic_cast<CStat2VarStatsView*>(statistics::OpenedStatResultsView()); }

// Declared ahead because the keys need these handlers, and the handlers find their page by
// searching the keys.
const char16_t* KeyLabel(const SoftKey* key);
void KeyAction(const SoftKey* key, int32_t);

// The keys' order on the bar: "X", "Y", "Stats".
constexpr int32_t KEY_PAGES[3] = {PAGE_X, PAGE_Y, PAGE_PAIR};

SoftKey PageKey() {
  SoftKey k;
  k.label = KeyLabel;
  k.action = KeyAction;
  return k;
}
const SoftKey PAGE_KEYS[3] = {PageKey(), PageKey(), PageKey()};

// The keys share their handlers and differ only by address, so a copy of a key would not be
// recognised and would count as the pair page. &PAGE_KEYS[1] gives PAGE_Y.
int32_t PageOfKey(const SoftKey* key) {
  for (int32_t k = 0; k < 3; ++k)
    if (key == &PAGE_KEYS[k]) return KEY_PAGES[k];
  return PAGE_PAIR;
}

const char16_t* KeyLabel(const SoftKey* key) { return PageKeyLabel(PageOfKey(key)); }

void KeyAction(const SoftKey* key, int32_t) {
  if (CStat2VarStatsView* view = View()) view->ShowPage(PageOfKey(key));
}

SoftKeySet PageKeySet() {
  SoftKeySet set;
  for (int32_t k = 0; k < 3; ++k) set.keys[k] = &PAGE_KEYS[k];
  return set;
}

// A failed allocation gives null instead of an exception.
statistics::CStatResultsView* Make(const BitmapTemplate& placement, NumSetup* setup, uint32_t mask) {
  return new (std::nothrow) CStat2VarStatsView(placement, setup, mask);
}

}  // namespace

const char16_t* PageKeyLabel(int32_t page) {
  CStat2VarStatsView* view = View();
  const bool shown = view && view->page == page;
  switch (page) {
    case PAGE_X: return shown ? u"X\u2022" : u"X";
    case PAGE_Y: return shown ? u"Y\u2022" : u"Y";
    default: return shown ? u"Stats\u2022" : u"Stats";
  }
}

CStat2VarStatsView::CStat2VarStatsView(const BitmapTemplate& placement, NumSetup* setup, uint32_t mask)
    : CStatResultsView(placement, setup, mask, &ANALYSIS_APP) {
  // Static because the menu bar is given the set's address, which must outlive this constructor.
  static const SoftKeySet keys = PageKeySet();
  PushSoftKeys(&keys);
}

CStat2VarStatsView::~CStat2VarStatsView() {
  if (Cmenu* bar = MenuBar()) bar->PopKeySet(1);
}

// A row outside 0 to 5 gives -1, which LabelOfRow turns into an empty text.
int32_t CStat2VarStatsView::ResultOfRow(int32_t row) const {
  return row >= 0 && row < PAGE_ROWS ? PAGE_RESULTS[page][row] : -1;
}

const char16_t* CStat2VarStatsView::LabelOfRow(int32_t row, bool longLabel) const {
  const int32_t result = ResultOfRow(row);
  if (result < 0) return u"";
  return longLabel ? DESCRIPTIONS[result] : LABELS[result];
}

// An unknown page number falls back to the pair page, which keeps the index into PAGE_RESULTS in
// range. The bar is redrawn along with the view because the bullet moves to another key.
void CStat2VarStatsView::ShowPage(int32_t shown) {
  page = shown >= PAGE_PAIR && shown <= PAGE_Y ? shown : PAGE_PAIR;
  firstVisibleRow = 0;
  selectedRow = 0;
  if (columnDescription) columnDescription->ownCount = PAGE_ROWS;
  SyncPaintState();
  flags |= WINDOW_REDRAW;
  if (Cmenu* bar = MenuBar()) bar->flags |= WINDOW_REDRAW;
}

CStat2VarStatsView* OpenStat2VarStatsView() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  if (!app || app->header.appIndex != APP_INDEX) return nullptr;
  // The cast relies on Make, which builds this class.
  return static_cast<CStat2VarStatsView*>(statistics::OpenStatResultsView(Make, PAGE_ROWS));
}

void CloseStat2VarStatsView() { statistics::CloseStatResultsView(); }

}  // namespace Statistics2Var
