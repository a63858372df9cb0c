// The data-collection app as its record installs it, over a desktop of the test's own: the trigger
// page's choice kept in the state block, the Experiment view's form with its refusals, its reset
// and the timed run it arms, and events captured into the two-variable app's columns.
#include <gtest/gtest.h>

#include "apps/framework/apprecord.h"
#include "apps/stats/dederizuzovo/experimentform.h"
#include "apps/stats/dederizuzovo/streamdata.h"
#include "apps/stats/dederizuzovo/streamerapp.h"
#include "apps/stats/dederizuzovo/streamerforms.h"
#include "apps/stats/dederizuzovo/streamerplot.h"
#include "apps/stats/dederizuzovo/streamerstate.h"
#include "apps/stats/statistics2var/stat2var.h"
#include "appvars_fixture.h"
#include "core/eventloop/corelinks.h"
#include "core/keyboard/touch.h"
#include "core/langtext.h"
#include "frozen_desktop.h"
#include "ui/forms/dialog.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"

namespace {

using appvarstest::Narrow;

class StreamerAppTest : public appvarstest::AppVarsTest {
 protected:
  void SetUp() override {
    InstallStreamerApp();
    Statistics2Var::InstallStatistics2VarApp();  // the default target of events
    AppVarsTest::SetUp();
    if (HasFatalFailure()) return;
    screen_.Open();
    app_ = MakeCurrent(u"DedeRizuzovo");
    ASSERT_NE(app_, nullptr);
  }
  void TearDown() override {
    LeaveExperimentForm(nullptr);
    // Leaving the app destroys the model.
    if (app_ && app_->header.record->leaveHook) app_->header.record->leaveHook(app_);
    EXPECT_EQ(nullptr, StreamerModel());
    screen_.Close();
    mirel::host::FreezeClock(false);
    CAppInstance::Unload(app_);
    AppVarsTest::TearDown();
  }
  uint8_t* State() { return static_cast<uint8_t*>(CAppInstance::StateForWrite(app_)); }
  BcdReal Real(uint32_t offset) { return StateReal(State(), offset); }
  static int32_t Send(Cdialog* form, int32_t event, uint32_t field, int32_t value) {
    BcdReal x = IntToBcdValue(value);
    form->pendingRejection = 0;
    return form->Event(event, reinterpret_cast<intptr_t>(&x), intptr_t(field | FORM_INDEX_EDIT));
  }

