// Autoscale over the Function app's definitions: the degenerate results and their messages, the
// empty mask, SIN(X) against a decimal transcription of the scan, the stored window of extremes
// at the edge columns, the break, the autoscale asked before the plot opens, the item chooser's
// rows and masks, the progress window's pixels and picture, and the "Autoscale" row's hook.
#include <fstream>
#include <sstream>

#include "apps/framework/plot/autoscaler.h"
#include "function_plot_fixture.h"
#include "core/langtext.h"
#include "ui/plotviews/pixelblock.h"
#include "ui/choosers/chooser.h"
#include "ui/plotviews/curvesamplers.h"
#include "ui/plotviews/curveevaluators.h"

namespace {

using namespace functionplot;
using Grapher::AutoscaleResult;


// The break key goes down after `after` evaluations and comes up `release` probes later.
uint64_t gBreakAt = UINT64_MAX;
int32_t gProbesDown = 0, gRelease = 3;
// Answers 0 until the evaluation count reaches gBreakAt, then 1 for gRelease calls, then 0 again:
// with gRelease at 3 the answers are 1, 1, 1, 0. SetUp leaves gRelease alone, so a test that uses
// the break sets it.
int32_t BreakProbe(int32_t) {
  if (Grapher::DefinitionValue::total < gBreakAt) return 0;
  if (gProbesDown >= gRelease) return 0;
  ++gProbesDown;
  return 1;
}

class AutoscaleTest : public PlotToolsTest {
 protected:
  void SetUp() override {
    PlotToolsTest::SetUp();
    // The evaluation count stays below this value, so no break happens unless a test lowers it.
    gBreakAt = UINT64_MAX;
    gProbesDown = 0;
    Grapher::SetBreakKeyProbe(BreakProbe);
    SetFlags(0x10D);
  }
  // Bit n of checked selects the nth listed definition, bit 0 being F1. The definitions must be
  // stored before Start, and model_ is used only after it.
  CFunctionSketch* Plot(const std::vector<std::u16string>& lines, uint32_t checked) {
    Define(lines);
    CFunctionSketch* s = Start(checked);
    model_->fcnMenus = true;
    gCalcState->plotModel = model_.get();
    return s;
  }
  // Compares the stored words and not the numeric values, so even a difference in the last digit
  // counts as a changed window.
  static bool Same(const PlotRangePair& a, const PlotRangePair& b) {
    return bcdtest::SameWords(a.x.min, b.x.min) && bcdtest::SameWords(a.x.max, b.x.max) &&
           bcdtest::SameWords(a.y.min, b.y.min) && bcdtest::SameWords(a.y.max, b.y.max);
  }
};

TEST_F(AutoscaleTest, DegenerateResultsAreReportedAndTheWindowStays) {
  struct Case {
    std::u16string f1;
    int32_t outcome;
    const char* text;
  };
  const Case cases[] = {{u"5", Grapher::TEXT_ONE_Y, "Only one Y value found"},
                        {u"1/0", Grapher::TEXT_NO_POINTS, "No points found"}};
  EXPECT_EQ(Narrow(GetLangString(Grapher::TEXT_CANNOT_AUTOSCALE)), "Cannot autoscale");
  for (const Case& c : cases) {
    Plot({u"F1:=\"" + c.f1 + u"\""}, 0b1);
    AutoscaleResult r;
    // The outcome code doubles as the id of its message, which is why c.outcome is also passed to
    // GetLangString below.
    EXPECT_EQ(Grapher::AutoscaleCollect(model_.get(), -1, &r), c.outcome) << Narrow(c.f1);
    const PlotRangePair before = Stored();
    Grapher::RunAutoscale(-1);
    // The title, then the outcome's text.
    CMessageBox* box = FocusedAs<CMessageBox>();
    ASSERT_NE(box, nullptr) << Narrow(c.f1);
    EXPECT_EQ(Narrow(box->Text()), std::string("Cannot autoscale ") + c.text);
    EXPECT_EQ(std::u16string(box->Text()), std::u16string(GetLangString(1322)) + u" " + GetLangString(c.outcome));
    // Exactly one box may have been open; a second message would make the count 2.
    EXPECT_EQ(CloseMessageBoxes(), 1);
    EXPECT_TRUE(Same(Stored(), before));
    EXPECT_FALSE(model_->mainSketch->flags & Grapher::SKETCH_JUST_RESCALED);
    // Dropping the model lets the next case build its plot from nothing.
    model_.reset();
  }
  // An empty mask changes nothing and shows nothing.
  Plot({u"F1:=\"SIN(X)\""}, 0b1);
  const PlotRangePair before = Stored();
  // Raised by hand to show that even a run with an empty mask uses up the request.
  core->traceWord |= Grapher::TRACE_AUTOSCALE_REQUESTED;
  Grapher::RunAutoscale(0);
  EXPECT_TRUE(Same(Stored(), before));
  EXPECT_EQ(model_->overlay, nullptr);
  EXPECT_EQ(CloseMessageBoxes(), 0);
  EXPECT_FALSE(core->traceWord & Grapher::TRACE_AUTOSCALE_REQUESTED);
}

TEST_F(AutoscaleTest, SineOnTheDefaultWindowAgainstTheScanTranscription) {
  CFunctionSketch* s = Plot({u"F1:=\"SIN(X)\""}, 0b1);
  PlotRange range;
  BcdReal step;
  // The oracle must scan the same points, so it gets the model's own x range and step, read before
  // the collection can alter anything.
  model_->TraceXRange(&range);
  model_->TraceXStep(&step);
  AutoscaleResult r;
  ASSERT_EQ(Grapher::AutoscaleCollect(model_.get(), -1, &r), 0);
  EXPECT_TRUE(s->flags & Grapher::SKETCH_JUST_RESCALED) << "the receiving window is marked";
  {
    // Its next pixel transfer passes over what was saved before the rescale, and clears the mark.
    std::vector<uint8_t> saved(2 * 4 * 4, 0x55);
    // Taken before the transfer: had the 0x55 bytes been drawn, the picture afterwards would
    // differ.
    const std::vector<uint16_t> picture = Pixels(s);
    PixelBlockTransfer transfer{saved.data(), PIXELS_DRAW, 16, 0};
    // The corners are inclusive: 10 to 13 is four pixels each way, and at two bytes a pixel that
    // makes the 32 bytes of saved.
    PixelBlockRequest request{10, 10, 13, 13, &transfer};
    s->Notify(&request);
    EXPECT_EQ(Pixels(s), picture);
    EXPECT_FALSE(s->flags & Grapher::SKETCH_JUST_RESCALED);
    // Puts back the mark that the transfer cleared, so the rest of the test goes on from the state
    // the collection left.
    s->flags |= Grapher::SKETCH_JUST_RESCALED;
  }
  const std::string file = testsupport::TempCaseFile("autoscale");
  std::ofstream(file) << Text(range.min) << " " << Text(range.max) << " " << Text(step) << "\n";
  const testsupport::OracleResult o = testsupport::RunOracle("tests/framework/oracles/autoscale_scan.py", file);
  ASSERT_EQ(o.exitCode, 0) << o.output;
  std::istringstream in(o.output);
  double want[4];
  // The oracle prints four numbers in this order: x minimum, x maximum, y minimum, y maximum.
  for (double& w : want) in >> w;
  EXPECT_DOUBLE_EQ(Double(r.x.min), want[0]);
  EXPECT_DOUBLE_EQ(Double(r.x.max), want[1]);
  // The x limits must agree to within a few units in the last place of a double; the y limits are
  // computed sines from two implementations, so they get a small absolute tolerance.
  EXPECT_NEAR(Double(r.y.min), want[2], 1e-11);
  EXPECT_NEAR(Double(r.y.max), want[3], 1e-11);
  // Applied as a stored window.
  Grapher::RunAutoscale(-1);
  PlotRangePair stored;
  // The expected window is derived from the collected result, so this checks that RunAutoscale
  // collects the same extremes again and stores them through the same derivation.
  PlotRangePairDerive(&stored, &r, 0);
  EXPECT_TRUE(Same(Stored(), stored));
}

TEST_F(AutoscaleTest, ExtremesAtTheEdgeColumnsStoreXminOne) {
  PlotRangePair w;
  w.x = {bcdtest::Num("1"), bcdtest::Num("319")};
  w.y = {bcdtest::Num("-5"), bcdtest::Num("5")};
  // Stored before the plot starts, so the plot opens on it. F1 is X itself, which rises all the
  // way, so its lowest and highest points lie at the two ends of the x range.
  StorePlotRange(app_, w);
  Plot({u"F1:=\"X\""}, 0b1);
  Grapher::RunAutoscale(-1);
  EXPECT_EQ(Text(Stored().x.min), Text(bcdtest::Num("1")));
  EXPECT_EQ(Text(Stored().x.max), Text(bcdtest::Num("319")));
}

TEST_F(AutoscaleTest, ABreakReturnsUnchangedAndWaitsForTheRelease) {
  Plot({u"F1:=\"SIN(X)\""}, 0b1);
  const PlotRangePair before = Stored();
  // The evaluation count runs on across tests, so the break point is set relative to it: 20
  // evaluations from here.
  gBreakAt = Grapher::DefinitionValue::total + 20;
  gRelease = 5;
  Grapher::RunAutoscale(-1);
  EXPECT_TRUE(Same(Stored(), before));
  // Leaving at the first sign of the key would give 1; the count of 5 shows that the probe was
  // asked until it answered 0.
  EXPECT_EQ(gProbesDown, 5) << "the scope polled until the key came up";
  EXPECT_EQ(CloseMessageBoxes(), 0) << "no message";
  EXPECT_EQ(model_->overlay, nullptr);
  // Allows up to four evaluations past the break point, since the key need not be probed after
  // each one.
  EXPECT_LT(Grapher::DefinitionValue::total, gBreakAt + 5) << "sampling stopped";
}

TEST_F(AutoscaleTest, BeforeThePlotOpensTheResultGoesIntoTheSetupAndThePlotStarts) {
  Define({u"F1:=\"X^2\""});
  // Built by hand instead of through Plot, which would start the plot before the request is
  // raised.
  model_ = std::make_unique<FunctionModel>();
  model_->RebuildList(EquationDescriptor(APP_INDEX_FUNCTION), 0b1);
  gCalcState->plotModel = model_.get();
  core->traceWord |= Grapher::TRACE_AUTOSCALE_REQUESTED;
  model_->StartPlot(0);  // keeps the start flags and autoscales instead of opening
  ASSERT_NE(model_->mainSketch, nullptr) << "then the plot started";
  EXPECT_FALSE(core->traceWord & Grapher::TRACE_AUTOSCALE_REQUESTED);
  // The scan's points miss x = 0 itself: the raw extremes of the points, no margin.
  EXPECT_GE(Double(Stored().y.min), 0);
  // A minimum of at most 0.1 needs a point within about 0.32 of zero, and a maximum above 100
  // needs one farther than 10 from it.
  EXPECT_LE(Double(Stored().y.min), 0.1);
  EXPECT_GT(Double(Stored().y.max), 100);
}

TEST_F(AutoscaleTest, ItemChooserRowsAndMasks) {
  Plot({u"F1:=\"X\"", u"F2:=\"X^2\"", u"F3:=\"X^3\""}, 0b111);
  EXPECT_EQ(Grapher::AutoscaleItemMask(model_.get(), 0), 1);
  // Row 2 stands for the third item alone, 1 shifted left by 2, which is 4; -1 has all bits set
  // and so selects everything.
  EXPECT_EQ(Grapher::AutoscaleItemMask(model_.get(), 2), 4);
  EXPECT_EQ(Grapher::AutoscaleItemMask(model_.get(), 3), -1) << "the last row is all plots";
  CChoose2* chooser = static_cast<CChoose2*>(model_->OpenSubForm(Grapher::AUTOSCALE_ITEMS_SUBFORM, 1));
  ASSERT_NE(chooser, nullptr);
  // Three definitions and the row for all plots.
  EXPECT_EQ(chooser->Count(), 4);
  auto row = [&](int32_t i) { return Narrow(chooser->EntryAt(i)->entryText(chooser, i, i)); };
  EXPECT_EQ(row(3), Narrow(GetLangString(1374)));
  EXPECT_EQ(row(0), "F1");
  EXPECT_EQ(row(2), "F3");
  CloseChoosers(chooser);
}

// Items of two list entries each, as a parametric plot's X and Y: a row's mask has both bits and
// only the item's first entry is sampled.
class PairModel : public FunctionModel {
 public:
  // With these values the four list entries of the test below form two items: F1 with F2, and F3
  // with F4.
  void AutoscaleGrouping(int32_t out[3]) override {
    out[0] = 1;
    out[1] = 2;
    out[2] = 2;
  }
};

TEST_F(AutoscaleTest, PairItemsHaveTwoBitsPerRow) {
  Define({u"F1:=\"SIN(X)\"", u"F2:=\"X\"", u"F3:=\"7\"", u"F4:=\"X\""});
  model_ = std::make_unique<PairModel>();
  model_->RebuildList(EquationDescriptor(APP_INDEX_FUNCTION), 0b1111);
  // Start is not used here because the model has to be a PairModel, so its windows are made
  // directly.
  model_->CreatePlotWindows(Grapher::START_LAYOUT_FULL);
  model_->fcnMenus = true;
  gCalcState->plotModel = model_.get();
  ASSERT_EQ(model_->list.count, 4);
  EXPECT_EQ(Grapher::AutoscaleItemMask(model_.get(), 0), 0b11);
  // The pair's two bits move up by two for each row: 0b11 becomes 0b1100, which is F3 and F4.
  EXPECT_EQ(Grapher::AutoscaleItemMask(model_.get(), 1), 0b1100);
  EXPECT_EQ(Grapher::AutoscaleItemMask(model_.get(), 2), -1);
  CChoose2* chooser = static_cast<CChoose2*>(model_->OpenSubForm(Grapher::AUTOSCALE_ITEMS_SUBFORM, 0));
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->Count(), 3);
  auto row = [&](int32_t i) { return Narrow(chooser->EntryAt(i)->entryText(chooser, i, i)); };
  EXPECT_EQ(row(0), "F1");
  EXPECT_EQ(row(1), "F3");
  EXPECT_EQ(row(2), Narrow(GetLangString(1374)));
  CloseChoosers(chooser);
  AutoscaleResult r;
  // F4 is X and would give many y values, so the single-value outcome shows that only F3 was
  // sampled.
  EXPECT_EQ(Grapher::AutoscaleCollect(model_.get(), 0b1100, &r), Grapher::TEXT_ONE_Y) << "F3 alone: 7";
  EXPECT_EQ(Grapher::AutoscaleCollect(model_.get(), 0b11, &r), 0) << "F1: SIN(X)";
}

