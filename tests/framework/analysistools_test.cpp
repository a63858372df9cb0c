// The function plot's analysis tools over the Function app's definitions: the searches with their
// captions and stored results, the "Fcn" menu, the tangent, the slope's one derivative per curve,
// the signed area's marks, the captions' geometry and texts, and the result record's round trip.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "apps/framework/plot/analysiscaptions.h"
#include "apps/framework/plot/analysistools.h"
#include "ui/choosers/chooser.h"
#include "function_plot_fixture.h"
#include "core/langtext.h"
#include "ui/plotviews/plotmodelmenu.h"
#include "core/textwriter.h"
#include "ui/windows/recordstream.h"

namespace {

using namespace functionplot;
using Grapher::CBaseCaption;
using Grapher::DesktopPlacement;


// Runs the plot's analysis tools on rendered functions and reads back what they leave behind: the
// caption's text, the stored result word, the trace position, the mode handler and the pixels. A
// test calls Plot first, which defines and draws the curves and sets the traced curve and X, then
// starts a tool and draws its caption into a buffer through a text writer. The signed area tests
// install a routine with a fixed answer, so they check marks, bounds and state instead of
// integration. Shading is compared with an external oracle and with its own inverse. Tests that
// plot again reset model_ first.
std::u16string CaptionWide(CBaseCaption* caption) {
  char16_t buffer[160];
  Utf16TextWriter sink;
  sink.Init(buffer, 160);
  caption->DrawContent(&sink);
  return buffer;
}

std::string CaptionText(CBaseCaption* caption) { return Narrow(CaptionWide(caption)); }


class AnalysisToolsTest : public PlotToolsTest {
 protected:
  // The plot of the checked functions, tracing curve `curve` at x.
  CFunctionSketch* Plot(const std::vector<std::u16string>& lines, uint32_t checked, const char* x, int32_t curve = 0) {
    Define(lines);
    SetFlags(0x10D);
    CFunctionSketch* s = Start(checked);
    // Callers may have reset model_ before calling, so it is touched only after Start.
    model_->fcnMenus = true;
    gCalcState->plotModel = model_.get();
    Render(s);
    // Set last, so a tool starts from exactly this curve and X, whatever starting and rendering
    // left there.
    core->tracedCurve = curve;
    core->lastTracedX = bcdtest::Num(x);
    return s;
  }
  BcdReal Result(uint32_t word) { return StateReal(CAppInstance::State(app_), word); }
  // The pixels a shading changed, against the shading oracle over the curve rows of the function
  // oracle; the picture is given back by shading the same columns again.
  // Answers the number of pixels the oracle has shaded.
  int32_t ShadeAgainstTheOracle(const std::vector<std::vector<int32_t>>& rows, CFunctionSketch* s, int32_t first,
                                int32_t last) {
    const std::vector<uint16_t> before = Pixels(s);
    Grapher::ShadeArea(s, first, last);
    const std::vector<uint16_t> shaded = Pixels(s);
    const std::string file = testsupport::TempCaseFile("areashade");
    {
      // The oracle reads the size, background and y axis from the first line, the two columns from
      // the second and the curve's rows from the third, with "u" where there is no row. Then comes
      // one "d x y delta" line per changed pixel. The delta is the XOR of old and new colour:
      // 0x7FFF turned into 0x6000 is written as 8191. The block closes the stream before the
      // oracle opens the file.
      std::ofstream out(file);
      out << s->width << " " << s->height << " " << GetThemeColor() << " " << Text(s->yAxis.scale) << " "
          << Text(s->yAxis.offset) << " " << s->yAxis.pan << "\n"
          << first << " " << last << "\n";
      for (int32_t r : rows[0]) out << (r == INT32_MIN ? std::string("u") : std::to_string(r)) << " ";
      out << "\n";
      for (int32_t y = 0; y < s->height; ++y)
        for (int32_t x = 0; x < s->width; ++x)
          if (const uint16_t d = before[size_t(y * s->width + x)] ^ shaded[size_t(y * s->width + x)])
            out << "d " << x << " " << y << " " << d << "\n";
    }
    const testsupport::OracleResult r = testsupport::RunOracle("tests/framework/oracles/area_shade.py", file);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::remove(file.c_str());
    // The columns are swapped on purpose: the second shading must cancel the first whichever end
    // is named first.
    Grapher::ShadeArea(s, last, first);
    EXPECT_EQ(Pixels(s), before) << "shading again restores the picture";
    // The count follows the last "pixels " in the output, and 7 is the length of that word with
    // its space, so "pixels 812" gives 812. Without such a line the answer is -1.
    const size_t at = r.output.rfind("pixels ");
    return at == std::string::npos ? -1 : std::atoi(r.output.c_str() + at + 7);
  }
};

TEST_F(AnalysisToolsTest, SearchesShowTheirCaptionsAndStoreTheResult) {
  struct Case {
    std::u16string f1;
    int32_t tool;
    const char* caption;
    uint32_t word;         // 0: nothing stored
    const char* stored;    // the stored result and the trace X
  };
  // The searches start at X = 1. X^2+1 has no zero, so its root search ends at the minimum and the
  // caption says "Extremum", yet the x of 0 still goes into the Root word because the tool asked
  // for was the root. Rows with a null stored text expect the wide message caption instead of a
  // result.
  const Case cases[] = {
      {u"X^2-4", Grapher::TOOL_ROOT, "Root: 2", Grapher::RESULT_WORD_ROOT, "2"},
      {u"X^2-4", Grapher::TOOL_EXTREMUM, "Extremum: (0,-4)", Grapher::RESULT_WORD_EXTREMUM, "0"},
      {u"5", Grapher::TOOL_ROOT, "No root found. Constant function?", 0, nullptr},
      {u"2*X+1", Grapher::TOOL_EXTREMUM, "No extremum found. Linear function?", 0, nullptr},
      {u"X^2+1", Grapher::TOOL_ROOT, "Extremum: (", Grapher::RESULT_WORD_ROOT, "0"},
      {u"1/X", Grapher::TOOL_ROOT, "No root found", 0, nullptr},
      {u"X^2+1", Grapher::TOOL_EXTREMUM, "Extremum: (0,1)", Grapher::RESULT_WORD_EXTREMUM, "0"},
  };
  for (const Case& c : cases) {
    Plot({u"F1:=\"" + c.f1 + u"\""}, 0b1, "1");
    // Tracing is switched off so that the check below proves a found result switches it on.
    core->traceWord &= ~Grapher::TRACE_ON;
    Grapher::RunAnalysisTool(model_.get(), c.tool);
    ASSERT_NE(model_->caption, nullptr);
    // Values past the caption's width are shortened: the start of the text is compared.
    EXPECT_EQ(CaptionText(model_->caption).substr(0, strlen(c.caption)), c.caption) << Narrow(c.f1);
    EXPECT_EQ(model_->modeHandler, &Grapher::kPlotModeHandlers[Grapher::MODE_RESULT]);
    if (c.stored) {
      EXPECT_NEAR(Double(Result(c.word)), std::strtod(c.stored, nullptr), 1e-12) << Narrow(c.f1);
      EXPECT_NEAR(Double(core->lastTracedX), std::strtod(c.stored, nullptr), 1e-12) << "the trace moved to the result";
      EXPECT_TRUE(core->traceWord & Grapher::TRACE_ON);
      EXPECT_EQ(model_->caption->x, 52);
      // The result caption leaves the first 52 pixels of the row free and ends at 52 + 213 = 265,
      // the same right edge as the message caption, which starts at 0.
      EXPECT_EQ(model_->caption->width, 213);
    } else {
      EXPECT_EQ(model_->caption->x, 0);
      EXPECT_EQ(model_->caption->width, 265);
    }
    // "OK" (Enter on the plot) closes the caption.
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = 30;
    model_->mainSketch->OnKey(&e);
    EXPECT_EQ(model_->modeHandler, nullptr) << Narrow(c.f1);
    model_.reset();
  }
}

// A sign change without a zero (a pole) from the root search: "Sign reversal: " and its x, which
// becomes the Root result.
TEST_F(AnalysisToolsTest, APoleShowsTheSignReversal) {
  Plot({u"F1:=\"1/X\""}, 0b1, "1");
  Grapher::AnalysisState* state = Grapher::Analysis(model_.get());
  *state = Grapher::AnalysisState{};
  // No search runs here; its outcome is written into the state by hand. The value 0.5 is not the
  // pole of 1/X, so the caption and the Root word can only have taken it from the result.
  state->tool = Grapher::TOOL_ROOT;
  state->result.kind = Grapher::SEARCH_POLE;
  state->result.value = bcdtest::Num("0.5");
  Grapher::ShowAnalysisResult(model_.get());
  EXPECT_EQ(CaptionText(model_->caption), "Sign reversal: 0.5");
  EXPECT_NEAR(Double(Result(Grapher::RESULT_WORD_ROOT)), 0.5, 1e-12);
}

// The same through the real search: from 1.1 the root search of 1/(X^2-2) crosses the pole at -√2.
TEST_F(AnalysisToolsTest, ARootSearchAcrossAPoleShowsTheSignReversal) {
  Plot({u"F1:=\"1/(X^2-2)\""}, 0b1, "1.1");
  core->traceWord &= ~Grapher::TRACE_ON;
  Grapher::RunAnalysisTool(model_.get(), Grapher::TOOL_ROOT);
  ASSERT_NE(model_->caption, nullptr);
  EXPECT_EQ(Grapher::Analysis(model_.get())->result.kind, Grapher::SEARCH_POLE);
  EXPECT_EQ(CaptionText(model_->caption), "Sign reversal: -1.41421356238");
  // The search stops beside the pole and not on it: the shown 1.41421356238 is about 7e-12 away
  // from √2, hence the tolerance of 2e-11.
  EXPECT_NEAR(Double(Result(Grapher::RESULT_WORD_ROOT)), -1.41421356237310, 2e-11);
}

TEST_F(AnalysisToolsTest, IntersectionWorksOnTheDifferenceAndTheAxis) {
  Plot({u"F1:=\"X^2-4\"", u"F2:=\"X\""}, 0b11, "2");
  // The partner is part of the tool number: TOOL_INTERSECTION plus the index of the other curve.
  // X^2-4 = X has its positive solution at (1+√17)/2 = 2.56155281281, the value expected in the
  // result word.
  Grapher::RunAnalysisTool(model_.get(), Grapher::TOOL_INTERSECTION + 1);
  EXPECT_EQ(CaptionText(model_->caption).substr(0, 19), "Intersection: (2.56");
  EXPECT_EQ(Text(Result(Grapher::RESULT_WORD_ISECT)), Text(bcdtest::Num("2.56155281281")));
  // The index of the curve count is the x axis: the traced curve alone.
  Grapher::RunAnalysisTool(model_.get(), Grapher::TOOL_INTERSECTION + 2);
  EXPECT_EQ(CaptionText(model_->caption), "Intersection: (2,0)");
  // The chooser lists the other curve only; its row skips the traced one.
  model_->ExitTool();
  Grapher::RunFcnMenuAction(model_.get(), Grapher::FCN_INTERSECTION);
  EXPECT_EQ(model_->openSubForm, Grapher::FCN_INTERSECTION_SUBFORM);
}

TEST_F(AnalysisToolsTest, FcnMenuRowsAndTangent) {
  Plot({u"F1:=\"X^2\"", u"F2:=\"X\""}, 0b1, "1");
  EXPECT_EQ(Grapher::FcnMenuItemCount(model_.get()), 5);
  // With one checked curve there is nothing to intersect, so that row drops out and the later
  // actions move up. Row 5 is then past the end and answers -1.
  const int32_t five[] = {Grapher::FCN_ROOT, Grapher::FCN_SLOPE, Grapher::FCN_SIGNED_AREA, Grapher::FCN_EXTREMUM,
                          Grapher::FCN_TANGENT, -1};
  for (int32_t row = 0; row < 6; ++row) EXPECT_EQ(Grapher::FcnMenuAction(model_.get(), row), five[row]) << row;
  model_.reset();
  Plot({u"F1:=\"X^2\"", u"F2:=\"X\""}, 0b11, "1");
  EXPECT_EQ(Grapher::FcnMenuItemCount(model_.get()), 6);
  // With two curves the full menu is there and the action numbers equal the row numbers, 0 to 5.
  for (int32_t row = 0; row < 6; ++row) EXPECT_EQ(Grapher::FcnMenuAction(model_.get(), row), row);
  // The "Fcn" soft key opens the menu the model answers as sub-form 2.
  ASSERT_NE(model_->OpenSubForm(Grapher::FCN_SUBFORM, 0), nullptr);
  // "Tangent" switches tracing on with it.
  core->traceWord &= ~Grapher::TRACE_ON;
  Grapher::RunFcnMenuAction(model_.get(), Grapher::FCN_TANGENT);
  EXPECT_EQ(model_->tangentOption, 1);
  EXPECT_TRUE(core->traceWord & Grapher::TRACE_ON);
  Grapher::RunFcnMenuAction(model_.get(), Grapher::FCN_TANGENT);
  EXPECT_EQ(model_->tangentOption, 0);
  model_.reset();
  // With no curve it only flashes.
  Plot({}, 0, "1");
  Grapher::ToggleTangent(model_.get());
  EXPECT_EQ(model_->tangentOption, 0);
}

TEST_F(AnalysisToolsTest, SlopeBuildsTheDerivativeOncePerCurveAndEvaluatesOnlyWhenXChanges) {
  Plot({u"F1:=\"X^2\"", u"F2:=\"X^3\""}, 0b11, "3");
  Grapher::StartSlope(model_.get());
  core->lastTracedX = bcdtest::Num("3");  // tracing put X on a column
  auto* slope = dynamic_cast<Grapher::CSlopeCaption*>(model_->caption);
  ASSERT_NE(slope, nullptr);
  EXPECT_EQ(model_->modeHandler, &Grapher::kPlotModeHandlers[Grapher::MODE_SLOPE]);
  EXPECT_EQ(CaptionText(slope), "Slope: 6");
  // Drawing the caption is what computes the slope, so the second draw at the same X must leave
  // both counters at 1.
  EXPECT_EQ(CaptionText(slope), "Slope: 6");
  EXPECT_EQ(slope->derivativesBuilt, 1);
  EXPECT_EQ(slope->evaluations, 1);
  EXPECT_EQ(Text(Result(Grapher::RESULT_WORD_SLOPE)), Text(bcdtest::Num("6")));
  // A new X on the same curve costs one evaluation but no new derivative: 2·2 = 4.
  core->lastTracedX = bcdtest::Num("2");
  EXPECT_EQ(CaptionText(slope), "Slope: 4");
  EXPECT_EQ(slope->evaluations, 2);
  // Changing the curve needs a second derivative even though X stays at 2: 3·2² = 12.
  core->tracedCurve = 1;
  EXPECT_EQ(CaptionText(slope), "Slope: 12");
  EXPECT_EQ(slope->derivativesBuilt, 2);
  EXPECT_EQ(slope->evaluations, 3);
}

TEST_F(AnalysisToolsTest, SignedAreaMarksInOrderAndTheRoutineGetsThemAsBounds) {
  // The routine below captures nothing, so it reports through statics. They outlive a run of the
  // test and are therefore cleared first.
  static std::vector<std::string> calls;
  static std::vector<std::u16string> whileComputing;
  calls.clear();
  whileComputing.clear();
  Grapher::InstallSignedAreaRoutine([](Grapher::CPlotModel* m, CalcValue*, const BcdReal& a, const BcdReal& b,
                                       BcdReal* area) {
    calls.push_back(Text(a) + " " + Text(b));
    // While the area is computed the caption, grown to the message geometry, says so.
    if (m->caption)
      whileComputing.push_back(CaptionWide(m->caption) +
                               (m->caption->x == 0 && m->caption->width == 265 ? u"" : u" (not grown)"));
    *area = bcdtest::Num("-2.5");
    return true;
  });
  Plot({u"F1:=\"X\""}, 0b1, "3");
  Grapher::StartSignedArea(model_.get());
  core->lastTracedX = bcdtest::Num("3");  // tracing put X on a column
  auto* area = dynamic_cast<Grapher::CSignedAreaCaption*>(model_->caption);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->x, 52);
  EXPECT_EQ(area->width, 160);
  EXPECT_EQ(CaptionText(area), "From: 3");
  // The first OK fixes the start mark at 3 and turns the caption from "From" to "To"; the second
  // fixes the end and runs the routine.
  Grapher::SignedAreaOk(model_.get());
  core->lastTracedX = bcdtest::Num("-1");
  EXPECT_EQ(CaptionText(area), "To: -1");
  Grapher::SignedAreaOk(model_.get());
  // The bounds arrive in the order they were marked, 3 and then -1, and are not sorted. The true
  // integral of X between them would be -4, so the -2.5 shown below comes from the routine.
  EXPECT_EQ(calls, (std::vector<std::string>{Text(bcdtest::Num("3")) + " " + Text(bcdtest::Num("-1"))}));
  EXPECT_EQ(whileComputing, std::vector<std::u16string>{u"Calculating\u2026"}) << "the step before the value";
  EXPECT_EQ(CaptionText(area), "Signed area: -2.5");
  EXPECT_EQ(area->x, 0);
  EXPECT_EQ(area->width, 265);
  EXPECT_EQ(Text(Result(Grapher::RESULT_WORD_SIGNED_AREA)), Text(bcdtest::Num("-2.5")));
}

