/*
 * Shows a page-by-page check of the interval arithmetic, setting values computed at run time
 * against fixed expected bit patterns. PageValues does the arithmetic, IAReportPageEntries joins
 * its results with names and expectations, and CIAReport paints them as rows. Painting happens
 * only while the redraw flag is set, so a key that changes the page sets it again. OpenIAReport
 * saves the focus before the window takes it, and the destructor gives it back.
 */
#include "apps/framework/implicit/iareport.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "apps/framework/implicit/iaconstants.h"
#include "apps/framework/implicit/iarounding.h"
#include "apps/framework/implicit/intervalops.h"
#include "apps/framework/implicit/range.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/windows/keycodes.h"

namespace {

// The exact values, worked out in rational arithmetic: each bound the exact result of the page's
// operation rounded in its direction.
constexpr IaExpectedValue kExpected[IA_REPORT_PAGES][IA_REPORT_ENTRIES] = {
    {
        {u"+", IA_EXPECTED_INFINITE_EXPONENT, IA_EXPECTED_INFINITE_SIGNIFICAND},  // N_Infinity
        {u"-", IA_EXPECTED_INFINITE_EXPONENT, IA_EXPECTED_INFINITE_SIGNIFICAND},  // N_NegInfinity
        {u"+", 1023, 0x1FFFFFFFFFFFFF},  // N_Max
        {u"-", 1023, 0x1FFFFFFFFFFFFF},  // N_NegMax
        {u"+", 32, 0x10000000000000},  // N_2_32
        {u"+", 64, 0x10000000000000},  // N_2_64
        {u"+", 1, 0x1921FB54442D18},  // N_Pi
        {u"+", 0, 0x1921FB54442D18},  // N_p5_Pi
    },
    {
        {u"+", 2, 0x1921FB54442D18},  // N_2_Pi
        {u"+", 2, 0x12D97C7F3321D2},  // N_1p5_Pi
        {u"+", 2, 0x1F6A7A2955385E},  // N_2p5_Pi
        {u"+", 3, 0x15FDBBE9BBA775},  // N_3p5_Pi
        {u"+", 5, 0x1CA5DC1A63C1F7},  // NI_180_dPi_lower
        {u"+", 5, 0x1CA5DC1A63C1F8},  // NI_180_dPi_upper
        {u"+", -6, 0x11DF46A2529D39},  // NI_Pi_d180_lower
        {u"+", -6, 0x11DF46A2529D3A},  // NI_Pi_d180_upper
    },
    {
        {u"+", 1, 0x1921FB54442D18},  // NI_Pi_lower
        {u"+", 1, 0x1921FB54442D19},  // NI_Pi_upper
        {u"+", 0, 0x1921FB54442D18},  // NI_p5_Pi_lower
        {u"+", 0, 0x1921FB54442D19},  // NI_p5_Pi_upper
        {u"+", 2, 0x1921FB54442D18},  // NI_2_Pi_lower
        {u"+", 2, 0x1921FB54442D19},  // NI_2_Pi_upper
        {u"+", -2, 0x15555555555555},  // r_div13_lower
        {u"+", -2, 0x15555555555556},  // r_div13_upper
    },
    {
        {u"+", -2, 0x15555555555555},  // i_div13_lower
        {u"+", -2, 0x15555555555556},  // i_div13_upper
        {u"+", -1, 0x1AAAAAAAAAAAAA},  // i_div13pp5_lower
        {u"+", -1, 0x1AAAAAAAAAAAAB},  // i_div13pp5_upper
        {u"+", 0, 0x15555555555555},  // i_div13p1_lower
        {u"+", 0, 0x15555555555556},  // i_div13p1_upper
        {u"-", -1, 0x15555555555556},  // i_div13s1_lower
        {u"-", -1, 0x15555555555555},  // i_div13s1_upper
    },
    {
        {u"+", -1, 0x1FFFFFFFFFFFFF},  // i_div13x3_lower
        {u"+", 0, 0x10000000000001},  // i_div13x3_upper
        {u"+", 1, 0x1AAAAAAAAAAAAA},  // i_div13p3_lower
        {u"+", 1, 0x1AAAAAAAAAAAAB},  // i_div13p3_upper
        {u"+", -2, 0x1B6DB6DB6DB6DB},  // i_div37_lower
        {u"+", -2, 0x1B6DB6DB6DB6DC},  // i_div37_upper
        {u"+", 1, 0x11249249249248},  // i_div37x5_lower
        {u"+", 1, 0x1124924924924A},  // i_div37x5_upper
    },
};

// Names, kExpected and the arrays in PageValues are matched by page and index alone, so an entry
// moved in one has to move in all three.
constexpr const char16_t* kNames[IA_REPORT_PAGES][IA_REPORT_ENTRIES] = {
    {u"N_Infinity", u"N_NegInfinity", u"N_Max", u"N_NegMax", u"N_2_32", u"N_2_64", u"N_Pi", u"N_p5_Pi"},
    {u"N_2_Pi", u"N_1p5_Pi", u"N_2p5_Pi", u"N_3p5_Pi", u"NI_180_dPi_lower", u"NI_180_dPi_upper", u"NI_Pi_d180_lower", u"NI_Pi_d180_upper"},
    {u"NI_Pi_lower", u"NI_Pi_upper", u"NI_p5_Pi_lower", u"NI_p5_Pi_upper", u"NI_2_Pi_lower", u"NI_2_Pi_upper", u"r_div13_lower", u"r_div13_upper"},
    {u"i_div13_lower", u"i_div13_upper", u"i_div13pp5_lower", u"i_div13pp5_upper", u"i_div13p1_lower", u"i_div13p1_upper", u"i_div13s1_lower", u"i_div13s1_upper"},
    {u"i_div13x3_lower", u"i_div13x3_upper", u"i_div13p3_lower", u"i_div13p3_upper", u"i_div37_lower", u"i_div37_upper", u"i_div37x5_lower", u"i_div37x5_upper"},
};

constexpr uint16_t REPORT_BACKGROUND = 0x0000;
constexpr uint16_t REPORT_TEXT = 0x7FFF;
constexpr uint16_t REPORT_FRAME = 0x4210;  // grey: the frame stays behind the text over it
constexpr int32_t BAND_TOP = 210;
constexpr int32_t PAGE_NUMBER_X = 308, PAGE_NUMBER_Y = 222;

double Down(Range r) { return r.lo; }
double Up(Range r) { return r.hi; }

// The values of a page, in the order of its names.
void PageValues(int32_t page, double v[IA_REPORT_ENTRIES]) {
  const IaConstantBlock& c = IaConstants();
  const Range third = RangeDivide(RangePoint(1), RangePoint(3));
  switch (page) {
    case 0: {
      const double values[] = {c.IA_POS_INF, c.IA_NEG_INF, DBL_MAX, -DBL_MAX, 0x1p32, 0x1p64, c.pi.lo, c.halfPi.lo};
      std::copy(values, values + IA_REPORT_ENTRIES, v);
      return;
    }
    case 1: {
      const double values[] = {c.twoPi.lo, c.threeHalfPi, c.fiveHalfPi, c.sevenHalfPi,
                               c.d180OverPi.lo, c.d180OverPi.hi, c.piOver180.lo, c.piOver180.hi};
      std::copy(values, values + IA_REPORT_ENTRIES, v);
      return;
    }
    case 2: {
      IntervalStack quotient{0, 0, nullptr};
      // Here 1/3 goes through the interval stack operation, while page 3 shows it from
      // RangeDivide; both are expected to give 0x15555555555555 and 0x15555555555556 at exponent
      // -2.
      IaDivide(Interval{1, 1, 0, 0, 0}, Interval{3, 3, 0, 0, 0}, &quotient, IA_NO_SLOT);
      // The bounds are copied out before the stack is released. An empty quotient gives NaN, which
      // equals no expected value.
      const double lo = quotient.count ? quotient.records[0].lo : NAN;
      const double hi = quotient.count ? quotient.records[0].hi : NAN;
      IntervalStackRelease(&quotient);
      const double values[] = {c.pi.lo, c.pi.hi, c.halfPi.lo, c.halfPi.hi, c.twoPi.lo, c.twoPi.hi, lo, hi};
      std::copy(values, values + IA_REPORT_ENTRIES, v);
      return;
    }
    case 3: {
      const Range half = RangeAdd(third, RangePoint(0.5)), one = RangeAdd(third, RangePoint(1));
      // Below zero the lower bound is the one farther from zero, so 1/3 - 1 expects the
      // significand ending in 6 first and the one ending in 5 second.
      const Range less = RangeSubtract(third, RangePoint(1));
      const double values[] = {Down(third), Up(third), Down(half), Up(half), Down(one), Up(one), Down(less), Up(less)};
      std::copy(values, values + IA_REPORT_ENTRIES, v);
      return;
    }
    default: {
      // The bounds of 1/3 times 3 are exactly 1 - 2^-54 and 1 + 2^-53; neither is a double, and
      // rounding outwards gives the expected 1 - 2^-53 and 1 + 2^-52.
      const Range times3 = RangeMultiply(third, RangePoint(3)), plus3 = RangeAdd(third, RangePoint(3));
      const Range sevenths = RangeDivide(RangePoint(3), RangePoint(7));
      // Rounding both the quotient 3/7 and the product leaves the expected bounds two units apart,
      // ending in 48 and 4A.
      const Range times5 = RangeMultiply(sevenths, RangePoint(5));
      const double values[] = {Down(times3), Up(times3), Down(plus3), Up(plus3),
                               Down(sevenths), Up(sevenths), Down(times5), Up(times5)};
      std::copy(values, values + IA_REPORT_ENTRIES, v);
      return;
    }
  }
}

}  // namespace

