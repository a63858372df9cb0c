// The explorer windows on a desktop of their own: what they draw (pixel probes and the texts of
// the draw log), the boxes they show and the soft keys they leave, with a virtual clock.
#include <sstream>
#include <string>
#include <vector>

#include "apps/graphing/linexplore/linexplore.h"
#include "apps/graphing/quadexplorer/quadexplorer.h"
#include "apps/graphing/trigexplorer/trigexplorer.h"
#include "appvars_fixture.h"
#include "frozen_desktop.h"
#include "core/eventloop/messagequeue.h"
#include "core/locks.h"
#include "core/timers/timerlist.h"
#include "ui/display/desktop.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "tests/support/oracle.h"
#include "numbers/rng.h"
#include "core/entry/clipboard.h"
#include "core/memory.h"

namespace {

class ExplorerWindows : public appvarstest::AppVarsTest {
 protected:
  void SetUp() override {
    AppVarsTest::SetUp();
    screen_.Open();
    desktop_ = screen_.desktop;
    core_->menuBar = BuildMenuBar();
  }
  void TearDown() override {
    linexapp::LeaveLinExp(nullptr);
    trigex::LeaveTrigExp(nullptr);
    quadexapp::LeaveQuadExp(nullptr);
    while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, MESSAGE_CANCEL);
    delete core_->menuBar;
    core_->menuBar = nullptr;
    screen_.Close();
    for (const char16_t* name : {u"Dizazi Vodadoze", u"Ravuvirev Aravedid", u"Rudi Zudivide"})
      CAppInstance::Unload(FindAppInstance(core_.get(), name));
    AppVarsTest::TearDown();
  }
  static int32_t Key(Cwindow* w, uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    return w->OnKey(&e);
  }
  static void Paint(Cwindow* w) {
    w->flags |= WINDOW_REDRAW;
    w->Paint();
  }
  static std::vector<std::string> Texts(const ExplorerWindow* w) {
    std::vector<std::string> out;
    for (const auto& t : w->drawnTexts) out.push_back(appvarstest::Narrow(t.text));
    return out;
  }
  static bool Has(const ExplorerWindow* w, const std::string& text) {
    for (const std::string& t : Texts(w))
      if (t == text) return true;
    return false;
  }
  // The soft key k's label as the bar shows it.
  static std::string Label(int k) {
    const SoftKey* key = MenuBar()->KeySet().keys[k];
    return key ? appvarstest::Narrow(SoftKey::Label(key)) : "";
  }
  static void PressSoftKey(int k) { MenuBar()->PressKey(k); }

  frameworktest::FrozenDesktop screen_;
  CDesktop* desktop_ = nullptr;
};

TEST_F(ExplorerWindows, TheLineIsDrawnAtTheFormulaRowsAndTheResetAsksFirst) {
  MakeCurrent(u"Dizazi Vodadoze");
  ASSERT_EQ(linexapp::OpenLinExp(nullptr), 1);
  linexapp::CLinExp* w = linexapp::LinExpWindow();
  ASSERT_NE(w, nullptr);
  Paint(w);
  const int32_t ox = w->width / 4, oy = w->height / 2;
  for (int x : {-80, -41, -3, 0, 7, 33, 60, 79})
    EXPECT_EQ(w->GetPixel(ox + x, oy - linexapp::LineOffset(x, 10, 0)), w->textColour) << x;
  EXPECT_TRUE(Has(w, "Y=X"));
  EXPECT_TRUE(Has(w, "Y=aX+b"));
  EXPECT_EQ(Label(0), "Eq");
  EXPECT_EQ(Label(1), "Graph?");  // "Graph•": graph controls in force
  // Up twice: b = 2, the line two units higher; then the reset asked and refused, then confirmed.
  Key(w, 2);
  Key(w, 2);
  Paint(w);
  for (int x : {-60, 0, 50}) EXPECT_EQ(w->GetPixel(ox + x, oy - linexapp::LineOffset(x, 10, 20)), w->textColour) << x;
  EXPECT_TRUE(Has(w, "Y=X+2"));
  Key(w, 55);
  CMessageBox* box = FocusedAs<CMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(appvarstest::Narrow(box->Text()), "Reset Parameters?");
  CMessageBox::Close(box, MESSAGE_CANCEL);
  EXPECT_EQ(linexapp::LoadLinExp(static_cast<uint8_t*>(CAppInstance::State(core_->currentApp))).b, 20);
  Key(w, 55);
  box = FocusedAs<CMessageBox>();
  ASSERT_NE(box, nullptr);
  CMessageBox::Close(box, MESSAGE_OK);
  EXPECT_EQ(0, std::memcmp(CAppInstance::State(core_->currentApp), linexapp::LIN_EXP_DEFAULT, 32));
  // With a = 0 the X intercept is the number writer's text of a division by zero.
  Key(w, 45);
  Key(w, 45);
  Key(w, 45);
  Key(w, 45);
  Key(w, 45);
  Key(w, 45);
  Paint(w);
  EXPECT_EQ(linexapp::LoadLinExp(static_cast<uint8_t*>(CAppInstance::State(core_->currentApp))).a, 0);
  BcdReal zero, one, q;
  IntToBcd(0, &zero);
  IntToBcd(0, &one);
  BcdDiv(&one, &zero, &q);
  EXPECT_TRUE(Has(w, "X-Int: " + appvarstest::Narrow(ExplorerNumberText(&q, 3)))) << ::testing::PrintToString(Texts(w));
  EXPECT_TRUE(Has(w, "Y=0"));
}