TEST_F(AnalysisToolsTest, TheAreaToolsStateRoundTrips) {
  static int32_t areas = 0;
  areas = 0;
  Grapher::InstallSignedAreaRoutine([](Grapher::CPlotModel*, CalcValue*, const BcdReal&, const BcdReal&, BcdReal* area) {
    ++areas;
    *area = bcdtest::Num("2");
    return true;
  });
  CFunctionSketch* s = Plot({u"F1:=\"X\""}, 0b1, "0");
  Grapher::StartSignedArea(model_.get());
  s->TraceColumn(100);
  // The start mark is the X of column 100. The cursor then moves on to column 150, so a start mark
  // taken from the cursor after reading back would not match.
  const BcdReal start = core->lastTracedX;
  Grapher::SignedAreaOk(model_.get());
  s->TraceColumn(150);
  uint8_t buffer[128] = {};
  RecordStream out = MakeRecordStream(STREAM_WRITE, buffer, sizeof buffer);
  Grapher::PlotTools().areaState(model_.get(), &out);
  // The stream's size is the room still left, so the bytes written are the buffer's 128 less what
  // remains.
  EXPECT_EQ(sizeof buffer - out.size, 76u) << "72 bytes and the pop-up word";
  // Leaving the tool first means that the caption, phase and mode handler checked below have to be
  // rebuilt from the record.
  model_->ExitTool();
  RecordStream in = MakeRecordStream(STREAM_READ, buffer, 76);
  Grapher::PlotTools().areaState(model_.get(), &in);
  auto* area = dynamic_cast<Grapher::CSignedAreaCaption*>(model_->caption);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->phase, Grapher::AREA_TO) << "the start mark is set again";
  EXPECT_EQ(Text(Grapher::ItemChoiceState(model_.get())->startX), Text(start));
  EXPECT_EQ(model_->modeHandler, &Grapher::kPlotModeHandlers[Grapher::MODE_AREA]);
  // Only the start mark was confirmed, so neither writing nor reading the state may run the area
  // routine.
  EXPECT_EQ(areas, 0);
}

