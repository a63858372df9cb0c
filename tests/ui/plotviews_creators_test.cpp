// The creators of plot, caption, table and numeric-view windows, the choice of the automatic
// numeric view, the plot model's teardown and its form lookup.
#include <string>
#include <vector>

#include "numbers/values.h"
#include "plot_fixture.h"
#include "plotviews_doubles.h"
#include "ui/forms/formrecords.h"
#include "ui/menubar/menubar.h"
#include "ui/plotviews/caption.h"
#include "ui/plotviews/numviewcreate.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/plottable.h"
#include "ui/plotviews/sketch.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"

namespace {

using Grapher::CPlotModel;

// The bodies play no part. A form is recognised by its close and event callbacks, so two distinct
// functions of each signature are enough to build forms that match, differ in both or share just
// one.
int32_t CloseA(Cdialog*, int32_t) { return 1; }
int32_t CloseB(Cdialog*, int32_t) { return 1; }
int32_t EventA(Cdialog*, int32_t, intptr_t, intptr_t) { return 0; }
int32_t EventB(Cdialog*, int32_t, intptr_t, intptr_t) { return 0; }

// A model whose forms are given per kind and that records its leave operation.
class FakeModel : public CPlotModel {
 public:
  // Kinds 13 to 15 map to slots 0 to 2. Any other kind, or a slot left unset, answers null, which
  // the form lookup has to take as "no match" and not dereference.
  const FormPage* FormDescription(int32_t kind) override {
    return kind >= 13 && kind <= 15 ? forms[kind - 13] : nullptr;
  }
  uint32_t StyleFlags() override { return style; }
  // This is the address of the model's own member, so a view built on it points into the model,
  // and the model has to outlive the view.
  NumDataSource* Source() override { return &source; }
  const char16_t* IndependentVariable() override { return u"X"; }
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect&) override { return nullptr; }
  void SetupXRange(PlotRange* out) override { *out = PlotRange{}; }
  void SetupXStep(BcdReal* out) override { *out = BcdReal{}; }
  int32_t PlotHelpTopic() override { return -1; }
  const FormPage* forms[3] = {};
  uint32_t style = 0;
  NumDataSource source{7};
};

class PlotCreators : public PlotWindowTest {
 protected:
  // The table creator and the services are installed outside the fixture and would outlast the
  // test. The services reach their app through AutoApp::self, which points at a local of the test
  // that set it, so they are taken out before another test can call them.
  void TearDown() override {
    Grapher::InstallTableViewCreator(nullptr);
    InstallAutoNumViewServices({});
    PlotWindowTest::TearDown();
  }
};

// The lookup walks back through previousPage to the first page and compares that page's two
// callbacks with the model's forms for kinds 13, 14 and 15. The first kind that agrees wins, and 0
// means none does.
TEST_F(PlotCreators, FormKindIsTheFirstMatchingKindInOrder) {
  FormPage kind13{}, kind14{}, kind15{}, other{};
  kind13.close = CloseA;
  kind13.event = EventA;
  kind14 = kind13;  // the same callbacks: kind 14 matches as well
  kind15.close = CloseB;
  kind15.event = EventB;
  // The close callback of kind 13 with the event callback of kind 15: one agreeing callback is not
  // enough, so this form has to answer 0.
  other.close = CloseA;
  other.event = EventB;
  FakeModel model;
  model.forms[0] = &kind13;
  model.forms[1] = &kind14;
  model.forms[2] = &kind15;

  FormPage open = kind13;  // another record with the same callbacks
  EXPECT_EQ(&open, FormFirstPage(&open));
  EXPECT_EQ(13, model.OpenFormKind(&open));
  // Both carry the callbacks of kind 15 but are chained behind a form of kind 13. The answer 13
  // shows that the first page decides and not the page handed in.
  FormPage second = kind15, third = kind15;
  second.previousPage = &open;
  third.previousPage = &second;
  EXPECT_EQ(&open, FormFirstPage(&third));
  EXPECT_EQ(13, model.OpenFormKind(&third));
  FormPage lone15 = kind15;
  EXPECT_EQ(15, model.OpenFormKind(&lone15));
  EXPECT_EQ(0, model.OpenFormKind(&other));
  // Without a form for kind 13 the same page falls through to kind 14, whose record holds the same
  // callbacks.
  model.forms[0] = nullptr;
  EXPECT_EQ(14, model.OpenFormKind(&open));
  // A fresh model has null in all three slots, so there is nothing to match.
  EXPECT_EQ(0, FakeModel().OpenFormKind(&open));
  // The base model has no split-screen table, sketch or caption of its own.
  EXPECT_EQ(nullptr, model.CreateTable(Placement(0, 0, 10, 10)));
}

