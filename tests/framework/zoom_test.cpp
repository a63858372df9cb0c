// The zoom of the function plot: the zoom against a decimal transcription on full-screen and split
// windows, the centre that stays on the middle column through repeated zooms, the recentring on
// the trace point, the overflow that the range test refuses, the undo, the presets and the menu's
// rows; and the box zoom, its confirmation rules, its picture and its saved state.
#include <cstring>
#include <fstream>

#include "apps/framework/plot/analysistools.h"
#include "apps/framework/plot/zoom.h"
#include "apps/framework/plot/zoomfactors.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/forms/dialog.h"
#include "function_plot_fixture.h"
#include "ui/plotviews/plotmodehandlers.h"
#include "ui/plotviews/plotmodelmenu.h"
#include "core/langtext.h"
#include "ui/services/uilinks.h"
#include "ui/windows/recordstream.h"

namespace {

using namespace functionplot;
using Grapher::ZoomWindowRecord;

// Spells the two infinity kinds as words, so that an overflowed bound still reaches the oracle as
// one plain token. Each other kind goes through Text.
std::string Field(const BcdReal& x) {
  if (x.kind == BCD_KIND_PLUS_INFINITY) return "inf";
  if (x.kind == BCD_KIND_MINUS_INFINITY) return "-inf";
  return Text(x);
}

// Holds the steps the zoom tests share. Window and Factors write to the app's state and Plot
// starts a sketch from it, so a test stores its window before it calls Plot.
class ZoomTest : public PlotToolsTest {
 protected:
  // Takes the bounds as decimal strings because some tests use values such as 1E400 or 4E499,
  // which a double (up to about 1.8E308) cannot hold.
  void Window(const char* x0, const char* x1, const char* y0, const char* y1) {
    PlotRangePair w;
    w.x = {bcdtest::Num(x0), bcdtest::Num(x1)};
    w.y = {bcdtest::Num(y0), bcdtest::Num(y1)};
    StorePlotRange(app_, w);
  }
  // The factors go into the app's state, not into the model, so they can also be changed while a
  // plot is open, as the menu test does before it opens the chooser.
  void Factors(const char* x, const char* y) {
    void* state = CAppInstance::StateForWrite(app_);
    SetStateReal(state, PLOT_XZOOM, bcdtest::Num(x));
    SetStateReal(state, PLOT_YZOOM, bcdtest::Num(y));
  }
  // Starts a sketch of X^2 and publishes the model in gCalcState. That pointer is only borrowed,
  // as model_ stays the owner. A test that resets model_ calls Plot again before it uses a sketch.
  CFunctionSketch* Plot(uint32_t layout = Grapher::START_LAYOUT_FULL) {
    Define({u"F1:=\"X^2\""});
    CFunctionSketch* s = Start(0b1, layout);
    model_->fcnMenus = true;
    gCalcState->plotModel = model_.get();
    return s;
  }
};

// Writes one text line per case, 3 windows × 2 layouts × 8 modes = 48 lines, and lets a Python
// script judge them. The script's exit code is the verdict and its output becomes the failure
// message.
TEST_F(ZoomTest, ComputeZoomAgainstTheDecimalTranscription) {
  SetFlags(0x10D);
  const std::string file = testsupport::TempCaseFile("zoom");
  std::ofstream out(file);
  struct Win {
    const char *x0, *x1, *y0, *y1;
  };
  // A symmetric window, a lopsided one with a very small y minimum, and one whose x bounds lie
  // beyond the range of a double.
  const Win windows[] = {{"-10", "10", "-5.5", "5.5"}, {"-3.7", "12.1", "-0.002", "0.5"}, {"1E400", "3E400", "-1", "1"}};
  for (const Win& win : windows)
    for (uint32_t layout : {Grapher::START_LAYOUT_FULL, Grapher::START_LAYOUT_TWO_PLOTS}) {
      Window(win.x0, win.x1, win.y0, win.y1);
      Factors("4", "3");
      CFunctionSketch* s = Plot(layout);
      // Bit 1 zooms x, bit 2 zooms y and bit 4 sets both axes around the cursor. With bits 1 and
      // 2, 8 zooms in and 16 zooms out, so 0x0B is "in" on both axes and 0x11 is "out" on x alone.
      // 0x22 fits y to the pixel size of x.
      for (uint32_t mode : {0x0Bu, 0x13u, 0x09u, 0x11u, 0x0Au, 0x12u, 0x22u, 0x04u}) {
        ZoomWindowRecord r;
        Grapher::ComputeZoom(s, &r, mode);
        const bool split = s->HasFlag(Grapher::SKETCH_SPLIT) != 0;
        // The centre is the cursor's pixel when bit 4 is set, otherwise the middle one, for
        // example column 160 of 320. The cast to a const reference allows the address of the
        // temporary to be taken. The temporary lives until the end of the statement, by which time
        // mx has its value.
        const BcdReal mx = BcdRoundOrInfinity(&(const BcdReal&)PixelToValue(&s->xAxis, mode & 4 ? s->cursor.x : s->width >> 1));
        const BcdReal my = BcdRoundOrInfinity(&(const BcdReal&)PixelToValue(&s->yAxis, mode & 4 ? s->cursor.y : s->height >> 1));
        BcdReal rx, ry;
        // The operands are minuend, subtrahend, result, so this is maximum minus minimum.
        BcdSubRound(&s->xAxis.maximum, &s->xAxis.minimum, &rx);
        BcdSubRound(&s->yAxis.maximum, &s->yAxis.minimum, &ry);
        // The mode is written in hexadecimal, and std::dec has to follow because std::hex would
        // otherwise stay in force for the next line's width and height. The "4 3" repeats the
        // values given to Factors above, so the two must change together. A bound the mode does
        // not set is written as "-": 0x09 has neither bit 2 nor bit 4, so its y bounds are dashes.
        out << s->width << " " << s->height << " " << (split ? 1 : 0) << " " << std::hex << mode << std::dec << " 4 3 "
            << Field(mx) << " " << Field(my) << " " << Field(rx) << " " << Field(rx) << " " << Field(ry) << " "
            << ((mode & 5) ? Field(r.window.x.min) : "-") << " " << ((mode & 5) ? Field(r.window.x.max) : "-") << " "
            << ((mode & 6) ? Field(r.window.y.min) : "-") << " " << ((mode & 6) ? Field(r.window.y.max) : "-") << "\n";
      }
      // Drops the model so that the next round starts a new sketch from its own window and layout.
      model_.reset();
    }
  // Closing flushes the stream. Without it the script could read a file that lacks its last lines.
  out.close();
  const testsupport::OracleResult o = testsupport::RunOracle("tests/framework/oracles/zoom_window.py", file);
  EXPECT_EQ(o.exitCode, 0) << o.output;
}

TEST_F(ZoomTest, InKeepsTheMiddleColumnAndSquareMatchesThePixelSizes) {
  SetFlags(0x10D);
  Window("-10", "10", "-5.5", "5.5");
  Factors("4", "4");
  CFunctionSketch* s = Plot();
  ZoomWindowRecord r;
  // The width 20 divided by the factor 4 gives 5, centred on 0, hence -2.5 to 2.5.
  Grapher::ComputeZoom(s, &r, 0x0B);
  EXPECT_EQ(Text(r.window.x.min), Text(bcdtest::Num("-2.5")));
  EXPECT_EQ(Text(r.window.x.max), Text(bcdtest::Num("2.5")));
  // ComputeZoom only fills the record. The sketch still shows -10 to 10, so the expected height is
  // 20 / 318 × 218, about 13.71, and not a value based on the zoomed window.
  Grapher::ComputeZoom(s, &r, 0x22);
  // y height = the x value per pixel (20 / 318) × 218.
  BcdReal height;
  BcdSubRound(&r.window.y.max, &r.window.y.min, &height);
  EXPECT_NEAR(Double(height), 20.0 / 318 * 218, 1e-9);
  // Twenty "In" then twenty "Out": the middle column's value stays within one pixel step.
  const double middle = Double(PixelToValue(&s->xAxis, 160));
  // Even k zooms in and odd k zooms out, so the window keeps switching between two widths while
  // any drift of the centre adds up over the 40 rounds.
  for (int32_t k = 0; k < 40; ++k) {
    ASSERT_EQ(Grapher::ZoomBy(model_.get(), k % 2 ? 0x13 : 0x0B), 2) << k;
    // The sketch is fetched from the model again after each zoom, so that the checks read the one
    // the model holds now.
    s = static_cast<CFunctionSketch*>(model_->mainSketch);
    PlotRange x;
    CurrentWindow(&s->xAxis, &x);
    // The tolerance follows the current window: 5 / 318, about 0.016, after a zoom in, and 20 /
    // 318, about 0.063, after the zoom out that follows.
    const double step = (Double(x.max) - Double(x.min)) / 318;
    EXPECT_NEAR(Double(PixelToValue(&s->xAxis, 160)), middle, step) << k;
  }
}

TEST_F(ZoomTest, RecenterMovesTheCentreToTheTracePointFirst) {
  SetFlags(0x10D | PLOT_FLAG_RECENTER);
  Window("-10", "10", "-5.5", "5.5");
  Factors("2", "2");
  CFunctionSketch* s = Plot();
  model_->traceX = bcdtest::Num("3.01");
  model_->traceY = bcdtest::Num("1");
  ZoomWindowRecord r;
  Grapher::ComputeZoom(s, &r, 0x0B);
  BcdReal snapped;
  // The expected centre is the trace point moved to its pixel, not 3.01 itself, since one column
  // is 20 / 318, about 0.063, wide.
  SnapToPixel(&snapped, &s->xAxis, &model_->traceX);
  BcdReal mid;
  BcdAddRound(&r.window.x.min, &r.window.x.max, &mid);
  // mid holds the sum of both bounds and is halved here. The tolerance 0.04 is a little more than
  // half a column, about 0.031.
  EXPECT_NEAR(Double(mid) / 2, Double(snapped), 0.04);  // the stored window is half a pixel off
  EXPECT_NEAR(Double(r.window.x.max) - Double(r.window.x.min), 10, 1e-9);
}

// The span 8E499 times the factor 4 is 3.2E500, so the new bounds would be near ±1.6E500, past the
// largest exponent of 499. ComputeZoom passes them on as infinities and leaves the refusal to
// ApplyPlotWindow, which answers 1 and shows a message.
TEST_F(ZoomTest, OutNearTheLargestRealIsRefusedAndUndoRestoresExactly) {
  SetFlags(0x10D);
  Window("-4E499", "4E499", "-1", "1");
  Factors("4", "4");
  CFunctionSketch* s = Plot();
  ZoomWindowRecord r;
  Grapher::ComputeZoom(s, &r, 0x13);
  EXPECT_EQ(r.window.x.min.kind, BCD_KIND_MINUS_INFINITY);
  EXPECT_EQ(r.window.x.max.kind, BCD_KIND_PLUS_INFINITY);
  EXPECT_EQ(model_->ApplyPlotWindow(r.window, 0), 1);
  CMessageBox* box = FocusedAs<CMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(std::u16string(box->Text()), GetLangString(751));
  EXPECT_EQ(Narrow(box->Text()), "Insufficient numerical resolution");
  EXPECT_EQ(CloseMessageBoxes(), 1);
  model_.reset();
  // Undo: nothing while the previous window is empty, then the window before the zoom exactly.
  Window("-10", "10", "-5.5", "5.5");
  s = Plot();
  // An undefined x minimum marks the previous window as empty. UndoZoom then answers 0 and the
  // menu test below gets one row less.
  core->previousWindow.x.min = kBcdUndefined;
  EXPECT_EQ(Grapher::UndoZoom(model_.get()), 0);
  const PlotRangePair before = Stored();
  ASSERT_EQ(Grapher::ZoomBy(model_.get(), 0x0B), 2);
  // Makes sure the zoom changed the stored window, as otherwise the undo would have nothing to
  // prove.
  EXPECT_NE(Text(Stored().x.min), Text(before.x.min));
  EXPECT_EQ(Grapher::UndoZoom(model_.get()), 2);
  const PlotRangePair after = Stored();
  EXPECT_EQ(Text(after.x.min), Text(before.x.min));
  EXPECT_EQ(Text(after.x.max), Text(before.x.max));
  EXPECT_EQ(Text(after.y.min), Text(before.y.min));
  EXPECT_EQ(Text(after.y.max), Text(before.y.max));
  // Equal text is not enough here. The undo must bring back the same words of each number, so the
  // window has to be kept as it was and not calculated backwards.
  EXPECT_TRUE(bcdtest::SameWords(after.x.min, before.x.min) && bcdtest::SameWords(after.x.max, before.x.max) &&
              bcdtest::SameWords(after.y.min, before.y.min) && bcdtest::SameWords(after.y.max, before.y.max));
}

TEST_F(ZoomTest, MenuRowsActionsAndPresets) {
  SetFlags(0x10D);
  Window("-10", "10", "-5.5", "5.5");
  Plot();
  core->previousWindow.x.min = kBcdUndefined;
  Grapher::PrepareZoomMenu(model_.get());
  EXPECT_EQ(Grapher::ZoomMenuItemCount(model_.get()), 14);
  // Fifteen entries for fourteen rows: the last one shows that a row past the end answers -1.
  const int32_t base[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1};
  for (int32_t row = 0; row < 15; ++row) EXPECT_EQ(Grapher::ZoomMenuAction(model_.get(), row), base[row]) << row;
  // An item is the text id times 8 plus three low bits. 729 × 8 + 1 is 5833, and shifting that
  // right by three gives 729 again, the TextId of the chooser's entry below.
  EXPECT_EQ(Grapher::ZoomMenuItem(model_.get(), 2), 729u * 8 + 1);
  EXPECT_EQ(Grapher::ZoomMenuItem(model_.get(), 0), 727u * 8 + 5);
  ASSERT_EQ(Grapher::ZoomBy(model_.get(), 0x0B), 2);  // a previous window now
  // The menu is prepared again because a previous window now exists. That adds a fifteenth row,
  // and row 14, which answered -1 before, has an action.
  Grapher::PrepareZoomMenu(model_.get());
  EXPECT_EQ(Grapher::ZoomMenuItemCount(model_.get()), 15);
  EXPECT_EQ(Grapher::ZoomMenuAction(model_.get(), 14), 14);
  // The presets through ApplyPlotWindow.
  Grapher::RunZoomAction(model_.get(), 11);
  // The bounds follow from the pixel steps at 0.1 each: half of 318 columns gives 15.9 and half of
  // 218 rows gives 10.9.
  EXPECT_EQ(Text(Stored().x.max), Text(bcdtest::Num("15.9")));
  EXPECT_EQ(Text(Stored().y.min), Text(bcdtest::Num("-10.9")));
  const BcdReal yBefore = Stored().y.max;
  // This preset uses a step of 1, so x starts at -159. It sets x only, which is why the upper y
  // bound has to stay as the preset before left it.
  Grapher::RunZoomAction(model_.get(), 12);
  EXPECT_EQ(Text(Stored().x.min), Text(bcdtest::Num("-159")));
  EXPECT_EQ(Text(Stored().y.max), Text(yBefore));
  Grapher::RunZoomAction(model_.get(), 13);
  // 159 columns of π/48 each give 10.4065256650.
  EXPECT_EQ(Text(Stored().x.max), Text(bcdtest::Num("10.4065256650")));
  // The menu as a chooser: the factor rows draw their factors after the text; a pick closes it
  // and runs the row's action ("Decimal").
  Factors("4", "3");
  auto* chooser = dynamic_cast<CChoose2*>(model_->OpenSubForm(Grapher::ZOOM_SUBFORM, 0));
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->Count(), 15);
  EXPECT_EQ(chooser->EntryAt(2)->TextId(), 729u);
  // Only rows that draw something besides their text have ops. Row 2 shows a factor and row 9 is
  // plain.
  EXPECT_NE(chooser->EntryAt(2)->ops, nullptr);
  EXPECT_EQ(chooser->EntryAt(9)->ops, nullptr);
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "a5-zoom-menu.png"), "");
  // The hash pins the painted menu. On a mismatch the message gives the new hash in hexadecimal.
  EXPECT_EQ(RootHash(desktop), 0x781c6343u) << std::hex << RootHash(desktop);
  CloseChoosers(chooser);
  // Moves x to ±159 first, so that the 15.9 expected after the pick can only come from the picked
  // row.
  Grapher::RunZoomAction(model_.get(), 12);
  chooser = dynamic_cast<CChoose2*>(model_->OpenSubForm(Grapher::ZOOM_SUBFORM, 0));
  ASSERT_NE(chooser, nullptr);
  // The selection is set by hand and the pick is then reported with the same index, without going
  // through key or touch events.
  chooser->state.selection = 11;
  chooser->Notify(CHOOSE_PICK, 11);
  EXPECT_EQ(Text(Stored().x.max), Text(bcdtest::Num("15.9")));
  EXPECT_EQ(FocusedAs<CChoose2>(), nullptr) << "the chooser closed";
  // A direct zoom key now zooms.
  Grapher::PlotKeyRecord key;
  key.code = Grapher::KEY_PLUS;
  // The answer 2 is the one ZoomBy gives for a zoom that was carried out.
  EXPECT_EQ(Grapher::PlotDirectZoomKeys(model_->mainSketch, &key), 2);
}