// The area tool with the partner chooser open above it: the tool's part says so (pop-up 1), and
// the view read back has the start mark, the tool and the chooser on its row again.
TEST_F(AnalysisToolsTest, TheAreaToolComesBackWithThePartnerChooserOpen) {
  // Three curves leave two possible partners for the traced one, so row 1 of the chooser is a real
  // choice and not the default of a single row.
  const std::vector<std::u16string> lines = {u"F1:=\"X\"", u"F2:=\"X^2\"", u"F3:=\"2\""};
  CFunctionSketch* s = Plot(lines, 0b111, "0");
  Grapher::StartSignedArea(model_.get());
  s->TraceColumn(100);
  const BcdReal start = core->lastTracedX;
  Grapher::SignedAreaOk(model_.get());
  ASSERT_NE(model_->OpenSubForm(Grapher::PLOT_PARTNER_SUBFORM, 1), nullptr);
  auto* chooser = FocusedAs<CChoose2>();
  ASSERT_NE(chooser, nullptr);
  ASSERT_EQ(chooser->Selection(), 1);
  uint8_t tool[128] = {};
  RecordStream part = MakeRecordStream(STREAM_WRITE, tool, sizeof tool);
  Grapher::PlotTools().areaState(model_.get(), &part);
  int32_t popup = 0;
  // The pop-up word lies behind the 72 bytes of the area tool's own state.
  std::memcpy(&popup, tool + 72, 4);
  EXPECT_EQ(popup, 1) << "the partner chooser";
  // Writes the view's state in two passes: the first only measures, the second fills a buffer of
  // exactly that size. A remaining size of 0 shows that both passes went through the same fields.
  auto write = [&] {
    RecordStream measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
    model_->StreamState(&measure);
    std::vector<uint8_t> bytes(measure.size);
    RecordStream out = MakeRecordStream(STREAM_WRITE, bytes.data(), uint32_t(bytes.size()));
    model_->StreamState(&out);
    EXPECT_EQ(out.size, 0u);
    return bytes;
  };
  std::vector<uint8_t> first = write();
  // The chooser is closed while its model still exists; after that the model can go.
  CloseChoosers(chooser);
  model_.reset();

  // The record is read into a new model over the same three functions, so the open tool and
  // chooser can only come from the stream.
  Plot(lines, 0b111, "0");
  RecordStream in = MakeRecordStream(STREAM_READ, first.data(), uint32_t(first.size()));
  model_->StreamState(&in);
  EXPECT_FALSE(RecordStreamFailed(in));
  EXPECT_EQ(in.size, 0u) << "the chooser read its own state";
  EXPECT_EQ(model_->modeHandler, &Grapher::kPlotModeHandlers[Grapher::MODE_AREA]);
  EXPECT_EQ(Text(Grapher::ItemChoiceState(model_.get())->startX), Text(start));
  auto* area = dynamic_cast<Grapher::CSignedAreaCaption*>(model_->caption);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->phase, Grapher::AREA_TO);
  chooser = FocusedAs<CChoose2>();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(model_->openSubForm, Grapher::PLOT_PARTNER_SUBFORM);
  // The focused chooser must be the very window the model holds as its open sub-form, or closing
  // the sub-form would act on another one.
  EXPECT_EQ(chooser, model_->openSubFormWindow);
  EXPECT_EQ(chooser->Selection(), 1);
  // Writing the restored view again must give the same bytes, which also covers fields not checked
  // one by one.
  EXPECT_EQ(write(), first);
  CloseChoosers(chooser);
}