DecomposedDouble ExpectedAsDecomposed(const IaExpectedValue& expected) {
  DecomposedDouble d{{expected.sign[0], 0}, expected.exponent, expected.significand};
  // Infinities as the value rows show them.
  if (expected.exponent == IA_EXPECTED_INFINITE_EXPONENT) {
    // An infinity's exponent bits give 2047 - 1023 = 1024, one above the exponent of DBL_MAX.
    d.exponent = 1024;
    d.mantissa = 0;
  }
  return d;
}

void IAReportPageEntries(int32_t page, IaReportEntry entries[IA_REPORT_ENTRIES]) {
  // A page out of range becomes page 0, which keeps the table lookups below inside their bounds.
  if (page < 0 || page >= IA_REPORT_PAGES) page = 0;
  double values[IA_REPORT_ENTRIES];
  {
    // The scope ends before the entries are filled, so rounding changes made by the interval
    // operations do not reach the caller.
    FpModeScope scope;
    PageValues(page, values);
  }
  // Only the two infinities, entries 0 and 1 of page 0, are left unmarked, and Paint draws those
  // with highlight 0.
  for (int32_t i = 0; i < IA_REPORT_ENTRIES; ++i)
    entries[i] = IaReportEntry{kNames[page][i], values[i], kExpected[page][i], !(page == 0 && i < 2)};
}