TEST_F(ExplorerWindows, AWrongLineCheckShowsTheTargetHalfASecondLater) {
  MakeCurrent(u"Dizazi Vodadoze");
  mirel::host::SetTickStart(16 * 1200 + 12);  // target slope 10 (index 12), intercept 1200/100·5−50 = 10
  ASSERT_EQ(linexapp::OpenLinExp(nullptr), 1);
  linexapp::CLinExp* w = linexapp::LinExpWindow();
  PressSoftKey(4);  // "Test"
  auto state = [&] { return linexapp::LoadLinExp(static_cast<uint8_t*>(CAppInstance::State(core_->currentApp))); };
  ASSERT_EQ(state().test, 1);
  EXPECT_EQ(state().targetA, 10);
  EXPECT_EQ(state().targetB, 10);
  EXPECT_EQ(Label(3), "Check");
  PressSoftKey(3);  // wrong: b = 0
  Paint(w);
  const int32_t ox = w->width / 4, oy = w->height / 2;
  EXPECT_EQ(w->GetPixel(ox + 40, oy - linexapp::LineOffset(40, 10, 0)), w->textColour);
  EXPECT_TRUE(Has(w, "Try #1"));
  EXPECT_TRUE(Has(w, "Incorrect"));
  mirel::host::AdvanceClock(490);  // the timer list runs callbacks up to 2 ms early
  TimerList::Service(&screen_.timers);
  Paint(w);
  EXPECT_EQ(w->GetPixel(ox + 40, oy - linexapp::LineOffset(40, 10, 0)), w->textColour);
  mirel::host::AdvanceClock(20);
  TimerList::Service(&screen_.timers);
  Paint(w);
  EXPECT_EQ(w->GetPixel(ox + 40, oy - linexapp::LineOffset(40, 10, 10)), w->textColour);
  EXPECT_NE(w->GetPixel(ox + 40, oy - linexapp::LineOffset(40, 10, 0)), w->textColour);
  // Right after a change (b selected, two steps of 0.5 while testing): answered, one box.
  Key(w, 8);
  Key(w, 2);
  Key(w, 2);
  PressSoftKey(3);
  EXPECT_EQ(state().test, 2 << 8 | 3);
  CMessageBox* box = FocusedAs<CMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(appvarstest::Narrow(box->Text()), "Right Answer!");
  CMessageBox::Close(box, MESSAGE_OK);
  EXPECT_EQ(Label(3), "");
  PressSoftKey(5);  // "End"
  EXPECT_EQ(0, std::memcmp(CAppInstance::State(core_->currentApp), linexapp::LIN_EXP_DEFAULT, 32));
  EXPECT_EQ(Label(4), "Test");
}