// While the picture is drawn the plotting caption stands over the row and the model's caption is
// hidden; afterwards the caption is back (the break key's probe looks during the drawing).
bool gSawPlotting = false, gSawCaptionHidden = false;
// The probe gets only a number as its argument, so it finds the model through this pointer. A null
// pointer makes it skip the caption check.
Grapher::CPlotModel* gProbedModel = nullptr;
int32_t PlottingProbe(int32_t) {
  // The probe can run many times during one drawing. Both flags therefore stay set once the state
  // has been seen, whatever later calls find.
  gSawPlotting = gSawPlotting || Grapher::PlottingCaptionShown();
  if (gProbedModel && gProbedModel->caption && (gProbedModel->caption->flags & WINDOW_HIDDEN)) gSawCaptionHidden = true;
  return 0;
}

TEST_F(AnalysisToolsTest, ThePlottingCaptionStandsWhileThePictureIsDrawn) {
  CFunctionSketch* s = Plot({u"F1:=\"SIN(X)\""}, 0b1, "0");
  // The model needs a visible caption before the drawing, otherwise there would be nothing to hide
  // and nothing to bring back.
  model_->RecreateCaption();
  model_->ShowCaption();
  gSawPlotting = gSawCaptionHidden = false;
  gProbedModel = model_.get();
  Grapher::SetBreakKeyProbe(PlottingProbe);
  Render(s);
  // Probe and pointer are cleared right after the drawing, so later drawings neither call it nor
  // reach a model that is gone.
  Grapher::SetBreakKeyProbe(nullptr);
  gProbedModel = nullptr;
  EXPECT_TRUE(gSawPlotting);
  EXPECT_TRUE(gSawCaptionHidden);
  EXPECT_FALSE(Grapher::PlottingCaptionShown());
  EXPECT_FALSE(model_->caption->flags & WINDOW_HIDDEN) << "the caption is back";
}

