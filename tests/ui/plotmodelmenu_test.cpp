// The plot model's menu actions over the recording model: "Go To" (view 14) and its completion,
// the zoom menu's preparation, a tool on the current item and a partner, the caption's soft keys,
// the hand-over to what is open above the plot, the default tool tables and the chooser in the
// plot view's state stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/calcstate.h"
#include "core/textwriter.h"
#include "numbers/bcdcheck.h"
#include "numbers/plotpixels.h"
#include "numbers/values.h"
#include "plotwindow_support.h"
#include "tests/numbers/bcd_test_util.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/fonts/measuretext.h"
#include "ui/forms/dialog.h"
#include "ui/menubar/softkeys.h"
#include "ui/plotviews/curtain.h"
#include "ui/plotviews/gotoview.h"
#include "ui/plotviews/plotmodehandlers.h"
#include "ui/plotviews/plotmodelmenu.h"
#include "ui/windows/keycodes.h"
#include "ui/windows/recordstream.h"

namespace plotmodelmenu_test {

using bcdtest::Num;
using bcdtest::SameWords;
using Grapher::CPlotModel;
using Grapher::ItemChoiceState;
using plotwindow_support::TestModel;

// A caption that records the definitions it is handed.
class RecordingCaption : public Grapher::CCaption {
 public:
  using CCaption::CCaption;
  // The pointers are stored as they come, without copying the values behind them, so a test may
  // look into one only while its model still holds it.
  void OnValueChanged(CalcValue* value) override { values.push_back(value); }
  std::vector<CalcValue*> values;
};

// Rows of the test chooser.
const char16_t* RowText(CChoose2*, int32_t, int32_t) { return u"row"; }
TChooseItem kRow = [] {
  TChooseItem e;
  e.item = ITEM_TEXT;
  e.entryText = RowText;
  return e;
}();
// The count of 4 and the null that getEntry returns from index 4 on describe the same end of the
// list and have to change together.
TChooseItem kRows = [] {
  TChooseItem e;
  e.item = ITEM_LIST;
  e.getEntry = [](CChoose2*, int32_t i) { return i < 4 ? &kRow : nullptr; };
  e.count = 4;
  return e;
}();

std::vector<int32_t> g_opened;  // (id, row) of every sub-form opened
// Records the row as the model passed it, before PLOT_SUBFORM_NO_ROW becomes the chooser's -1, so
// a test can tell "no row" from a real row.
Cwindow* OpenChooser(CPlotModel*, int32_t row) {
  g_opened.push_back(row);
  return CreateMenuChooser(&kRows, 6, nullptr, row == Grapher::PLOT_SUBFORM_NO_ROW ? -1 : row, nullptr, 0);
}
// Carries the id of the partner sub-form, so MenuModel::SubForm hands out this plain chooser in
// its place and the tool tests see in g_opened whether it was opened.
const Grapher::PlotSubForm kPartners{Grapher::PLOT_PARTNER_SUBFORM, nullptr, OpenChooser};
const Grapher::PlotSubForm kFive{5, nullptr, OpenChooser};

// Plot model whose caption, sub-forms and axis name the tests control. Everything else runs
// through TestModel and CPlotModel.
class MenuModel : public TestModel {
 public:
  Grapher::CBaseCaption* CreateCaption(const BitmapTemplate& placement) override {
    return new RecordingCaption(placement, this);
  }
  // The two test sub-forms take precedence over entries of the same id; any other id goes to
  // CPlotModel's own lookup.
  const Grapher::PlotSubForm* SubForm(int32_t id) override {
    if (id == kPartners.id) return &kPartners;
    if (id == kFive.id) return &kFive;
    return CPlotModel::SubForm(id);
  }
  // The unchecked cast is valid because CreateCaption above makes a RecordingCaption; the two have
  // to stay in step.
  RecordingCaption* Caption() { return static_cast<RecordingCaption*>(caption); }
  const char16_t* HorizontalName() override { return horizontalName; }
  // Tests point this at other text before opening "Go To". Only the pointer is held, so the text
  // has to live as long as the model may ask for the name.
  const char16_t* horizontalName = u"X";
};

std::vector<Grapher::TapPoint> g_taps;
// Copies the point, so the checks after the call do not depend on how long the caller keeps its
// own.
void RecordTap(Grapher::CSketch*, Grapher::TapPoint* point) { g_taps.push_back(*point); }
// Only the index and the tap handler are set. Index 4 differs from the 0, 1 and 2 that the test of
// the default tables expects, so this tool cannot be mistaken for one of those.
const Grapher::PlotModeHandler kRecordingTool = [] {
  Grapher::PlotModeHandler h;
  h.index = 4;
  h.tap = RecordTap;
  return h;
}();

// Each test starts with a new three-item model that has not been started; the test calls StartPlot
// itself with the layout it needs. Tests that run several cases call New again, so that one case's
// cursor, tool and caption do not leak into the next.
class PlotModelMenu : public plotwindow_support::PlotWindowBase {
 protected:
  // The base set-up comes first because New works on core. The two recording vectors are globals
  // and would otherwise carry entries over from the previous test.
  void SetUp() override {
    PlotWindowBase::SetUp();
    g_opened.clear();
    g_taps.clear();
    model = New();
  }
  // Deletes the current plot model before making the next, so earlier pointers to the model, its
  // caption or its sketches are dead after the call. Callers have to store the returned pointer in
  // model themselves.
  MenuModel* New(int32_t items = 3) {
    delete core->plotModel;
    auto* m = new MenuModel;
    m->FillList(items);
    return m;
  }
  // Asks again after each delete, so stacked windows go one by one. The loop ends only because
  // deleting a window also stops OpenAbovePlot from returning it.
  void CloseAll() {
    while (Cwindow* open = Grapher::OpenAbovePlot(model)) delete open;
  }
  MenuModel* model = nullptr;
};

// ---- "Go To" ----

TEST_F(PlotModelMenu, GoToOpensTheOneValueEntryAndTypingOnThePlotOpensIt) {
  model->StartPlot(0);
  // Taken before anything is opened, so the comparison at the end covers both ways into the entry.
  const int32_t flashes = Doubles().errorFlashes;
  Cwindow* entry = model->OpenModelView(14);
  ASSERT_NE(nullptr, entry);
  auto* form = dynamic_cast<Cdialog*>(entry);
  ASSERT_NE(nullptr, form);
  EXPECT_TRUE(Grapher::IsGoToForm(form->page));
  EXPECT_EQ(form, desktop->GetFocus(0));
  EXPECT_EQ(nullptr, core->plotInputHook) << "the plot's input hook is off while the entry is up";
  EXPECT_EQ(form, Grapher::OpenAbovePlot(model));
  EXPECT_EQ(1u, form->page->editFieldCount);
  EXPECT_EQ(std::u16string(u"X"), form->page->editFields[0].label.callback(form, 0));
  // The first entry has to be gone before the character is typed; otherwise the later focus check
  // would find the old dialog and prove nothing.
  delete form;
  // A character typed on the plot opens the entry (no error icon).
  WindowEvent text{};
  text.type = 10;
  // Calls the sketch's handler directly, so this checks what the plot does with text and not how
  // the desktop routes it.
  model->mainSketch->OnText(&text);
  EXPECT_NE(nullptr, FocusedAs<Cdialog>());
  EXPECT_EQ(flashes, Doubles().errorFlashes);
  CloseAll();
}

// The entry's row: the field after the model's label, which is cut to 100 pixels; it opens, and
// comes back on the clear key, holding the trace position.
TEST_F(PlotModelMenu, GoToRowFollowsItsLabelAndHoldsTheTracePosition) {
  // The last case and the model both keep a bare pointer into this string, so it has to outlive
  // the loop.
  const std::u16string longName = u"Temperature of the reaction vessel";
  struct Case {
    const char16_t* name;
    bool cut;
  };
  const Case cases[] = {{u"X", false}, {u"T", false}, {u"Temp", false}, {longName.c_str(), true}};
  model->StartPlot(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    model->horizontalName = c.name;
    // Set before the view is opened, because the entry takes its starting value from here at that
    // moment.
    core->lastTracedX = Num("2.5");
    auto* form = dynamic_cast<Cdialog*>(model->OpenModelView(14));
    ASSERT_NE(nullptr, form);
    ASSERT_NE(nullptr, form->page->title);
    EXPECT_EQ(std::u16string(u"Go To"), form->page->title(form, 0, nullptr));
    const FormEditField& f = form->page->editFields[0];
    const std::u16string label = f.label.callback(form, 0);
    // Expected widths are measured with the form at run time instead of being written down as
    // numbers, so the checks hold when the font's widths change.
    auto widthOf = [&](const std::u16string& t) {
      int32_t w = 0;
      MeasureText(form, t.c_str(), &w, nullptr, 3, 1 << 20, 1 << 20, 0, 0, 0);
      return w;
    };
    // The name's characters that the label stands for (the ellipsis in the last kept place).
    const std::u16string kept = std::u16string(c.name).substr(0, label.size());
    if (c.cut) {
      ASSERT_FALSE(label.empty());
      EXPECT_EQ(u'\u2026', label.back());
      // For a label of n characters, the first n - 1 are the name's own and the ellipsis stands in
      // place of the nth. The next two checks pin n down: the name's first n characters fit in 100
      // pixels and its first n + 1 do not.
      EXPECT_EQ(kept.substr(0, kept.size() - 1), label.substr(0, label.size() - 1));
      EXPECT_LE(widthOf(kept), 100);
      EXPECT_GT(widthOf(std::u16string(c.name).substr(0, kept.size() + 1)), 100) << "as many as fit";
    } else {
      EXPECT_EQ(std::u16string(c.name), label);
    }
    // The width is that of the name's kept characters, not of the label with its ellipsis. A name
    // 8 pixels wide is raised to 30 and puts the field at 50; one 96 pixels wide puts it at 116.
    EXPECT_EQ(std::max(widthOf(kept), 30) + 20, f.x) << "50 pixels, or the label's width + 20";
    // The right edge is fixed, so a longer label makes the field narrower instead of pushing it
    // off the form.
    EXPECT_EQ(FORM_WIDTH - 2, f.x + f.width) << "the field takes the rest of the row less 2 pixels";
    EXPECT_TRUE(SameWords(Num("2.5"), form->state->editReals[0])) << "it opens on the trace position";
    // The field is changed to 7 and the trace position to -1, so a reset that kept the typed value
    // or went back to the opening 2.5 would fail.
    form->SetRealField(0, Num("7"));
    core->lastTracedX = Num("-1");
    form->ResetPage(FORM_EVENT_CLEARED);
    EXPECT_TRUE(SameWords(Num("-1"), form->state->editReals[0])) << "the clear key takes the trace position";
    delete form;
  }
}

// Calls CompleteGoTo directly, without the form. An empty BcdReal as the x stands for a cancelled
// entry, and an empty traceY for a trace without a y.
TEST_F(PlotModelMenu, GoToCompletion) {
  struct Case {
    bool tracing;
    const char* x;        // nullptr: cancelled
    const char* traceY;   // nullptr: no trace Y
    bool moves;
    const char* name;
  };
  const Case cases[] = {
      {false, "2.5", "4", true, "free cursor: the point (x, trace Y)"},
      {false, "-5", nullptr, true, "free cursor without trace Y: the y of the cursor's row"},
      {true, "2.5", "4", true, "tracing: a tap of the point for the tool"},
      {false, nullptr, "4", false, "cancelled: nothing moves"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model = New();
    model->StartPlot(0);
    // Changes only the TRACE_ON bit and leaves the rest of the word as StartPlot set it.
    core->traceWord = (core->traceWord & ~Grapher::TRACE_ON) | (c.tracing ? Grapher::TRACE_ON : 0);
    // Installed for the free cursor too, so that an empty g_taps there shows the tool was passed
    // over and not merely absent.
    model->modeHandler = &kRecordingTool;
    g_taps.clear();
    Grapher::CSketch* s = model->mainSketch;
    s->cursor = {100, 50};
    // Read before the completion, which may move the cursor away from row 50.
    const BcdReal rowY = PixelToValue(&s->yAxis, 50);
    // A starting value that no case enters, so an unchanged traceX can be told from a moved one.
    model->traceX = Num("1");
    model->traceY = c.traceY ? Num(c.traceY) : BcdReal{};
    // Cleared first, since starting the plot may have left it set and the check below would then
    // pass without any repaint request.
    model->caption->flags &= ~WINDOW_REDRAW;
    Grapher::CompleteGoTo(model, c.x ? Num(c.x) : BcdReal{});
    EXPECT_NE(0u, model->caption->flags & WINDOW_REDRAW) << "the caption is repainted either way";
    // The trace Y wins when there is one. In the second case it is empty, so the expected y is the
    // value at pixel row 50.
    const BcdReal y = c.traceY ? Num(c.traceY) : rowY;
    if (!c.moves) {
      EXPECT_TRUE(SameWords(model->traceX, Num("1")));
      EXPECT_EQ(100, s->cursor.x);
      EXPECT_TRUE(g_taps.empty());
    } else if (c.tracing) {
      ASSERT_EQ(1u, g_taps.size());
      EXPECT_TRUE(SameWords(g_taps[0].x, Num(c.x)));
      EXPECT_TRUE(SameWords(g_taps[0].y, y));
      EXPECT_EQ(ValueToPixel(&s->xAxis, Num(c.x)), g_taps[0].column);
    } else {
      EXPECT_TRUE(g_taps.empty());
      EXPECT_TRUE(SameWords(model->traceX, Num(c.x)));
      EXPECT_TRUE(SameWords(model->traceY, y));
      EXPECT_EQ(ValueToPixel(&s->xAxis, Num(c.x)), s->cursor.x);
      EXPECT_EQ(ValueToPixel(&s->yAxis, y), s->cursor.y);
    }
  }
}

// Takes the same completion through the real dialog: the first entry is accepted with -4, the
// second is cancelled with 7 typed in. Since -4 is still there afterwards, the cancelled value was
// not used.
TEST_F(PlotModelMenu, AcceptingAndCancellingTheEntry) {
  model->StartPlot(0);
  core->traceWord &= ~Grapher::TRACE_ON;
  model->traceY = Num("3");
  auto* form = dynamic_cast<Cdialog*>(model->OpenModelView(14));
  ASSERT_NE(nullptr, form);
  form->SetRealField(0, Num("-4"));
  FormOk();
  EXPECT_EQ(nullptr, FocusedAs<Cdialog>());
  EXPECT_TRUE(SameWords(model->traceX, Num("-4")));
  form = dynamic_cast<Cdialog*>(model->OpenModelView(14));
  ASSERT_NE(nullptr, form);
  form->SetRealField(0, Num("7"));
  FormCancel();
  EXPECT_EQ(nullptr, FocusedAs<Cdialog>());
  EXPECT_TRUE(SameWords(model->traceX, Num("-4"))) << "a cancelled entry goes nowhere";
}

// ---- The zoom menu ----

TEST_F(PlotModelMenu, PrepareZoomMenuOffersUndoOnlyWithAPreviousWindowAndNoSecondWindow) {
  // The trailing count is the undo entry: 1 when offered, 0 when not. Layout 1 is the one with a
  // second window, so it expects 0 although a previous window exists.
  struct Case {
    uint32_t layout;
    bool previous;
    uint16_t trailing;
  };
  for (const Case& c : {Case{0, false, 0}, Case{0, true, 1}, Case{1, true, 0}, Case{2, true, 1}}) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " previous " << c.previous);
    model = New();
    model->StartPlot(c.layout);
    // core outlives the model, so the range left by the previous case has to be emptied by hand.
    core->previousWindow = PlotRangePair{};
    // Filling x.min alone is enough for the range to count as a previous window.
    if (c.previous) core->previousWindow.x.min = Num("-1");
    Grapher::PrepareZoomMenu(model);
    EXPECT_EQ(c.trailing, Grapher::ZoomMenuTrailingEntries(model));
    uint16_t entries = 0;
    // The count is in the first two bytes of the tool area. Copying them out avoids relying on
    // that area's type or alignment.
    std::memcpy(&entries, model->toolArea, 2);
    EXPECT_EQ(3, entries) << "the app's entries: Decimal, Integer, Trig";
  }
}

