// The view rows "Decimal", "Integer" and "Trig" on a views table whose Plot row opens: each writes
// the current app's window and then opens the Plot view. Trig takes the radian window in radians
// and the degree window in every other angle mode.
#include <string>
#include <vector>

#include "appvars_fixture.h"
#include "core/eventloop/corelinks.h"

namespace appvarstest {
namespace {

std::vector<std::string> g_presetLog;

int32_t PresetPlotOpened(const AppViewEntry* row) {
  g_presetLog.push_back("plot " + std::to_string(row->viewIndex));
  return 1;
}

class PresetRows : public AppVarsTest {
 protected:
  void SetUp() override {
    AppVarsTest::SetUp();
    g_presetLog.clear();
    CoreLinks links = Links();
    links.switchViewAction = [](const void* record) {
      auto* row = static_cast<const AppViewEntry*>(record);
      if (row->openHook) row->openHook(row);
      return int32_t(1);
    };
    InstallCoreLinks(links);
    app_ = MakeCurrent(u"Function");
    CAppInstance::State(app_);  // loading binds the record again: load before the test record goes in
    saved_ = app_->header.record;
    record_ = *saved_;
    for (int32_t v = 0; v < 12; ++v) rows_[v] = saved_->views[v];
    rows_[APP_VIEW_PLOT].openHook = PresetPlotOpened;
    rows_[9].openHook = PlotPresetDecimal;
    rows_[10].openHook = PlotPresetInteger;
    rows_[11].openHook = PlotPresetTrig;
    record_.views = rows_;
    record_.viewCount = 12;
    app_->header.record = &record_;
  }
  void TearDown() override {
    app_->header.record = saved_;
    CAppInstance::Unload(app_);
    InstallCoreLinks(CoreLinks{});
    AppVarsTest::TearDown();
  }
  CAppInstance* app_ = nullptr;
  const AppRecord* saved_ = nullptr;
  AppRecord record_{};
  AppViewEntry rows_[12]{};
};

TEST_F(PresetRows, EachPresetWritesTheWindowThenOpensThePlotView) {
  struct Case {
    const char* what;
    int32_t view;
    const char16_t* angle;  // AAngle: 1 radians, 2 degrees, 3 gradians, 4 degree-minute-second
    const char* xmax;
    const char* ymax;  // after Ymax:=3
  };
  const Case cases[] = {
      {"Decimal", 9, u"1", "15.9", "10.9"},
      {"Integer keeps Y", 10, u"1", "159", "3"},
      {"Trig in radians", 11, u"1", "10.406525665", "10.9"},
      {"Trig in degrees", 11, u"2", "596.25", "10.9"},
      {"Trig in gradians", 11, u"3", "596.25", "10.9"},
      {"Trig in degrees, minutes and seconds", 11, u"4", "596.25", "10.9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunLanguageLine(u"AAngle:=" + std::u16string(c.angle));
    RunLanguageLine(u"Ymax:=3");
    CAppInstance::TakeWrittenFlag(app_);
    g_presetLog.clear();
    EXPECT_EQ(CalcState::RunAppAction(core_.get(), c.view, nullptr), 1);
    EXPECT_EQ(g_presetLog, std::vector<std::string>{"plot 1"});
    EXPECT_EQ(Narrow(RunLanguageLine(u"Xmax")), c.xmax);
    EXPECT_EQ(Narrow(RunLanguageLine(u"Xmin")), std::string("-") + c.xmax);
    EXPECT_EQ(Narrow(RunLanguageLine(u"Ymax")), c.ymax);
    EXPECT_EQ(CAppInstance::TakeWrittenFlag(app_), 1);  // written through StateForWrite
  }
}

}  // namespace
}  // namespace appvarstest