TEST_F(AnalysisToolsTest, CaptionGeometryAndTexts) {
  Plot({u"F1:=\"X\""}, 0b1, "1");
  Grapher::ShowBillboard(model_.get(), u"Select a corner");
  EXPECT_EQ(CaptionText(model_->caption), "MSG: Select a corner");
  EXPECT_EQ(model_->caption->width, 212);
  EXPECT_FALSE(core->traceWord & Grapher::TRACE_ON);
  model_->caption->SetMessage(1094);
  EXPECT_EQ(CaptionText(model_->caption), "MSG: " + Narrow(GetLangString(1094)));
  // These captions are built directly, without starting their tools, because only their geometry
  // and text are checked.
  Grapher::CPlottingCaption plotting(DesktopPlacement(Grapher::MESSAGE_CAPTION_RECT), model_.get());
  plotting.Raise();
  EXPECT_EQ(CaptionText(&plotting), "Plotting");
  EXPECT_EQ(plotting.RightMargin(), 2);
  Grapher::CRootCaption root(DesktopPlacement(Grapher::RESULT_CAPTION_RECT), model_.get(), u"Root: ");
  Grapher::CSignedAreaCaption area(DesktopPlacement(Grapher::AREA_MARK_CAPTION_RECT), model_.get());
  EXPECT_EQ(root.RightMargin(), 4);
  EXPECT_EQ(area.RightMargin(), 5);
  // The Solve caption: the state's variable name or "E" and the digit, then "E" digit ":".
  Grapher::CSolveCaption solve(DesktopPlacement(Grapher::PLOT_CAPTION_RECT), model_.get());
  solve.Raise();
  // The caption's X comes from the model's traceX: it shows 2, although Plot left 1 in
  // lastTracedX.
  model_->traceX = bcdtest::Num("2");
  solve.value = bcdtest::Num("0.5");
  // The equation index counts from 0 and is shown as the last digit of index + 1: 9 gives "E0" and
  // 2 gives "E3".
  solve.equation = 9;
  core->traceWord |= Grapher::TRACE_ON;
  EXPECT_EQ(CaptionText(&solve), "E0: 2 E0:0.5");
  solve.variableName = u"V";
  solve.equation = 2;
  EXPECT_EQ(CaptionText(&solve), "V: 2 E3:0.5");
  // With this flag the caption shows the equation's definition in place of the traced values.
  solve.flags |= Grapher::CAPTION_DEFINITIONS;
  solve.firstCheckedText = u"X^2=V";
  EXPECT_EQ(CaptionText(&solve), "E3: X^2=V");
}