// ---- A tool on the current item and a partner ----

TEST_F(PlotModelMenu, StartingAToolThatChoosesAPartner) {
  // Static, because the soft-key bar is compared by address below and the keys have to exist for
  // as long as it may refer to them. OK sits in the last slot, index 5.
  static const SoftKey ok{nullptr, 0, {u'O', u'K'}, nullptr, nullptr};
  static const SoftKeySet toolKeys{{nullptr, nullptr, nullptr, nullptr, nullptr, &ok}, 0, nullptr};
  // Layout 1 gives the model a second sketch, so both pairs of pixels can be checked.
  model->StartPlot(1);
  core->lastTracedX = Num("2");
  Grapher::StartItemChoiceTool(model, &toolKeys, true);
  const Grapher::ItemChoiceToolState* state = ItemChoiceState(model);
  EXPECT_TRUE(SameWords(state->startX, Num("2")));
  EXPECT_EQ(ValueToPixel(&model->mainSketch->xAxis, Num("2")), state->mainPixels[0]);
  // Both ends of the pair start in the same column, that of the traced x, here 2.
  EXPECT_EQ(state->mainPixels[0], state->mainPixels[1]);
  EXPECT_EQ(ValueToPixel(&model->secondSketch->xAxis, Num("2")), state->secondPixels[0]);
  EXPECT_EQ(state->secondPixels[0], state->secondPixels[1]);
  EXPECT_EQ(-1, state->partner);
  EXPECT_NE(0u, model->caption->flags & WINDOW_HIDDEN) << "the caption hides for the chooser";
  EXPECT_EQ((std::vector<int32_t>{Grapher::PLOT_SUBFORM_NO_ROW}), g_opened) << "sub-form 12, no row selected";
  EXPECT_NE(nullptr, FocusedAs<CChoose2>());
  CloseAll();

  // One item, or no partner asked for: the caption comes back and nothing opens.
  for (bool onlyOne : {true, false}) {
    // The flag covers one reason per pass: with true a partner is asked for but there is just one
    // item; with false there are three items but no partner is asked for.
    model = New(onlyOne ? 1 : 3);
    model->StartPlot(0);
    g_opened.clear();
    // Hidden by hand, so that a visible caption afterwards is the tool's doing.
    model->caption->Hide();
    Grapher::StartItemChoiceTool(model, &toolKeys, onlyOne);
    EXPECT_TRUE(g_opened.empty());
    EXPECT_EQ(0u, model->caption->flags & WINDOW_HIDDEN);
    EXPECT_EQ(&ok, bar->KeySet().keys[5]) << "the tool's soft keys";
  }
}

