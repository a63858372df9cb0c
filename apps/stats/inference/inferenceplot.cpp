/*
 * Draws the sampling distribution behind the current test or interval, with its shaded area, marks
 * and values, and lets the user step the significance or confidence level from the plot.
 * OpenInferencePlot creates the window, installs its two soft keys and then has the results
 * computed; Paint draws the curve only while the state's up-to-date bit is set. In adjust mode,
 * OnKey passes the step keys to InferenceLevelStep, which writes the new level into the app's
 * state, recomputes the results and requests a repaint. The window and its soft-key callbacks
 * share g_plot and the app's state block, so no results are copied into the window.
 */
#include "apps/stats/inference/inferenceplot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "apps/framework/apprecord.h"
#include "apps/framework/viewhooks.h"
#include "apps/stats/inference/inferenceapp.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "numbers/conversions.h"
#include "numbers/inference.h"
#include "numbers/numbertext.h"
#include "numbers/probacalc.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/lines.h"
#include "ui/menubar/menubar.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/windows/keycodes.h"

namespace inference {
namespace {

constexpr uint32_t C_TEXT = 305, C_BACKGROUND = 307, C_FILL = 309;
constexpr uint8_t KEY_STEP_UP = 2, KEY_STEP_DOWN = 12, KEY_SWALLOWED = 64;
constexpr uint32_t REPEAT_MS = 50;
// Slot and SlotText read this as zero, which is how the two-sample tests get a centre of 0.
constexpr int32_t NO_SLOT = -1;
constexpr uint32_t TEXT_ALPHA_TITLE = 388, TEXT_CONF_TITLE = 391;

// One row per method and kind: the labels of the critical mark, the test mark, the standard and
// the statistic's axes and the value, the degrees of freedom, the marked statistic, the centre,
// the test value shown, and whether the P-value area is bounded in standard units.
struct PlotLabels {
  const char16_t* critical;
  const char16_t* testMark;
  const char16_t* standardAxis;
  const char16_t* statisticAxis;
  const char16_t* value;
  // State slots, or NO_SLOT. The centre is printed under the axis even when the curve itself is
  // drawn in standard units.
  int32_t df, marked, centre, testValue;
  // Must agree with StatisticAxis for the tests: true exactly where the axis is in standard units,
  // because Paint compares these bounds with axis positions. The interval branch of Paint does not
  // read it.
  bool standardBounds;
};
// Indexed by InferenceKind, so the row order must follow that enum; the same holds for
// INTERVAL_LABELS.
const PlotLabels TEST_LABELS[KIND_COUNT] = {
    {u"Crit. Z", u"Test Z=", u"Z", u"\uE000", u"Test \uE000=", NO_SLOT, SLOT_TEST_SCORE, SLOT_MU0, SLOT_MEAN1, false},
    {u"Crit. Z", u"Test Z=", u"Z", u"\u0394\u00B5", u"Test \u0394=", NO_SLOT, SLOT_TEST_SCORE, NO_SLOT,
     SLOT_TEST_VALUE, true},
    {u"Crit. Z", u"Test Z=", u"Z", u"P", u"Test \uE001=", NO_SLOT, SLOT_TEST_SCORE, SLOT_PI0, SLOT_TEST_VALUE, false},
    {u"Crit. Z", u"Test Z=", u"Z", u"\u0394P", u"Test \u0394=", NO_SLOT, SLOT_TEST_SCORE, NO_SLOT, SLOT_TEST_VALUE,
     true},
    {u"Crit. T", u"Test T=", u"T", u"\uE000", u"Test \uE000=", SLOT_DF, SLOT_TEST_SCORE, SLOT_MU0, SLOT_MEAN1, true},
    {u"Crit. T", u"Test T=", u"T", u"\u0394\u00B5", u"Test \u0394=", SLOT_DF, SLOT_TEST_SCORE, NO_SLOT,
     SLOT_TEST_VALUE, true},
};
// The test mark is null here, and only the test branch of Paint may build a string from it. The
// two-mean intervals take their centre from SLOT_TEST_SCORE and the proportion intervals from
// SLOT_TEST_VALUE, since those result slots carry the estimate for an interval.
const PlotLabels INTERVAL_LABELS[KIND_COUNT] = {
    {u"Crit. Z", nullptr, u"Z", u"\u00B5", u"% CI", NO_SLOT, SLOT_CRIT_SCORE, SLOT_MEAN1, NO_SLOT, false},
    {u"Crit. Z", nullptr, u"Z", u"\u0394\u00B5", u"% CI", NO_SLOT, SLOT_CRIT_SCORE, SLOT_TEST_SCORE, NO_SLOT, false},
    {u"Crit. Z", nullptr, u"Z", u"\uE001", u"% CI", NO_SLOT, SLOT_CRIT_SCORE, SLOT_TEST_VALUE, NO_SLOT, false},
    {u"Crit. Z", nullptr, u"Z", u"\u0394\uE001", u"% CI", NO_SLOT, SLOT_CRIT_SCORE, SLOT_TEST_VALUE, NO_SLOT,
     false},
    {u"Crit. T", nullptr, u"T", u"\u00B5", u"% CI", SLOT_DF, SLOT_CRIT_SCORE, SLOT_MEAN1, NO_SLOT, false},
    {u"Crit. T", nullptr, u"T", u"\u0394\u00B5", u"% CI", SLOT_DF, SLOT_CRIT_SCORE, SLOT_TEST_SCORE, NO_SLOT, false},
};

// The open plot, or null. The soft-key callbacks receive no window, so they find it here.
CInferPlot* g_plot = nullptr;

// A slot as a double, for pixel geometry only; printed values go through Number from the decimal
// real, so they pick up no binary rounding.
double Slot(const void* state, int32_t slot) {
  if (slot < 0) return 0;
  const BcdReal x = SlotValue(state, uint32_t(slot));
  return BcdToDouble(&x);
}

std::u16string Number(const BcdReal& x) {
  char16_t text[40] = {};
  FormatAppReal(text, &x, 40, 0);
  return text;
}
std::u16string SlotText(const void* state, int32_t slot) {
  return slot < 0 ? std::u16string(u"0") : Number(SlotValue(state, uint32_t(slot)));
}
// The absolute value is taken before the sign change, so both flags together give −|x|: 1.96 and
// −1.96 both become −1.96. The slot must be a real one, as NO_SLOT is not handled here.
std::u16string NegatedText(const void* state, int32_t slot, bool absolute, bool negate) {
  BcdReal x = SlotValue(state, uint32_t(slot));
  if (absolute) BcdAbs(&x);
  if (negate) BcdNegate(&x);
  return Number(x);
}

// The axis is in the statistic's units for the one-sample Z tests and the Z intervals; every
// other kind draws in standard units.
bool StatisticAxis(bool interval, uint32_t kind) {
  return interval ? !IsTKind(kind) : kind == KIND_Z1_MEAN || kind == KIND_Z1_PROP;
}

// The density the curve follows at x: Student's t up to 30 degrees of freedom, else the normal.
double Density(bool tDensity, const BcdReal& df, double x, double mean, double sd) {
  BcdReal bx{}, out{};
  DoubleToBcd(x, &bx);
  if (tDensity) {
    // A status above 1 is a failure; the density then counts as 0 and the curve lies on the axis
    // at that point.
    if (StudentPdf(&df, &bx, &out) > 1) return 0;
  } else {
    BcdReal mu{}, sigma{};
    DoubleToBcd(mean, &mu);
    DoubleToBcd(sd, &sigma);
    if (NormalPdf(&bx, &mu, &sigma, &out) > 1) return 0;
  }
  const double d = BcdToDouble(&out);
  return std::isfinite(d) ? d : 0;
}

uint16_t Colour(uint32_t id) { return DesktopThemeColour(id); }

const char16_t* AdjustLabel(const SoftKey*) {
  const void* state = InferenceState();
  const bool interval = state && IsInterval(state);
  const bool on = g_plot && g_plot->Adjusting();
  return interval ? (on ? u"C\u2022" : u"C") : (on ? u"\u03B1\u2022" : u"\u03B1");
}
void AdjustAction(const SoftKey*, int32_t) {
  if (g_plot) g_plot->ToggleAdjust();
}
// The key shows the level only while adjusting. The text is copied into the plot's own buffer
// because the returned pointer must outlive the local string; a longer text is cut to fit with its
// terminator.
const char16_t* LevelLabel(const SoftKey*) {
  const void* state = InferenceState();
  if (!g_plot || !state || !g_plot->Adjusting()) return nullptr;
  const std::u16string text = Number(SlotValue(state, IsInterval(state) ? SLOT_CONF : SLOT_ALPHA));
  const size_t n = std::min(text.size(), std::size(g_plot->valueText) - 1);
  text.copy(g_plot->valueText, n);
  g_plot->valueText[n] = 0;
  return g_plot->valueText;
}
const SoftKey KEY_ADJUST{AdjustLabel, 0, {}, AdjustAction, nullptr};
// Display only: it has no action, and the level is changed with the step keys.
const SoftKey KEY_LEVEL{LevelLabel, 0, {}, nullptr, nullptr};
const SoftKeySet* PlotKeys() {
  static SoftKeySet keys = [] {
    SoftKeySet s;
    s.keys[0] = &KEY_ADJUST;
    s.keys[1] = &KEY_LEVEL;
    return s;
  }();
  return &keys;
}

}  // namespace

CInferPlot::CInferPlot()
    : Cwindow(gDesktop, 0, 0, gDesktop ? gDesktop->width : Grapher::PLOT_FULL_RECT.width,
              Grapher::PLOT_FULL_RECT.height) {
  backgroundColour = Colour(C_BACKGROUND);
  const void* state = InferenceState();
  const char16_t* title = GetLangString(state && IsInterval(state) ? TEXT_CONF_TITLE : TEXT_ALPHA_TITLE);
  titleText = title ? title : u"";
  flags |= WINDOW_REDRAW;
}

CInferPlot::~CInferPlot() {
  if (g_plot == this) g_plot = nullptr;
  if (gDesktop) {
    // OnKey hands this window to the repeating step action, so the repeat is stopped before the
    // window goes away.
    gDesktop->StopKeyRepeat();
    MarkWindowTreeForRedraw(gDesktop);
  }
}

// Tests and intervals keep separate modes, so the answer follows the method now in the state.
bool CInferPlot::Adjusting() const {
  const void* state = InferenceState();
  return state && (IsInterval(state) ? adjustConf : adjustAlpha);
}

void CInferPlot::ToggleAdjust() {
  const void* state = InferenceState();
  if (!state) return;
  // For a test this also changes the picture: Paint shades the rejection region instead of the
  // P-value area and replaces the P text with the critical score. For an interval only the soft
  // keys and the step keys are affected.
  uint8_t& mode = IsInterval(state) ? adjustConf : adjustAlpha;
  mode = mode ? 0 : 1;
  flags |= WINDOW_REDRAW;
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
}

void CInferPlot::Paint() {
  if (!(flags & WINDOW_REDRAW)) return;
  flags &= ~WINDOW_REDRAW;
  const uint16_t background = Colour(C_BACKGROUND), ink = Colour(C_TEXT), fill = Colour(C_FILL);
  DrawRect(0, 0, width, height, background, background);
  const void* state = InferenceState();
  // With stale or failed results only the cleared background is shown, never old numbers beside a
  // new level.
  if (!state || !IsUpToDate(state)) return;
  const bool interval = IsInterval(state);
  const uint32_t kind = KindOf(state), alternative = AlternativeOf(state);
  const PlotLabels* labels = interval ? INTERVAL_LABELS : TEST_LABELS;  // see MethodRow
  const PlotLabels& row = labels[kind];
  const int32_t size = GetDefaultFontSize(), line = GetLineHeight(size);

  // 1, 2: the axis and its range.
  const bool statisticAxis = StatisticAxis(interval, kind);
  centre = statisticAxis ? Slot(state, row.centre) : 0;
  scale = statisticAxis ? Slot(state, SLOT_SCALE) : 1;
  // The negated comparison also catches NaN. A zero scale would make x0 equal x1, and xColumn
  // divides by their difference.
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  const double h = interval ? 3.5 : 4;
  const double marked = Slot(state, row.marked);
  double s = std::fabs(marked);
  left = -h;
  right = h;
  // Widens the axis so that a far mark stays visible, up to 30 standard units. A two-sided test
  // with score 6.2 gets −6.2 to 6.2; a one-sided test with score −6.2 gets −6.2 to 4. A score of
  // 45 stops at 30 and its mark is clamped to the edge.
  if (s >= 4) {
    s = std::min(s, 30.0);
    if (alternative == INFERENCE_ALTERNATIVE_TWO_SIDED) left = -s, right = s;
    else if (marked >= 0) right = s;
    else left = -s;
  }
  const double x0 = centre + left * scale, x1 = centre + right * scale;
  const int32_t w = std::min(width, PLOT_COLUMNS);
  // columnX and xColumn are inverses up to rounding: column 0 is x0 and column w − 1 is x1. With w
  // = 321 and an axis from −4 to 4, a column covers 0.025, so 0 falls on column 160. xColumn
  // clamps its result to a valid column.
  auto columnX = [&](int32_t i) { return x0 + double(i) * (x1 - x0) / double(w - 1); };
  auto xColumn = [&](double x) {
    return std::clamp(int32_t(std::lround((x - x0) * double(w - 1) / (x1 - x0))), 0, w - 1);
  };

  // 3: the curve, its heights computed once per window.
  const int32_t textLinesBelow = interval ? 3 : 2;
  axisY = height - textLinesBelow * line - 3;
  // The peak stays below the top texts: two lines for tests, one for intervals.
  const int32_t drawHeight = axisY - (interval ? 1 : 2) * line - 6;
  if (!columnCacheValid) {
    const BcdReal df = row.df >= 0 ? SlotValue(state, uint32_t(row.df)) : kBcdZero;
    const BcdReal thirty = IntToBcdValue(30);
    const bool tDensity = row.df >= 0 && !BcdGreater(&df, &thirty);
    // The t density is in standard units: its axis then is too.
    const double peak = Density(tDensity, df, tDensity ? 0 : centre, centre, scale);
    for (int32_t i = 0; i < w; ++i) {
      const double x = columnX(i);
      const double d = Density(tDensity, df, tDensity ? (x - centre) / scale : x, centre, scale);
      columnHeight[i] = peak > 0 ? int32_t(std::lround(d / peak * drawHeight)) : 0;
    }
    columnCacheValid = 1;
  }

  // 4: the shaded columns.
  double a, b;
  if (interval) {
    a = IsTKind(kind) ? Slot(state, SLOT_CRIT_SCORE) : Slot(state, SLOT_CRIT_VAL1);
    b = IsTKind(kind) ? -Slot(state, SLOT_CRIT_SCORE) : Slot(state, SLOT_CRIT_VAL2);
  } else if (!adjustAlpha) {
    a = row.standardBounds ? Slot(state, SLOT_TEST_SCORE) : Slot(state, row.testValue);
    b = row.standardBounds ? -a : 2 * centre - a;
  } else {
    a = row.standardBounds ? Slot(state, SLOT_CRIT_SCORE) : Slot(state, SLOT_CRIT_VAL1);
    b = row.standardBounds ? -a : Slot(state, SLOT_CRIT_VAL2);
  }
  // The critical scores may come with either sign, so the bounds are put in order before the
  // two-sided and interval comparisons.
  const double lo = std::min(a, b), hi = std::max(a, b);
  auto shaded = [&](double x) {
    if (interval) return lo <= x && x <= hi;
    if (alternative == INFERENCE_LESS) return x <= a;
    if (alternative == INFERENCE_GREATER) return x >= a;
    return x <= lo || x >= hi;
  };
  // The fill goes first so that the axis, the curve and the marks stay visible over it.
  for (int32_t i = 1; i < w; ++i)
    if (shaded(columnX(i)) && columnHeight[i] > 0) DrawVLine(i, axisY - columnHeight[i], axisY, fill);
  DrawHLine(0, w - 1, axisY, ink);
  for (int32_t i = 1; i + 1 < w; ++i)
    DrawLine(this, i, axisY - columnHeight[i], i + 1, axisY - columnHeight[i + 1], ink);

  // 5: the marks and the tick at the centre.
  const int32_t markTop = line + 5, markBottom = height - 2;
  // The marked score is in standard units and is converted to the axis's: centre 50, scale 2 and
  // score 1.5 give 53. On a standard axis centre is 0 and scale 1, so the score is used as it is.
  const int32_t markColumn = xColumn(centre + std::clamp(marked, left, right) * scale);
  DrawVLine(markColumn, markTop, markBottom, ink);
  if (interval) {
    const double other = -Slot(state, SLOT_CRIT_SCORE);
    DrawVLine(xColumn(centre + std::clamp(other, left, right) * scale), markTop, markBottom, ink);
  }
  const int32_t tick = xColumn(centre);
  DrawVLine(tick, axisY, axisY + 5, ink);

  // 6 to 9: the texts, in the app's number format.
  const uint32_t attributes = uint32_t(size) << TEXT_SIZE_SHIFT | uint32_t(TEXT_WIDTH_TO_EDGE) |
                              uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT | TEXT_BACKGROUND;
  const uint32_t colours = uint32_t(ink) | uint32_t(background) << 16;
  // Keeps the text inside the window by shifting it; a text wider than the window starts at column
  // 0.
  auto put = [&](const std::u16string& text, int32_t x, int32_t y, bool overShading = false) {
    const int32_t tw = MeasureTextWidth(this, text.c_str(), 0);
    // Over the shaded area the text leaves the fill showing: the ink reads on both.
    DrawText(this, text.c_str(), std::clamp(x, 0, std::max(width - tw, 0)), y,
             overShading ? attributes & ~uint32_t(TEXT_BACKGROUND) : attributes, colours);
  };
  auto centred = [&](const std::u16string& text, int32_t x, int32_t y) {
    put(text, x - MeasureTextWidth(this, text.c_str(), 0) / 2, y);
  };
  auto rightAligned = [&](const std::u16string& text, int32_t y) {
    put(text, width - 2 - MeasureTextWidth(this, text.c_str(), 0), y);
  };
  const int32_t line1 = axisY + 6, line2 = line1 + line;
  centred(u"0", tick, line1);
  // The centre in the statistic's units, also under an axis drawn in standard units.
  centred(SlotText(state, row.centre), tick, line2);
  rightAligned(row.standardAxis, line1);
  rightAligned(row.statisticAxis, line2);

  const std::u16string criticalLabel = row.critical;
  if (!interval) {
    // The test texts stand on the outer side of the mark, away from the centre; a score of 0 puts
    // them on the right.
    const bool toRight = Slot(state, SLOT_TEST_SCORE) >= 0;
    const std::u16string mark = std::u16string(row.testMark) + SlotText(state, SLOT_TEST_SCORE);
    const std::u16string value = std::u16string(row.value) + SlotText(state, row.testValue);
    auto beside = [&](const std::u16string& text, int32_t y) {
      const int32_t tw = MeasureTextWidth(this, text.c_str(), 0);
      put(text, toRight ? markColumn + 3 : markColumn - 3 - tw, y, true);
    };
    beside(mark, markTop);
    beside(value, axisY - line - 2);
    std::u16string top;
    if (!adjustAlpha) {
      top = u"P=" + SlotText(state, SLOT_PROB);
    } else if (alternative == INFERENCE_ALTERNATIVE_TWO_SIDED) {
      // Prints the stored score first and its negation second, so −1.96 reads as −1.96 on the left
      // and 1.96 on the right.
      top = SlotText(state, SLOT_CRIT_SCORE) + u" \u21E6" + criticalLabel + u"\u21E8 " +
            NegatedText(state, SLOT_CRIT_SCORE, false, true);
    } else if (Slot(state, SLOT_CRIT_SCORE) >= 0) {
      top = criticalLabel + u"\u21E8 " + SlotText(state, SLOT_CRIT_SCORE);
    } else {
      top = SlotText(state, SLOT_CRIT_SCORE) + u" \u21E6" + criticalLabel;
    }
    centred(top, width / 2, 1);
  } else {
    // By role: the Z intervals keep z* > 0, the T intervals t* < 0.
    centred(NegatedText(state, SLOT_CRIT_SCORE, true, true) + u" \u21E6" + criticalLabel + u"\u21E8 " +
                NegatedText(state, SLOT_CRIT_SCORE, true, false),
            width / 2, 1);
    const BcdReal conf = SlotValue(state, SLOT_CONF), hundred = IntToBcdValue(100);
    BcdReal percent;
    // A stored level of 0.95 becomes 95, and the row's value label supplies the percent sign,
    // giving "95% CI" between the two bounds.
    BcdMul(&conf, &hundred, &percent);
    BcdRound12(0, &percent, 0);
    centred(SlotText(state, SLOT_CRIT_VAL1) + u" \u21E6" + Number(percent) + row.value + u"\u21E8 " +
                SlotText(state, SLOT_CRIT_VAL2),
            width / 2, line2 + line);
  }
}

// One step of 0.01 on the level, run by RunKeyAction. Returns 0 when no step was completed, 1 for
// the first step after a key press and REPEAT_MS for the later ones.
uint32_t InferenceLevelStep(Cwindow* view, uintptr_t, uint32_t keyCode) {
  auto* plot = dynamic_cast<CInferPlot*>(view);
  CAppInstance* app = InferenceApp();
  void* state = app ? CAppInstance::StateForWrite(app) : nullptr;
  if (!plot || !state) return 0;
  const uint32_t slot = IsInterval(state) ? SLOT_CONF : SLOT_ALPHA;
  BcdReal level = SlotValue(state, slot);
  BcdReal step, next;
  // Parsed as decimal text because 0.01 has no exact binary form, and repeated steps would drift.
  ParseBcdText("0.01", &step, nullptr, 1, '.', 0);
  if (keyCode == KEY_STEP_DOWN) {
    // These limits keep the level strictly between 0 and 1: 0.02 steps down to 0.01 and then
    // stops, and 0.98 steps up to 0.99 and then stops.
    if (!BcdGreater(&level, &step)) return 0;
    BcdSubRound(&level, &step, &next);
  } else {
    BcdReal top;
    BcdSub(&kBcdOne, &step, &top);
    if (!BcdLess(&level, &top)) return 0;
    BcdAddRound(&level, &step, &next);
  }
  BcdRound12(0, &next, 0);
  SetSlot(state, slot, next);
  // Cleared before the calculation, so that if it fails the new level stays stored but the old
  // results are not drawn as if they belonged to it.
  SetFlagBits(state, FLAG_UP_TO_DATE, false);
  plot->flags |= WINDOW_REDRAW;
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
  const int status = RunInference(state);
  if (status > 1) {
    ShowInferenceError(status);
    return 0;
  }
  SetFlagBits(state, FLAG_UP_TO_DATE, true);
  return plot->stepCalls++ == 0 ? 1 : REPEAT_MS;
}

int32_t CInferPlot::OnKey(WindowEvent* event) {
  const uint8_t code = event ? EventKeyCode(*event) : 0;
  // This key is consumed here without effect, so the base window does not see it.
  if (code == KEY_SWALLOWED) return 1;
  if (Adjusting() && (code == KEY_STEP_UP || code == KEY_STEP_DOWN)) {
    // A new press starts the count again, so its first step returns the short value.
    stepCalls = 0;
    return RunKeyAction(event, this, InferenceLevelStep, 0);
  }
  return Cwindow::OnKey(event);
}

// Null when another kind of window has the focus.
CInferPlot* GetFocusedInferPlot() {
  return gDesktop ? dynamic_cast<CInferPlot*>(gDesktop->GetFocus(0)) : nullptr;
}

int32_t OpenInferencePlot(const AppViewEntry*) {
  CAppInstance* app = InferenceApp();
  if (!app || !gDesktop) return 0;
  delete g_plot;
  g_plot = new CInferPlot();
  SetSoftKeys(PlotKeys());
  if (gCalcState) gCalcState->viewWindow = g_plot;
  g_plot->Raise();
  gDesktop->SetFocus(g_plot);
  // Runs once the window is up. If the calculation fails, the error is shown, the plot stays open
  // with just its background, and the view still counts as opened.
  EnsureInferenceResults(app);
  return 1;
}

void LeaveInferencePlot(const AppViewEntry*) {
  // The shared pointer is compared and cleared before the delete, while g_plot still identifies
  // the window; a view window set by someone else is left alone.
  if (gCalcState && gCalcState->viewWindow == g_plot) gCalcState->viewWindow = nullptr;
  delete g_plot;
  g_plot = nullptr;
}

}  // namespace inference