TEST_F(ExplorerWindows, TheSineAxisAndCurveSitWhereTheIntegersSay) {
  MakeCurrent(u"Rudi Zudivide");
  ASSERT_EQ(trigex::OpenTrigExp(nullptr), 1);
  trigex::CTrigExp* w = trigex::TrigExpWindow();
  ASSERT_NE(w, nullptr);
  Paint(w);
  const int32_t axis = (w->height + 16) / 2;
  // Away from the tick labels, which are drawn over the axis.
  for (int x : {1, 5, 40, 100, 150, 300}) EXPECT_EQ(w->GetPixel(x, axis), w->textColour) << x;
  for (int x : {3, 17, 32, 64, 77, 96, 128, 150, 211, 319})
    EXPECT_EQ(w->GetPixel(x, axis - trigex::TrigCurveY(x, 10, 10, 0, 0, true)), w->textColour) << x;
  EXPECT_TRUE(Has(w, "Y=1*SIN(1*X)"));
  // Raised by a tenth ("Orig", up) and stretched by two tenths ("Extr", up twice) at level 5.
  Key(w, 2);
  PressSoftKey(3);  // "Orig" → "Extr"
  Key(w, 2);
  Key(w, 2);
  Paint(w);
  for (int x : {3, 40, 111, 250}) EXPECT_EQ(w->GetPixel(x, axis - trigex::TrigCurveY(x, 12, 10, 0, 1, true)), w->textColour) << x;
  EXPECT_TRUE(Has(w, "Y=1.2*SIN(1*X)+0.1"));
  PressSoftKey(0);  // equation mode: every shown term, the field under the cursor apart
  Paint(w);
  EXPECT_TRUE(Has(w, "1.2")) << ::testing::PrintToString(Texts(w));
  EXPECT_TRUE(Has(w, "*SIN(1*X+0?)+0.1"));  // radians: c / 180 and "π"
  EXPECT_EQ(Label(3), "");
}

TEST_F(ExplorerWindows, SineChecksShowOneBoxEachAndARightAnswerEmptiesTheTestKeys) {
  MakeCurrent(u"Rudi Zudivide");
  ASSERT_EQ(trigex::OpenTrigExp(nullptr), 1);
  trigex::CTrigExp* w = trigex::TrigExpWindow();
  core_->randomState[0] = 12345;
  core_->randomState[1] = 678;
  PressSoftKey(4);  // "Test"
  auto state = [&] { return trigex::LoadTrigExp(static_cast<uint8_t*>(CAppInstance::State(core_->currentApp))); };
  ASSERT_EQ(state().test, 1);
  EXPECT_EQ(w->GetHelpTopic(), 373);
  for (int round = 0; round < 2; ++round) {
    PressSoftKey(3);  // "Check"
    Paint(w);
    CMessageBox* box = FocusedAs<CMessageBox>();
    ASSERT_NE(box, nullptr) << round;
    EXPECT_EQ(appvarstest::Narrow(box->Text()).find("Wrong Answer!") != std::string::npos, true) << round;
    EXPECT_TRUE(Has(w, "Try #1")) << round;
    CMessageBox::Close(box, MESSAGE_OK);
    EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr);
  }
  EXPECT_EQ(state().test >> 8, 1);
  // The targets typed in: right, test over, one box whose closing empties keys 4 and 5.
  trigex::TrigExpState s = state();
  s.a = s.targetA;
  s.b = s.targetB;
  s.c = s.targetC;
  s.d = s.targetD;
  trigex::StoreTrigExp(s, static_cast<uint8_t*>(CAppInstance::StateForWrite(core_->currentApp)));
  Key(w, 2);  // a change (and a raise of a)
  s = state();
  s.a = s.targetA;
  trigex::StoreTrigExp(s, static_cast<uint8_t*>(CAppInstance::StateForWrite(core_->currentApp)));
  PressSoftKey(3);
  Paint(w);
  EXPECT_EQ(state().test, 2 << 8 | 0x10 | 3);
  CMessageBox* box = FocusedAs<CMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(appvarstest::Narrow(box->Text()), "Right Answer!");
  CMessageBox::Close(box, MESSAGE_OK);
  EXPECT_EQ(MenuBar()->KeySet().keys[3], nullptr);
  EXPECT_EQ(MenuBar()->KeySet().keys[4], nullptr);
  Paint(w);
  EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr);  // one box for one check
  // Solved: still the equation form (the field under the cursor drawn apart), the tries kept.
  // Eight axis labels, then the equation: three pieces around the highlighted field.
  EXPECT_EQ(w->drawnTexts.size(), 11u) << ::testing::PrintToString(Texts(w));
  // After "Answ" of a new test the plain form: the equation is one text.
  PressSoftKey(2);  // the level key: a new problem
  PressSoftKey(4);  // "Answ"
  Paint(w);
  EXPECT_EQ(w->drawnTexts.size(), 9u) << ::testing::PrintToString(Texts(w));
}