TEST_F(PlotCreators, CaptionIsMarkedForRedrawAndKeepsItsModel) {
  // The overrides record what they are given and draw nothing, which is why null writers and null
  // values can be passed in below.
  struct Caption : Grapher::CBaseCaption {
    using CBaseCaption::CBaseCaption;
    void DrawValue(Utf16TextWriter*, const BcdReal*, int32_t x, int32_t right) override { spans.push_back({x, right}); }
    void SetValue(int32_t v) override { values.push_back(v); }
    void DrawContent(Utf16TextWriter*) override {}
    std::vector<std::pair<int32_t, int32_t>> spans;
    std::vector<int32_t> values;
  };
  FakeModel model;
  Caption caption(Placement(0, 199, 320, 20), &model);
  EXPECT_NE(0u, caption.flags & WINDOW_REDRAW);
  EXPECT_EQ(&model, caption.model);
  // Overwriting the flags leaves just the hidden bit. The equality after Reveal then shows that
  // this bit has gone and that the redraw bit is the one bit set.
  caption.flags = WINDOW_HIDDEN;
  caption.Reveal();
  EXPECT_EQ(WINDOW_REDRAW, caption.flags);

  caption.DrawTwoColumns(nullptr, u"x:", nullptr, u"y:", nullptr);
  ASSERT_EQ(2u, caption.spans.size());
  // The split depends on the widths of both labels, measured for this caption. If both were 10
  // wide it would be (10 + 320 − 10) / 2 = 160, so the first value would have to end at 155 and
  // the second to start at 165 or later.
  int32_t a = MeasureTextWidth(&caption, u"x:", 0), c = MeasureTextWidth(&caption, u"y:", 0);
  int32_t split = (a + 320 - c) / 2;
  EXPECT_EQ(split - 5, caption.spans[0].second);
  EXPECT_EQ(320, caption.spans[1].second);
  // The start of the second value is bounded from below, while the right ends of both spans are
  // exact.
  EXPECT_GE(caption.spans[1].first, split + 5);
  // The whole list is compared, so SetText has to report −1 exactly once and the two-column
  // drawing before it must not have called SetValue at all.
  caption.SetText(nullptr, u"none");
  EXPECT_EQ(std::vector<int32_t>{-1}, caption.values);
}

// The split is (a + w − c) / 2 in integer division, which cuts the fraction off in both
// directions.
TEST_F(PlotCreators, SplitPointRoundsTowardsZero) {
  struct Case {
    int32_t a, w, c, split;
  };
  // An odd sum shows the cut: 11 + 320 − 20 = 311 gives 155. For a negative sum, −7 / 2 has to
  // give −3, where an arithmetic shift would give −4.
  for (const Case& k : {Case{10, 320, 20, 155}, Case{11, 320, 20, 155}, Case{0, 0, 7, -3}, Case{0, 160, 0, 80}})
    EXPECT_EQ(k.split, Grapher::CaptionSplitPoint(k.a, k.w, k.c)) << k.a << " " << k.c;
}

// Matches the signature InstallTableViewCreator takes. FakeNumView's constructor accepts neither a
// column description nor a first data column, so both are written into the view after it is made.
// The view has one fixed and two data columns.
ABCNumView* MakeTableView(const BitmapTemplate& placement, NumSetup* description, NumDataSource* source, uint32_t first,
                          uint32_t flags) {
  auto* view = new FakeNumView(placement, 1, 2, flags, source);
  view->columnDescription = description;
  view->paintState.firstDataColumn = first;
  return view;
}

