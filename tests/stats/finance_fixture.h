// The Finance app current (not started) over the app fixture, with a desktop of its own pixels,
// the event loop's queue and timer list on the frozen clock: its form, table and plot open and
// are sent events as in the firmware.
#pragma once

#include <string>

#include "apps/stats/financeapp/amortview.h"
#include "apps/stats/financeapp/financeapp.h"
#include "apps/stats/financeapp/financeplot.h"
#include "appvars_fixture.h"
#include "frozen_desktop.h"
#include "numbers/numbertext.h"
#include "ui/forms/dialog.h"
#include "ui/messagebox/messagebox.h"

namespace financetest {

using appvarstest::Narrow;

inline BcdReal Value(const char* text) {
  BcdReal x{};
  ParseBcdText(text, &x, nullptr, 1, '.', 0);
  BcdRound12(0, &x, 0);
  return x;
}

// 12 significant digits, plain as Python's decimal writes them ("-599.550525153", "0").
inline std::string Text(const BcdReal& x) {
  char16_t buffer[BCD_TEXT_UNITS] = {};
  BcdToText(&x, buffer, uint32_t('.') | uint32_t('E') << 16, 12u | 40u << 8 | 12u << 16, 0);
  return Narrow(buffer);
}

class FinanceTest : public appvarstest::AppVarsTest {
 protected:
  void SetUp() override {
    financeapp::InstallFinanceApp();
    AppVarsTest::SetUp();
    if (HasFatalFailure()) return;
    screen_.Open();
    desktop_ = screen_.desktop;
    app_ = MakeCurrent(u"Finance");
  }
  void TearDown() override {
    financeapp::LeaveFinancePlot(nullptr);
    financeapp::LeaveTvmForm(nullptr);
    while (auto* box = desktop_ ? dynamic_cast<CMessageBox*>(desktop_->GetFocus(0)) : nullptr)
      CMessageBox::Close(box, MESSAGE_CANCEL);
    screen_.Close();
    mirel::host::FreezeClock(false);
    CAppInstance::Unload(FindAppInstance(core_.get(), u"Finance"));
    AppVarsTest::TearDown();
  }
  // Results printed as Home prints them (Standard), not in the app's Fixed 2.
  void FollowHomeFormat() {
    CAppInstance::State(app_);  // loading the state reads the header words from the app file
    app_->header.numberFormat = 0;
  }
  static std::string Line(const std::u16string& line) { return Narrow(RunLanguageLine(line)); }
  const void* State() const { return CAppInstance::State(app_); }
  void* Writable() { return CAppInstance::StateForWrite(app_); }
  std::string Slot(uint32_t slot) const { return Text(financeapp::SlotValue(State(), slot)); }
  void Set(uint32_t slot, const char* value) { financeapp::SetSlot(Writable(), slot, Value(value)); }
  // The focused message box's text, the box closed ("" without one).
  std::string TakeMessage() {
    auto* box = dynamic_cast<CMessageBox*>(desktop_->GetFocus(0));
    if (!box) return "";
    std::string text = Narrow(box->Text());
    CMessageBox::Close(box, MESSAGE_CANCEL);
    return text;
  }
  static int32_t Key(Cwindow* w, uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    return w->OnKey(&e);
  }

  frameworktest::FrozenDesktop screen_;
  CDesktop* desktop_ = nullptr;
  CAppInstance* app_ = nullptr;
};

}  // namespace financetest