TEST_F(PlotModelMenu, ThePartnerRowSkipsTheCurrentItemAndTheCaptionGetsTheDifference) {
  model->StartPlot(0);
  // With item 1 current, rows below 1 map to the item of the same number and later rows to the
  // number plus one: row 0 is item 0, row 1 is item 2.
  core->tracedCurve = 1;
  // RefreshCaptionItem takes the partner into account only while a tool is set, as the end of this
  // test shows.
  model->modeHandler = &kRecordingTool;
  struct Case {
    int32_t row, partner;
  };
  // Three items, current 1: the rows are item 0, item 2 and the x axis (3); a row past them keeps
  // the partner.
  for (const Case& c : {Case{0, 0}, Case{1, 2}, Case{2, 3}, Case{3, 3}, Case{-1, 3}}) {
    // The cases share one model and their order matters: rows 3 and -1 are out of range, and the 3
    // they expect is what row 2 left behind.
    Grapher::ChoosePartnerItem(model, c.row);
    EXPECT_EQ(c.partner, ItemChoiceState(model)->partner) << "row " << c.row;
  }
  core->lastTracedX = Num("0.5");
  RecordingCaption* caption = model->Caption();
  // Drops what the caption received while the plot started, so the two refreshes below are entries
  // 0 and 1.
  caption->values.clear();
  model->RefreshCaptionItem();  // the x axis: the item alone
  Grapher::ChoosePartnerItem(model, 0);
  model->RefreshCaptionItem();  // item 1 minus item 0
  ASSERT_EQ(2u, caption->values.size());
  EXPECT_EQ(model->list.definitions[1], caption->values[0]);
  EXPECT_TRUE(SameWords(ItemChoiceState(model)->tracedX, Num("0.5")));
  CalcValue* difference = caption->values[1];
  ASSERT_NE(nullptr, difference);
  // The type has to be confirmed before the cast below, which checks nothing itself.
  ASSERT_EQ(VALUE_CALL, ValueTypeOf(difference));
  const auto* call = reinterpret_cast<const CallNodeValue*>(difference);
  EXPECT_EQ(2, difference->count);
  // The order of the arguments matters: the current item comes first and the partner is subtracted
  // from it.
  EXPECT_EQ(model->list.definitions[1], call->args[0]);
  EXPECT_EQ(model->list.definitions[0], call->args[1]);
  EXPECT_EQ(model->combinedDefinition, difference) << "the model holds it";
  // Without a tool the partner is not used.
  model->modeHandler = nullptr;
  model->RefreshCaptionItem();
  EXPECT_EQ(model->list.definitions[1], caption->values.back());
}

