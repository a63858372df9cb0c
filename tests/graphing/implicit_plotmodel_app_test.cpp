// The relation plot model in the app, over a double that counts the programs it makes: the
// acceptance check's messages for relations stored as a user stores them, one program per plotted
// relation and the messages for the ones without, the relations a changed definition makes again,
// the trace menus with their rows and picks, and the trace timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/framework/implicit/iaprogram.h"
#include "apps/framework/implicit/implicitsketch.h"
#include "apps/graphing/implicit/implicitplotmodel.h"
#include "apps/graphing/implicit/implicitviews.h"
#include "ui/forms/dialog.h"
#include "apps/graphing/implicit/pointfinder.h"
#include "platform/mirel/mirel_host.h"
#include "tests/numbers/bcd_test_util.h"
#include "core/timers/timerlist.h"
#include "language/compiledform.h"
#include "numbers/vars.h"
#include "relation_app_fixture.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/messagebox/messagebox.h"

namespace {

using namespace implicitapp;
std::string Narrow(const char16_t* s) { return functiontest::Narrow(s); }

// The app's model with a program builder that records the slot of every program it makes and
// refuses the relations asked.
class CountingModel : public ImplicitPlotModel {
 public:
  IaProgram* NewIaProgramForRelation(int32_t i) override {
    const int32_t slot = list.FunctionNumber(i);
    made.push_back(slot);
    if (std::find(refused.begin(), refused.end(), slot) != refused.end()) return nullptr;
    return ImplicitPlotModel::NewIaProgramForRelation(i);
  }
  std::vector<int32_t> made;
  std::vector<int32_t> refused;
};

// A box finder on a clock that moves 1 ms every four interval evaluations (a step makes four at
// most), with the clock time of each step recorded.
class TimedFinder : public BoxFinder {
 public:
  bool Step() override {
    const uint32_t before = GetTickMs();
    const bool done = BoxFinder::Step();
    stepMs += GetTickMs() - before;
    ++steps;
    return done;
  }
  int32_t Evaluate(double xl, double xu, double yl, double yu) override {
    if (++evaluations % 4 == 0) mirel::host::SetTickStart(GetTickMs() + 1);
    return BoxFinder::Evaluate(xl, xu, yl, yu);
  }
  uint64_t evaluations = 0;
  uint32_t stepMs = 0;
  int32_t steps = 0;
};

class TimedModel : public ImplicitPlotModel {
 public:
  TraceTask* CreateTraceTask(bool) override { return finder = new TimedFinder(); }
  TimedFinder* finder = nullptr;
};

class RelationModelTest : public relationtest::RelationAppTest {
 protected:
  void SetUp() override {
    RelationAppTest::SetUp();
    core->flashSilenced = 1;
  }
  void TearDown() override {
    CloseBoxes();
    RelationAppTest::TearDown();
  }
  void CloseBoxes() {
    while (auto* box = dynamic_cast<CMessageBox*>(desktop->GetFocus(0))) CMessageBox::Close(box, MESSAGE_CANCEL);
  }
  // The relations stored into V1, V2 … and those asked checked.
  void Define(const std::vector<std::u16string>& relations, uint32_t checked = 0x3FF) {
    for (size_t i = 0; i < relations.size(); ++i) {
      const std::u16string n(1, char16_t(u'0' + (i + 1) % 10));
      Run(u"V" + n + u":=\"" + relations[i] + u"\"");
      if (checked >> i & 1) Run(u"CHECK(" + n + u")");
    }
  }
  CountingModel* Open(const std::vector<int32_t>& refused = {}) {
    auto* model = new CountingModel();
    model->refused = refused;
    InstallImplicitPlotModel(core.get(), model, 0);
    return model;
  }
  std::u16string BoxText() {
    auto* box = dynamic_cast<CMessageBox*>(desktop->GetFocus(0));
    return box && box->Text() ? std::u16string(box->Text()) : u"";
  }
  int32_t PlotTimers() const {
    int32_t n = 0;
    for (const TimerEntry& e : timers_.entries)
      n += e.period != 0 && e.callback == &Grapher::CImplicitPlotModel::PlotTimerTick;
    return n;
  }
  static std::vector<std::string> Rows(CChoose2* chooser) {
    std::vector<std::string> rows;
    for (int32_t i = 0; chooser && i < chooser->Count(); ++i) rows.push_back(Narrow(chooser->EntryText(i)));
    return rows;
  }
  CChoose2* Menu(ImplicitPlotModel* model, int32_t kind) {
    return dynamic_cast<CChoose2*>(model->OpenSubForm(kind, Grapher::PLOT_SUBFORM_NO_ROW));
  }
};

// Each relation as the user stores it, and the message that refuses it (0: drawn); a call without
// a name is made by hand, the parser never writes one.
TEST_F(RelationModelTest, CheckRelationMessagesOfStoredRelations) {
  struct Case {
    const char16_t* relation;
    uint32_t message;
    const char* named;
  };
  const Case cases[] = {
      {u"X^2+Y^2<4", 0, ""},
      {u"X+Y", 2265, ""},
      {u"V1 AND Y>0", 517, ""},
      {u"Y<X*i", 2270, ""},
      {u"Y<{X,1}", 2271, ""},
      {u"Y<3_m", 2268, "3_m"},
      {u"Y<ROUND(X,2)", 2266, "ROUND"},
      {u"Y<RANDOM", 2266, "RANDOM"},
  };
  Run(u"V1:=\"X>0\"");
  for (const Case& c : cases) {
    Run(u"V2:=\"" + std::u16string(c.relation) + u"\"");
    const CalcValue* value = EntryValue(app_, 1, 0);
    ASSERT_NE(value, nullptr) << Narrow(c.relation);
    char16_t text[64];
    EXPECT_EQ(CheckRelation(value, text, 64), c.message) << Narrow(c.relation);
    EXPECT_EQ(Narrow(text), c.named) << Narrow(c.relation);
  }
  // Y < (a call of no name)(X).
  Run(u"V2:=\"Y<X\"");
  CalcValue* x = EntryValue(app_, 1, 0);
  auto* relation = reinterpret_cast<CallNodeValue*>(x);
  // A new call holds its parts; releasing the outer one releases the inner one with it.
  CalcValue* argument = relation->args[1];
  CalcValue* unnamed = MakeCallNode(nullptr, &argument, 1);
  ASSERT_NE(unnamed, nullptr);
  CalcValue* parts[2] = {relation->args[0], unnamed};
  CalcValue* made = MakeCallNode(relation->entry, parts, 2);
  char16_t text[64];
  EXPECT_EQ(CheckRelation(made, text, 64), 2267u);
  ValueRelease(made);
}

// What uses V1 (slot 0): a relation naming it, one reaching it through a user variable, one through
// another relation; a name nobody knows (any more) counts as using it; a walk through user
// variables stops after eight steps. Names are stored before the relations that use them, so that
// the parser reads them as names.
TEST_F(RelationModelTest, DependenciesOnARelation) {
  Define({u"X^2+Y^2<4", u"V1 OR Y>0"}, 0);
  // QQ's value is V2's definition, which names V1.
  ASSERT_EQ(StoreUserVariable(core.get(), u"QQ", EntryValue(app_, 1, 0)), 1);
  ASSERT_EQ(StoreUserVariable(core.get(), u"GONE", EntryValue(app_, 0, 0)), 1);
  Define({u"X^2+Y^2<4", u"V1 OR Y>0", u"Y>1", u"V2 AND X<0", u"QQ AND Y<2", u"GONE>Y"}, 0);
  DeleteUserVariable(core.get(), FindUserVariable(core.get(), u"GONE"));
  const bool depends[6] = {false, true, false, true, true, true};
  for (int32_t i = 0; i < 6; ++i)
    EXPECT_EQ(DependsOnRelation(0, RELATION_DEPENDENCY_DEPTH, EntryValue(app_, i, 0)), depends[i]) << i;
  EXPECT_FALSE(DependsOnRelation(1, RELATION_DEPENDENCY_DEPTH, EntryValue(app_, 1, 0)));
  EXPECT_TRUE(DependsOnRelation(1, RELATION_DEPENDENCY_DEPTH, EntryValue(app_, 3, 0)));
  // A chain of user variables PA → PB → … → a number: up to seven names are followed to the end.
  for (int32_t length : {6, 7, 8, 9}) {
    for (int32_t k = length; k >= 1; --k) {
      const std::u16string name = u"P" + std::u16string(1, char16_t(u'A' + k - 1));
      const std::u16string next = k == length ? u"2" : u"P" + std::u16string(1, char16_t(u'A' + k));
      // V9's store parses the text as the app reads its relations.
      Run(u"V9:=\"" + next + u"\"");
      ASSERT_NE(EntryValue(app_, 8, 0), nullptr) << Narrow(next.c_str());
      StoreUserVariable(core.get(), name.c_str(), EntryValue(app_, 8, 0));
    }
    Run(u"V7:=\"PA>Y\"");
    EXPECT_EQ(DependsOnRelation(0, RELATION_DEPENDENCY_DEPTH, EntryValue(app_, 6, 0)), length >= 8) << length;
  }
}

// A definition changed through the model: it and the plotted relations that use it get new
// programs, the others keep theirs.
TEST_F(RelationModelTest, AChangedDefinitionRemakesTheRelationsThatUseIt) {
  Define({u"X^2+Y^2<4", u"V1 OR Y>0"}, 0);
  ASSERT_EQ(StoreUserVariable(core.get(), u"QQ", EntryValue(app_, 1, 0)), 1);
  Define({u"X^2+Y^2<4", u"V1 OR Y>0", u"QQ AND Y<2", u"Y>1"});
  CountingModel* model = Open();
  ASSERT_EQ(model->RelationCount(), 4);
  EXPECT_EQ(model->made, (std::vector<int32_t>{0, 1, 2, 3}));
  CloseBoxes();  // V2 and V3 are refused when drawn
  model->made.clear();
  Run(u"V5:=\"X^2+Y^2<9\"");
  model->ReplaceItem(0, EntryValue(app_, 4, 0));
  EXPECT_EQ(model->made, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(model->traceTask, nullptr);
  EXPECT_TRUE(model->traceFlags & TRACE_FLAG_DEFINITION_CHANGED);
  // Tracing again puts the cursor back on the trace point and clears the mark.
  model->SetTracing(1, 1);
  EXPECT_FALSE(model->traceFlags & TRACE_FLAG_DEFINITION_CHANGED);
  model->made.clear();
  model->ReplaceItem(3, EntryValue(app_, 3, 0));
  EXPECT_EQ(model->made, (std::vector<int32_t>{3}));
}

// One program per plotted relation; one that has none shows "Error: Invalid object"; with none
// checked the plot says so.
TEST_F(RelationModelTest, ProgramsAndTheMessagesOfAPlotThatCannotBeDrawn) {
  Define({u"X^2+Y^2<4", u"Y>SIN(X)", u"Y<2"}, 0x5);
  CountingModel* model = Open();
  EXPECT_EQ(model->made, (std::vector<int32_t>{0, 2}));
  EXPECT_NE(model->programs[0], nullptr);
  EXPECT_NE(model->programs[1], nullptr);
  EXPECT_EQ(model->programs[2], nullptr);
  EXPECT_EQ(BoxText(), u"");
  delete model;
  core->plotModel = nullptr;
  model = Open({2});
  EXPECT_EQ(BoxText(), u"Error: Invalid object");
  CloseBoxes();
  delete model;
  core->plotModel = nullptr;
  Run(u"UNCHECK(1)");
  Run(u"UNCHECK(3)");
  model = Open();
  EXPECT_TRUE(model->made.empty());
  EXPECT_EQ(BoxText(), u"No open sentences checked.");
}

// The trace menus over V1, V2 and V3: the points of interest with their intersections row, the
// partners without the traced relation, the pick of a partner past it, Selection retracing; the
// "Tracing" chooser's Edge arms the plot timer once, Off stops the search.
TEST_F(RelationModelTest, TraceMenusAndTheTimer) {
  Define({u"X^2+Y^2<4", u"Y>SIN(X)", u"Y<X"}, 0x3);
  CountingModel* model = Open();
  core->tracedRelation = 0;
  CChoose2* points = Menu(model, MENU_POINTS);
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(Rows(points), (std::vector<std::string>{"X-Intercepts", "Y-Intercepts", "Intersections with V2",
                                                    "Horizontal Extrema", "Vertical Extrema", "Inflections"}));
  points->PickIndex(2);
  EXPECT_EQ(model->GetTraceMode(), KIND_INTERSECTION + 1);
  EXPECT_TRUE(core->traceWord & Grapher::TRACE_ON);
  delete model;
  core->plotModel = nullptr;

  Run(u"UNCHECK(2)");
  model = Open();
  EXPECT_EQ(Rows(Menu(model, MENU_POINTS)).size(), 5u);
  CloseChoosers(dynamic_cast<CChoose2*>(desktop->GetFocus(0)));
  delete model;
  core->plotModel = nullptr;

  Run(u"CHECK(2)");
  Run(u"CHECK(3)");
  model = Open();
  core->tracedRelation = 1;
  CChoose2* partners = Menu(model, MENU_INTERSECTIONS);
  ASSERT_NE(partners, nullptr);
  EXPECT_EQ(Rows(partners), (std::vector<std::string>{"V1", "V3"}));
  partners->PickIndex(1);
  EXPECT_EQ(model->GetTraceMode(), KIND_INTERSECTION + 2);
  // The points-of-interest row of more than two relations opens the partners.
  CChoose2* more = Menu(model, MENU_POINTS);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(std::u16string(more->EntryText(2)), u"Intersections with\u2026");
  EXPECT_EQ(more->Selection(), 2);  // the current kind is an intersection
  more->PickIndex(2);
  EXPECT_EQ(Rows(dynamic_cast<CChoose2*>(desktop->GetFocus(0))), (std::vector<std::string>{"V1", "V3"}));
  CloseChoosers(dynamic_cast<CChoose2*>(desktop->GetFocus(0)));
  // Selection: V3 traced and traced again; an intersection with V3 itself becomes one with V2.
  CChoose2* selection = Menu(model, MENU_SELECTION);
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(Rows(selection), (std::vector<std::string>{"V1", "V2", "V3"}));
  EXPECT_EQ(selection->Selection(), 1);
  selection->PickIndex(2);
  EXPECT_EQ(core->tracedRelation, 2);
  EXPECT_EQ(model->GetTraceMode(), KIND_INTERSECTION + 1);
  EXPECT_TRUE(core->traceWord & Grapher::TRACE_ON);
  // While busy, the pick only asks for a restart.
  delete model->traceTask;
  model->traceTask = model->CreateTraceTask(false);
  model->plotFlags &= uint8_t(~Grapher::IMPLICIT_RESTART_PENDING);
  SelectRelationAndTrace(model, 0);
  EXPECT_TRUE(model->plotFlags & Grapher::IMPLICIT_RESTART_PENDING);
  delete model->traceTask;
  model->traceTask = nullptr;

  // "Tracing": Off, then Edge (row 2): the kind and one plot timer; Off stops the search.
  CChoose2* tracing = Menu(model, MENU_TRACING);
  ASSERT_NE(tracing, nullptr);
  EXPECT_EQ(Rows(tracing), (std::vector<std::string>{"Off", "Inside", "Edge", "PoI", "Selection"}));
  tracing->PickIndex(0);
  EXPECT_FALSE(core->traceWord & Grapher::TRACE_ON);
  tracing = Menu(model, MENU_TRACING);
  EXPECT_EQ(tracing->Selection(), 0);
  tracing->PickIndex(2);
  EXPECT_EQ(model->GetTraceMode(), KIND_EDGE);
  EXPECT_TRUE(core->traceWord & Grapher::TRACE_ON);
  EXPECT_EQ(PlotTimers(), 1);
  EXPECT_EQ(Menu(model, MENU_TRACING)->Selection(), 2);
  CloseChoosers(dynamic_cast<CChoose2*>(desktop->GetFocus(0)));
  ASSERT_NE(model->plotWindows[0], nullptr);
  model->plotWindows[0]->StartTraceSearch(model->plotWindows[0]->cursor);
  TraceTask* search = model->traceTask;
  Menu(model, MENU_TRACING)->PickIndex(0);
  if (search && model->traceTask == search) EXPECT_EQ(search->stop, 1);
  // Once the drawing is done, the timer ends with nothing left to search.
  for (int32_t i = 0; i < 2000 && PlotTimers(); ++i) {
    model->plotWindows[0]->flags &= ~WINDOW_REDRAW;
    Advance(Grapher::IMPLICIT_TIMER_PERIOD_MS);
  }
  EXPECT_EQ(PlotTimers(), 0);
}

// A search in slices of the plot timer on the evaluation clock: no tick steps the finder for more
// than 30 ms, the cursor is published at most every 100 ms and at the end, the timer stays armed
// while the search works; a key stops the search before the next tick steps it again.
TEST_F(RelationModelTest, TheSearchRunsInSlicesOfTheTimer) {
  Define({u"X^2+Y^2=4"});
  // The engine's drawing moves the clock too (1 ms every 100 evaluations), so that its slices end.
  ImplicitProbes probes;
  probes.evaluation = [](const PlotRunContext*, const double*, int32_t) {
    static uint64_t seen = 0;
    if (++seen % 100 == 0) mirel::host::SetTickStart(GetTickMs() + 1);
  };
  SetImplicitProbes(probes);
  struct Unprobe {
    ~Unprobe() { SetImplicitProbes(ImplicitProbes{}); }
  } unprobe;
  auto* model = new TimedModel();
  InstallImplicitPlotModel(core.get(), model, 0);
  Grapher::CImplicitSketch* window = model->plotWindows[0];
  ASSERT_NE(window, nullptr);
  core->tracedRelation = 0;
  model->SetTraceMode(KIND_EDGE);
  // Over the whole window, from a point off the circle: the finder walks down to level 0.
  const TraceTarget start{bcdtest::Num("7"), bcdtest::Num("5")};
  ASSERT_EQ(model->StartTraceTask(window, start, window->width, window->height, {}, TRACE_SEARCH_AT_POINT), 1);
  TimedFinder* finder = model->finder;
  ASSERT_NE(finder, nullptr);
  std::vector<uint32_t> published;
  BcdReal lastX = model->traceX, lastY = model->traceY;
  int32_t ticks = 0;
  while (!finder->Done() && ticks < 1000) {
    ASSERT_NE(model->plotTimer, 0) << "the timer runs while the search works";
    const uint32_t stepMs = finder->stepMs;
    window->flags &= ~WINDOW_REDRAW;
    Advance(Grapher::IMPLICIT_TIMER_PERIOD_MS);
    ++ticks;
    EXPECT_LE(finder->stepMs - stepMs, Grapher::IMPLICIT_TASK_MS) << ticks;
    if (!bcdtest::SameWords(model->traceX, lastX) || !bcdtest::SameWords(model->traceY, lastY)) {
      published.push_back(GetTickMs());
      lastX = model->traceX, lastY = model->traceY;
    }
  }
  ASSERT_TRUE(finder->Done());
  EXPECT_GT(ticks, 1);
  ASSERT_FALSE(published.empty());
  for (size_t k = 1; k + 1 < published.size(); ++k) EXPECT_GE(published[k] - published[k - 1], 100u) << k;
  // The last publication is the point found, on the circle.
  const double x = BcdToDouble(&model->traceX), y = BcdToDouble(&model->traceY);
  EXPECT_NEAR(x * x + y * y, 4.0, 1e-6);

  // Again, with a key in between: the search stops and the next tick steps it no more.
  ASSERT_EQ(model->StartTraceTask(window, start, window->width, window->height, {}, TRACE_SEARCH_AT_POINT), 1);
  window->flags &= ~WINDOW_REDRAW;
  Advance(Grapher::IMPLICIT_TIMER_PERIOD_MS);
  TimedFinder* second = model->finder;
  ASSERT_FALSE(second->Done());
  WindowEvent key;
  key.type = EVENT_KEY;
  key.words[0] = 8;
  window->BeforeInput(&key);
  const int32_t steps = second->steps;
  window->flags &= ~WINDOW_REDRAW;
  Advance(Grapher::IMPLICIT_TIMER_PERIOD_MS);
  EXPECT_EQ(second->steps, steps);
}

// Num Setup's "Num Type": loaded from NumType, a choice written to it at once, the reset to 0.
TEST_F(RelationModelTest, NumSetupsChooserLoadsAppliesAndResetsNumType) {
  Run(u"NumType:=1");
  Cdialog* form = CreateForm(ImplicitNumSetupPage(), 0);
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->state, nullptr);
  EXPECT_EQ(form->state->choiceValues[0], 1u);
  EXPECT_EQ(ImplicitNumSetupEvents(form, FORM_EVENT_CHANGED, 0, FORM_INDEX_CHOICE | 0), 1);
  EXPECT_EQ(Run(u"NumType"), "0");
  ImplicitNumSetupEvents(form, FORM_EVENT_CHANGED, 1, FORM_INDEX_CHOICE | 0);
  EXPECT_EQ(Run(u"NumType"), "1");
  Run(u"NumXStep:=3");
  ImplicitNumSetupEvents(form, FORM_EVENT_CLEARED, 0, 0);
  EXPECT_EQ(Run(u"NumType"), "0");
  EXPECT_EQ(Run(u"NumXStep"), ".1");
  EXPECT_EQ(form->state->choiceValues[0], 0u);
  delete form;
}

}  // namespace