TEST_F(PlotCreators, TableShowsTwoDataColumnsOnlyWithItsFlag) {
  Grapher::InstallTableViewCreator(MakeTableView);
  FakeModel model;
  // This array lies on the stack and one setup serves all three passes, so a table that took it
  // over instead of copying would free memory it does not own.
  PackedReal own[2] = {{1}, {2}};
  NumSetup setup;
  setup.ownValues = own;
  setup.ownCount = 2;
  // The first and the last value contain bit 0x800000 and must give two data columns. The middle
  // one is a digit shorter, lacks the bit and must give one.
  for (uint32_t flags : {0x800000u, 0x80000u, 0x900000u}) {
    Grapher::CTable table;
    ASSERT_EQ(1, table.Init(Placement(165, 0, 155, 219), setup, &model, flags));
    EXPECT_EQ(flags & 0x800000 ? 2 : 1, table.view->paintState.visibleDataColumns) << flags;
    // This asks that the given flags and 0x408000 are all present without forbidding others. For
    // 0x80000 the expected bits are 0x488000.
    EXPECT_EQ(flags | 0x408000u, table.view->flags & (flags | 0x408000u));
    EXPECT_EQ(&model, table.model);
    EXPECT_EQ(&model.source, table.view->source);
    EXPECT_EQ(&table.columnDescription, table.view->columnDescription);
    EXPECT_NE(own, table.columnDescription.ownValues);  // its own copy, freed with the table
  }
  // The polar table comes back on the heap and belongs to the caller, which is why it is deleted
  // below.
  Grapher::CTable* polar = Grapher::CreatePolarTable(&model, Placement(0, 0, 160, 219), NumSetup{});
  EXPECT_NE(0u, polar->view->flags & NUMVIEW_NO_ECHO_LINE);
  EXPECT_EQ(1, polar->view->paintState.visibleDataColumns);
  delete polar;
}

// The result has one entry per slot, in slot order. An empty slot or a key without a label gives
// an empty string instead of being left out, so the tests can index the result by key position.
std::vector<std::u16string> Labels(const Cmenu* bar) {
  std::vector<std::u16string> out;
  for (const SoftKey* key : bar->KeySet().keys) {
    const char16_t* label = key ? SoftKey::Label(key) : nullptr;
    out.push_back(label ? label : u"");
  }
  return out;
}

// Constructing the view is what installs the keys, and the type of its data source decides which
// set it is.
TEST_F(PlotCreators, NumViewInstallsTheKeysOfItsSource) {
  // The overrides return constants and serve to make the class concrete. The keys under test come
  // from the base class.
  struct View : CNumView {
    View(const BitmapTemplate& p, NumDataSource* s) : CNumView(p, nullptr, s, 0, 0) {}
    NumColumnWidths ColumnWidths() override { return {65, 256}; }
    const char16_t* FixedColumnHeader(int32_t) override { return u"X"; }
    int32_t DataColumnCount() override { return 1; }
    const char16_t* DataColumnHeader(int32_t) override { return u"F1"; }
    int32_t RowTest(int32_t) override { return 1; }
    void Value(int32_t, int32_t, BcdReal* out) override { *out = RealOf(0); }
    const char16_t* FixedCellText(NumCellPainter*, int32_t) override { return u""; }
    const char16_t* DataCellText(NumCellPainter*, int32_t) override { return u""; }
    const char16_t* FixedColumnEchoText(int32_t) override { return u""; }
    const char16_t* SelectedCellEchoText(NumCellPainter*) override { return u""; }
    const char16_t* TitleText() override { return u""; }
    int32_t CellValue(BcdReal*, int32_t, const BcdReal*, NumEvalContext*) override { return 0; }
    NumCellPainter* CellPainter() override { return &painter; }
    RecordingPainter painter;
  };
  NumDataSource list{NUM_SOURCE_VALUE_LIST}, computed{0};
  // Taken before the first view exists, so that the comparison at the end covers both
  // constructions.
  size_t pushed = bar->SavedSetCount();
  {
    View view(Placement(0, 0, 320, 219), &list);
    EXPECT_EQ(&list, view.dataSource);
    EXPECT_EQ((std::vector<std::u16string>{u"Edit", u"Ins", u"Sort", u"Size", u"Defn", u"Column"}), Labels(bar));
    // Sort and Size share one draw callback. The equality would also hold for two nulls, hence the
    // check that follows it.
    EXPECT_EQ(bar->KeySet().keys[2]->draw, bar->KeySet().keys[3]->draw);
    EXPECT_NE(nullptr, bar->KeySet().keys[2]->draw);
    EXPECT_EQ(nullptr, bar->KeySet().keys[0]->draw);
  }
  View view(Placement(0, 0, 320, 219), &computed);
  std::vector<std::u16string> labels = Labels(bar);
  EXPECT_EQ(u"Zoom", labels[0]);
  // Labels turns a null slot into an empty string, so these two slots are compared by address to
  // show that they hold the shared empty key.
  EXPECT_EQ(&EMPTY_SOFT_KEY, bar->KeySet().keys[1]);
  EXPECT_EQ(&EMPTY_SOFT_KEY, bar->KeySet().keys[2]);
  EXPECT_EQ((std::vector<std::u16string>{u"Size", u"Defn", u"Column"}), std::vector<std::u16string>(labels.begin() + 3, labels.end()));
  EXPECT_EQ(pushed, bar->SavedSetCount());  // installed without pushing
  // The definition key follows the focused view's definition mode.
  desktop->SetFocus(&view);
  view.flags |= NUMVIEW_COLUMN_ECHO;
  // The function gets no view and finds it through the desktop's focus, which therefore has to be
  // set first. With NUMVIEW_COLUMN_ECHO set, the label gains a bullet, U+2022.
  EXPECT_EQ(std::u16string(u"Defn\u2022"), std::u16string(DefinitionKeyLabel(nullptr)));
  // The view is a local, so the focus is taken from it while it is still a complete object.
  desktop->SetFocus(nullptr);
}