TEST_F(AnalysisToolsTest, TheResultRecordRoundTripsAndShowsTheCaptionAgain) {
  Plot({u"F1:=\"X^2-4\""}, 0b1, "1");
  Grapher::RunAnalysisTool(model_.get(), Grapher::TOOL_ROOT);
  uint8_t buffer[64] = {};
  RecordStream out = MakeRecordStream(STREAM_WRITE, buffer, sizeof buffer);
  Grapher::PlotTools().resultState(model_.get(), &out);
  EXPECT_EQ(sizeof buffer - out.size, 32u);
  model_->ExitTool();
  // The tool's working memory is zeroed so that the root shown after reading can only come from
  // the 32 bytes of the record.
  std::memset(model_->toolArea, 0, sizeof model_->toolArea);
  RecordStream in = MakeRecordStream(STREAM_READ, buffer, 32);
  Grapher::PlotTools().resultState(model_.get(), &in);
  EXPECT_EQ(CaptionText(model_->caption), "Root: 2");
  EXPECT_EQ(model_->modeHandler, &Grapher::kPlotModeHandlers[Grapher::MODE_RESULT]);
}

TEST_F(AnalysisToolsTest, ShadingMatchesTheOracleInBothThemes) {
  struct Case {
    const char* what;
    std::u16string f1;
    const char* oracleName;
    int32_t first, last;
    uint16_t background;  // 0: the theme's own
    const char *ymin, *ymax;
    bool shaded;  // some pixel changes
  };
  // The y window decides which rows are visible. X+100 runs from 90 to 110, so it lies above a
  // window of -10 to 10 while the axis is inside and the shading reaches down to it. With -10 to
  // -5 the axis is above the window too and nothing changes. The background 0x0842 has 2 in each
  // colour channel, a sum of 6, which selects the dark palette. A first column greater than the
  // last gives the marks in reverse.
  const Case cases[] = {
      {"sine, light theme", u"SIN(X)", "sine", 100, 220, 0, "-10", "10", true},
      {"sine, dark theme, marks in reverse", u"SIN(X)", "sine", 220, 100, 0x0842, "-10", "10", true},
      {"a curve partly above the window: rows clamped", u"X^2", "square", 0, 319, 0, "-10", "10", true},
      {"the same in a dark theme at the threshold", u"X^2", "square", 150, 10, uint16_t(15 | 15 << 5 | 16 << 10),
       "-10", "10", true},
      {"columns past the right edge", u"SIN(X)", "sine", 300, 340, 0, "-10", "10", true},
      {"a curve far above: the rows down to the axis", u"X+100", "shifted", 0, 319, 0, "-10", "10", true},
      {"curve and axis above the window: nothing", u"X+100", "shifted", 0, 319, 0, "-10", "-5", false},
      {"curve and axis below the window: nothing", u"SIN(X)", "sine", 0, 319, 0, "2", "40", false},
      {"the axis below the window: rows clipped at its foot", u"X^2", "square", 0, 319, 0x0842, "2", "40", true},
      {"the axis far below: rows past 255 clamped", u"X^2", "square", 0, 319, 0, "90", "100", true},
  };
  uint16_t* background = &core->persistent.colours[307 - THEME_COLOUR_FIRST_ID];
  // The test writes into the live theme table, so the own colour is kept and put back after the
  // shading of each case.
  const uint16_t own = *background;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlotRangePair window;
    window.x = {bcdtest::Num("-10"), bcdtest::Num("10")};
    window.y = {bcdtest::Num(c.ymin), bcdtest::Num(c.ymax)};
    // The window has to be stored before Plot, which renders the curve with it.
    StorePlotRange(app_, window);
    CFunctionSketch* s = Plot({u"F1:=\"" + c.f1 + u"\""}, 0b1, "0");
    // The cursor is taken out of the picture so that the pixel differences come from the shading
    // alone.
    s->HideCursor();
    const auto rows = OracleRows(s, {c.oracleName});
    ASSERT_EQ(rows.size(), 1u);
    *background = c.background ? c.background : own;
    EXPECT_EQ(ShadeAgainstTheOracle(rows, s, c.first, c.last) > 0, c.shaded);
    *background = own;
    model_.reset();
  }
}