TEST_F(ZoomTest, ZoomFactorsFormRefusesFactorsNotAboveOneAndResetsToTheDefaults) {
  SetFlags(0x10D | PLOT_FLAG_RECENTER);
  Factors("4", "3");
  Plot();
  auto* form = dynamic_cast<Cdialog*>(model_->OpenModelView(13));
  ASSERT_NE(form, nullptr) << "the Zoom Factors form is the base model's view 13";
  // Edit field 0 holds the x factor and field 1 the y factor. Bit 0 of the checked word is
  // Recenter.
  EXPECT_EQ(Text(form->state->editReals[0]), Text(bcdtest::Num("4")));
  EXPECT_EQ(Text(form->state->editReals[1]), Text(bcdtest::Num("3")));
  EXPECT_EQ(form->state->checked & 1, 1u);
  struct Case {
    const char* value;
    uint32_t field;
    int32_t accepted;
    uint32_t message;
  };
  // A factor must be greater than 1, and 1 itself is refused. The message depends on the field,
  // 744 for x and 746 for y, and an accepted value leaves it at 0.
  const Case cases[] = {{"1", 0, 0, 744}, {"0.5", 1, 0, 746}, {"-3", 0, 0, 744}, {"1.0000001", 1, 1, 0}};
  for (const Case& c : cases) {
    // Cleared for each case, as a message left by the case before would spoil the check, above all
    // for the last case, which expects 0.
    form->pendingRejection = 0;
    const BcdReal v = bcdtest::Num(c.value);
    // The event carries the value as a pointer to v, and the field's number is combined with the
    // bit that marks an edit field.
    EXPECT_EQ(Grapher::ZoomFactorsEvents(form, FORM_EVENT_VALIDATE, reinterpret_cast<intptr_t>(&v),
                                         intptr_t(c.field | FORM_INDEX_EDIT)),
              c.accepted)
        << c.value;
    EXPECT_EQ(form->pendingRejection, c.message) << c.value;
  }
  EXPECT_EQ(Text(StateReal(CAppInstance::State(app_), PLOT_XZOOM)), Text(bcdtest::Num("4"))) << "the field is kept";
  // The reset loads the default state's factors and Recenter bit.
  Grapher::ZoomFactorsEvents(form, FORM_EVENT_CLEARED, 0, 0);
  // The expected values are read from the app's default state, so this test need not change when
  // the defaults do.
  const void* defaults = CAppInstance::DefaultState(app_);
  EXPECT_EQ(Text(StateReal(CAppInstance::State(app_), PLOT_XZOOM)), Text(StateReal(defaults, PLOT_XZOOM)));
  EXPECT_EQ(StateWord(CAppInstance::State(app_), PLOT_FLAGS) & PLOT_FLAG_RECENTER,
            StateWord(defaults, PLOT_FLAGS) & PLOT_FLAG_RECENTER);
  EXPECT_EQ(form->state->checked & 1, (StateWord(defaults, PLOT_FLAGS) & PLOT_FLAG_RECENTER) ? 1u : 0u);
  // The check box writes the bit back.
  form->state->checked |= 1;
  Grapher::ZoomFactorsEvents(form, FORM_EVENT_CHANGED, 1, 0);
  EXPECT_NE(StateWord(CAppInstance::State(app_), PLOT_FLAGS) & PLOT_FLAG_RECENTER, 0u);
  // The test disposes of the form itself.
  delete form;
}