// The advanced-graphing app's side of CreateAutoNumView, recording what it was asked.
struct AutoApp {
  // The lambdas in Services capture nothing and reach the app through this pointer. It has to be
  // set before any of them runs.
  static AutoApp* self;
  int32_t kind = 0;
  ABCNumView* view = nullptr;
  std::vector<std::string> made;
  uint8_t byteOf = 0;
  Cbitmap* parent = nullptr;
  // The name goes into the list before the view is made. The template takes the address of the
  // parent pointer, so parent has to be filled in before the first call.
  ABCNumView* Make(const std::string& name) {
    made.push_back(name);
    BitmapTemplate p{&parent, 0, 0, 320, 219};
    return new FakeNumView(p, 1, 1, 0);
  }
  static AutoNumViewServices Services() {
    AutoNumViewServices s;
    s.normaliseKind = [](int32_t k) { return k == 1030 ? 1024 : k; };
    s.currentKind = [] { return self->kind; };
    s.storeKind = [](int32_t k) { self->kind = k; };
    s.currentView = [] { return self->view; };
    s.setCurrentView = [](ABCNumView* v) { self->view = v; };
    s.createBoundary = [](int32_t a) { return self->Make("boundary " + std::to_string(a)); };
    s.createIntercepts = [] { return self->Make("intercepts"); };
    s.createIntersections = [] { return self->Make("intersections"); };
    s.createExtrema = [](uint32_t f) { return self->Make("extrema " + std::to_string(f)); };
    s.createInflections = [] { return self->Make("inflections"); };
    s.createOff = [] { return self->Make("off"); };
    s.selectionByte = [](ABCNumView*) { return self->byteOf; };
    // Adding 100 marks a byte that was written back. The test starts with 3 and expects 103, which
    // it finds only if the change of view reads the byte and stores it again.
    s.setSelectionByte = [](ABCNumView*, uint8_t b) { self->byteOf = uint8_t(b + 100); };
    return s;
  }
};
AutoApp* AutoApp::self = nullptr;