TEST_F(AnalysisToolsTest, ShadingIsItsOwnInverseAndUsesThePalette) {
  CFunctionSketch* s = Plot({u"F1:=\"SIN(X)\""}, 0b1, "-2");
  s->HideCursor();
  const std::vector<uint16_t> before = Pixels(s);
  Grapher::ShadeArea(s, 100, 220);
  const std::vector<uint16_t> shaded = Pixels(s);
  // The palette holds XOR values, two for each kind of area, above or below the axis. The pattern
  // bit of a pixel picks one of the two, hence the index kind * 2 + bit.
  const uint16_t* palette = Grapher::ShadePalette(GetThemeColor());
  const int32_t axis = ZeroPixel(&s->yAxis);
  int32_t changed = 0;
  for (int32_t y = 0; y < s->height; ++y)
    for (int32_t x = 0; x < s->width; ++x) {
      const uint16_t delta = before[size_t(y * s->width + x)] ^ shaded[size_t(y * s->width + x)];
      if (!delta) continue;
      ++changed;
      // Both marked columns belong to the shaded area.
      ASSERT_TRUE(x >= 100 && x <= 220) << x;
      ASSERT_NE(y, axis) << "the axis row stays";
      // Rows count downwards, so a smaller y lies above the axis.
      const int32_t kind = y < axis ? Grapher::SHADE_KIND_ABOVE : Grapher::SHADE_KIND_BELOW;
      ASSERT_EQ(delta, palette[kind * 2 + Grapher::ShadePatternBit(kind, x, y)]) << x << "," << y;
    }
  // The checks in the loop run only for changed pixels; without this count they would also pass on
  // a picture with no shading.
  EXPECT_GT(changed, 500);
  Grapher::ShadeArea(s, 220, 100);
  EXPECT_EQ(Pixels(s), before) << "shading again restores the picture";
  // Light and dark themes.
  EXPECT_EQ(Grapher::ShadePalette(0x7FFF)[0], 8191);
  EXPECT_EQ(Grapher::ShadePalette(0x0000)[0], 31975);
  EXPECT_EQ(Grapher::ShadePalette(uint16_t(15 | 16 << 5 | 16 << 10))[0], 8191) << "a sum of 47 is light";
  EXPECT_EQ(Grapher::ShadePalette(uint16_t(15 | 15 << 5 | 16 << 10))[0], 31975) << "a sum of 46 is dark";
}

