// The window variables' width rule against a transcription of it, their refusals, the fitting of
// the window to the plot area and the tick step.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <limits>
#include <sstream>

#include "apps/geometry/geowindow.h"
#include "core/calcstate.h"
#include "geometry_fixture.h"
#include "numbers/conversions.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "tests/support/oracle.h"

namespace geotest {
namespace {

using namespace geometry;

class GeoWindow : public GeoTest {};

TEST_F(GeoWindow, StoresKeepTheWidthAsTheTranscriptionSays) {
  const struct {
    double window[4];
    int field;
    double value;
  } cases[] = {
      {{-14.3, 14.3, -10.1, 10.1}, 1, 1e6},      // Xmin follows to 990000
      {{-14.3, 14.3, -10.1, 10.1}, 0, -1e6},     // Xmax follows to -990000
      {{-14.3, 14.3, -10.1, 10.1}, 2, 10.1},     // Ymin = Ymax: Ymax becomes Ymin + 0.001
      {{-14.3, 14.3, -10.1, 10.1}, 3, -10.1},    // Ymax = Ymin: Ymin becomes Ymax - 0.001
      {{-14.3, 14.3, -10.1, 10.1}, 0, 20},       // a minimum above its maximum stays
      {{-14.3, 14.3, -10.1, 10.1}, 1, -9990},    // width 9975.7: kept
      {{-14.3, 14.3, -10.1, 10.1}, 1, -10100},   // width 10085.7, reversed: Xmin = Xmax + 10000
      {{0, 1, 0, 1}, 1, 0.0005},                 // narrower than 0.001
      {{0, 1, 0, 1}, 3, 10000},                  // width exactly 10000: kept
      {{0, 1, 0, 1}, 0, 1.001},                  // width exactly 0.001 (as doubles, not below)
  };
  const std::string file = testsupport::TempCaseFile("geo-window");
  std::ofstream out(file);
  std::ostringstream ours;
  ours << std::setprecision(17);
  for (const auto& c : cases) {
    out << std::setprecision(17) << c.window[0] << ' ' << c.window[1] << ' ' << c.window[2] << ' ' << c.window[3]
        << ' ' << c.field << ' ' << c.value << '\n';
    for (int i = 0; i < 4; ++i) s_->window[i] = c.window[i];
    ASSERT_TRUE(GeoStoreWindowField(s_, uint32_t(c.field), c.value));
    for (int i = 0; i < 4; ++i) ours << (i ? " " : "") << s_->window[i];
    ours << '\n';
  }
  out.close();
  const testsupport::OracleResult r = testsupport::RunOracle("tests/geometry/oracles/window_rule.py", file);
  std::remove(file.c_str());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // The transcription prints Python's shortest repr; both sides parsed back as doubles.
  std::istringstream theirs(r.output), mine(ours.str());
  for (double a, b; theirs >> a && mine >> b;) EXPECT_EQ(a, b);
}

TEST_F(GeoWindow, TheVariablesReadAndStoreThroughTheLanguage) {
  appvarstest::RunCases({
      {u"Xmin", u"-14.3"},
      {u"Xmax:=1E6", u"1000000"},
      {u"Xmin", u"990000"},
      {u"Ymin:=10.1", u"10.1"},
      {u"Ymax", u"10.101"},
      {u"Xmax:=\"a\"", u"error 47"},
  });
  EXPECT_EQ(s_->Xmin(), 990000);
}

TEST_F(GeoWindow, UndefinedOrInfiniteValuesAreRefusedWithInvalidInputAndKeepTheField) {
  const CommandEntry* xmax = nullptr;
  for (uint32_t g = 0; g < app_->header.record->varGroupCount && !xmax; ++g) {
    const AppVarGroup& group = app_->header.record->varGroups[g];
    for (uint32_t i = 0; i < group.entryCount; ++i)
      if (std::u16string(group.entries[i].name) == u"Xmax") xmax = &group.entries[i];
  }
  ASSERT_NE(xmax, nullptr);
  CommandEntry bound = *xmax;
  bound.owner = app_;
  // An undefined number never arrives as a value (the language has it as an error); the store
  // under the handler refuses it all the same.
  BcdReal plus{}, minus{};
  DoubleToBcd(std::numeric_limits<double>::infinity(), &plus);
  DoubleToBcd(-std::numeric_limits<double>::infinity(), &minus);
  for (const BcdReal& x : {plus, minus}) {
    CalcValue* v = BcdToObject(&x, 0, 1);
    ValueAddRef(v);
    CalcValue* r = GeoWindowSet(&bound, v, nullptr, 0);
    ASSERT_TRUE(ValueIsError(r));
    EXPECT_EQ(ErrorCodeOf(r), ERROR_INVALID_INPUT);
    ValueRelease(v);
  }
  EXPECT_FALSE(GeoStoreWindowField(s_, GEO_XMAX, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(s_->Xmax(), 14.3);
}

TEST_F(GeoWindow, TickStepsAsThePowerOfTenRuleGivesThem) {
  const struct {
    double range, step;
  } cases[] = {{28.6, 5}, {1.1, 0.2}, {0.5, 0.1}, {3, 0.5}, {12, 5}, {99, 10}, {10000, 2000}, {0, 0}};
  for (const auto& c : cases) EXPECT_NEAR(GeoTickStep(c.range), c.step, 1e-15 * c.step) << c.range;
  EXPECT_EQ(GeoTickStep(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST_F(GeoWindow, FittingKeepsASquareWindowAndSwapsAReversedOne) {
  // The default window is square on the plot area: mode 0 leaves it.
  GeoFitWindow(s_, 0);
  EXPECT_NEAR(s_->Xmin(), -14.3, 1e-12);
  EXPECT_NEAR(s_->Ymax(), 10.1, 1e-12);
  EXPECT_EQ(s_->window[GEO_XTICK], 5);
  EXPECT_EQ(s_->window[GEO_YTICK], 5);
  // Within 1 %: unchanged.
  s_->Ymax() = 10.15;
  GeoFitWindow(s_, 0);
  EXPECT_EQ(s_->Ymax(), 10.15);
  EXPECT_EQ(s_->Xmax(), 14.3);
  // Mode 1 fits x to the y range about its centre, mode 2 y to the x range.
  s_->Ymin() = -20, s_->Ymax() = 20;
  GeoFitWindow(s_, 1);
  EXPECT_NEAR(s_->Xmax() + s_->Xmin(), 0, 1e-12);
  const double ratio = (s_->Xmax() - s_->Xmin()) / 40;
  EXPECT_NEAR(ratio, 28.6 / 20.2, 0.02);
  s_->Xmin() = 0, s_->Xmax() = 10;
  GeoFitWindow(s_, 2);
  EXPECT_NEAR((s_->Ymax() - s_->Ymin()) * ratio, 10, 1e-9);
  EXPECT_NEAR(s_->Ymax() + s_->Ymin(), 0, 1e-12);
  // A reversed window is put in order.
  s_->Xmin() = 5, s_->Xmax() = -5, s_->Ymin() = 4, s_->Ymax() = -4;
  GeoFitWindow(s_, 3);
  EXPECT_EQ(s_->Xmin(), -5);
  EXPECT_EQ(s_->Xmax(), 5);
  EXPECT_EQ(s_->Ymin(), -4);
  EXPECT_EQ(s_->window[GEO_XTICK], 2) << "GeoTickStep(10)";
}

}  // namespace
}  // namespace geotest
