// The Function app's state on the test desktop with a function plot model over its checked
// definitions: the fixture of the function sketch's and the analysis tools' tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "apps/framework/applist.h"
#include "apps/framework/appvars.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/plot/analysiscaptions.h"
#include "apps/framework/plot/analysistools.h"
#include "apps/framework/plot/areashade.h"
#include "ui/display/desktop.h"
#include "ui/messagebox/messagebox.h"
#include "apps/framework/plot/autoscaler.h"
#include "ui/plotviews/curvesamplers.h"
#include "apps/framework/plot/descriptoritems.h"
#include "apps/framework/plot/functionsketch.h"
#include "apps/framework/plot/plotmenu.h"
#include "apps/framework/plot/zoom.h"
#include "core/eventloop/windowevent.h"
#include "ui/menubar/menubar.h"
#include "ui/windows/windowflags.h"
#include "ui/plotviews/plotmodehandlers.h"
#include "ui/plotviews/plotmodelmenu.h"
#include "apps/framework/plotsetup.h"
#include "core/plotwindow.h"
#include "core/programs/appinstance.h"
#include "core/startup/startupservices.h"
#include "framework_test_support.h"
#include "language/languageservices.h"
#include "language/parser/parserservices.h"
#include "language/printer/printservices.h"
#include "numbers/plotpixels.h"
#include "runner/langrunner.h"
#include "tests/numbers/bcd_test_util.h"
#include "tests/support/oracle.h"
#include "ui/plotviews/curveevaluators.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/samplers.h"
#include "window_fixture.h"

namespace functionplot {

using Grapher::CFunctionSketch;

inline std::string Text(const BcdReal& x) { return bcdtest::ScientificText(x); }
// The infinities are picked out by kind first, because the rest goes through decimal text and
// strtod.
inline double Double(const BcdReal& x) {
  if (x.kind == BCD_KIND_PLUS_INFINITY) return HUGE_VAL;
  if (x.kind == BCD_KIND_MINUS_INFINITY) return -HUGE_VAL;
  return std::strtod(Text(x).c_str(), nullptr);
}
// ASCII of a text; the minus sign as '-', other units as '?'.
inline std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c == u'\u2212' ? '-' : c < 128 ? char(c) : '?';
  return out;
}

// A plot model that notes which sub-forms and views were asked for instead of opening them, so a
// test can press a soft key and then compare the ids. With fcnMenus set, the listed sub-forms and
// view 13 are the real ones.
class FunctionModel : public Grapher::CPlotModel {
 public:
  const char16_t* IndependentVariable() override { return u"X"; }
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override {
    return new CFunctionSketch(placement, this);
  }
  void SetupXRange(PlotRange* out) override { PlotSetupXRange(out); }
  void SetupXStep(BcdReal* out) override { PlotSetupXStep(out); }
  int32_t PlotHelpTopic() override { return 0; }
  const FormPage* FormDescription(int32_t) override { return nullptr; }
  bool WantsOverlay() override { return tangentOn || tangentOption; }
  void AutoscaleItem(int32_t index, Cwindow* progress) override {
    Grapher::AutoscaleFunctionItem(this, index, progress);
  }
  const Grapher::PlotSubForm* SubForm(int32_t id) override {
    // The Function model's "Fcn" menu, intersection chooser and partner chooser.
    if (fcnMenus && id == Grapher::FCN_SUBFORM) return &Grapher::kFcnSubForm;
    if (fcnMenus && id == Grapher::ZOOM_SUBFORM) return &Grapher::kZoomSubForm;
    if (fcnMenus && id == Grapher::AUTOSCALE_ITEMS_SUBFORM) return &Grapher::kAutoscaleItemsSubForm;
    if (fcnMenus && id == Grapher::FCN_INTERSECTION_SUBFORM) return &Grapher::kIntersectionSubForm;
    if (fcnMenus && id == Grapher::PLOT_PARTNER_SUBFORM) return &Grapher::kPartnerSubForm;
    // One static record serves each stubbed id, so a request overwrites what the previous one
    // returned. Call open before asking for another id: after SubForm(1) and SubForm(2), open logs
    // 2 whichever pointer is used.
    static Grapher::PlotSubForm form;
    form.id = id;
    // The lambda captures nothing and so cannot hold the id; it reads it back from the model's
    // lastSubForm.
    form.open = [](Grapher::CPlotModel* m, int32_t) -> Cwindow* {
      auto* f = static_cast<FunctionModel*>(m);
      f->opened.push_back(f->lastSubForm);
      return nullptr;
    };
    lastSubForm = id;
    return &form;
  }
  const Grapher::PlotModelView* ModelView(int32_t id) override {
    if (fcnMenus && id == 13) return CPlotModel::ModelView(id);  // the Zoom Factors form
    // Shared and overwritten like the sub-form record above; create logs lastView, the id of the
    // latest stubbed request.
    static Grapher::PlotModelView view;
    view.id = id;
    view.create = [](Grapher::CPlotModel* m) -> Cwindow* {
      auto* f = static_cast<FunctionModel*>(m);
      f->views.push_back(f->lastView);
      return nullptr;
    };
    lastView = id;
    return &view;
  }
  bool tangentOn = false;
  // Set this before the menus are used; while it is false even the Zoom and Fcn keys only add to
  // opened.
  bool fcnMenus = false;
  int32_t lastSubForm = 0, lastView = 0;
  std::vector<int32_t> opened, views;
};