TEST_F(AnalysisToolsTest, TheMarksShadeAsTheCursorMovesAndTheShadingFollowsAPan) {
  CFunctionSketch* s = Plot({u"F1:=\"SIN(X)\""}, 0b1, "0");
  s->HideCursor();
  const std::vector<uint16_t> before = Pixels(s);
  Grapher::StartSignedArea(model_.get());
  s->TraceColumn(120);
  Grapher::SignedAreaOk(model_.get());
  s->TraceColumn(200);
  s->MoveCursorTo(s->cursor);
  // Shading is its own inverse, so doing columns 120 to 200 by hand must remove exactly what the
  // marks had shaded.
  Grapher::ShadeArea(s, 120, 200);
  EXPECT_EQ(Pixels(s), before) << "the marks' shading is the shading of columns 120 … 200";
  // The shading is put back before the pan, because the tool still counts its columns as shaded.
  Grapher::ShadeArea(s, 120, 200);
  ASSERT_TRUE(s->ScrollBy({7, 0}, s->cursor));
  // The shading moved with the marks: a fresh picture of the moved window, shaded again over the
  // moved columns (the repaint's callback), is the same picture.
  const int32_t* columns = Grapher::ItemChoiceState(model_.get())->mainPixels;
  // The marks are kept as pixel columns and must move with the picture; the first is now at 113 or
  // 127, and the check accepts either direction.
  EXPECT_EQ(std::abs(columns[0] - 120), 7);
  const std::vector<uint16_t> panned = Pixels(s);
  // A full repaint must give the same pixels as the scrolled picture, so the pan neither loses
  // shading nor applies it twice at the newly exposed edge.
  Render(s);
  s->HideCursor();
  EXPECT_EQ(Pixels(s), panned);
}

// A root caption over the plot of X²−4 (labels off).
TEST_F(AnalysisToolsTest, RootCaptionPicture) {
  Plot({u"F1:=\"X^2-4\""}, 0b1, "1");
  Grapher::RunAnalysisTool(model_.get(), Grapher::TOOL_ROOT);
  desktop->PaintTree();
  // The picture is dumped before its hash is compared, so a mismatch can be looked at in the file.
  // The hash stands for the exact pixels, so a change of font, colour or layout alters it.
  EXPECT_EQ(DumpPng(desktop, "a5-root.png"), "");
  EXPECT_EQ(RootHash(desktop), 0x2a251f13u) << std::hex << RootHash(desktop);
}

// The signed area of SIN(X) between two marks, shaded, with its caption (labels off).
TEST_F(AnalysisToolsTest, SignedAreaPicture) {
  // The fixed area equals 1 - cos 2, the integral of SIN(X) from 0 to 2. It keeps the caption in
  // the picture independent of any numeric integration.
  Grapher::InstallSignedAreaRoutine([](Grapher::CPlotModel*, CalcValue*, const BcdReal&, const BcdReal&, BcdReal* area) {
    *area = bcdtest::Num("1.41614683655");
    return true;
  });
  CFunctionSketch* s = Plot({u"F1:=\"SIN(X)\""}, 0b1, "0");
  Grapher::StartSignedArea(model_.get());
  s->TraceColumn(110);
  Grapher::SignedAreaOk(model_.get());
  s->TraceColumn(215);
  s->MoveCursorTo(s->cursor);
  // The second OK sets the end mark and puts the area in the caption, so the picture shows the
  // finished tool and not the "To" step.
  Grapher::SignedAreaOk(model_.get());
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "a5-area.png"), "");
  EXPECT_EQ(RootHash(desktop), 0x413f86b3u) << std::hex << RootHash(desktop);
}

}  // namespace