// Kept outside the fixture because the hook that counts is a lambda without captures. SetUp sets
// it back to 0 for each test.
int32_t gFlashes = 0;

// Starts each test with a drawn plot and a copy of its pixels, so that a test can tell exactly
// which pixels the tool changed. The installed UI links are replaced by a copy that counts error
// flashes.
class BoxZoomTest : public ZoomTest {
 protected:
  void SetUp() override {
    ZoomTest::SetUp();
    links_ = GetUiLinks();
    UiLinks counting = links_;
    counting.flashErrorIcon = [] { ++gFlashes; };
    InstallUiLinks(counting);
    gFlashes = 0;
    SetFlags(0x10D);
    Window("-10", "10", "-5.5", "5.5");
    s_ = Plot();
    Render(s_);
    // The cursor is hidden before the pixels are copied, as it would otherwise be part of the
    // reference picture.
    s_->HideCursor();
    before_ = Pixels(s_);
  }
  void TearDown() override {
    // The links are global, so the saved ones go back before the base fixture is taken down, in
    // the reverse order of SetUp.
    InstallUiLinks(links_);
    ZoomTest::TearDown();
  }
  // Hands the key straight to the sketch, without the desktop's focus. In these tests 30 confirms
  // a corner, while 4 and 46 cancel.
  void Key(int32_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    s_->OnKey(&e);
  }
  // The picture before the tool with the box's closed rectangle exclusive-or'ed once.
  std::vector<uint16_t> WithBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Both corners belong to the box and may come in any order: (100, 50) to (100, 80) changes 31
    // pixels. Exclusive-or undoes itself, so drawing the same box twice gives the old picture
    // back.
    std::vector<uint16_t> p = before_;
    for (int32_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
      for (int32_t x = std::min(x1, x2); x <= std::max(x1, x2); ++x) p[size_t(y * s_->width + x)] ^= 0x0C68;
    return p;
  }
  UiLinks links_{};
  CFunctionSketch* s_ = nullptr;
  std::vector<uint16_t> before_;
};