inline int32_t gEvaluations = 0;
// A negative count means that the probe never presses the key by itself.
inline int32_t gPressAfter = -1;
inline bool gKeyDown = false;
// Ignores which key is asked about. With gPressAfter at 5 it answers 0 while gEvaluations is 0 to
// 4 and 1 from 5 on. The press is latched in gKeyDown, and clearing that alone does not release
// the key while the count still reaches the limit.
inline int32_t Probe(int32_t) {
  if (gPressAfter >= 0 && gEvaluations >= gPressAfter) gKeyDown = true;
  return gKeyDown ? 1 : 0;
}

class FunctionSketchTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(frameworktest::OpenTestFlash("devicefw-fsketch-", &flash_));
    ResetStartupServices();
    InstallAppsStartup();
    // Saved before InstallLanguageServices replaces them, so that TearDown can put them back.
    parser_ = CurrentParserServices();
    print_ = CurrentPrintServices();
    InstallLanguageServices();
    InstallAppVariables();
    UseCore();
    // The list has to be built before the Function app can be looked up in it and made current.
    RebuildAppList();
    app_ = FindAppInstance(core.get(), u"Function");
    ASSERT_NE(app_, nullptr);
    CalcState::SetCurrentApp(core.get(), app_, 0);
    Grapher::InstallDescriptorPlotItems();
    // These globals outlive a test, so they are cleared before the probe that reads them is
    // installed.
    gEvaluations = 0;
    gPressAfter = -1;
    gKeyDown = false;
    Grapher::SetBreakKeyProbe(Probe);
  }
  void TearDown() override {
    // The model goes first, while the app list and the desktop that it was built on still exist.
    model_.reset();
    Grapher::SetBreakKeyProbe(nullptr);
    Grapher::InstallPlotListBuilder(nullptr);
    frameworktest::DestroyAppList(core.get());
    WindowTest::TearDown();
    SetParserServices(&parser_);
    SetPrintServices(&print_);
    ResetStartupServices();
    frameworktest::CloseTestFlash(flash_);
  }
  // Lines run in order with the Function app current, for example u"F1:=\"X^2\"".
  void Define(const std::vector<std::u16string>& lines) {
    for (const std::u16string& l : lines) RunLanguageLine(l);
  }
  void SetFlags(uint32_t flags) {
    auto* block = static_cast<uint8_t*>(CAppInstance::StateForWrite(app_));
    // Replaces the whole flags word; PLOT_FLAGS counts 4-byte words, hence the factor. The
    // sampling method sits from bit 6 up, so 0x100 with method 2 is 0x180.
    PutStateWordImage(block + 4 * PLOT_FLAGS, flags);
  }
  // The model over the checked functions, its full-screen window made.
  CFunctionSketch* Start(uint32_t checked, uint32_t layout = Grapher::START_LAYOUT_FULL) {
    // Bit n of checked stands for F(n+1), and the list is packed: 0b1000 gives one entry, F4, at
    // index 0. The new model is built before an old one is released, so a test that starts twice
    // resets model_ first. The returned sketch belongs to the model and must not be used after
    // that reset.
    model_ = std::make_unique<FunctionModel>();
    model_->RebuildList(EquationDescriptor(APP_INDEX_FUNCTION), checked);
    model_->CreatePlotWindows(layout);
    return static_cast<CFunctionSketch*>(model_->mainSketch);
  }
  static void Render(Grapher::ABCFramebufferSketch* s) {
    // The mark makes PaintPlot draw anew even if nothing has changed, which gives the pan tests
    // their fresh picture to compare with.
    s->MarkForRedraw();
    s->PaintPlot();
  }
  static std::vector<uint16_t> Pixels(Cwindow* w) {
    std::vector<uint16_t> out;
    // Row by row, so index i is the pixel (i % width, i / width): in a window 320 wide, 6500 is
    // column 100 of row 20.
    for (int32_t y = 0; y < w->height; ++y)
      for (int32_t x = 0; x < w->width; ++x) out.push_back(w->GetPixel(x, y));
    return out;
  }
  // The oracle's rows of each named function, column by column (INT32_MIN undefined).
  std::vector<std::vector<int32_t>> OracleRows(const CFunctionSketch* s, const std::vector<std::string>& names) {
    const std::string file = testsupport::TempCaseFile("fsketch");
    {
      // The first line carries both axis mappings, pans included, and the width, so the rows
      // follow a scrolled window too; the names come after it, one a line. The inner block closes
      // the stream, so the file is complete before the oracle reads it.
      std::ofstream out(file);
      out << Text(s->xAxis.scale) << " " << Text(s->xAxis.offset) << " " << s->xAxis.pan << " " << Text(s->yAxis.scale)
          << " " << Text(s->yAxis.offset) << " " << s->yAxis.pan << " " << s->width << "\n";
      for (const std::string& n : names) out << n << "\n";
    }
    const testsupport::OracleResult r = testsupport::RunOracle("tests/framework/oracles/function_rows.py", file);
    // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function that has a
    // result.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::vector<int32_t>> rows;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
      std::istringstream l(line);
      std::vector<int32_t> v;
      // An output line "12 u 30" becomes {12, INT32_MIN, 30}.
      for (std::string t; l >> t;) v.push_back(t == "u" ? INT32_MIN : std::stoi(t));
      rows.push_back(v);
    }
    EXPECT_EQ(rows.size(), names.size());
    return rows;
  }

  std::filesystem::path flash_;
  ParserServices parser_{};
  PrintServices print_{};
  // Borrowed from the core's app list, which DestroyAppList frees.
  CAppInstance* app_ = nullptr;
  std::unique_ptr<FunctionModel> model_;
};