// Only the first two characters count, so longer text that begins with them matches too. The
// second is read only after the first has matched.
bool OpensIAReport(const char16_t* text) {
  return text && text[0] == IA_REPORT_CODE[0] && text[1] == IA_REPORT_CODE[1];
}

CIAReport::CIAReport() : Cwindow(gDesktop, 0, 0, 320, 240) {
  // Without this flag the first Paint would return at once and draw nothing.
  flags |= WINDOW_REDRAW;
  backgroundColour = REPORT_BACKGROUND;
}

// The window covered a 320 by 240 area, so the whole tree is marked to be painted again.
// previousFocus is a plain pointer: the window it names must outlive the report.
CIAReport::~CIAReport() {
  if (gDesktop) {
    MarkWindowTreeForRedraw(gDesktop);
    if (previousFocus) gDesktop->SetFocus(previousFocus);
  }
}

void CIAReport::Paint() {
  if (!(flags & WINDOW_REDRAW)) return;
  flags &= ~WINDOW_REDRAW;
  Clear(REPORT_BACKGROUND);
  // lines is a member and keeps its state between paints, so the row position goes back to the top
  // for each page.
  lines.highlight = 1;
  lines.lineY = 0;
  column = 0;
  // The frame first: the last entry of a page runs into the bottom band and stays readable there.
  DrawRect(0, BAND_TOP, 320, 240 - BAND_TOP, REPORT_FRAME, REPORT_BACKGROUND);
  IaReportEntry entries[IA_REPORT_ENTRIES];
  IAReportPageEntries(page, entries);
  for (const IaReportEntry& e : entries) {
    lines.highlight = e.marked ? 1 : 0;
    DrawBitCompareRows(this, &lines, e.name, e.value, ExpectedAsDecomposed(e.expected));
  }
  lines.highlight = 1;
  // One character holds the number, counted from 0, so this works for at most ten pages.
  const char16_t number[2] = {char16_t(u'0' + page), 0};
  const TextStyle style = PlainTextStyle(REPORT_TEXT);
  DrawText(this, number, PAGE_NUMBER_X, PAGE_NUMBER_Y, style.attributes, style.colours);
}

int32_t CIAReport::OnKey(WindowEvent* event) {
  const uint8_t key = EventKeyCode(*event);
  switch (key) {
    case 4:
      // The report frees itself, so it must come from new, and nothing may touch a member after
      // this line.
      delete this;
      return 1;
    case 7:
    case 19:
    case 45: page = page == 0 ? IA_REPORT_PAGES - 1 : page - 1; break;
    case 8:
    case 49:
    case 50: page = page == IA_REPORT_PAGES - 1 ? 0 : page + 1; break;
    default: return 1;
  }
  flags |= WINDOW_REDRAW;
  return 1;
}

// The report deletes itself on key 4, so the returned pointer must not be used after that; null
// means there is no desktop.
CIAReport* OpenIAReport() {
  if (!gDesktop) return nullptr;
  // Read before the report takes the focus, or the report could be saved as its own predecessor.
  Cwindow* focus = gDesktop->GetFocus(0);
  auto* report = new CIAReport();
  report->previousFocus = focus;
  report->Raise();
  gDesktop->SetFocus(report);
  return report;
}