TEST_F(PlotModelMenu, ThePartnerChooserListsTheOtherItemsAndTheXAxis) {
  model->StartPlot(0);
  core->tracedCurve = 1;
  auto* chooser = dynamic_cast<CChoose2*>(Grapher::kPartnerSubForm.open(model, Grapher::PLOT_SUBFORM_NO_ROW));
  ASSERT_NE(nullptr, chooser);
  EXPECT_EQ(12, Grapher::kPartnerSubForm.id);
  EXPECT_EQ(3, chooser->Count()) << "two other items and the x axis";
  EXPECT_EQ(0, chooser->Selection()) << "row 6 names no row: the chooser starts at its first";
  // Builds the expected text from the model's own title for the row, so the chooser is checked for
  // agreement with the model and not against fixed wording.
  auto rowText = [&](int32_t row) {
    char16_t buffer[64];
    Utf16TextWriter sink;
    sink.Init(buffer, 64);
    model->OtherItemTitle(&sink, row);
    return std::u16string(buffer);
  };
  for (int32_t row = 0; row < 3; ++row) {
    const TChooseItem* entry = chooser->description->getEntry(chooser, row);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(rowText(row), std::u16string(entry->entryText(chooser, row, row))) << row;
  }
  EXPECT_NE(rowText(0), rowText(1)) << "the rows skip the current item";
  ASSERT_NE(nullptr, chooser->description->text);
  EXPECT_NE(nullptr, chooser->description->text(chooser, 0, 0));
  chooser->SetSelection(1);
  // Sends the pick as the chooser would, which runs the sub-form's own handler and through it the
  // mapping from row to partner.
  chooser->Notify(CHOOSE_PICK, 0);
  EXPECT_EQ(2, ItemChoiceState(model)->partner) << "row 1 after current item 1 is item 2";
  CloseAll();
}