TEST_F(PlotCreators, AutomaticNumViewByKind) {
  AutoApp app;
  AutoApp::self = &app;
  app.parent = desktop;
  InstallAutoNumViewServices(AutoApp::Services());
  struct Case {
    int32_t kind;
    std::string made;
  };
  // Each kind names the creator expected and its argument. 2560 and 2561 both lead to the extrema
  // view and differ in the flags passed, 16777216 (0x1000000) against 0. Kinds without a view of
  // their own, −7 among them, end at "off".
  const Case cases[] = {{1030, "boundary 16"}, {1040, "boundary 0"}, {1041, "boundary 1"}, {1536, "intercepts"},
                        {2049, "intersections"}, {2560, "extrema 16777216"}, {2561, "extrema 0"},
                        {3072, "inflections"}, {512, "off"}, {3584, "off"}, {-7, "off"}};
  // The cases share one app, so each call starts from the view and kind the one before left
  // behind. The last case leaves −7 as the current kind for the check after the loop.
  for (const Case& c : cases) {
    // Emptying the list first makes the comparison prove that exactly one creator ran for this
    // kind.
    app.made.clear();
    CreateAutoNumView(c.kind);
    EXPECT_EQ(std::vector<std::string>{c.made}, app.made) << c.kind;
  }
  // The kind already shown: nothing happens.
  app.made.clear();
  ABCNumView* shown = app.view;
  CreateAutoNumView(-7);
  EXPECT_TRUE(app.made.empty());
  EXPECT_EQ(shown, app.view);
  // From the extrema view to the boundary view the selection bits and byte go along.
  CreateAutoNumView(2561);
  // Make builds its views with flags 0, so finding 0x50000 on the boundary view shows that the
  // bits were carried over from the extrema view.
  app.view->flags |= 0x50000 | 0x8;
  app.byteOf = 3;
  CreateAutoNumView(1041);
  EXPECT_EQ(0x50000u, app.view->flags & AUTO_VIEW_SELECTION_MASK);
  EXPECT_EQ(103, app.byteOf);
  EXPECT_EQ(1041, app.kind);
  // The view made last is still the current one, and the test has to free it.
  delete app.view;
}

// The teardown test needs an armed timer, not a tick, so the callback does nothing but answer a
// number.
uint32_t Tick(int32_t, uintptr_t) { return 100; }

// The test alters everything the model's destructor has to put back, namely keys, callbacks,
// timer, references and global state, then deletes the model and checks each in turn.
TEST_F(PlotCreators, ModelTeardownLeavesTheScreenAndStateAsBefore) {
  // Static so that the lambda in the static description can count without a capture. It is reset
  // each time because the test may run more than once in a process.
  static int32_t leaves = 0;
  leaves = 0;
  static const Grapher::PlotViewDescription description{[](CPlotModel*) { ++leaves; }};
  static const SoftKey key{nullptr, 13, {}, nullptr, nullptr};
  SoftKeySet set{};
  // A key in slot 0 makes the return of the default set visible, since slot 0 of the default set
  // is null.
  set.keys[0] = &key;
  bar->SetKeySet(&set, 1);
  bar->accentCallback = [](Cmenu*, uint16_t* c) {
    *c = 1;
    return int32_t(1);
  };
  desktop->paintHook = [](Cwindow*, int32_t) { return int32_t(0); };

  auto* value = static_cast<CalcValue*>(ValueAlloc(16));
  ValueInitHeader(value, 0);
  ValueAddRef(value);
  // The count with the test's own reference in it. The three slots have to add three, and the
  // destructor has to give back exactly those three, leaving the test's reference for
  // ValueRelease.
  uint16_t baseline = value->refCount;
  uint32_t stateFlags = 0x7;
  auto* model = new FakeModel;
  model->viewDescription = &description;
  model->stateFlags = &stateFlags;
  model->timer = TimerList::Arm(&timers_, 100, Tick, 0);
  ASSERT_GT(model->timer, 0);
  ValueSlotSet(&model->valueSlots[1], value);
  ValueSlotSet(&model->firstValue, value);
  ValueSlotSet(&model->secondValue, value);
  ASSERT_EQ(baseline + 3, value->refCount);
  model->overlay = NewWindow(desktop, 0, 0, 10, 10);
  core->plotModel = model;
  core->traceWord = 0x3;

  delete model;
  EXPECT_EQ(1, leaves);
  EXPECT_EQ(nullptr, bar->accentCallback);
  EXPECT_EQ(nullptr, bar->KeySet().keys[0]);  // the default set
  EXPECT_EQ(nullptr, desktop->paintHook);
  EXPECT_EQ(nullptr, core->plotModel);
  // Just bit 0x2 may go: 7 becomes 5 here, and the trace word goes from 3 to 1 in the same way.
  EXPECT_EQ(0x5u, stateFlags);
  EXPECT_EQ(0x1u, core->traceWord);
  EXPECT_EQ(0, ArmedTimers());
  EXPECT_EQ(baseline, value->refCount);
  ValueRelease(value);
  // An assignment yields an lvalue in C++, so this sets the flags to 2 and passes their address.
  // The call answers 1 because it found the bit, the next answers 0 because the bit is cleared,
  // and null also answers 0.
  EXPECT_EQ(1, Grapher::ClearPlotFlag(&(stateFlags = 2)));
  EXPECT_EQ(0, Grapher::ClearPlotFlag(&stateFlags));
  EXPECT_EQ(0, Grapher::ClearPlotFlag(nullptr));
}