TEST_F(AutoscaleTest, TheProgressWindowGivesThePixelsBackAndShowsTheGrid) {
  CFunctionSketch* s = Plot({u"F1:=\"X\"", u"F2:=\"X^2\"", u"F3:=\"X^3\""}, 0b111);
  // The plot is drawn, focused and painted first, so that the picture taken next is the settled
  // screen the progress window has to give back.
  Render(s);
  desktop->SetFocus(s);
  desktop->PaintTree();
  std::vector<uint16_t> screen = Pixels(desktop);
  AutoscaleResult r;
  EmptyInterval(&r);
  {
    // Made on the heap so that the test chooses when it is destroyed: its destructor is what
    // restores the pixels and the focus checked at the end.
    auto* scaler = new Grapher::CAutoscaler(model_.get(), 0b111, &r);
    EXPECT_EQ(desktop->GetFocus(0), scaler);
    // Item 0 ends marked true, item 1 false and item 2 is untouched, so the picture holds all
    // three states.
    scaler->MarkItem(0, false);
    scaler->MarkItem(0, true);
    scaler->MarkItem(1, false);
    EXPECT_EQ(DumpPng(desktop, "a5-autoscale.png"), "");
    // The hash covers the whole desktop, so a change to the plot's drawing alters it as well as
    // one to the progress window; on failure the new value is printed in hex.
    EXPECT_EQ(RootHash(desktop), 0xff631fdcu) << std::hex << RootHash(desktop);
    delete scaler;
  }
  EXPECT_EQ(Pixels(desktop), screen);
  EXPECT_EQ(desktop->GetFocus(0), s);
}