TEST_F(BoxZoomTest, TheBoxFollowsTheCursorAndNeedsAWidthAndAHeight) {
  Grapher::StartBoxZoom(model_.get());
  EXPECT_EQ(model_->modeHandler, &Grapher::kPlotModeHandlers[Grapher::MODE_BOX_ZOOM]);
  EXPECT_EQ(Narrow(std::u16string(static_cast<Grapher::CBillboardCaption*>(model_->caption)->text)), "Select a corner");
  EXPECT_FALSE(core->traceWord & Grapher::TRACE_ON);
  s_->MoveCursorTo({100, 50});
  Key(30);  // the first corner
  EXPECT_EQ(Narrow(std::u16string(static_cast<Grapher::CBillboardCaption*>(model_->caption)->text)),
            Narrow(GetLangString(1094)));
  EXPECT_FALSE(Grapher::BoxZoomOffersOk());
  // Three moves in a row, of which only the last may show. A box not erased before the next one is
  // drawn would leave pixels that differ from WithBox.
  for (Grapher::SketchPoint p : {Grapher::SketchPoint{130, 90}, {60, 20}, {100, 80}}) s_->MoveCursorTo(p);
  EXPECT_EQ(Pixels(s_), WithBox(100, 50, 100, 80)) << "a box one column wide";
  EXPECT_FALSE(Grapher::BoxZoomOffersOk()) << "corners in one column";
  // Confirming a box without width flashes the error icon once and leaves the tool running with
  // its first corner, so the moves below go on from (100, 50).
  Key(30);
  EXPECT_EQ(gFlashes, 1);
  EXPECT_EQ(model_->modeHandler, &Grapher::kPlotModeHandlers[Grapher::MODE_BOX_ZOOM]);
  s_->MoveCursorTo({200, 50});
  EXPECT_FALSE(Grapher::BoxZoomOffersOk()) << "corners in one row";
  s_->MoveCursorTo({200, 150});
  EXPECT_TRUE(Grapher::BoxZoomOffersOk());
  EXPECT_EQ(Pixels(s_), WithBox(100, 50, 200, 150));
  // The saved state in phase 1 shows the box again.
  uint8_t buffer[64] = {};
  RecordStream out = MakeRecordStream(STREAM_WRITE, buffer, sizeof buffer);
  Grapher::PlotTools().boxState(model_.get(), &out);
  // The stream's size is the room left, so 64 minus the rest is what was written: 40 bytes, the
  // length read back below.
  EXPECT_EQ(sizeof buffer - out.size, 40u);
  model_->CancelTool();
  EXPECT_EQ(Pixels(s_), before_);
  RecordStream in = MakeRecordStream(STREAM_READ, buffer, 40);
  Grapher::PlotTools().boxState(model_.get(), &in);
  EXPECT_EQ(model_->modeHandler, &Grapher::kPlotModeHandlers[Grapher::MODE_BOX_ZOOM]);
  EXPECT_EQ(Pixels(s_), WithBox(100, 50, 200, 150));
  EXPECT_TRUE(Grapher::BoxZoomOffersOk());
  // The second corner zooms to the box.
  const PlotRangePair visible{{PixelToValue(&s_->xAxis, 100), PixelToValue(&s_->xAxis, 200)},
                              {PixelToValue(&s_->yAxis, 150), PixelToValue(&s_->yAxis, 50)}};
  Key(30);
  EXPECT_EQ(model_->modeHandler, nullptr);
  EXPECT_NEAR(Double(Stored().x.max), Double(visible.x.max), 1e-9);
  EXPECT_NEAR(Double(Stored().y.min), Double(visible.y.min), 1e-9);
}

