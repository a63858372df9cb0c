// The statistics apps' windows on the test desktop: both apps installed, the one-variable app
// current, language lines run through the firmware's services.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/framework/applist.h"
#include "apps/framework/appvars.h"
#include "apps/framework/equationtemplate.h"
#include "apps/stats/statistics/statcolumnmenus.h"
#include "apps/stats/statistics/statcolumns.h"
#include "apps/stats/statistics1var/stat1var.h"
#include "apps/stats/statistics1var/stat1varviews.h"
#include "apps/stats/statistics2var/stat2var.h"
#include "apps/stats/statistics/statresultsview.h"
#include "apps/stats/statistics1var/statsview.h"
#include "core/calcstate.h"
#include "core/eventloop/windowevent.h"
#include "core/programs/appinstance.h"
#include "core/startup/startupservices.h"
#include "eqw/views/equationlist.h"
#include "framework_test_support.h"
#include "language/languageservices.h"
#include "language/parser/parserservices.h"
#include "language/printer/printservices.h"
#include "numbers/valueconversions.h"
#include "runner/langrunner.h"
#include "ui/choosers/chooser.h"
#include "ui/fonts/fontengine.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formrecords.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/plotsetupform.h"
#include "window_fixture.h"

namespace stat1varviewtest {


inline std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : c == 0x2212 ? '-' : '?');
  return out;
}
inline std::string Narrow(const char16_t* s) { return Narrow(std::u16string(s ? s : u"")); }

// One step through a Symbolic view: a move (−1 none), the cell it reaches and the prompt that cell
// shows on the bottom line ("" none).
struct PromptStep {
  int32_t direction;
  int32_t cell;
  const char* prompt;
};

// The steps taken on the painted list: each cell's prompt is its descriptor's and is drawn right of
// the label column (pixels that differ from the bottom line's background, short of the scroll
// bar), and each step changes the picture.
inline void ExpectPrompts(CDesktop* root, CEQList* list, const std::vector<PromptStep>& steps) {
  std::vector<uint16_t> last;
  for (const PromptStep& s : steps) {
    if (s.direction >= 0) list->Move(list->Entry(), list->Cell(), EquationMove(s.direction));
    ASSERT_EQ(list->Cell(), s.cell);
    EXPECT_EQ(Narrow(list->CellDesc(list->Cell())->prompt), s.prompt);
    list->flags |= WINDOW_REDRAW;
    root->PaintTree();
    const std::vector<uint16_t> pixels = RootPixels(root);
    const int32_t lh = GetLineHeight(3), top = list->y + list->height - lh;
    const uint16_t background = pixels[size_t(top + lh - 1) * root->width + root->width - 4];
    int32_t ink = 0;
    for (int32_t y = top; y < top + lh; ++y)
      for (int32_t x = 70; x < root->width - 8; ++x) ink += pixels[size_t(y) * root->width + x] != background;
    if (*s.prompt) {
      EXPECT_GT(ink, 40) << s.prompt;
    } else {
      EXPECT_EQ(ink, 0) << s.cell;
    }
    EXPECT_NE(pixels, last) << s.cell;
    last = pixels;
  }
}

class Stat1VarViews : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(frameworktest::OpenTestFlash("devicefw-stat1var-", &flash_));
    ResetStartupServices();
    InstallAppsStartup();
    parser_ = CurrentParserServices();
    print_ = CurrentPrintServices();
    InstallLanguageServices();
    InstallAppVariables();
    InstallEquationTemplate();
    Statistics1Var::InstallStatistics1VarApp();
    Statistics2Var::InstallStatistics2VarApp();
    UseCore();
    RebuildAppList();
    app_ = FindAppInstance(core.get(), u"Zevuruzuro 1Riv");
    ASSERT_NE(app_, nullptr);
    CalcState::SetCurrentApp(core.get(), app_, 0);
  }
  void TearDown() override {
    statistics::CloseStatResultsView();
    if (app_ && app_->header.state && app_->header.state != CAppInstance::DefaultState(app_))
      EquationReleaseBlock(EquationLayoutOf(app_), app_->header.state);
    frameworktest::DestroyAppList(core.get());
    WindowTest::TearDown();
    SetParserServices(&parser_);
    SetPrintServices(&print_);
    ResetStartupServices();
    frameworktest::CloseTestFlash(flash_);
  }
  static std::string Run(const std::u16string& line) { return Narrow(RunLanguageLine(line)); }
  const AppViewEntry& Row(int32_t view) const { return app_->header.record->views[view]; }
  static int32_t Key(Cwindow* window, uint8_t code) {
    WindowEvent e{};
    e.type = EVENT_KEY;
    e.words[0] = code;
    return window->keyHook ? window->keyHook(window, &e, 1) : 0;
  }

  std::filesystem::path flash_;
  ParserServices parser_{};
  PrintServices print_{};
  CAppInstance* app_ = nullptr;
};

}  // namespace stat1varviewtest
