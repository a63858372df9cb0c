// App variables through whole language lines: the validated stores and their errors, the flag,
// Cursor, NumIndep and Modes variables, qualified names, copies of an app and exam mode.
#include <vector>

#include "appvars_fixture.h"
#include "apps/framework/equationtemplate.h"
#include "language/printer/printer.h"
#include "numbers/packed.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"

namespace appvarstest {
namespace {

// The rows share one app state and run in order, so a read after a refused store proves that the
// old value survived: Xzoom:=1 gives error 18, Xzoom still reads 2, and only then is 1.5 accepted.
// A string gives error 47 instead of 18, and the hexadecimal integer #7h reads back as a plain 7.
TEST_F(AppVarsTest, ValidatedStoresRefuseOutOfBoundsAndKeepTheOldValue) {
  MakeCurrent(u"Function");
  RunCases({
      {u"Xtick:=0", u"error 18"},
      {u"Xtick", u"1"},
      {u"Xzoom:=1", u"error 18"},
      {u"Xzoom", u"2"},
      {u"Xzoom:=1.5", u"1.5"},
      {u"Xzoom", u"1.5"},
      {u"Xtick:=0.25", u".25"},
      {u"Ytick:=-1", u"error 18"},
      {u"NumStep:=0", u"error 18"},
      {u"NumZoom:=1", u"error 18"},
      {u"Xmin:=\"a\"", u"error 47"},
      {u"Xmin:=-3", u"-3"},
      {u"Xmin", u"-3"},
      {u"NumStart:=#7h", u"7"},
      {u"NumStart", u"7"},
  });
}

// Zero and a fraction fail with the same error 18. The last row reads a window value of Sequence
// itself, 30.
TEST_F(AppVarsTest, SequenceIndicesTakePositiveIntegersOnly) {
  MakeCurrent(u"Sequence");
  RunCases({
      {u"Nmin:=0", u"error 18"},
      {u"Nmin:=2.5", u"error 18"},
      {u"Nmin:=3", u"3"},
      {u"Xmax", u"30"},
  });
}

TEST_F(AppVarsTest, FlagVariablesReadTheDifferenceFromTheDefault) {
  CAppInstance* app = MakeCurrent(u"Function");
  // The checks below compare whole flag words, so they hold only while the app's default word
  // equals this constant.
  ASSERT_EQ(StateWord(CAppInstance::DefaultState(app), PLOT_FLAGS), PLOT_FLAGS_DEFAULT);
  EXPECT_EQ(Narrow(Run(u"Axes")), "0");
  EXPECT_EQ(Narrow(Run(u"Axes:=1")), "1");
  EXPECT_EQ(PlotFlags(app) & PLOT_FLAG_AXES, 0u);  // the default has the bit set
  EXPECT_EQ(Narrow(Run(u"Axes")), "1");
  EXPECT_EQ(Narrow(Run(u"Axes:=0")), "0");
  EXPECT_EQ(PlotFlags(app), PLOT_FLAGS_DEFAULT);
  EXPECT_EQ(Narrow(Run(u"Axes")), "0");
  // Labels is clear by default: a nonzero store sets it.
  EXPECT_EQ(Narrow(Run(u"Labels:=5")), "1");
  // The 5 is not kept: a flag variable has one bit, so the store answers 1.
  EXPECT_EQ(PlotFlags(app) & PLOT_FLAG_LABELS, PLOT_FLAG_LABELS);
  EXPECT_EQ(Narrow(Run(u"Recenter:=\"x\"")), "error 24");
}

TEST_F(AppVarsTest, CursorAndMethodAreTwoBitFields) {
  CAppInstance* app = MakeCurrent(u"Function");
  RunCases({
      {u"Cursor:=3", u"error 18"},
      {u"Cursor:=-1", u"error 18"},
      {u"Cursor:=1.5", u"error 24"},
      {u"Cursor:=2", u"2"},
      {u"Cursor", u"2"},
      {u"Method:=1", u"1"},
      {u"Method", u"1"},
  });
  // Cursor sits in bits 4 and 5, Method in bits 6 and 7, so Cursor 2 and Method 1 together make
  // 0x20 + 0x40 = 0x60.
  EXPECT_EQ((PlotFlags(app) >> 4) & 3, 2u);
  EXPECT_EQ((PlotFlags(app) >> 6) & 3, 1u);
  // The mask 0x10F takes bits 0 to 3 and bit 8, the neighbours on both sides, which the two stores
  // must leave alone.
  EXPECT_EQ(PlotFlags(app) & 0x10F, PLOT_FLAGS_DEFAULT & 0x10F);
  // Sequence has no Method.
  MakeCurrent(u"Sequence");
  EXPECT_EQ(FindAppVariable(core_->currentApp, u"Method", 0), nullptr);
}

// An integer above the maximum gives error 24 here, where Cursor gives error 18.
TEST_F(AppVarsTest, NumTypeTakesIntegersUpToItsMaximum) {
  CAppInstance* app = MakeCurrent(u"Function");
  RunCases({{u"NumType:=2", u"error 24"}, {u"NumType:=0.5", u"error 24"}, {u"NumType:=1", u"1"}, {u"NumType", u"1"}});
  EXPECT_EQ(StateWord(CAppInstance::State(app), 106), 1u);
  MakeCurrent(u"Razedevi Vivoduzo");  // automatic or build-your-own
  RunCases({{u"NumType:=2", u"error 24"}, {u"NumType:=1", u"1"}, {u"NumType", u"1"}});
}

TEST_F(AppVarsTest, NumIndepRoundTripsThroughPackedReals) {
  CAppInstance* app = MakeCurrent(u"Function");
  EXPECT_EQ(Narrow(Run(u"NumIndep:={1,2.5,7}")), "{1,2.5,7}");
  // The pointer is fetched once and read again after later stores, so the state block has to stay
  // where it is.
  const void* state = CAppInstance::State(app);
  ASSERT_EQ(StateWord(state, 109), 3u);
  const auto* array = static_cast<const uint8_t*>(StatePointer(state, 440));
  ASSERT_NE(array, nullptr);
  const char16_t* expected[] = {u"1", u"2.5", u"7"};
  // Element i is a packed real of 8 bytes at offset 8 * i. Each is unpacked and printed to compare
  // it as text, and the value is destroyed in every round because TearDown compares the pool
  // counts.
  for (int i = 0; i < 3; ++i) {
    PackedReal p = PackedRealFromBytes(array + 8 * i);
    CalcValue* v = PackedToObject(p.Low(), p.High());
    char16_t* text = ObjectToText(v, -1, -1, -1);
    EXPECT_EQ(Narrow(text ? text : u""), Narrow(expected[i]));
    MemFree(text);
    ValueDestroyIfUnused(v);
  }
  EXPECT_EQ(Narrow(Run(u"NumIndep")), "{1,2.5,7}");
  // Refused values change nothing.
  EXPECT_EQ(Narrow(Run(u"NumIndep:=5")), "error 24");
  // One bad element refuses the whole list; the valid 1 before it does not replace the old
  // contents.
  EXPECT_EQ(Narrow(Run(u"NumIndep:={1,\"a\"}")), "error 24");
  EXPECT_EQ(Narrow(Run(u"NumIndep")), "{1,2.5,7}");
  // An empty list is a valid store: it leaves a count of 0 and a null pointer, not an array of no
  // elements.
  EXPECT_EQ(Narrow(Run(u"NumIndep:={}")), "{}");
  EXPECT_EQ(StateWord(state, 109), 0u);
  EXPECT_EQ(StatePointer(state, 440), nullptr);
}

}  // namespace
}  // namespace appvarstest