TEST_F(BoxZoomTest, CancelEscapeAndBreakLeaveThePictureAsItWas) {
  // One model goes through all three ways, so each cancel must also leave the tool ready to start
  // again.
  for (int32_t way : {0, 4, 46}) {
    Grapher::StartBoxZoom(model_.get());
    s_->MoveCursorTo({40, 40});
    Grapher::BoxZoomOk(model_.get());
    s_->MoveCursorTo({90, 120});
    // Shows that a box was on the screen, without which the comparison after the cancel would
    // prove nothing.
    ASSERT_NE(Pixels(s_), before_);
    if (way == 0)
      SoftKey::Run(bar_->KeySet().keys[4], 4);  // "Cancel"
    else
      Key(way);
    EXPECT_EQ(Pixels(s_), before_) << way;
    EXPECT_EQ(model_->modeHandler, nullptr) << way;
  }
}

// A damaged record: corners far outside the window are brought into it, and cancelling restores
// the picture.
TEST_F(BoxZoomTest, ADamagedRecordKeepsTheBoxInsideTheWindow) {
  Grapher::BoxZoomState state;
  // The corners lie so far apart that x2 - x1, 4000000000, does not fit a signed 32-bit integer.
  // Only y1 = 50 is within the window and is kept.
  state.main = Grapher::ZoomBox{1, -2000000000, 50, 2000000000, 1700000000};
  uint8_t buffer[40];
  std::memcpy(buffer, &state, sizeof buffer);
  RecordStream in = MakeRecordStream(STREAM_READ, buffer, sizeof buffer);
  Grapher::PlotTools().boxState(model_.get(), &in);
  const Grapher::ZoomBox& box = reinterpret_cast<Grapher::BoxZoomState*>(model_->toolArea)->main;
  EXPECT_EQ(box.x1, 0);
  EXPECT_EQ(box.x2, s_->width - 1);
  EXPECT_EQ(box.y2, s_->height - 1);
  EXPECT_EQ(Pixels(s_), WithBox(0, 50, s_->width - 1, s_->height - 1));
  model_->CancelTool();
  EXPECT_EQ(Pixels(s_), before_);
}