// ---- The caption's soft keys and the message box's ----

TEST_F(PlotModelMenu, TheCaptionShowsWithOnlyMenuWhichBringsTheViewMenuBack) {
  static const SoftKey zoom{nullptr, 0, {u'Z', u'o', u'o', u'm'}, nullptr, nullptr};
  static const SoftKeySet viewKeys{{&zoom, nullptr, nullptr, nullptr, nullptr, nullptr}, 0, nullptr};
  // Set before StartPlot, which decides by layout whether these keys or the lone Menu key go up
  // first.
  model->viewMenu = &viewKeys;
  model->StartPlot(0);
  const SoftKeySet& keys = bar->KeySet();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(nullptr, keys.keys[i]) << i;
  ASSERT_NE(nullptr, keys.keys[5]);
  EXPECT_EQ(std::u16string(u"Menu"), SoftKey::Label(keys.keys[5]));
  EXPECT_EQ(0u, model->caption->flags & WINDOW_HIDDEN);
  // Runs the key through the same call the bar's keys use, with its own slot number. It swaps the
  // caption for the view's menu, so the caption has to be hidden afterwards.
  SoftKey::Run(keys.keys[5], 5);
  EXPECT_EQ(&zoom, bar->KeySet().keys[0]) << "the view's menu";
  EXPECT_NE(0u, model->caption->flags & WINDOW_HIDDEN);
  // The table layout starts with the view's menu.
  model = New();
  model->viewMenu = &viewKeys;
  model->StartPlot(2);
  EXPECT_EQ(&zoom, bar->KeySet().keys[0]);
}

