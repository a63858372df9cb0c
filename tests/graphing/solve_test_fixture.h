// The Solve app current on the test desktop with its commands and views installed (over the
// Function app's, whose views it shares): the fixture of the Numeric view's, the solving's and the
// plot model's tests.
#pragma once

#include "apps/graphing/solveapp/solveapp.h"
#include "apps/graphing/solveapp/solveequations.h"
#include "apps/graphing/solveapp/solvenumview.h"
#include "apps/graphing/solveapp/solvesolving.h"
#include "core/langtext.h"
#include "function_test_fixture.h"
#include "numbers/valueconversions.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/messagebox/messagebox.h"

namespace solvetest {

using functiontest::Narrow;

class SolveAppTest : public functiontest::FunctionAppTest {
 protected:
  void SetUp() override {
    FunctionAppTest::SetUp();
    solveapp::InstallSolveApp();
    solve_ = FindAppInstance(core.get(), u"Solve");
    ASSERT_NE(solve_, nullptr);
    CalcState::SetCurrentApp(core.get(), solve_, 0);
  }
  void TearDown() override {
    CloseBoxes();
    solveapp::CloseSolveNumView(nullptr);
    solveapp::SetSolveRootFinder(nullptr);
    solveapp::SetSolveCasEvaluator(nullptr);
    FunctionAppTest::TearDown();
  }
  // The text of the message box that has the focus, "" without one; every box is closed.
  static std::u16string TakeBox() {
    auto* box = FocusedAs<CMessageBox>();
    std::u16string text = box ? box->Text() : u"";
    CloseBoxes();
    return text;
  }
  static void CloseBoxes() {
    while (auto* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, MESSAGE_OK);
  }
  static std::u16string Lang(uint32_t id) { return GetLangString(id) ? GetLangString(id) : u""; }
  // Defines the equations E1, E2, … and checks them.
  void Define(std::initializer_list<const char16_t*> equations) {
    int n = 1;
    for (const char16_t* e : equations) {
      const std::u16string digit(1, char16_t(u'0' + n % 10));
      Run(u"E" + digit + u":=\"" + e + u"\"");
      Run(u"CHECK(" + digit + u")");
      ++n;
    }
  }
  Cdialog* OpenNum() {
    EXPECT_EQ(solveapp::OpenSolveNumView(nullptr), 1);
    return solveapp::SolveNumForm();
  }

  CAppInstance* solve_ = nullptr;
};

}  // namespace solvetest