// The tool area holds one tool's state at a time: cancelling the analysis result, whose record
// starts with a byte that reads as a box's phase 1, draws no box from the words after it.
TEST_F(BoxZoomTest, CancellingAnotherToolDrawsNoBox) {
  uint8_t record[32] = {1, 0, 0, 0, 0, 0, 0, 0, 0x1e, 0x1e, 0x40, 0, 0, 0, 0, 0,
                        0x80, 0, 0xfd, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0xff, 0xff, 0, 0xff, 0xca};
  RecordStream in = MakeRecordStream(STREAM_READ, record, sizeof record);
  Grapher::PlotTools().resultState(model_.get(), &in);
  ASSERT_EQ(model_->modeHandler, &Grapher::kPlotModeHandlers[Grapher::MODE_RESULT]);
  // Checks the premise of the test: read as a box's state, the result's record does claim phase 1.
  // Only the mode handler tells the two tools apart.
  ASSERT_EQ(reinterpret_cast<Grapher::BoxZoomState*>(model_->toolArea)->main.phase, 1);
  const std::vector<uint16_t> shown = Pixels(s_);
  model_->CancelTool();
  EXPECT_EQ(model_->modeHandler, nullptr);
  EXPECT_EQ(Pixels(s_), shown);
}

// Columns 0 to 319 are 319 steps while the window spans 318, so turning the columns back into
// values would give about 20.06 instead of 20. The x bounds must therefore be kept as they are.
TEST_F(BoxZoomTest, ABoxOverTheWholeWidthKeepsXminAndXmax) {
  const PlotRangePair window = Stored();
  Grapher::StartBoxZoom(model_.get());
  s_->MoveCursorTo({0, 30});
  Grapher::BoxZoomOk(model_.get());
  s_->MoveCursorTo({319, 150});
  Grapher::BoxZoomOk(model_.get());
  EXPECT_EQ(Text(Stored().x.min), Text(window.x.min));
  EXPECT_EQ(Text(Stored().x.max), Text(window.x.max));
}

// A box zoom in progress on the function sketch, its caption and keys below (labels off).
TEST_F(BoxZoomTest, Picture) {
  Grapher::StartBoxZoom(model_.get());
  s_->MoveCursorTo({90, 40});
  Grapher::BoxZoomOk(model_.get());
  s_->MoveCursorTo({230, 170});
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "a5-box.png"), "");
  EXPECT_EQ(RootHash(desktop), 0x83f20f29u) << std::hex << RootHash(desktop);
}

}  // namespace