TEST_F(AutoscaleTest, TheAutoscaleRowSetsTheRequestAndOpensThePlotView) {
  // Cleared first, so that finding the flag set afterwards proves the row's hook set it.
  core->traceWord &= ~Grapher::TRACE_AUTOSCALE_REQUESTED;
  Grapher::PlotAutoscaleRow(nullptr);
  EXPECT_TRUE(core->traceWord & Grapher::TRACE_AUTOSCALE_REQUESTED);
  // With a Plot row that opens: the request, then the app's view 1 through the view switch.
  const AppRecord* saved = app_->header.record;
  ASSERT_NE(saved, nullptr);
  ASSERT_GT(saved->viewCount, uint32_t(APP_VIEW_PLOT));
  // The app's record and rows are const, so the hook is replaced in local copies.
  AppRecord record = *saved;
  std::vector<AppViewEntry> rows(saved->views, saved->views + saved->viewCount);
  rows[APP_VIEW_PLOT].openHook = [](const AppViewEntry*) { return int32_t(1); };
  record.views = rows.data();
  app_->header.record = &record;
  core->traceWord &= ~Grapher::TRACE_AUTOSCALE_REQUESTED;
  Doubles().viewSwitches.clear();
  EXPECT_EQ(Grapher::PlotAutoscaleRow(nullptr), 1);
  EXPECT_TRUE(core->traceWord & Grapher::TRACE_AUTOSCALE_REQUESTED);
  // Compares addresses: the switch must receive the row of the copied table, which shows that the
  // row was looked up through the app's present record.
  EXPECT_EQ(Doubles().viewSwitches, std::vector<const void*>{&rows[APP_VIEW_PLOT]});
  // The copies end with this test, so the app must get its own record back. Only EXPECT checks
  // stand between the swap and here, so a failed one cannot skip this line.
  app_->header.record = saved;
}

}  // namespace
