/*
 * Turns the stored loan or savings problem into a bar chart of its amortisation and lets the user
 * walk along the bars. Opening checks the state, then constructs the window, whose constructor
 * runs the whole computation: group size, bar width, scale, and then one AddBar callback per group
 * from the number engine. Painting works from those finished bars, and keys and taps just move the
 * selection and ask for a repaint. A later change of the state therefore shows when the plot is
 * opened again. One global pointer owns the window between opening and leaving.
 */
#include "apps/stats/financeapp/financeplot.h"

#include <algorithm>
#include <string>

#include "apps/framework/apprecord.h"
#include "apps/framework/viewhooks.h"
#include "apps/stats/financeapp/financeapp.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "language/errors.h"
#include "numbers/finance.h"
#include "numbers/integerfunctions.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/titlebar/titlestrip.h"
#include "ui/windows/keycodes.h"

namespace financeapp {
namespace {

constexpr uint32_t HELP_FINANCE = 391;
constexpr int32_t BAR_TOP = 21;  // below the title
constexpr int32_t MIN_BAR_WIDTH = 4;
constexpr uint8_t KEY_FIRST_BAR = 58, KEY_LAST_BAR = 59, KEY_FIRST_BAR_ALT = 109, KEY_LAST_BAR_ALT = 110;
constexpr uint32_t C_TEXT = 305, C_BACKGROUND = 307, C_HIGHLIGHT = 309, C_GRID = 311;
constexpr int32_t AMOUNT_UNITS = 50;
constexpr int32_t UNDERLINE_GAP = 2;

// Owns the open plot; null while there is none. The destructor clears it as well, so a window
// destroyed by another route leaves no dangling pointer here.
CFinancePlot* g_plot = nullptr;

const SoftKeySet PLOT_KEYS{};

int32_t TextSize() { return GetDefaultFontSize(); }

// A product of reals as whole pixels (truncated), within lo … hi.
int32_t Pixels(const BcdReal& a, const BcdReal& b, int32_t lo, int32_t hi) {
  BcdReal p;
  BcdMulRound(&a, &b, &p);
  // An infinite or undefined product cannot be converted to pixels, so plus infinity takes the
  // upper limit and the others the lower one.
  if (!BcdIsFinite(&p)) return BcdIsPlusInfinity(&p) ? hi : lo;
  return std::clamp(BcdToIntSaturating(&p), lo, hi);
}

struct BuildContext {
  CFinancePlot* plot;
};

// Engine callback for one group. It turns the amounts into pixel positions straight away, so
// plotHeight, loan and scale must be set before AmortiseGroups is called.
int AddBar(void* context, int32_t first, int32_t last, const BcdReal* balance, const BcdReal* principal,
           const BcdReal* interest) {
  CFinancePlot* plot = static_cast<BuildContext*>(context)->plot;
  FinanceBar bar;
  bar.first = first;
  bar.last = last;
  bar.interest = *interest;
  const int32_t h = plot->plotHeight;
  if (plot->loan) {
    // Loan bars all fill the full height: principal from the top, interest below it. With a height
    // of 180, PMT −100 and 12 payments a group, the scale is −0.15, and a principal of −600 takes
    // the upper 90 pixels.
    bar.amount = *principal;
    bar.top = 0;
    bar.upperEnd = Pixels(plot->scale, bar.amount, 0, h);
  } else {
    // The routine keeps balances in PV's sign; the scale is the future value's.
    BcdNegateCopy(balance, &bar.amount);
    // Savings bars grow from the bottom. A balance of half the future value in a height of 180
    // gives top 90, and the interest then extends down from there, at most to the base line.
    bar.top = h - Pixels(plot->scale, bar.amount, 0, h);
    bar.upperEnd = std::clamp(bar.top + Pixels(plot->scale, bar.interest, 0, h), bar.top, h);
  }
  plot->bars.push_back(bar);
  return 0;
}

// The message of a plot that cannot be shown; closing it goes back to the Numeric view.
int32_t MessageClosed(Cwindow*, int32_t, void*) {
  CAppInstance* app = FinanceApp();
  const AppViewEntry* row = gCalcState ? gCalcState->viewAction : nullptr;
  // The jump is made only while the plot is still the current view of this app, so closing a late
  // message does not pull the user out of another view.
  if (app && row && row->appIndex == int32_t(FINANCE_APP_INDEX) && row->viewIndex == APP_VIEW_PLOT)
    CalcState::RunAppAction(gCalcState, APP_VIEW_NUMERIC, nullptr);
  return 1;
}

void ShowPlotMessage(int status) {
  const char16_t* text = ErrorMessage(uint8_t(status));
  CMessageBox::ShowText(text ? text : u"", &IMAGE_ERROR_ICON, MessageClosed, 0);
}

std::u16string Whole(int32_t n) {
  std::u16string s;
  for (char c : std::to_string(n)) s.push_back(char16_t(c));
  return s;
}

std::u16string Number(const BcdReal& x) {
  char16_t text[AMOUNT_UNITS + 1] = {};
  FormatAppReal(text, &x, AMOUNT_UNITS, 0);
  return text;
}

}  // namespace

// The base class must have set width and height before Build runs, as both the bar width and the
// plot height are derived from them.
CFinancePlot::CFinancePlot()
    : Cwindow(gDesktop, 0, 0, gDesktop ? gDesktop->width : Grapher::PLOT_FULL_RECT.width,
              Grapher::PLOT_FULL_RECT.height) {
  backgroundColour = DesktopThemeColour(C_BACKGROUND);
  help = uintptr_t(2 * HELP_FINANCE + 1);
  buildStatus = Build();
  // Build can fail after it has set plotHeight and even after some bars were added. Both are put
  // back, so that Paint sees −1 and draws no partial plot.
  if (buildStatus) {
    plotHeight = -1;
    bars.clear();
  }
  flags |= WINDOW_REDRAW;
}

CFinancePlot::~CFinancePlot() {
  if (g_plot == this) g_plot = nullptr;
  if (gDesktop) MarkWindowTreeForRedraw(gDesktop);
}

// Computes everything Paint needs and returns 0 or the status of the failure. The order matters:
// group size and width first, then height, then scale, and the bars last.
int CFinancePlot::Build() {
  CAppInstance* app = FinanceApp();
  const void* state = app ? CAppInstance::State(app) : nullptr;
  if (!state) return TVM_INVALID_INPUT;
  const TvmProblem p = ProblemOf(state);
  const BcdReal& n = p.values[UNKNOWN_N];
  const BcdReal& pv = p.values[UNKNOWN_PV];
  const BcdReal& pmt = p.values[UNKNOWN_PMT];
  const BcdReal& beg = BeginningFlag(p.timing);

  // A year of payments a bar, more while the bars would be too narrow.
  const int32_t year = WholeCountOf(p.ppyr);
  groupSize = year;
  barWidth = width / std::max(GroupCount(n, groupSize), 1);
  // Widens the groups by whole years until a bar has 4 pixels. In a window 320 wide, N = 1200 with
  // P/YR 12 gives 100 groups of 3 pixels; groups of 24 give 50 bars of 6. The second condition
  // stops the growth before groupSize would overflow.
  while (barWidth < MIN_BAR_WIDTH && groupSize <= INT32_MAX - year) {
    groupSize += year;
    barWidth = width / std::max(GroupCount(n, groupSize), 1);
  }

  const int32_t line = GetLineHeight(TextSize());
  plotHeight = height - 2 * line - BAR_TOP;
  const BcdReal h = IntToBcdValue(plotHeight);
  // It counts as a loan when PV and PMT are both nonzero and of opposite sign, such as PV 10000
  // with PMT −200. PV −1000 with PMT −100, or either of them zero, is drawn as savings.
  loan = !BcdIsZero(&pv) && !BcdIsZero(&pmt) && !BcdSameSign(&pv, &pmt);
  if (loan) {
    BcdReal perPayment;
    const BcdReal g = IntToBcdValue(groupSize);
    BcdDivRound(&h, &pmt, &perPayment);
    // The scale is height ÷ PMT ÷ group size, so a group's full payments correspond to the full
    // bar height. PMT is nonzero here because loan requires it.
    BcdDivRound(&perPayment, &g, &scale);
  } else {
    BcdReal fv;
    const int status = TvmFutureValue(&n, &p.values[UNKNOWN_IYR], &pv, &pmt, &p.ppyr, &p.cpyr, &beg, &fv);
    // Statuses 0 and 1 both mean success; failures start at 2.
    if (status >= 2) return status;
    // Nothing saved and nothing paid in: no scale to draw by.
    if (BcdIsZero(&fv)) return TVM_NO_SOLUTION;
    BcdDivRound(&h, &fv, &scale);
  }
  BuildContext context{this};
  const int status = AmortiseGroups(groupSize, &n, &p.values[UNKNOWN_IYR], &pv, &pmt, &p.ppyr, &p.cpyr, &beg,
                                    AmortisationPlaces(app), AddBar, &context);
  // Status 1 is folded into 0, since the constructor and OpenFinancePlot treat a nonzero
  // buildStatus as failure.
  return status >= 2 ? status : 0;
}

int32_t CFinancePlot::GetHelpTopic() { return int32_t(HELP_FINANCE); }

void CFinancePlot::RefreshTitleArea() { RefreshStatusArea(this); }

void CFinancePlot::Paint() {
  if (!(flags & WINDOW_REDRAW)) return;
  flags &= ~WINDOW_REDRAW;
  const uint16_t background = DesktopThemeColour(C_BACKGROUND);
  DrawViewTitleBar(this, 0, 0, width, u"Amortization", nullptr, 1);
  DrawRect(0, TITLE_STRIP_HEIGHT, width, height - TITLE_STRIP_HEIGHT, background, background);
  // The text lines are emptied before the early return, so a plot that was not built shows its
  // title over a blank area and keeps no old amounts.
  lines[0].clear();
  lines[1].clear();
  if (plotHeight < 0) return;
  const uint16_t highlight = DesktopThemeColour(C_HIGHLIGHT), grid = DesktopThemeColour(C_GRID);
  for (int32_t i = 0; i < BarCount(); ++i) {
    const FinanceBar& bar = bars[size_t(i)];
    // One pixel of each bar's width is left blank as a gap: a width of 10 draws 9. A width of 1 or
    // less leaves nothing to draw.
    const int32_t x = i * barWidth, w = barWidth - 1;
    if (w <= 0) continue;
    if (bar.upperEnd > bar.top) DrawRect(x, BAR_TOP + bar.top, w, bar.upperEnd - bar.top, highlight, highlight);
    if (plotHeight > bar.upperEnd)
      DrawRect(x, BAR_TOP + bar.upperEnd, w, plotHeight - bar.upperEnd, grid, grid);
  }
  const int32_t underline = BAR_TOP + plotHeight;
  if (selected >= 0 && selected < BarCount())
    DrawHLine(selected * barWidth, selected * barWidth + barWidth - 2, underline, DesktopThemeColour(C_TEXT));
  if (bars.empty()) return;
  const FinanceBar& bar = bars[size_t(std::clamp(selected, 0, BarCount() - 1))];
  lines[0] = Whole(bar.first) + u"-" + Whole(bar.last) + u" Principal " + Number(bar.amount);
  lines[1] = u"Interest " + Number(bar.interest);
  const int32_t size = TextSize(), line = GetLineHeight(size);
  const uint32_t attributes = uint32_t(size) << TEXT_SIZE_SHIFT | uint32_t(TEXT_WIDTH_TO_EDGE) |
                              uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT | TEXT_BACKGROUND;
  const uint32_t colours = uint32_t(DesktopThemeColour(C_TEXT)) | uint32_t(background) << 16;
  // Below the underline and the pixel that parts it from the text.
  const int32_t textTop = underline + UNDERLINE_GAP;
  DrawText(this, lines[0].c_str(), 2, textTop, attributes, colours);
  DrawText(this, lines[1].c_str(), 2, textTop + line, attributes, colours);
}

// Callers pass an index that is already within the bars; choosing the current bar again costs no
// repaint.
void CFinancePlot::Select(int32_t index) {
  if (index == selected) return;
  selected = index;
  flags |= WINDOW_REDRAW;
}

int32_t CFinancePlot::OnKey(WindowEvent* event) {
  const uint8_t code = event ? EventKeyCode(*event) : 0;
  // Without bars this is −1, and the movement keys are then consumed without changing the
  // selection. Otherwise left and right stop at the ends and do not wrap.
  const int32_t last = BarCount() - 1;
  switch (code) {
    case KEY_RIGHT:
      if (last >= 0) Select(std::min(selected + 1, last));
      return 1;
    case KEY_LEFT:
      if (last >= 0) Select(std::max(selected - 1, 0));
      return 1;
    case KEY_LAST_BAR:
    case KEY_LAST_BAR_ALT:
      if (last >= 0) Select(last);
      return 1;
    case KEY_FIRST_BAR:
    case KEY_FIRST_BAR_ALT:
      if (last >= 0) Select(0);
      return 1;
    default:
      return Cwindow::OnKey(event);
  }
}

int32_t CFinancePlot::OnPointer(WindowEvent* event, int32_t grabbed) {
  if (event && event->type == EVENT_TAP && barWidth > 0) {
    const int32_t x = EventX(*event);
    // The sign is tested before dividing because integer division truncates towards zero: −3 / 10
    // is 0 and would pick the first bar. A tap to the right of the last bar leaves the selection
    // alone.
    if (x >= 0 && x / barWidth < BarCount()) Select(x / barWidth);
    return 1;
  }
  return Cwindow::OnPointer(event, grabbed);
}

// Asks for other things than the table's AmortisationCheck: N must be a whole number of at least 1
// here, while P/YR and C/YR need only be above zero.
int FinancePlotCheck(const void* state) {
  if (!state) return TVM_INVALID_INPUT;
  const BcdReal n = SlotValue(state, SLOT_N);
  if (!BcdIsFinite(&n) || !BcdIsInteger(&n) || BcdLess(&n, &kBcdOne)) return TVM_INVALID_N;
  const BcdReal iyr = SlotValue(state, SLOT_IYR), floor = IntToBcdValue(-99);
  BcdReal whole;
  BcdIntPart(&iyr, &whole);
  // The limit applies to the integer part of the rate: −99 still passes and −100 is refused.
  if (!BcdIsFinite(&iyr) || BcdLess(&whole, &floor)) return TVM_INVALID_RATE;
  const BcdReal ppyr = SlotValue(state, SLOT_PPYR), cpyr = SlotValue(state, SLOT_CPYR);
  if (!BcdGreater(&ppyr, &kBcdZero) || !BcdGreater(&cpyr, &kBcdZero)) return TVM_INVALID_PYR;
  return 0;
}

CFinancePlot* OpenedFinancePlot() { return g_plot; }

int32_t OpenFinancePlot(const AppViewEntry*) {
  CAppInstance* app = FinanceApp();
  if (!app || !gDesktop) return 0;
  // The previous plot goes first, so a failed check below leaves no old plot open.
  delete g_plot;
  g_plot = nullptr;
  SetSoftKeys(&PLOT_KEYS);
  const int check = FinancePlotCheck(CAppInstance::State(app));
  if (check) {
    ShowPlotMessage(check);
    return 0;
  }
  g_plot = new CFinancePlot();
  if (gCalcState) gCalcState->viewWindow = g_plot;
  g_plot->Raise();
  gDesktop->SetFocus(g_plot);
  // The window stays even when the build failed; the message comes after it has been raised and
  // focused, and closing the message leads to the Numeric view.
  if (g_plot->buildStatus) ShowPlotMessage(g_plot->buildStatus);
  return 1;
}

void LeaveFinancePlot(const AppViewEntry*) {
  // The calculator's view pointer is released before the window is deleted, and only if it still
  // refers to this plot.
  if (gCalcState && gCalcState->viewWindow == g_plot) gCalcState->viewWindow = nullptr;
  delete g_plot;
  g_plot = nullptr;
}

}  // namespace financeapp