TEST_F(ExplorerWindows, ParabolaTextsAndTheWellDoneBox) {
  MakeCurrent(u"Ravuvirev Aravedid");
  ASSERT_EQ(quadexapp::OpenQuadExp(nullptr), 1);
  quadexapp::CQuadExp* w = quadexapp::QuadExpWindow();
  ASSERT_NE(w, nullptr);
  Paint(w);
  EXPECT_TRUE(Has(w, "Y=X\xB2") || Texts(w)[0].size() == 4) << ::testing::PrintToString(Texts(w));
  EXPECT_TRUE(Has(w, "X=0"));
  const int32_t ox = w->width / 4, oy = w->height / 2;
  for (int i : {-20, -7, 0, 9, 22}) EXPECT_EQ(w->GetPixel(ox + i, oy - quadexapp::ParabolaRow(i, 10, 0, 0)), w->textColour) << i;
  Key(w, 4);
  EXPECT_FALSE(w->IsVisible());
}

// At level 3 a check is right only when a, h and v all match; the right one names the tries.
TEST_F(ExplorerWindows, AParabolaIsRightWhenAllThreeMatchAndTheBoxNamesTheTries) {
  MakeCurrent(u"Ravuvirev Aravedid");
  ASSERT_EQ(quadexapp::OpenQuadExp(nullptr), 1);
  quadexapp::CQuadExp* w = quadexapp::QuadExpWindow();
  ASSERT_NE(w, nullptr);
  PressSoftKey(4);  // "Test"
  auto state = [&] { return quadexapp::LoadQuadExp(static_cast<uint8_t*>(CAppInstance::State(core_->currentApp))); };
  auto set = [&](int32_t a, int32_t h, int32_t v) {
    quadexapp::QuadExpState s = state();
    s.targetA = 20;
    s.targetH = -10;
    s.targetV = 30;
    s.a = a;
    s.h = h;
    s.v = v;
    s.changed = 1;
    quadexapp::StoreQuadExp(s, static_cast<uint8_t*>(CAppInstance::StateForWrite(core_->currentApp)));
  };
  ASSERT_EQ(state().level, 3);
  ASSERT_EQ(state().test, quadexapp::QUAD_RUNNING);
  EXPECT_EQ(Label(3), "Check");
  set(20, -10, 0);  // a and h right, v not
  PressSoftKey(3);
  EXPECT_EQ(state().test, 1 << 8 | quadexapp::QUAD_RUNNING);
  EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr);
  Paint(w);
  EXPECT_TRUE(Has(w, "Try #1"));
  EXPECT_TRUE(Has(w, "Incorrect"));
  set(20, -10, 30);
  PressSoftKey(3);
  EXPECT_EQ(state().test, 2 << 8 | quadexapp::QUAD_OVER);
  CMessageBox* box = FocusedAs<CMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(appvarstest::Narrow(box->Text()), "Try #2\nWell Done!");
  CMessageBox::Close(box, MESSAGE_OK);
  EXPECT_EQ(Label(3), "End");
}

}  // namespace