// The fixture of the plot tools: a soft-key bar, the tools and the zoom installed, the model current.
class PlotToolsTest : public FunctionSketchTest {
 protected:
  void SetUp() override {
    FunctionSketchTest::SetUp();
    bar_ = new Cmenu(desktop);
    core->menuBar = bar_;
    core->flashSilenced = 1;
    Grapher::InstallAnalysisTools();
    Grapher::InstallPlotZoom();
    Grapher::InstallAutoscaler();
    Grapher::InstallAreaShading();
  }
  // Every message box still open closed (the newest has the focus).
  static int32_t CloseMessageBoxes() {
    // Relies on Close handing the focus to the next box. The loop ends at the first focused window
    // of another kind, and the count tells a test how many boxes had been raised.
    int32_t n = 0;
    while (auto* box = FocusedAs<CMessageBox>()) {
      CMessageBox::Close(box, 0);
      ++n;
    }
    return n;
  }
  void TearDown() override {
    CloseMessageBoxes();
    // Released here, ahead of the base's TearDown, so that the model is gone before the bar is
    // deleted.
    model_.reset();
    // The core only borrows the bar, so its pointer is cleared before the bar is freed.
    core->menuBar = nullptr;
    delete bar_;
    // These hooks are global and would otherwise stay installed for the next test.
    Grapher::InstallSignedAreaRoutine(nullptr);
    Grapher::InstallPlotZoomBy(nullptr);
    Grapher::InstallAutoscaleRunner(nullptr);
    FunctionSketchTest::TearDown();
  }
  // The app's stored plot window.
  PlotRangePair Stored() {
    // Read from the app's state and not from the sketch's axes, so it shows whether a pan or zoom
    // was written back.
    PlotRangePair w;
    CAppInstance::GetPlotRange(app_, &w.x.min, &w.x.max, &w.y.min, &w.y.max);
    return w;
  }
  Cmenu* bar_ = nullptr;
};

}  // namespace functionplot
