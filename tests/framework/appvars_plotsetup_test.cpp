// The plot setup block: its default heads, the range tests with their UI texts, and the Decimal,
// Integer and Trig presets.
#include <cstring>
#include <vector>

#include "appvars_fixture.h"
#include "core/langtext.h"
#include "language/interpreter/interpreter.h"
#include "language/parser/parser.h"
#include "numbers/plotranges.h"
#include "numbers/valueconversions.h"

namespace appvarstest {
namespace {

// The number a literal parses to.
BcdReal Number(const char16_t* text) {
  // Parsing the text gives exact decimal values, with no binary rounding from a double literal. A
  // positive literal converts directly, while a negative one comes back as a call that has to be
  // evaluated first.
  CalcValue* v = ParseText(text, nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  BcdReal x{};
  if (v && ValueTypeOf(v) == VALUE_CALL) {
    CalcValue* r = EvaluateObject(v);  // "-1.8" is NEG(1.8)
    EXPECT_TRUE(ObjectToBcd(r, &x));
    // Evaluation may hand back the object it was given. Destroying r only when it differs from v
    // keeps v from being released twice, since v is released below.
    if (r != v) ValueDestroyIfUnused(r);
  } else {
    // A failed parse gives a null v, which fails the expectation here and leaves x at zero for the
    // caller.
    EXPECT_TRUE(v && ObjectToBcd(v, &x));
  }
  if (v) ValueDestroyIfUnused(v);
  return x;
}

// Compares a real in a state block, addressed by its word index, with a literal. Both sides are
// BcdReal, so how the number would print does not matter.
void ExpectReal(const void* block, uint32_t word, const char16_t* text) {
  BcdReal want = Number(text);
  BcdReal got = StateReal(block, word);
  EXPECT_TRUE(BcdSameValue(&got, &want)) << "word " << word;
}

// The flags differ by app as well as the window: app 3 has 0x2010D, which is 0x10D with bit 17
// added, and app 7 has 0x109, which is 0x10D without bit 2.
TEST_F(AppVarsTest, DefaultHeadsFollowTheAppKind) {
  struct Case {
    uint32_t app;
    const char16_t* xmin;
    const char16_t* xmax;
    const char16_t* ymin;
    const char16_t* ymax;
    uint32_t flags;
  };
  const Case cases[] = {
      {0, u"-15.9", u"15.9", u"-10.9", u"10.9", 0x10D},  {1, u"-15.9", u"15.9", u"-10.9", u"10.9", 0x10D},
      {2, u"-1.8", u"30", u"-1.8", u"20", 0x10D},         {3, u"-1.8", u"30", u"-1.8", u"20", 0x2010D},
      {5, u"-15.9", u"15.9", u"-10.9", u"10.9", 0x10D},  {6, u"-15.9", u"15.9", u"-10.9", u"10.9", 0x10D},
      {7, u"-1.8", u"30", u"-1.8", u"20", 0x109},         {17, u"-15.9", u"15.9", u"-10.9", u"10.9", 0x10D},
  };
  for (const Case& c : cases) {
    auto image = PlotSetupDefaultImage(c.app);
    ExpectReal(image.data(), PLOT_XMIN, c.xmin);
    ExpectReal(image.data(), PLOT_XMAX, c.xmax);
    ExpectReal(image.data(), PLOT_YMIN, c.ymin);
    ExpectReal(image.data(), PLOT_YMAX, c.ymax);
    ExpectReal(image.data(), PLOT_XZOOM, u"2");
    ExpectReal(image.data(), PLOT_YTICK, u"1");
    EXPECT_EQ(StateWord(image.data(), PLOT_FLAGS), c.flags) << "app " << c.app;
    // The apps' default state blocks begin with the same head.
    const void* defaults = BuiltInAppHeader(c.app)->state;
    ASSERT_NE(defaults, nullptr);
    // Only the first PLOT_SETUP_BYTES are compared, so an app's state may hold anything after the
    // head. A change to a default has to reach both the generated image and the app's state block.
    EXPECT_EQ(std::memcmp(defaults, image.data(), PLOT_SETUP_BYTES), 0) << "app " << c.app;
  }
  // App 8 is not in the table above; its image carries a flags word of 0, unlike each app listed
  // there.
  auto none = PlotSetupDefaultImage(8);
  EXPECT_EQ(StateWord(none.data(), PLOT_FLAGS), 0u);
}

// One window and the text id expected for it; 0 means that both axes pass.
struct RangeCase {
  const char16_t* xmin;
  const char16_t* xmax;
  const char16_t* ymin;
  const char16_t* ymax;
  bool split;
  uint32_t text;  // TestPlotRanges with both tests
};

// Each failing row spoils one axis only, so the expected id points to a single check. Neighbouring
// rows bracket a limit: from 1, an upper bound of 1.000000001 is too narrow and 1.000000008 is
// enough. The split flag alone can decide the outcome, as for Y from -9E499 to 9E499, which passes
// full screen and gives 1692 when split.
TEST_F(AppVarsTest, RangeTestsGiveTheFirstFailedCheck) {
  const RangeCase cases[] = {
      {u"-15.9", u"15.9", u"-10.9", u"10.9", false, 0},
      {u"5", u"5", u"0", u"1", true, 1142},                 // as it stands: not below
      {u"5", u"5", u"0", u"1", false, 1142},                // lowered by a zero pixel step
      {u"5", u"6", u"0", u"1", false, 0},
      {u"1", u"1.000000001", u"0", u"1", true, 1143},       // too narrow
      {u"1", u"1.000000008", u"0", u"1", true, 0},
      {u"-1.000000008", u"-1", u"0", u"1", true, 0},        // negative pair, wide enough
      {u"-1.000000007", u"-1", u"0", u"1", true, 1143},
      {u"-1E-496", u"1E-496", u"0", u"1", true, 0},         // across zero: the absolute width
      {u"-1E-497", u"1E-497", u"0", u"1", true, 1143},
      {u"-9.99999999999E499", u"9E499", u"0", u"1", false, 751},  // the lowered minimum overflows
      {u"0", u"1", u"2", u"1", false, 1144},
      {u"0", u"1", u"1", u"1.000000001", false, 1145},
      {u"0", u"1", u"-9E499", u"9E499", false, 0},
      {u"0", u"1", u"-9E499", u"9E499", true, 1692},        // widened past the largest number
      {u"0", u"1", u"-4", u"4", true, 0},
  };
  for (const RangeCase& c : cases) {
    // A new zeroed block for each row keeps values of the previous row out of the test.
    std::vector<uint8_t> block(PLOT_SETUP_BYTES);
    SetStateReal(block.data(), PLOT_XMIN, Number(c.xmin));
    SetStateReal(block.data(), PLOT_XMAX, Number(c.xmax));
    SetStateReal(block.data(), PLOT_YMIN, Number(c.ymin));
    SetStateReal(block.data(), PLOT_YMAX, Number(c.ymax));
    EXPECT_EQ(TestPlotRanges(block.data(), true, true, c.split), c.text)
        << Narrow(c.xmin) << " " << Narrow(c.xmax) << " " << Narrow(c.ymin) << " " << Narrow(c.ymax);
    // Only the asked test runs.
    EXPECT_EQ(TestPlotRanges(block.data(), false, true, c.split), TestYRange(block.data(), c.split));
    EXPECT_EQ(TestPlotRanges(block.data(), true, false, c.split), TestXRange(block.data(), c.split));
  }
}

// Ties each id constant to its English text, so a renumbered id or a changed string shows up here.
TEST_F(AppVarsTest, RangeTextsAreTheSystemsOwn) {
  struct Text {
    uint32_t id;
    const char16_t* english;
  };
  const Text texts[] = {
      {RANGE_TEXT_X_RESOLUTION, u"Insufficient numerical resolution"},
      {RANGE_TEXT_X_ORDER, u"X rng minimum must be less than X rng maximum"},
      {RANGE_TEXT_X_NARROW, u"X rng is too narrow"},
      {RANGE_TEXT_Y_ORDER, u"Y rng minimum must be less than Y rng maximum"},
      {RANGE_TEXT_Y_NARROW, u"Y rng is too narrow"},
      {RANGE_TEXT_Y_SPLIT_BROAD, u"Y rng is too broad for a split-screen view"},
  };
  for (const Text& t : texts) {
    // A missing string is compared as empty text, so it fails the expectation instead of passing a
    // null pointer to Narrow.
    const char16_t* text = GetLangString(t.id);
    EXPECT_EQ(Narrow(text ? text : u""), Narrow(t.english)) << t.id;
  }
}

TEST_F(AppVarsTest, SplitScreenWidensYByAQuarterEachSide) {
  // [-4, 4] widened is [-6, 6]: a window just below the largest number passes full, fails split.
  PlotRange y{Number(u"-4E499"), Number(u"4E499")};
  EXPECT_EQ(CheckYRange(&y, 0), 0u);
  EXPECT_EQ(CheckYRange(&y, 1), 0u);  // 6E499 is still a number
  // The height is 14E499 and a quarter of it 3.5E499, so the widened top would be 10.5E499, beyond
  // the largest number, 9.99999999999E499.
  PlotRange wide{Number(u"-7E499"), Number(u"7E499")};
  EXPECT_EQ(CheckYRange(&wide, 1), 1692u);
  // For a window starting at 1 the limit lies between these two widths: 8E-9 is accepted and 7E-9
  // refused.
  EXPECT_TRUE(RangeWideEnough(Number(u"1"), Number(u"1.000000008")));
  EXPECT_FALSE(RangeWideEnough(Number(u"1"), Number(u"1.000000007")));
}

// The steps build on each other: a Y value is changed before a preset to show whether that preset
// keeps or resets it, and the angle mode is changed between the two Trig runs.
TEST_F(AppVarsTest, PresetsWriteTheCurrentAppsWindow) {
  CAppInstance* app = MakeCurrent(u"Function");
  // The Trig window depends on the angle mode, so the mode is fixed before the first preset.
  ASSERT_EQ(Narrow(Run(u"HAngle:=0")), "0");
  ASSERT_EQ(Narrow(Run(u"Ymin:=-2")), "-2");
  // The Decimal window's 15.9 becomes 159, ten times as wide, which makes a step of 0.1 into a
  // step of 1.
  PlotPresetInteger(nullptr);
  const void* state = CAppInstance::State(app);
  ExpectReal(state, PLOT_XMIN, u"-159");
  ExpectReal(state, PLOT_XMAX, u"159");
  ExpectReal(state, PLOT_YMIN, u"-2");  // kept
  // With 159 steps on each side of zero, 10.406525665 / 159 is pi/48 per step. Unlike the Integer
  // preset, this one also resets Y, so the -2 stored above is gone.
  PlotPresetTrig(nullptr);
  ExpectReal(state, PLOT_XMIN, u"-10.406525665");
  ExpectReal(state, PLOT_XMAX, u"10.406525665");
  ExpectReal(state, PLOT_YMIN, u"-10.9");
  // Mode 2 is degrees: the same pi/48 step is 3.75 degrees, and 159 * 3.75 = 596.25.
  ASSERT_EQ(Narrow(Run(u"AAngle:=2")), "2");
  PlotPresetTrig(nullptr);
  ExpectReal(state, PLOT_XMIN, u"-596.25");
  ExpectReal(state, PLOT_XMAX, u"596.25");
  // Moves Ymin off its default again; otherwise the Decimal check of -10.9 would pass even if the
  // preset left Y alone.
  ASSERT_EQ(Narrow(Run(u"Ymin:=-1")), "-1");
  PlotPresetDecimal(nullptr);
  ExpectReal(state, PLOT_XMIN, u"-15.9");
  ExpectReal(state, PLOT_YMIN, u"-10.9");
  ExpectReal(state, PLOT_YMAX, u"10.9");
  EXPECT_NE(app->flags & APP_FLAG_STATE_WRITTEN, 0u);
  // An app without a plot setup block has nothing to write.
  MakeCurrent(u"Finance");
  EXPECT_EQ(PlotPresetDecimal(nullptr), 0);
  // With no current app at all the preset must also return 0, without reaching for a state block.
  core_->currentApp = nullptr;
  EXPECT_EQ(PlotPresetTrig(nullptr), 0);
}

}  // namespace
}  // namespace appvarstest