namespace {

// The parabola's right-half texts for a table of (a, h, v) against the oracle's exact arithmetic.
TEST(ExplorerTexts, ParabolaTextsMatchExactArithmetic) {
  std::ostringstream ours;
  auto number = [](std::string t) {
    // The number writer leaves out a leading zero (".5"); the oracle writes it.
    for (size_t at = 0; (at = t.find('.', at)) != std::string::npos; ++at)
      if (at == 0 || t[at - 1] == '=' || t[at - 1] == '-') t.insert(at++, "0");
    return t;
  };
  for (int a : quadexapp::A_VALUES)
    for (int h : {-50, -15, -5, 0, 5, 25, 50})
      for (int v : {-70, -15, -5, 0, 5, 40, 70}) {
        quadexapp::QuadExpState s;
        s.a = a;
        s.h = h;
        s.v = v;
        const quadexapp::QuadTexts t = quadexapp::QuadRightTexts(s, u'.');
        auto utf8 = [](const std::u16string& u) {
          std::string o;
          for (char16_t c : u) {
            if (c == 0xB2) o += "\xC2\xB2";
            else if (c == 0x2212) o += '-';
            else o += char(c);
          }
          return o;
        };
        ours << a << ' ' << h << ' ' << v << ": " << utf8(t.equation) << " | " << utf8(t.discriminant);
        for (const std::u16string& r : t.roots)
          if (!r.empty()) ours << " | " << number(utf8(r));
        ours << '\n';
      }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/graphing/oracles/explorers.py", "-", "quadtexts");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::istringstream a(ours.str()), b(r.output);
  std::string la, lb;
  int n = 0;
  while (std::getline(b, lb)) {
    ASSERT_TRUE(bool(std::getline(a, la))) << n;
    EXPECT_EQ(la, lb) << n;
    ++n;
  }
  EXPECT_EQ(n, 15 * 7 * 7);
}

}  // namespace

namespace {

class ExplorerDraws : public appvarstest::AppVarsTest {};

// The four targets of a test from the core's generator equal the mapping of the same four
// uniform reals, computed apart from them.
TEST_F(ExplorerDraws, SineTargetsMapTheGeneratorsReals) {
  for (uint32_t seed : {1u, 7u, 12345u, 0xDEADBEEFu}) {
    for (int increment = 0; increment < 3; ++increment) {
      core_->randomState[0] = seed;
      core_->randomState[1] = seed * 2654435761u;
      uint32_t copy[2] = {core_->randomState[0], core_->randomState[1]};
      std::string reals;
      for (int i = 0; i < 4; ++i) {
        BcdReal u;
        BcdRandom(copy, &u);
        reals += " " + appvarstest::Narrow(ExplorerNumberText(&u, -1));
      }
      trigex::TrigExpState s;
      s.increment = increment;
      trigex::DrawTrigTargets(s, trigex::TrigRandomR);
      const int step = increment == 0 ? 20 : increment == 1 ? 30 : 45;
      const testsupport::OracleResult r = testsupport::RunOracle("tests/graphing/oracles/explorers.py", "-",
                                                                 "trigdraws " + std::to_string(step) + reals);
      ASSERT_EQ(r.exitCode, 0) << r.output;
      EXPECT_EQ(std::to_string(s.targetA) + " " + std::to_string(s.targetB) + " " + std::to_string(s.targetC) + " " +
                    std::to_string(s.targetD) + "\n",
                r.output)
          << seed << reals;
    }
  }
}

}  // namespace