TEST_F(PlotModelMenu, AMessageCurtainPutsTheMessageBoxKeysUp) {
  model->StartPlot(0);
  // Reset first, so the state checked below can only come from showing the curtain.
  core->softKeyMenuState = 0;
  Grapher::ShowStartPlotCurtain(model, 0, u"Go", nullptr);
  EXPECT_EQ(SOFT_KEY_STATE_MESSAGE_BOX, core->softKeyMenuState);
}

// ---- What is open above the plot ----

TEST_F(PlotModelMenu, EventsGoToTheChooserOrDialogAboveThePlot) {
  model->StartPlot(0);
  WindowEvent key{};
  key.type = EVENT_KEY;
  key.words[0] = KEY_DOWN;
  // A result of 0 means the event was not taken and is still the plot's to handle; 1 means the
  // window above took it.
  EXPECT_EQ(0, Grapher::ForwardToOpenAbovePlot(model, &key)) << "nothing open";
  EXPECT_EQ(0, Grapher::ForwardToOpenAbovePlot(model, nullptr));
  ASSERT_NE(nullptr, model->OpenSubForm(5, 0));
  auto* chooser = FocusedAs<CChoose2>();
  ASSERT_NE(nullptr, chooser);
  EXPECT_EQ(chooser, Grapher::OpenAbovePlot(model));
  EXPECT_EQ(0, chooser->Selection());
  EXPECT_EQ(1, Grapher::ForwardToOpenAbovePlot(model, &key));
  EXPECT_EQ(1, chooser->Selection()) << "the chooser took the key";
  CloseAll();
  // Focus is put on the sketch explicitly, so the check covers a focused plot window and not just
  // an empty desktop.
  desktop->SetFocus(model->mainSketch);
  EXPECT_EQ(nullptr, Grapher::OpenAbovePlot(model)) << "the plot itself is not above the plot";
}