  frameworktest::FrozenDesktop screen_;
  CAppInstance* app_ = nullptr;
};

TEST_F(StreamerAppTest, TheTriggerPageKeepsItsChoiceInByte113) {
  CStreamData* m = StreamerEnsureModel();
  ASSERT_NE(nullptr, m);
  State()[STATE_HISTORY] = 0x01;  // a fixed history, trigger off
  const SoftKeySet* page = StreamerMenu(2);
  for (int32_t key : {2, 1, 0}) {
    SoftKey::Run(page->keys[key], key);
    EXPECT_EQ(key, int32_t(m->triggerMode));
    EXPECT_EQ(0x01 | key << 1, State()[STATE_HISTORY]) << "key " << key;
  }
}

TEST_F(StreamerAppTest, TheExperimentFormRefusesResetsAndArmsATimedRun) {
  ASSERT_EQ(1, OpenExperimentForm(nullptr));
  Cdialog* form = ExperimentForm();
  ASSERT_NE(nullptr, form);
  CStreamData* m = StreamerModel();
  ASSERT_NE(nullptr, m) << "the view makes the model";
  const uint32_t invalid = LANG_ERROR_MESSAGE_BASE + 24;
  EXPECT_EQ("Error: Invalid input", Narrow(GetLangString(invalid)));
  struct Case {
    uint32_t field;
    int32_t value;
    bool accepted;
  } cases[] = {{0, 0, false}, {0, 3, true}, {1, 9, false}, {1, 1000, false}, {1, 10, true}, {1, 999, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.accepted ? 1 : 0, Send(form, FORM_EVENT_VALIDATE, c.field, c.value)) << c.field << " " << c.value;
    EXPECT_EQ(c.accepted ? 0u : invalid, form->pendingRejection) << c.field << " " << c.value;
  }
  // Without the timed-run option a change leaves no timed run armed.
  Send(form, FORM_EVENT_CHANGED, 1, 50);
  const BcdReal stored = Real(STATE_SAMPLES);
  EXPECT_EQ(50, BcdToIntSaturating(&stored));
  EXPECT_FALSE(m->TimedRunArmed());
  // With it, the length and the count arm one.
  m->timedRunOption = 1;
  Send(form, FORM_EVENT_CHANGED, 0, 2);
  EXPECT_EQ(2000u, uint32_t(m->lengthMs));
  EXPECT_EQ(50u, uint32_t(m->timedRunSamples));
  // The reset stores 5 s and 100 samples.
  form->Event(FORM_EVENT_CLEARED, 0, 0);
  const BcdReal length = Real(STATE_LENGTH), samples = Real(STATE_SAMPLES);
  EXPECT_EQ(5, BcdToIntSaturating(&length));
  EXPECT_EQ(100, BcdToIntSaturating(&samples));
  EXPECT_EQ(5000u, uint32_t(m->lengthMs));
  EXPECT_EQ(100u, uint32_t(m->timedRunSamples));
}

// "Auto number" numbers the events from the time column's size, "With entry" asks the "Event"
// form first, and the Plot view's "Add" takes the cursor's time (no probe: the time item only).
TEST_F(StreamerAppTest, EventsAreNumberedOrTypedAndThePlotsAddTakesTheCursorTime) {
  CStreamData* m = StreamerEnsureModel();
  ASSERT_NE(nullptr, m);
  State()[STATE_FLAGS] &= uint8_t(~0x02);
  StreamerCaptureNow();
  StreamerCaptureNow();
  EXPECT_EQ("{1,2}", Narrow(Run(u"Zirudurozi_2Rev.C1")));
  State()[STATE_FLAGS] |= 0x02;
  StreamerCaptureNow();
  Cdialog* form = GetFocusedDialog();
  ASSERT_NE(nullptr, form) << "the event form";
  EXPECT_EQ("Event", Narrow(form->page->title(form, 0, nullptr)));
  form->SetRealField(0, IntToBcdValue(7));
  FormOk();
  EXPECT_EQ(nullptr, GetFocusedDialog());
  EXPECT_EQ("{1,2,7}", Narrow(Run(u"Zirudurozi_2Rev.C1")));
  m->periodNumInUse = 10;  // 10 ms a sample
  m->periodDenInUse = 1;
  m->plot.cursor = 25;
  StreamerCaptureAtCursor();
  EXPECT_EQ("{1,2,7,.25}", Narrow(Run(u"Zirudurozi_2Rev.C1")));
  Run(u"Zirudurozi_2Rev.C1:={}");
}

// The pages' keys as the user reads them, the export count's steps within 10 … 320, the meter
// period's cycle and the run toggle's window flag and timer.
TEST_F(StreamerAppTest, TheMenusTheirKeysTheCountThePeriodAndTheRunToggle) {
  CStreamData* m = StreamerEnsureModel();
  ASSERT_NE(nullptr, m);
  auto labels = [](int32_t menu) {
    std::string out;
    for (int k = 0; k < 6; ++k) {
      const SoftKey* key = StreamerMenu(menu)->keys[k];
      const char16_t* label = key ? SoftKey::Label(key) : nullptr;
      out += (k ? "|" : "") + (label ? Narrow(label) : std::string("-"));
    }
    return out;
  };
  EXPECT_EQ("Mark|Swap|Go To|Add|Setup|?", labels(1));
  EXPECT_EQ("Edit|-|+|Cancel|OK|?", labels(5));
  m->plot.markingMode = 1;
  m->plot.markingKeys = 0;
  // Marking, no probe: keys 1-3 as the Plot menu's, the dot on the end the cursor moves.
  EXPECT_EQ("-|Zoom?|-|[?|]|?", labels(4));
  m->plot.markingKeys = 1;
  EXPECT_EQ("-|Zoom?|-|[|]?|?", labels(4));
  // "-" and "+": ±1 within 10 … 320, repeating at 250 ms.
  m->plot.exportCount = 11;
  EXPECT_EQ(250, StreamerCountDown());
  EXPECT_EQ(10u, uint32_t(m->plot.exportCount));
  StreamerCountDown();
  EXPECT_EQ(10u, uint32_t(m->plot.exportCount));
  m->plot.exportCount = 319;
  EXPECT_EQ(250, StreamerCountStep(1));
  StreamerCountStep(1);
  EXPECT_EQ(320u, uint32_t(m->plot.exportCount));
  // The meter period: 1000 → 1500 → 500 → 1000 ms.
  const SoftKey* period = StreamerMenu(3)->keys[3];
  std::string cycle = Narrow(SoftKey::Label(period));
  for (int i = 0; i < 3; ++i) {
    SoftKey::Run(period, 3);
    cycle += " " + std::to_string(m->numTickPeriodMs) + " " + Narrow(SoftKey::Label(period));
  }
  EXPECT_EQ("1 s 1500 1.5 s 500 0.5 s 1000 1 s", cycle);
  // The run toggle: the window's flag and the model's service timer.
  Cwindow window(gDesktop, 0, 0, 10, 10);
  EXPECT_EQ(1, StreamerRunToggle(&window, true));
  EXPECT_TRUE(window.flags & STREAMER_WINDOW_RUNNING);
  EXPECT_NE(0, m->timerId);
  EXPECT_EQ(1, StreamerRunToggle(&window, false));
  EXPECT_FALSE(window.flags & STREAMER_WINDOW_RUNNING);
  EXPECT_EQ(0, m->timerId);
}

// A finger held on the export page's "-" or "+": a step at once and again every 250 ms, never
// past 10 or 320, none after the lift; a tap steps once.
TEST_F(StreamerAppTest, HeldMinusAndPlusStepEvery250MsWithinTenTo320) {
  CStreamData* m = StreamerEnsureModel();
  ASSERT_NE(nullptr, m);
  const CoreLinks saved = Links();
  CoreLinks links = saved;  // the touch tracker's and the queue's routes, as the display installs them
  links.desktop = [] { return AsWindow(gDesktop); };
  links.hasFlag = [](Cwindow* w, uint32_t mask) { return w ? w->HasFlag(mask) : 0; };
  links.windowAt = [](Cwindow* w, int32_t* x, int32_t* y) { return w ? AsWindow(w->WindowAt(x, y)) : nullptr; };
  links.onPointer = [](Cwindow* w, WindowEvent* e, int32_t grabbed) { return w ? w->OnPointer(e, grabbed) : 0; };
  links.handleEvent = [](Cwindow* w, QueueMessage* q) { return w ? w->HandleEvent(q) : 0; };
  InstallCoreLinks(links);
  TouchReset();
  Cmenu bar(gDesktop);
  gCalcState->menuBar = &bar;
  SetSoftKeys(StreamerMenu(5));
  struct Case {
    const char* key;
    int32_t x;         // "-" is key 1, "+" key 2
    uint32_t from;
    int32_t liftAt;    // ms after the touch; 0 lifts before the press is taken
    uint32_t to;
  } cases[] = {
      {"-", 79, 100, 1100, 95}, {"+", 132, 100, 1100, 105}, {"-", 79, 12, 1100, 10},
      {"+", 132, 318, 1100, 320}, {"+", 132, 100, 0, 101}, {"-", 79, 100, 600, 97},
  };
  for (const Case& c : cases) {
    m->plot.exportCount = c.from;
    const uint32_t down = mirel::TickMs();
    TrackTouchContact(c.x, 229, 0, down);
    if (c.liftAt == 0) TrackTouchContact(TOUCH_NONE, 0, 0, down);
    MessageQueue::Dispatch(&screen_.queue, nullptr);
    std::vector<uint32_t> counts;
    for (int32_t t = 50; t <= 2000; t += 50) {
      mirel::host::AdvanceClock(50);
      TimerList::Service(&screen_.timers);
      if (t == c.liftAt) TrackTouchContact(TOUCH_NONE, 0, 0, mirel::TickMs());
      EXPECT_GE(uint32_t(m->plot.exportCount), 10u) << c.key << " from " << c.from << " at " << t;
      EXPECT_LE(uint32_t(m->plot.exportCount), 320u) << c.key << " from " << c.from << " at " << t;
      if (t % 250 == 0 && t <= 1000) counts.push_back(m->plot.exportCount);
    }
    EXPECT_EQ(c.to, uint32_t(m->plot.exportCount)) << c.key << " from " << c.from;
    EXPECT_EQ(-1, bar.HeldKey()) << c.key << " from " << c.from;
    if (c.from == 100 && c.liftAt == 1100)  // one step a quarter second
      for (size_t i = 0; i < counts.size(); ++i)
        EXPECT_EQ(int64_t(c.from) + (c.x == 79 ? -1 : 1) * int64_t(i + 2), int64_t(counts[i])) << c.key << " at " << 250 * (i + 1);
  }
  gCalcState->menuBar = nullptr;
  TouchReset();
  InstallCoreLinks(saved);
}

// The Plot and Numeric views make the model and show the one window in graph mode at 50 ms or
// as meters at the meter period; duplicate columns keep the export and capture forms open.
TEST_F(StreamerAppTest, TheViewsShowTheWindowAndDuplicateColumnsKeepTheFormsOpen) {
  const AppViewEntry* views = app_->header.record->views;
  ASSERT_EQ(nullptr, StreamerModel());
  ASSERT_EQ(1, views[1].openHook(&views[1]));
  CStreamData* m = StreamerModel();
  ASSERT_NE(nullptr, m);
  ASSERT_NE(nullptr, StreamerPlot());
  EXPECT_EQ(VIEW_GRAPH, uint8_t(m->viewMode));
  EXPECT_EQ(50u, m->tickPeriodMs);
  EXPECT_TRUE(StreamerPlot()->flags & STREAMER_WINDOW_RUNNING);
  views[1].leaveHook(&views[2]);
  EXPECT_EQ(nullptr, StreamerPlot());
  ASSERT_EQ(1, views[2].openHook(&views[2]));
  EXPECT_EQ(m, StreamerModel()) << "one model for both views";
  EXPECT_EQ(VIEW_METER, uint8_t(m->viewMode));
  EXPECT_EQ(1000u, m->tickPeriodMs);
  views[2].leaveHook(&views[1]);

  State()[2 * STREAMER_ITEM_BYTES] = 0;  // port 2's column is the time's
  for (Cdialog* (*open)() : {OpenStreamerExportForm, OpenStreamerCaptureForm}) {
    Cdialog* form = open();
    ASSERT_NE(nullptr, form);
    FormOk();
    auto* box = dynamic_cast<CMessageBox*>(gDesktop->GetFocus(0));
    ASSERT_NE(nullptr, box);
    EXPECT_EQ("Duplicate columns selected!", Narrow(box->Text()));
    CMessageBox::Close(box, MESSAGE_CANCEL);
    EXPECT_EQ(form, GetFocusedDialog()) << "the form stays";
    FormCancel();
    EXPECT_EQ(nullptr, GetFocusedDialog());
  }
}

}  // namespace