namespace {

WindowEvent PenEvent(uint32_t type, uint32_t word0, uint32_t word1) {
  WindowEvent e;
  e.type = type;
  e.words[0] = word0;
  e.words[1] = word1;
  return e;
}

// The windows take the gestures as the touch input sends them: the drag's offsets from the
// pen-down point in word 1, the pinch vector in word 1, the rotation's two directions in word 0.
TEST_F(ExplorerWindows, GesturesReachTheStateFromThePenDownValues) {
  MakeCurrent(u"Dizazi Vodadoze");
  ASSERT_EQ(linexapp::OpenLinExp(nullptr), 1);
  linexapp::CLinExp* lw = linexapp::LinExpWindow();
  auto lin = [&] { return linexapp::LoadLinExp(static_cast<uint8_t*>(CAppInstance::State(core_->currentApp))); };
  WindowEvent e = PenEvent(EVENT_POINTER_DOWN, PackPoint(50, 50), 0);
  EXPECT_EQ(lw->OnPointer(&e, 0), 1);
  e = PenEvent(EVENT_DRAG, PackPoint(3, -40), PackPoint(16, -40));
  EXPECT_EQ(lw->OnPointer(&e, 0), 1);
  EXPECT_EQ(lin().b, linexapp::DragIntercept(10, 0, 16, -40));
  e = PenEvent(EVENT_ROTATE, PackPoint(4, 0), 0);  // turned 4 sectors counter-clockwise on the screen
  EXPECT_EQ(lw->OnPointer(&e, 0), 1);
  EXPECT_EQ(lin().a, linexapp::RotatedSlope(10, 4));
  EXPECT_NE(lin().a, 10);
  // Key 60 copies the equation as the window's title gives it.
  Key(lw, 60);
  bool made = false;
  const char16_t* copied = ClipboardTextForm(core_->clipboard, &made);
  ASSERT_NE(copied, nullptr);
  char16_t title[TITLE_WRITER_UNITS];
  lw->GetTitle(title, TITLE_WRITER_UNITS);
  EXPECT_EQ(std::u16string(copied), std::u16string(title));
  if (made) MemFree(const_cast<char16_t*>(copied));
  linexapp::LeaveLinExp(nullptr);

  MakeCurrent(u"Rudi Zudivide");
  ASSERT_EQ(trigex::OpenTrigExp(nullptr), 1);
  trigex::CTrigExp* tw = trigex::TrigExpWindow();
  auto trig = [&] { return trigex::LoadTrigExp(static_cast<uint8_t*>(CAppInstance::State(core_->currentApp))); };
  e = PenEvent(EVENT_POINTER_DOWN, PackPoint(100, 100), 0);
  tw->OnPointer(&e, 0);
  e = PenEvent(EVENT_DRAG, PackPoint(0, 0), PackPoint(-40, 33));
  EXPECT_EQ(tw->OnPointer(&e, 0), 1);
  EXPECT_EQ(trig().c, 20 * ((40 * 900 / 320) / 20));
  EXPECT_EQ(trig().d, -(33 * 160 / 256));
  e = PenEvent(EVENT_PINCH, PackPoint(0, 0), PackPoint(-300, -100));
  EXPECT_EQ(tw->OnPointer(&e, 0), 1);
  EXPECT_EQ(trig().b, 10 + 300 * 160 / 1280);
  EXPECT_EQ(trig().a, 30);  // 1 + 5.8, clamped at 3
  EXPECT_EQ(trig().changed, 1);  // as the defaults left it: gestures do not touch it
  e = PenEvent(EVENT_TAP, PackPoint(5, 5), 0);
  EXPECT_EQ(tw->OnPointer(&e, 0), 0);
  Key(tw, 60);  // the base title: the clipboard emptied
  EXPECT_EQ(ClipboardKind(core_.get()), -1);
  trigex::LeaveTrigExp(nullptr);

  MakeCurrent(u"Ravuvirev Aravedid");
  ASSERT_EQ(quadexapp::OpenQuadExp(nullptr), 1);
  quadexapp::CQuadExp* qw = quadexapp::QuadExpWindow();
  auto quad = [&] { return quadexapp::LoadQuadExp(static_cast<uint8_t*>(CAppInstance::State(core_->currentApp))); };
  e = PenEvent(EVENT_POINTER_DOWN, PackPoint(80, 100), 0);
  qw->OnPointer(&e, 0);
  e = PenEvent(EVENT_DRAG, PackPoint(0, 0), PackPoint(-23, 30));
  EXPECT_EQ(qw->OnPointer(&e, 0), 1);
  EXPECT_EQ(quad().h, 15);
  EXPECT_EQ(quad().v, -20);
  e = PenEvent(EVENT_PINCH, PackPoint(0, 0), PackPoint(3, 4));  // the base: 5
  qw->OnPointer(&e, 0);
  e = PenEvent(EVENT_PINCH, PackPoint(0, 0), PackPoint(30, 40));  // 50: three steps up from 1
  qw->OnPointer(&e, 0);
  EXPECT_EQ(quad().a, 50);
}

}  // namespace