// ---- The default tool tables ----

TEST_F(PlotModelMenu, WithoutAToolTheTableFollowsTheTraceState) {
  struct Case {
    uint32_t layout;
    bool tracing;
    uint8_t index;
  };
  // Tracing picks table 1 in layout 0 and table 2 in layout 2; without tracing both give 0. The
  // inner check then shows that a tool set on the model overrides whichever table applied.
  for (const Case& c : {Case{0, false, 0}, Case{0, true, 1}, Case{2, true, 2}, Case{2, false, 0}}) {
    model = New();
    model->StartPlot(c.layout);
    core->traceWord = (core->traceWord & ~Grapher::TRACE_ON) | (c.tracing ? Grapher::TRACE_ON : 0);
    EXPECT_EQ(c.index, model->CurrentModeHandler()->index) << c.layout << " " << c.tracing;
    model->modeHandler = &kRecordingTool;
    EXPECT_EQ(&kRecordingTool, model->CurrentModeHandler());
  }
}

// ---- The chooser in the plot view's state ----

TEST_F(PlotModelMenu, AnOpenChooserComesBackWithItsRow) {
  model->StartPlot(0);
  ASSERT_NE(nullptr, model->OpenSubForm(5, 2));
  std::vector<uint8_t> first(600), second(600);
  // The measuring pass counts its size up from 0, while writing counts the remaining room down
  // from 600. The length written is therefore 600 less what is left, and both have to agree.
  RecordStream measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
  model->StreamState(&measure);
  RecordStream out = MakeRecordStream(STREAM_WRITE, first.data(), uint32_t(first.size()));
  model->StreamState(&out);
  const uint32_t length = uint32_t(first.size()) - out.size;
  // The chooser's record is the last six bytes of the state, so it is addressed from the end and
  // does not depend on how much the plot writes before it.
  EXPECT_EQ(measure.size, length);
  // The id, the row, then the chooser's own scroll and selection.
  EXPECT_EQ(5, first[length - 6]);
  EXPECT_EQ(2, first[length - 5]);
  EXPECT_EQ(2, first[length - 2]);
  CloseAll();

  model = New();
  model->StartPlot(0);
  g_opened.clear();
  // The stream is given exactly the bytes written, so a remaining size of 0 proves the reader
  // consumed all of them and a short read would show.
  RecordStream in = MakeRecordStream(STREAM_READ, first.data(), length);
  model->StreamState(&in);
  EXPECT_FALSE(RecordStreamFailed(in));
  EXPECT_EQ(0u, in.size) << "the chooser read its own state";
  EXPECT_EQ((std::vector<int32_t>{2}), g_opened);
  auto* chooser = FocusedAs<CChoose2>();
  ASSERT_NE(nullptr, chooser);
  EXPECT_EQ(2, chooser->Selection());
  out = MakeRecordStream(STREAM_WRITE, second.data(), uint32_t(second.size()));
  model->StreamState(&out);
  EXPECT_EQ(0, std::memcmp(first.data(), second.data(), length)) << "write, read, write: the same bytes";
  // The same sub-form already open is not opened again.
  g_opened.clear();
  in = MakeRecordStream(STREAM_READ, first.data(), length);
  // Reads into a model whose sub-form 5 is still open from the first read; a second chooser on top
  // of it would show up in g_opened.
  model->StreamState(&in);
  EXPECT_TRUE(g_opened.empty());
  CloseAll();
}

TEST_F(PlotModelMenu, AnOpenGoToEntryComesBack) {
  model->StartPlot(0);
  ASSERT_NE(nullptr, model->OpenModelView(14));
  std::vector<uint8_t> bytes(800);
  RecordStream out = MakeRecordStream(STREAM_WRITE, bytes.data(), uint32_t(bytes.size()));
  model->StreamState(&out);
  const uint32_t length = uint32_t(bytes.size()) - out.size;
  // The entry is closed and the model replaced before reading, so the dialog found at the end can
  // only have come from the stream.
  CloseAll();
  model = New();
  model->StartPlot(0);
  RecordStream in = MakeRecordStream(STREAM_READ, bytes.data(), length);
  model->StreamState(&in);
  EXPECT_FALSE(RecordStreamFailed(in));
  EXPECT_EQ(0u, in.size);
  auto* form = FocusedAs<Cdialog>();
  ASSERT_NE(nullptr, form);
  EXPECT_TRUE(Grapher::IsGoToForm(form->page));
  CloseAll();
}

}  // namespace plotmodelmenu_test
