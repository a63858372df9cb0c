// The plot window base over a recording model: its axes from the app's plot setup, the cursor and
// the trace word, the cursor's restoration between layouts, a new window, the trace reset and the
// window written back when the main window goes.
#include <gtest/gtest.h>

#include "core/calcstate.h"
#include "core/memory.h"
#include "plotwindow_support.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/plotviews/gotoview.h"
#include "tests/numbers/bcd_test_util.h"
#include "ui/windows/recordstream.h"

namespace plotwindow_test {

using bcdtest::Num;
using bcdtest::SameWords;
using Grapher::SketchPoint;
using plotwindow_support::TestModel;
using plotwindow_support::TestSketch;

// The targets the mode handler heard, in order; the handler's functions capture nothing, so they
// write to globals.
std::vector<SketchPoint> g_moved;
int32_t g_shapeAsked = -1;

// The shape function notes the position code it was asked for and answers that code plus 100. A
// placed shape of 104 thus proves both that code 4 was asked and that the handler's answer was
// used.
const Grapher::PlotModeHandler kRecordingHandler{
    3, [](Grapher::CSketch*, int32_t byPosition) { return (g_shapeAsked = byPosition) + 100; },
    [](Grapher::CSketch*, SketchPoint target) { g_moved.push_back(target); }, nullptr, nullptr, nullptr};

class PlotWindow : public plotwindow_support::PlotWindowBase {
 protected:
  void SetUp() override {
    PlotWindowBase::SetUp();
    g_moved.clear();
    g_shapeAsked = -1;
    // Made after the base SetUp, when the app and its plot setup are in place. The base TearDown
    // deletes it through core->plotModel.
    model = new TestModel;
  }
  // A full window is 320 wide, a left half 160, and a right half 155 starting at column 165. With
  // asMain false the model does not learn of the window, and the test deletes it itself.
  TestSketch* Make(uint32_t flags = 0, bool asMain = true) {
    const bool right = (flags & Grapher::SKETCH_SPLIT_RIGHT) != 0, split = (flags & Grapher::SKETCH_SPLIT) != 0;
    auto* s = new TestSketch(Rect(right ? 165 : 0, 0, split ? (right ? 155 : 160) : 320, 219, flags), model);
    if (asMain) model->mainSketch = s;
    return s;
  }
  TestModel* model = nullptr;
};

TEST_F(PlotWindow, AxesComeFromThePlotSetupForEachLayout) {
  TestSketch* full = Make();
  // The cursor starts in the middle of the 320 by 219 window.
  EXPECT_EQ(160, full->cursor.x);
  EXPECT_EQ(109, full->cursor.y);
  // 44925 is 319 * 128 + 4093, the same form as the right half's limit further down.
  EXPECT_EQ(44925, full->xAxis.limit);
  EXPECT_NE(0, full->xAxis.flags & SKETCH_AXIS_SKIP_FIRST_PIXEL);
  EXPECT_EQ(0, full->yAxis.flags & SKETCH_AXIS_DOUBLED);
  EXPECT_NE(0, full->yAxis.flags & SKETCH_AXIS_VERTICAL);
  // The scale is codes per unit: 318 pixel steps of 128 codes are 40704, and over the 20 units
  // from -10 to 10 that gives 2035.2.
  EXPECT_TRUE(SameWords(Num("2035.2"), full->xAxis.scale));
  delete full;
  // The window is gone, so the model must not keep a pointer to it.
  model->mainSketch = nullptr;
  auto* left = Make(Grapher::SKETCH_SPLIT, false);
  EXPECT_EQ(0, left->xAxis.flags & SKETCH_AXIS_SKIP_FIRST_PIXEL);
  EXPECT_NE(0, left->yAxis.flags & SKETCH_AXIS_DOUBLED);
  EXPECT_EQ(159, SketchAxisSpan(&left->xAxis));
  auto* right = Make(Grapher::SKETCH_SPLIT | Grapher::SKETCH_SPLIT_RIGHT, false);
  EXPECT_EQ(157 * 128 + 4093, right->xAxis.limit);
  // Both halves have the same span of 159, although the right window is narrower.
  EXPECT_EQ(159, SketchAxisSpan(&right->xAxis));
  // Codes: x in the low half, y in the high half.
  uint32_t codes = left->PointCodes(Num("-10"), Num("0"));
  EXPECT_EQ(2112u, codes & 0xFFFF);
  EXPECT_EQ(uint32_t(ValueToCode(&left->yAxis, Num("0"))), codes >> 16);
  delete left;
  delete right;
}

// The nine outcomes of SetCursorPixel by where the target lies, with trace X and Y defined or
// not: the clamped cursor, the shape asked of the tool, the kept-column and kept-row flags and
// the trace word's saved cursor.
TEST_F(PlotWindow, SetCursorPixelOutcomes) {
  TestSketch* s = Make();
  model->modeHandler = &kRecordingHandler;
  // The shape code is the column zone plus three times the row zone, where a zone is 0 before the
  // window, 1 inside and 2 beyond. The target (400, 50) gives 2 + 3 * 1 = 5.
  struct {
    int32_t x, y;
    int32_t cx, cy, shape;
  } cases[] = {{-5, -5, 0, 0, 0},     {100, -5, 100, 0, 1},   {400, -5, 319, 0, 2},
               {-5, 50, 0, 50, 3},    {100, 50, 100, 50, 4},  {400, 50, 319, 50, 5},
               {-5, 300, 0, 218, 6},  {100, 300, 100, 218, 7}, {400, 300, 319, 218, 8}};
  for (bool defined : {true, false}) {
    // A default BcdReal counts as undefined.
    model->traceX = defined ? Num("1") : BcdReal{};
    model->traceY = defined ? Num("2") : BcdReal{};
    for (const auto& c : cases) {
      g_moved.clear();
      // Cleared before each case, so a flag found afterwards was set by this call.
      s->flags &= ~(Grapher::SKETCH_CURSOR_COLUMN_KEPT | Grapher::SKETCH_CURSOR_ROW_KEPT);
      s->SetCursorPixel(s->cursor, c.x, c.y, 1);
      EXPECT_EQ(c.cx, s->cursor.x) << c.x << "," << c.y;
      EXPECT_EQ(c.cy, s->cursor.y) << c.x << "," << c.y;
      EXPECT_EQ(c.shape, g_shapeAsked);
      EXPECT_EQ(c.shape + 100, s->placedShape);
      ASSERT_EQ(1u, g_moved.size());
      EXPECT_EQ(c.x, g_moved[0].x) << "the tool hears the unclamped target";
      EXPECT_EQ(c.y, g_moved[0].y);
      // A column counts as kept when trace X is defined and the target needed no clamping. For
      // (100, -5) the column is kept and the row, moved to 0, is not.
      EXPECT_EQ(defined && c.cx == c.x, (s->flags & Grapher::SKETCH_CURSOR_COLUMN_KEPT) != 0) << c.x;
      EXPECT_EQ(defined && c.cy == c.y, (s->flags & Grapher::SKETCH_CURSOR_ROW_KEPT) != 0) << c.y;
      // The trace word holds the column in nine bits from bit 3 and the row in eight bits from bit
      // 12, enough for 319 and 218.
      EXPECT_EQ(uint32_t(c.cx), (core->traceWord >> 3) & 0x1FF);
      EXPECT_EQ(uint32_t(c.cy), (core->traceWord >> 12) & 0xFF);
      EXPECT_EQ(0u, core->traceWord & Grapher::TRACE_SAVED_SPLIT);
    }
  }
  // Without notify the flags and the trace word stay; a refused scroll keeps the cursor.
  const uint32_t word = core->traceWord, flags = s->flags;
  s->SetCursorPixel(s->cursor, 10, 10, 0);
  EXPECT_EQ(word, core->traceWord);
  EXPECT_EQ(flags & 0xC000, s->flags & 0xC000);
  s->scrollAnswer = false;
  // Copied first, because the call may change the cursor that it is compared with.
  const SketchPoint before = s->cursor;
  s->SetCursorPixel(before, 30, 30, 1);
  EXPECT_EQ(before.x, s->cursor.x);
  EXPECT_EQ(before.x, g_moved.back().x) << "the target stays where the cursor was";
  // A window that is not the main one, and the main one while the cursor is restored, leave the
  // trace word alone; a split window saves bit 2.
  s->scrollAnswer = true;
  // Made with asMain false, so the model's main window is still s.
  auto* other = Make(Grapher::SKETCH_SPLIT | Grapher::SKETCH_SPLIT_RIGHT, false);
  const uint32_t kept = core->traceWord;
  other->SetCursorPixel(other->cursor, 5, 6, 1);
  EXPECT_EQ(kept, core->traceWord);
  s->flags |= Grapher::SKETCH_RESTORING_CURSOR;
  s->SetCursorPixel(s->cursor, 7, 8, 1);
  EXPECT_EQ(kept, core->traceWord);
  s->flags &= ~Grapher::SKETCH_RESTORING_CURSOR;
  delete other;
  // This one takes the place of s as main window, which is why its cursor does reach the trace
  // word.
  auto* split = Make(Grapher::SKETCH_SPLIT);
  split->SetCursorPixel(split->cursor, 7, 8, 1);
  EXPECT_NE(0u, core->traceWord & Grapher::TRACE_SAVED_SPLIT);
  // The model forgets the split window before it is deleted, and then gets s back as its main
  // window for the teardown.
  model->mainSketch = nullptr;
  delete split;
  model->mainSketch = s;
}

TEST_F(PlotWindow, CursorIsRestoredBetweenLayouts) {
  // Going from full to split halves the column, 200 to 100, and the way back doubles it, 80 to
  // 160. The row is adjusted too, 100 to 104 and 104 to 99. With the same layout on both sides the
  // cursor comes back as saved.
  struct {
    bool savedSplit, split;
    int32_t column, row, wantColumn, wantRow;
  } cases[] = {{false, false, 200, 100, 200, 100}, {false, true, 200, 100, 100, 104},
               {true, false, 80, 104, 160, 99},    {true, true, 80, 104, 80, 104}};
  for (const auto& c : cases) {
    // Packs the saved cursor by hand in the layout that SetCursorPixel writes.
    core->traceWord = (c.savedSplit ? Grapher::TRACE_SAVED_SPLIT : 0) | uint32_t(c.column) << 3 | uint32_t(c.row) << 12;
    TestSketch* s = Make(c.split ? Grapher::SKETCH_SPLIT : 0);
    s->RestoreCursor();
    EXPECT_EQ(c.wantColumn, s->cursor.x) << c.savedSplit << c.split;
    EXPECT_EQ(c.wantRow, s->cursor.y) << c.savedSplit << c.split;
    model->mainSketch = nullptr;
    delete s;
  }
  // No saved cursor: the cursor stays; a point outside a window of an empty model is clamped,
  // but not while the axes are re-initialised.
  core->traceWord = Grapher::TRACE_ROW_MASK;
  TestSketch* s = Make();
  s->cursor = {12, 34};
  s->RestoreCursor();
  EXPECT_EQ(12, s->cursor.x);
  SketchPoint p{-4, 500};
  s->ClampPoint(&p);
  EXPECT_EQ(0, p.x);
  EXPECT_EQ(218, p.y);
  model->FillList(1);
  p = {-4, 500};
  s->ClampPoint(&p);
  EXPECT_EQ(-4, p.x) << "a model with items keeps the point";
}

TEST_F(PlotWindow, SetRangeSavesOrForgetsThePreviousWindow) {
  TestSketch* s = Make();
  for (uint32_t flags : {0u, 1u, 2u, 3u}) {
    SetWindow("-10", "10", "-10", "10");
    // The axes are set up again from the restored window, since the round before left them at the
    // new range.
    s->InitAxes();
    app_.flags = 0;
    // Emptied first, so a window found here afterwards was saved by this call.
    core->previousWindow = PlotRangePair{};
    const PlotRangePair next{{Num("-1"), Num("1")}, {Num("-2"), Num("2")}};
    // Bit 1 of the flags makes SetRange forget the previous window, and bit 0 puts the cursor back
    // in the middle; the loop tries the four combinations.
    s->SetRange(Grapher::PlotWindowRecord{next, flags});
    if (flags & 2) {
      EXPECT_TRUE(BcdIsUndefined(&core->previousWindow.x.min)) << flags;
    } else {
      // The stored form: "Undo Zoom" applies it as it stands, so the effective range would widen
      // the window by a pixel step at every undo.
      EXPECT_TRUE(SameWords(core->previousWindow.x.min, Num("-10"))) << flags;
      EXPECT_TRUE(SameWords(core->previousWindow.y.max, Num("10")));
    }
    EXPECT_TRUE(SameWords(Stored(0), Num("-1")));
    EXPECT_TRUE(SameWords(Stored(3), Num("2")));
    EXPECT_NE(0u, app_.flags & APP_FLAG_STATE_CHANGED);
    EXPECT_NE(0u, s->flags & WINDOW_REDRAW);
    // The request to set up the axes has been served by the time SetRange returns.
    EXPECT_EQ(0u, s->flags & Grapher::SKETCH_REINIT_AXES);
    EXPECT_EQ(flags, s->startTraces.back());
    if (flags & 1) {
      EXPECT_EQ(160, s->cursor.x);
      EXPECT_EQ(109, s->cursor.y);
    }
  }
  // Tracing with trace Y undefined: the plot position under the cursor is kept.
  s->cursor = {100, 50};
  // The position is read through the old axes. After the range changes, PointPixels turns it into
  // a pixel of the new ones, and the cursor has to be there.
  const BcdReal x = PixelToValue(&s->xAxis, 100), y = PixelToValue(&s->yAxis, 50);
  core->traceWord |= Grapher::TRACE_ON;
  model->traceX = Num("0.5");
  model->traceY = BcdReal{};
  // Earlier calls may have retraced already, so the check below is for one more than this.
  const int32_t retraces = s->retraces;
  s->SetRange(Grapher::PlotWindowRecord{{{Num("-2"), Num("2")}, {Num("-4"), Num("4")}}, 0});
  int32_t column, row;
  s->PointPixels(x, y, &column, &row);
  EXPECT_EQ(column, s->cursor.x);
  EXPECT_EQ(row, s->cursor.y);
  EXPECT_EQ(retraces + 1, s->retraces) << "tracing goes on at the current x";
}

TEST_F(PlotWindow, UpdateTraceResetsAnIndexNotBelowTheCount) {
  TestSketch* s = Make();
  model->FillList(3);
  // With three items the valid indexes are 0 to 2, so -1 and 3 are the nearest ones that force a
  // reset.
  struct {
    int32_t index;
    bool reset;
  } cases[] = {{-1, true}, {3, true}, {2, false}, {0, false}};
  for (const auto& c : cases) {
    core->tracedCurve = c.index;
    // Starts with tracing off and a row field of 0x12, so a row of 0xFF or a set trace bit
    // afterwards comes from the reset.
    core->traceWord = 0x12345 & ~Grapher::TRACE_ON;
    core->lastTracedX = Num("3");
    s->UpdateTrace();
    EXPECT_EQ(c.reset ? 0 : c.index, core->tracedCurve);
    EXPECT_EQ(c.reset, ((core->traceWord >> 12) & 0xFF) == 0xFF) << c.index;
    EXPECT_EQ(c.reset, (core->traceWord & Grapher::TRACE_ON) != 0);
    EXPECT_TRUE(SameWords(core->lastTracedX, c.reset ? Num("-10") : Num("3"))) << "Xmin of XRange after a reset";
  }
  // A second model, without items. The window has to be deleted before this local object goes.
  TestModel empty;
  auto* lone = new TestSketch(Rect(0, 0, 320, 219), &empty);
  core->tracedCurve = -1;
  core->traceWord = Grapher::TRACE_ON;
  lone->UpdateTrace();
  EXPECT_EQ(0u, core->traceWord & Grapher::TRACE_ON) << "no items: tracing off";
  delete lone;
  // TearDown deletes whatever core->plotModel names, so it must be the model made with new and not
  // the local one.
  core->plotModel = model;
}

TEST_F(PlotWindow, TheMainWindowWritesItsWindowBackOnlyWhenItChanged) {
  TestSketch* s = Make();
  model->mainSketch = nullptr;
  // Making the window may have marked the app, so the mark is cleared before the deletion that is
  // being tested.
  app_.flags = 0;
  model->mainSketch = s;
  delete s;
  model->mainSketch = nullptr;
  EXPECT_EQ(0u, app_.flags & APP_FLAG_STATE_CHANGED) << "unchanged: not marked";
  s = Make();
  // A pan of one pixel step is enough to count as a change.
  s->xAxis.pan = 1;
  delete s;
  model->mainSketch = nullptr;
  EXPECT_NE(0u, app_.flags & APP_FLAG_STATE_CHANGED);
  // One pixel step is 20 / 318 = 0.0628930818, so Xmin moves from -10 to -10.0628930818. The y
  // range was not panned and is stored as before.
  EXPECT_TRUE(SameWords(Stored(0), Num("-10.0628930818")));
  EXPECT_TRUE(SameWords(Stored(2), Num("-10")));
}

TEST_F(PlotWindow, StateCrosshairAndLocks) {
  TestSketch* s = Make();
  s->cursor = {10, 20};
  uint8_t buffer[256];
  // A measuring stream has no buffer and just adds up the size: 144 bytes, then 8 for the two
  // cursor coordinates.
  RecordStream measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
  s->SaveState(&measure);
  EXPECT_EQ(144u + 8u, measure.size);
  RecordStream out = MakeRecordStream(STREAM_WRITE, buffer, sizeof buffer);
  s->SaveState(&out);
  TestSketch* t = Make(Grapher::SKETCH_SPLIT, false);
  // A copy taken before the read, to compare byte for byte with what the read leaves.
  const SketchAxis own = t->xAxis;
  RecordStream in2 = MakeRecordStream(STREAM_READ, buffer, sizeof buffer);
  t->SaveState(&in2);
  EXPECT_EQ(0, std::memcmp(&own, &t->xAxis, sizeof(SketchAxis))) << "a full window's axes do not fit a split one";
  TestSketch* u = Make(0, false);
  RecordStream in = MakeRecordStream(STREAM_READ, buffer, sizeof buffer);
  u->SaveState(&in);
  EXPECT_EQ(0, std::memcmp(&s->xAxis, &u->xAxis, sizeof(SketchAxis)));
  EXPECT_EQ(20, u->cursor.y);
  // A damaged record: a digit nibble of 0xC in the scale, and a cursor far outside.
  buffer[8] = 0xCC;
  // Low byte first these four bytes make 0x7FFFFFFF, the largest 32-bit column. Reading clamps it
  // to 319, the last column of the window.
  buffer[144] = 0xFF, buffer[145] = 0xFF, buffer[146] = 0xFF, buffer[147] = 0x7F;
  // Differs from the pan in the record, so axes taken over from the damaged record would be
  // noticed.
  u->xAxis.pan = 5;
  RecordStream bad = MakeRecordStream(STREAM_READ, buffer, sizeof buffer);
  u->SaveState(&bad);
  EXPECT_EQ(5, u->xAxis.pan) << "the axes stay as they were";
  EXPECT_EQ(319, u->cursor.x);
  delete t;
  delete u;

  // The pattern moves by one bit per step: 0x1C7 at 6, 0x38 at 3 and 0x7 at 0.
  for (int32_t p = 0; p <= 6; ++p) EXPECT_EQ(0x1C7u >> (6 - p), Grapher::CrosshairPattern(p));
  s->flags |= Grapher::SKETCH_CURSOR_ROW_KEPT | Grapher::SKETCH_CURSOR_COLUMN_KEPT;
  s->DrawCrosshair(0x1C7);
  ASSERT_EQ(3u, s->fills.size());
  // With both coordinates kept, the horizontal line runs through and the vertical one comes in two
  // parts that end at row 19 and start again at row 21, so the crossing pixel is filled just once.
  EXPECT_EQ((std::vector<int32_t>{-4999, 20, 9999, 1, 0x1C7}), s->fills[0]);
  EXPECT_EQ((std::vector<int32_t>{10, 20 - 4999, 1, 4999, 0x1C7}), s->fills[1]);
  EXPECT_EQ((std::vector<int32_t>{10, 21, 1, 4999, 0x1C7}), s->fills[2]);
  s->fills.clear();
  s->flags &= ~Grapher::SKETCH_CURSOR_ROW_KEPT;
  s->DrawCrosshair(7);
  ASSERT_EQ(1u, s->fills.size());
  // Without a kept row there is no crossing, so a single vertical line of 9999 pixels does.
  EXPECT_EQ((std::vector<int32_t>{10, -4999, 1, 9999, 7}), s->fills[0]);

  // The lock holds from a ratio of four to one: 80 against 20 is just enough and 79 is not. No
  // movement at all keeps it too.
  EXPECT_TRUE(s->KeepsHorizontalLock({80, 20}));
  EXPECT_FALSE(s->KeepsHorizontalLock({79, 20}));
  EXPECT_TRUE(s->KeepsVerticalLock({0, 0}));
  EXPECT_FALSE(s->KeepsVerticalLock({20, 79}));
}

TEST_F(PlotWindow, ActivationTypingAndLongPress) {
  TestSketch* s = Make();
  // Cleared first, so that finding the hook again shows that the focus change installed it.
  core->plotInputHook = nullptr;
  ASSERT_EQ(1, desktop->SetFocus(s));
  EXPECT_EQ(Grapher::PlotViewInputHook, core->plotInputHook) << "the input hook comes back with the focus";
  ASSERT_FALSE(model->viewEvents.empty());
  EXPECT_EQ(1, model->viewEvents.back());
  // Another window takes the focus, which the model hears as a view event of 0.
  Cwindow* other = NewWindow(desktop, 0, 0, 10, 10);
  desktop->SetFocus(other);
  EXPECT_EQ(0, model->viewEvents.back());
  delete other;
  // Typing on the plot opens the "Go To" entry with the character.
  const int32_t flashes = Doubles().errorFlashes;
  WindowEvent text{};
  text.type = 10;
  s->OnText(&text);
  // An unchanged flash count means that the typed text was accepted.
  EXPECT_EQ(flashes, Doubles().errorFlashes);
  Cdialog* entry = FocusedAs<Cdialog>();
  ASSERT_NE(nullptr, entry);
  EXPECT_TRUE(Grapher::IsGoToForm(entry->page));
  delete entry;
  s->OnLongPress({3, 4});
  EXPECT_EQ(flashes + 1, Doubles().errorFlashes);
  // Key 60 copies the plot state text to the clipboard.
  WindowEvent key{};
  key.type = EVENT_KEY;
  key.words[0] = 60;
  // ModelKeys answers 1 for a key it used and 0 for one it leaves, as with 61 below.
  EXPECT_EQ(1, model->ModelKeys(&key));
  EXPECT_NE(nullptr, core->clipboard);
  // The test frees the copied text itself and clears the pointer, so nothing later finds freed
  // memory there.
  MemFree(core->clipboard);
  core->clipboard = nullptr;
  key.words[0] = 61;
  EXPECT_EQ(0, model->ModelKeys(&key));
}

}  // namespace plotwindow_test