TEST_F(PlotCreators, FramebufferSketchBitmaps) {
  FakeModel model;
  for (uint32_t style : {0u, 0x40u}) {
    // The style has to be in place before the sketch is built. It selects the line height behind
    // the label: 0 as argument with 0x40 set, 2 without, plus two rows in both cases.
    model.style = style;
    auto* sketch = new Grapher::CStat1VarSketch(Placement(0, 0, 320, 219), &model);
    EXPECT_EQ(&model, sketch->model);
    EXPECT_EQ(sketch, sketch->marker.owner);
    EXPECT_EQ(9, sketch->marker.bitmap.width);
    EXPECT_EQ(9, sketch->marker.bitmap.height);
    EXPECT_NE(nullptr, sketch->marker.bitmap.pixels);
    EXPECT_EQ(nullptr, sketch->marker.reserved);
    EXPECT_EQ(100, sketch->label.width);
    EXPECT_EQ(GetLineHeight(style ? 0 : 2) + 2, sketch->label.height);
    delete sketch;  // label, marker and base go; the sanitizer build checks the heap
  }
}

// The frame-buffer sketch goes down in the order label bitmap, marker, sketch base: when the window
// base runs (it hands the focus back, calling the sketch's focus hook) both bitmaps are released
// and the marker has let go of its sketch.
struct SketchRemains {
  // These are the addresses of fields inside the sketch. When the hook runs, the label and marker
  // are already destroyed, but their storage remains, because delete frees it after the last
  // destructor.
  int32_t* labelWidth;
  uint16_t** labelPixels;
  uint16_t** markerPixels;
  Grapher::CSketch** markerOwner;
  // Starts at −1 so that the expected 0 must have been read by the hook.
  int32_t seenLabelWidth = -1;
  bool labelPixelsGone = false, markerPixelsGone = false, ownerCleared = false, called = false;
};
// The hook is a lambda without captures and needs a global to find its record.
SketchRemains* g_remains = nullptr;

TEST_F(PlotCreators, FramebufferSketchGoesDownLabelMarkerThenBase) {
  FakeModel model;
  auto* sketch = new Grapher::CStat1VarSketch(Placement(0, 0, 320, 219), &model);
  // Both bitmaps must have pixels beforehand, or finding null afterwards would prove nothing.
  ASSERT_NE(nullptr, sketch->label.pixels);
  ASSERT_NE(nullptr, sketch->marker.bitmap.pixels);
  // Members go in reverse order of declaration: the label, declared after the marker, goes first.
  EXPECT_LT(static_cast<void*>(&sketch->marker), static_cast<void*>(&sketch->label));
  SketchRemains remains{&sketch->label.width, &sketch->label.pixels, &sketch->marker.bitmap.pixels,
                        &sketch->marker.owner};
  g_remains = &remains;
  sketch->focusHook = [](Cwindow*, int32_t gaining) {
    // SetFocus below also calls the hook, with gaining set, while the sketch is still whole. That
    // call must not be recorded.
    if (!gaining && g_remains) {  // fields read through plain pointers: the sketch is only a window now
      g_remains->called = true;
      g_remains->seenLabelWidth = *g_remains->labelWidth;
      g_remains->labelPixelsGone = *g_remains->labelPixels == nullptr;
      g_remains->markerPixelsGone = *g_remains->markerPixels == nullptr;
      g_remains->ownerCleared = *g_remains->markerOwner == nullptr;
    }
    return int32_t(1);
  };
  // Without the focus the window base would have nothing to hand back on deletion and the hook
  // would not run.
  ASSERT_EQ(1, desktop->SetFocus(sketch));
  delete sketch;
  g_remains = nullptr;
  ASSERT_TRUE(remains.called) << "the window base gives up the focus";
  EXPECT_EQ(0, remains.seenLabelWidth);
  EXPECT_TRUE(remains.labelPixelsGone);
  EXPECT_TRUE(remains.markerPixelsGone);
  EXPECT_TRUE(remains.ownerCleared);
}

}  // namespace
