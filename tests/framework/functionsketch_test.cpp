// The function sketch over the Function app's state on the test desktop: curves against a decimal
// oracle of the axis mapping, the evaluation counts of the samplers, the break key, the pan against
// a fresh render, the cursor and the box leaving no trace, tracing, the tangent, and pictures.
#include "function_plot_fixture.h"

namespace {

using functionplot::FunctionModel;
using functionplot::FunctionSketchTest;
using functionplot::Text;
using Grapher::CFunctionSketch;
using namespace functionplot;

const std::vector<std::u16string> kThree = {u"F1:=\"X^2\"", u"F2:=\"SIN(X)\"", u"F3:=\"1/X\""};

}  // namespace

TEST_F(FunctionSketchTest, CurvesLieOnTheOracleRows) {
  Define(kThree);
  SetFlags(0x100);  // axes, grid and labels off; method 0
  CFunctionSketch* s = Start(0b111);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(model_->list.count, 3);
  const uint16_t colours[3] = {Grapher::ItemColour15(model_->list.Colour(0)), Grapher::ItemColour15(model_->list.Colour(1)),
                               Grapher::ItemColour15(model_->list.Colour(2))};
  EXPECT_EQ(colours[0], 0x001F);
  EXPECT_EQ(colours[1], 0x7C00);
  EXPECT_EQ(colours[2], 0x0200);
  Render(s);
  EXPECT_FALSE(s->HasFlag(Grapher::SKETCH_DRAWING_BROKEN));
  const auto rows = OracleRows(s, {"square", "sine", "inverse"});
  ASSERT_EQ(rows.size(), 3u);
  const int32_t w = s->width, h = s->height;
  // Each oracle point carries its curve's colour unless a curve drawn later (a lower F) covers it.
  for (int32_t k = 0; k < 3; ++k) {
    int32_t checked = 0;
    for (int32_t c = 0; c < w; ++c) {
      const int32_t r = rows[size_t(k)][size_t(c)];
      if (r == INT32_MIN || r < 0 || r >= h) continue;
      const uint16_t p = s->GetPixel(c, r);
      bool covered = false;
      for (int32_t j = 0; j < k; ++j) covered = covered || p == colours[j];
      EXPECT_TRUE(p == colours[k] || covered) << "F" << k + 1 << " column " << c << " row " << r << " has " << p;
      ++checked;
    }
    EXPECT_GT(checked, 20) << k;
  }
  // Every pixel of a curve's colour lies between the oracle rows of its column and a neighbour.
  auto clampRow = [&](int32_t r) { return r == INT32_MIN ? INT32_MIN : std::max(-1, std::min(h, r)); };
  for (int32_t k = 0; k < 3; ++k) {
    for (int32_t x = 0; x < w; ++x)
      for (int32_t y = 0; y < h; ++y) {
        if (s->GetPixel(x, y) != colours[k]) continue;
        bool near = false;
        const int32_t here = clampRow(rows[size_t(k)][size_t(x)]);
        for (int32_t n : {x - 1, x + 1}) {
          if (n < 0 || n >= w || here == INT32_MIN) continue;
          int32_t there = clampRow(rows[size_t(k)][size_t(n)]);
          // Beside an undefined column the curve may leave the window on either side.
          if (there == INT32_MIN) there = y < here ? -1 : h;
          near = near || (y >= std::min(here, there) - 1 && y <= std::max(here, there) + 1);
        }
        if (here != INT32_MIN) near = near || std::abs(y - here) <= 1;
        EXPECT_TRUE(near) << "F" << k + 1 << " pixel " << x << "," << y;
      }
  }
  // No vertical line joins the branches of 1/X: the column of x = 0, between the ends of the two
  // branches (rows 9 and 209, y = ±10 one column either side), carries none of F3's colour.
  const int32_t zero = ZeroPixel(&s->xAxis);
  EXPECT_EQ(zero, 160);
  for (int32_t y = 12; y < h - 12; ++y) EXPECT_NE(s->GetPixel(zero, y), colours[2]) << zero << "," << y;
  const std::string path = DumpPng(desktop, "a4-curves.png");
  EXPECT_EQ(path, "");
}

TEST_F(FunctionSketchTest, ACurveAboveTheWindowDrawsNothingAndSkipsTheFinestSamples) {
  Define({u"F4:=\"X+100\""});
  SetFlags(0x100);
  CFunctionSketch* s = Start(0b1000);
  ASSERT_EQ(model_->list.count, 1);
  const uint64_t before = Grapher::DefinitionValue::total;
  Render(s);
  const uint16_t colour = Grapher::ItemColour15(model_->list.Colour(0));
  for (uint16_t p : Pixels(s)) ASSERT_NE(p, colour);
  // 320 samples (positions 0 … 319): the two ends and the 159 even positions between them; none of
  // the 159 odd ones between neighbours above the window, and nothing is subdivided.
  EXPECT_EQ(Grapher::DefinitionValue::total - before, 161u);
}

TEST_F(FunctionSketchTest, ColumnMethodsEvaluateOncePerColumnOnTheOracleRows) {
  Define(kThree);
  for (uint32_t method : {1u, 2u}) {
    SetFlags(0x100 | method << 6);
    CFunctionSketch* s = Start(0b10);  // SIN(X)
    const uint64_t before = Grapher::DefinitionValue::total;
    Render(s);
    EXPECT_EQ(Grapher::DefinitionValue::total - before, 320u) << method;
    const auto rows = OracleRows(s, {"sine"});
    const uint16_t colour = Grapher::ItemColour15(model_->list.Colour(0));
    int32_t between = 0;
    for (int32_t c = 0; c < s->width; ++c) {
      EXPECT_EQ(s->GetPixel(c, rows[0][size_t(c)]), colour) << method << " column " << c;
      for (int32_t y = 0; y < s->height; ++y) between += s->GetPixel(c, y) == colour && y != rows[0][size_t(c)];
    }
    // Dots only, or joined by segments where neighbouring rows differ by more than one.
    if (method == 2)
      EXPECT_EQ(between, 0);
    else
      EXPECT_GT(between, 0);
    model_.reset();
  }
}

TEST_F(FunctionSketchTest, BreakKeyLeavesWhatIsDrawnAndFlagsTheWindow) {
  Define(kThree);
  SetFlags(0x100);
  CFunctionSketch* s = Start(0b111);
  // The break key goes down at the 40th break check and is held a while: the first curve drawn (F3)
  // is cut short, F2 and F1 are skipped, and the end of the drawing waits for the release.
  static int32_t checks;
  checks = 0;
  Grapher::SetBreakKeyProbe([](int32_t) {
    ++checks;
    return checks > 40 && checks < 60 ? 1 : 0;
  });
  Render(s);
  Grapher::SetBreakKeyProbe(Probe);
  EXPECT_TRUE(s->HasFlag(Grapher::SKETCH_DRAWING_BROKEN));
  const uint16_t f1 = Grapher::ItemColour15(model_->list.Colour(0)), f3 = Grapher::ItemColour15(model_->list.Colour(2));
  int32_t f1Pixels = 0, f3Pixels = 0;
  for (uint16_t p : Pixels(s)) f1Pixels += p == f1, f3Pixels += p == f3;
  EXPECT_EQ(f1Pixels, 0);
  EXPECT_GT(f3Pixels, 0);
  // The model's key 6 draws the picture anew with the key up: the whole picture, the flag cleared.
  gKeyDown = false;
  WindowEvent plotKey;
  plotKey.type = EVENT_KEY;
  plotKey.words[0] = 6;
  EXPECT_EQ(model_->ModelKeys(&plotKey), 1);
  EXPECT_TRUE(s->HasFlag(WINDOW_REDRAW));
  s->PaintPlot();
  EXPECT_FALSE(s->HasFlag(Grapher::SKETCH_DRAWING_BROKEN));
  f1Pixels = 0;
  for (uint16_t p : Pixels(s)) f1Pixels += p == f1;
  EXPECT_GT(f1Pixels, 100);
  // A key held from before the plot does not stop it.
  gKeyDown = true;
  Render(s);
  EXPECT_FALSE(s->HasFlag(Grapher::SKETCH_DRAWING_BROKEN));
  gKeyDown = false;
}

TEST_F(FunctionSketchTest, CursorBoxAndTangentLeaveNoTrace) {
  Define(kThree);
  SetFlags(0x10D);
  CFunctionSketch* s = Start(0b111);
  Render(s);
  const std::vector<uint16_t> clean = Pixels(s);
  s->ShowCursor();
  s->PlaceCursor({100, 50}, Grapher::CURSOR_SHAPE_INSIDE);
  EXPECT_NE(Pixels(s), clean);
  const uint32_t writes = s->cursorWrites;
  s->PlaceCursor({100, 50}, Grapher::CURSOR_SHAPE_INSIDE);
  EXPECT_EQ(s->cursorWrites, writes) << "an unchanged cursor draws nothing";
  s->PlaceCursor({3, 2}, 0);
  s->HideCursor();
  EXPECT_EQ(Pixels(s), clean);
  Grapher::ZoomBox box;
  box.phase = 1;
  box.x1 = 200, box.y1 = 150, box.x2 = 30, box.y2 = 20;
  s->ShowBox(1, &box);
  EXPECT_NE(Pixels(s), clean);
  s->MoveBox({30, 20, 171, 131}, {40, 10, 100, 100});
  s->MoveBox({40, 10, 100, 100}, {0, 0, 320, 1});
  s->MoveBox({0, 0, 320, 1}, {30, 20, 171, 131});
  s->ShowBox(0, &box);
  EXPECT_EQ(Pixels(s), clean);
  core->lastTracedX = bcdtest::Num("1");
  core->tracedCurve = 0;
  s->ComputeTangent();
  ASSERT_TRUE(s->tangent.valid);
  s->DrawTangent();
  EXPECT_NE(Pixels(s), clean);
  s->DrawTangent();
  EXPECT_EQ(Pixels(s), clean);
}

TEST_F(FunctionSketchTest, APanDrawsOnlyTheUncoveredStripsAndEqualsAFreshRender) {
  Define(kThree);
  SetFlags(0x10D);
  // A vertical move draws its rows; a horizontal one its columns and the old column beside them,
  // and the column at the far edge.
  struct Move {
    int32_t dx, dy, strips;
    std::vector<WindowGeometry> rects;
  };
  const Move moves[] = {{1, 0, 2, {{0, 0, 2, 219}, {319, 0, 1, 219}}},
                        {7, 0, 2, {{0, 0, 8, 219}, {319, 0, 1, 219}}},
                        {32, 0, 2, {{0, 0, 33, 219}, {319, 0, 1, 219}}},
                        {0, 1, 1, {{0, 0, 320, 1}}},
                        {0, -7, 1, {{0, 212, 320, 7}}},
                        {-32, 0, 2, {{287, 0, 33, 219}, {0, 0, 1, 219}}},
                        {7, 7, 3, {{0, 0, 320, 7}, {0, 7, 8, 212}, {319, 7, 1, 212}}},
                        {-1, -32, 3, {{0, 187, 320, 32}, {318, 0, 2, 187}, {0, 0, 1, 187}}}};
  for (const Move& m : moves) {
    CFunctionSketch* s = Start(0b111);
    Render(s);
    const int32_t before = s->curveDrawings;
    ASSERT_TRUE(s->ScrollBy({m.dx, m.dy}, s->cursor));
    EXPECT_EQ(s->strips, m.strips) << m.dx << "," << m.dy;
    EXPECT_EQ(s->curveDrawings - before, m.strips) << m.dx << "," << m.dy;
    ASSERT_EQ(s->stripRects.size(), m.rects.size());
    for (size_t i = 0; i < m.rects.size(); ++i) {
      EXPECT_EQ(s->stripRects[i].x, m.rects[i].x) << m.dx << "," << m.dy << " " << i;
      EXPECT_EQ(s->stripRects[i].y, m.rects[i].y) << m.dx << "," << m.dy << " " << i;
      EXPECT_EQ(s->stripRects[i].width, m.rects[i].width) << m.dx << "," << m.dy << " " << i;
      EXPECT_EQ(s->stripRects[i].height, m.rects[i].height) << m.dx << "," << m.dy << " " << i;
    }
    const std::vector<uint16_t> panned = Pixels(s);
    // A fresh render of the moved window.
    Render(s);
    const std::vector<uint16_t> fresh = Pixels(s);
    int32_t differ = 0;
    for (size_t i = 0; i < fresh.size(); ++i)
      if (fresh[i] != panned[i]) {
        ++differ;
        ADD_FAILURE() << "pixel " << i % 320 << "," << i / 320 << " panned " << panned[i] << " fresh " << fresh[i];
      }
    EXPECT_EQ(differ, 0) << m.dx << "," << m.dy;
    if (m.dx == 7 && m.dy == 0) {
      EXPECT_EQ(DumpPng(desktop, "a4-pan.png"), "");
    }
    model_.reset();
  }
  // A move of the window's width or more renders everything afresh.
  CFunctionSketch* s = Start(0b111);
  Render(s);
  model_->traceX = bcdtest::Num("0");
  model_->traceY = bcdtest::Num("0");
  ASSERT_TRUE(s->ScrollBy({320, 0}, s->cursor));
  EXPECT_EQ(s->strips, 0);
  EXPECT_EQ(s->xAxis.pan, 0);
}

TEST_F(FunctionSketchTest, TracingMovesByColumns) {
  Define(kThree);
  SetFlags(0x10D);
  CFunctionSketch* s = Start(0b111);
  Render(s);
  core->tracedCurve = 0;
  core->traceWord |= Grapher::TRACE_ON;
  core->lastTracedX = bcdtest::Num("20");  // right of Xmax
  s->StartTrace(0);
  EXPECT_EQ(s->traceColumn, 160);
  BcdReal x = PixelToValue(&s->xAxis, 160);
  BcdRound12(0, &x, 0);
  EXPECT_TRUE(bcdtest::SameWords(core->lastTracedX, x)) << core->lastTracedX;
  EXPECT_EQ(s->cursor.x, 160);
  s->MoveTrace(5);
  EXPECT_EQ(s->traceColumn, 165);
  x = PixelToValue(&s->xAxis, 165);
  BcdRound12(0, &x, 0);
  EXPECT_TRUE(bcdtest::SameWords(core->lastTracedX, x));
  // The cursor sits on F1's row there.
  BcdReal square;
  BcdMulRound(&x, &x, &square);
  EXPECT_EQ(s->cursor.y, ValueToPixel(&s->yAxis, square));
  // UpdateTrace replaces a last traced x outside the range by the trace column's.
  core->lastTracedX = bcdtest::Num("-99");
  s->UpdateTrace();
  EXPECT_TRUE(bcdtest::SameWords(core->lastTracedX, x));
  // The horizontal pan lock holds while |dx| ≥ 8 |dy| − 160.
  EXPECT_TRUE(s->KeepsHorizontalLock({0, 20}));
  EXPECT_FALSE(s->KeepsHorizontalLock({0, 21}));
  EXPECT_TRUE(s->KeepsHorizontalLock({80, 30}));
}

TEST_F(FunctionSketchTest, WithoutFunctionsTheCursorIsClampedAndTracingIsOff) {
  SetFlags(0x10D);
  CFunctionSketch* s = Start(0);
  core->tracedCurve = 3;
  core->traceWord |= Grapher::TRACE_ON;
  s->UpdateTrace();
  EXPECT_FALSE(core->traceWord & Grapher::TRACE_ON);
  Grapher::SketchPoint p{-5, 400};
  s->ClampPoint(&p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, s->height - 1);
}

TEST_F(FunctionSketchTest, TangentEnds) {
  Define({u"F1:=\"X^2\"", u"F2:=\"X^3\"", u"F3:=\"X+100\""});
  SetFlags(0x10D);
  CFunctionSketch* s = Start(0b111);
  Render(s);
  core->tracedCurve = 0;
  core->lastTracedX = bcdtest::Num("0");
  s->ComputeTangent();
  ASSERT_TRUE(s->tangent.valid);
  // Slope 0: the whole width plus one step each side, on the row of y = 0.
  EXPECT_EQ(s->tangent.x1, -1 * 128 + 64);
  EXPECT_EQ(s->tangent.x2, 320 * 128 + 64);
  EXPECT_EQ(s->tangent.y1, s->tangent.y2);
  EXPECT_FALSE(s->tangent.steep);
  // X³ near 1: slope 3, cut at Ymax + dy and Ymin − dy.
  core->tracedCurve = 1;
  core->lastTracedX = bcdtest::Num("1");
  s->ComputeTangent();
  ASSERT_TRUE(s->tangent.valid);
  EXPECT_TRUE(s->tangent.steep);
  EXPECT_EQ(s->tangent.y1, 219 * 128 + 64);  // Ymin − dy: the row below the window
  EXPECT_EQ(s->tangent.y2, -1 * 128 + 64);
  // X + 100 at 0: the whole line lies above the window.
  core->tracedCurve = 2;
  core->lastTracedX = bcdtest::Num("0");
  s->ComputeTangent();
  EXPECT_FALSE(s->tangent.valid);
  // The exclusive-or colours per channel.
  const uint32_t pair = CFunctionSketch::TangentColours(0x7C00, 0x7FFF);
  const auto channel = [](uint32_t c, uint32_t b, uint32_t wc, uint32_t wb) { return ((wc * c + wb * b + 16) / 32) ^ b; };
  const uint32_t inner = channel(31, 31, 27, 5) << 10 | channel(0, 31, 27, 5) << 5 | channel(0, 31, 27, 5);
  const uint32_t outer = channel(31, 31, 5, 27) << 10 | channel(0, 31, 5, 27) << 5 | channel(0, 31, 5, 27);
  EXPECT_EQ(pair & 0xFFFF, inner);
  EXPECT_EQ(pair >> 16, outer);
}

// The pictures on the test desktop (320 × 240, the plot over the top 219 rows), labels off.
TEST_F(FunctionSketchTest, Pictures) {
  Define(kThree);
  SetFlags(0x10D);
  struct Picture {
    const char* name;
    uint32_t golden;
  };
  PlotRangePair window;
  CAppInstance::GetPlotRange(app_, &window.x.min, &window.x.max, &window.y.min, &window.y.max);
  CFunctionSketch* s = Start(0b111);
  Render(s);
  EXPECT_EQ(DumpPng(desktop, "a4-function.png"), "");
  const uint32_t function = RootHash(desktop);
  ASSERT_TRUE(s->ScrollBy({7, 0}, s->cursor));
  EXPECT_EQ(DumpPng(desktop, "a4-pan.png"), "");
  const uint32_t pan = RootHash(desktop);
  Render(s);
  EXPECT_EQ(RootHash(desktop), pan) << "a fresh picture of the moved window";
  model_.reset();
  StorePlotRange(app_, window);  // the pan was written back: the default window again
  s = Start(0b111);
  Render(s);
  EXPECT_EQ(RootHash(desktop), function);
  core->tracedCurve = 0;
  core->lastTracedX = bcdtest::Num("1");
  s->ComputeTangent();
  ASSERT_TRUE(s->tangent.valid);
  s->DrawTangent();
  EXPECT_EQ(DumpPng(desktop, "a4-tangent.png"), "");
  const uint32_t tangent = RootHash(desktop);
  // Golden frames, updated only on purpose (after looking at the pictures).
  EXPECT_EQ(function, 0x3e69d810u);
  EXPECT_EQ(pan, 0x091a2a31u);
  EXPECT_EQ(tangent, 0x9e18a22eu);
}

TEST_F(FunctionSketchTest, WithLabelsAPanLaysThemAgain) {
  Define(kThree);
  SetFlags(0x10F);  // labels on
  CFunctionSketch* s = Start(0b111);
  Render(s);
  const std::vector<uint16_t> before = Pixels(s);
  ASSERT_TRUE(s->ScrollBy({7, 5}, s->cursor));
  const std::vector<uint16_t> panned = Pixels(s);
  EXPECT_NE(panned, before);
  EXPECT_EQ(DumpPng(desktop, "a4-pan-labels.png"), "");
  Render(s);
  int32_t differ = 0;
  const std::vector<uint16_t> fresh = Pixels(s);
  for (size_t i = 0; i < fresh.size(); ++i) differ += fresh[i] != panned[i];
  EXPECT_EQ(differ, 0) << "the labels are taken off before the move and laid again after it";
}

TEST_F(FunctionSketchTest, SoftKeysAndZoomKeysReachTheirTargets) {
  Define(kThree);
  SetFlags(0x10D);
  Cmenu* bar = new Cmenu(desktop);
  core->menuBar = bar;
  CFunctionSketch* s = Start(0b111, Grapher::START_LAYOUT_TWO_PLOTS);
  ASSERT_NE(model_->secondSketch, nullptr);
  const SoftKeySet* set = Grapher::PlotViewMenu();
  const char16_t* labels[6] = {u"Zoom", u"Trace", u"Go To", u"Fcn", u"Defn", u"Menu"};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(std::u16string(SoftKey::Label(set->keys[i])), labels[i]) << i;
  SoftKey::Run(set->keys[0], 0);
  SoftKey::Run(set->keys[3], 3);
  SoftKey::Run(Grapher::PlotSplitMenu()->keys[4], 4);
  EXPECT_EQ(model_->opened, (std::vector<int32_t>{1, 2, 10}));
  SoftKey::Run(set->keys[2], 2);
  EXPECT_EQ(model_->views, (std::vector<int32_t>{14}));
  // "Trace" follows bit 0 of the trace word and toggles it.
  core->traceWord &= ~Grapher::TRACE_ON;
  SoftKey::Run(set->keys[1], 1);
  EXPECT_TRUE(core->traceWord & Grapher::TRACE_ON);
  EXPECT_EQ(std::u16string(SoftKey::Label(set->keys[1])), u"Trace\u2022");
  SoftKey::Run(set->keys[1], 1);
  EXPECT_FALSE(core->traceWord & Grapher::TRACE_ON);
  // "Defn" and "Menu" leave only "Menu", which brings the keys back.
  model_->viewMenu = set;
  SoftKey::Run(set->keys[4], 4);
  EXPECT_EQ(bar->KeySet().keys[5], Grapher::PlotMenuOnly()->keys[5]);
  SoftKey::Run(bar->KeySet().keys[5], 5);
  EXPECT_EQ(bar->KeySet().keys[0], set->keys[0]);
  SoftKey::Run(set->keys[5], 5);
  EXPECT_EQ(bar->KeySet().keys[0], Grapher::PlotMenuOnly()->keys[0]);
  // "←Plot" copies the second window's range into the main one.
  PlotRangePair second;
  second.x = {bcdtest::Num("-3"), bcdtest::Num("3")};
  second.y = {bcdtest::Num("-2"), bcdtest::Num("2")};
  model_->secondSketch->InitAxes(second);
  SoftKey::Run(Grapher::PlotSplitMenu()->keys[2], 2);
  PlotRangePair main;
  s->BothWindows(&main);
  EXPECT_TRUE(bcdtest::SameWords(main.x.min, second.x.min) && bcdtest::SameWords(main.y.max, second.y.max));
  // The direct zoom keys.
  static std::vector<uint32_t> modes;
  modes.clear();
  Grapher::InstallPlotZoomBy([](Grapher::CPlotModel*, Grapher::CSketch*, uint32_t mode) {
    modes.push_back(mode);
    return 2;
  });
  for (int32_t code : {Grapher::KEY_MINUS, Grapher::KEY_PLUS, Grapher::KEY_SHIFTED_5, 7}) {
    Grapher::PlotKeyRecord key;
    key.code = code;
    EXPECT_EQ(Grapher::PlotDirectZoomKeys(s, &key), code == 7 ? 0 : 2) << code;
  }
  EXPECT_EQ(modes, (std::vector<uint32_t>{0x13, 0x0B, 0x04}));
  Grapher::InstallPlotZoomBy(nullptr);
  // "Go To": a defined x moves the main window's cursor there; cancelled, the callback gets undefined.
  static std::vector<int8_t> kinds;
  kinds.clear();
  const auto callback = [](Grapher::CPlotModel*, const BcdReal& x) { kinds.push_back(x.kind); };
  Grapher::CompleteGoTo(model_.get(), true, bcdtest::Num("1"), callback);
  EXPECT_EQ(s->cursor.x, ValueToPixel(&s->xAxis, bcdtest::Num("1")));
  Grapher::CompleteGoTo(model_.get(), false, bcdtest::Num("2"), callback);
  EXPECT_EQ(kinds, (std::vector<int8_t>{BCD_KIND_POSITIVE, BCD_KIND_UNDEFINED}));
  model_.reset();
  core->menuBar = nullptr;
  delete bar;
}

TEST_F(FunctionSketchTest, ASecondaryWithThePrimarysRangesWaitsUnderTheHatch) {
  Define(kThree);
  SetFlags(0x10D);
  CFunctionSketch* primary = Start(0b111, Grapher::START_LAYOUT_TWO_PLOTS);
  auto* second = static_cast<CFunctionSketch*>(model_->secondSketch);
  primary->MarkForRedraw();
  Render(second);
  EXPECT_TRUE(second->HasFlag(Grapher::SKETCH_WAITING_FOR_PRIMARY));
  EXPECT_EQ(second->curveDrawings, 0);
  const std::vector<uint16_t> hatch = Pixels(second);
  EXPECT_NE(hatch[0], hatch[3]) << "the diagonal hatch";
  Render(primary);
  EXPECT_FALSE(second->HasFlag(Grapher::SKETCH_WAITING_FOR_PRIMARY));
  for (int32_t y = 0; y < second->height; y += 7)
    for (int32_t x = 0; x < second->width; x += 5) ASSERT_EQ(second->GetPixel(x, y), primary->GetPixel(x, y)) << x << "," << y;
  // Other ranges: the secondary renders itself and hatches the primary while that waits.
  PlotRangePair other;
  other.x = {bcdtest::Num("-3"), bcdtest::Num("3")};
  other.y = {bcdtest::Num("-2"), bcdtest::Num("2")};
  second->InitAxes(other);
  primary->MarkForRedraw();
  Render(second);
  EXPECT_FALSE(second->HasFlag(Grapher::SKETCH_WAITING_FOR_PRIMARY));
  EXPECT_EQ(second->curveDrawings, 1);
  bool hatched = true;
  for (int32_t x = 0; x < 12; ++x) hatched = hatched && (primary->GetPixel(x, 0) == primary->GetPixel((x + 6) % 160, 0));
  EXPECT_TRUE(hatched);
}

TEST_F(FunctionSketchTest, CurveEvaluatorsAgainstDecimalArithmetic) {
  Define({u"F1:=\"X^2\"", u"F2:=\"SIN(X)\""});
  Start(0b11);
  CalcValue* square = model_->list.definitions[0];
  CalcValue* sine = model_->list.definitions[1];
  Grapher::ParametricEvaluator parametric(square, sine, u"X");
  Grapher::PolarEvaluator radians(square, u"X", ANGLE_RADIANS);
  Grapher::PolarEvaluator degrees(square, u"X", ANGLE_DEGREES);
  const auto term = [](void*, const BcdReal& t, BcdReal* out) {
    BcdReal sq;
    BcdMulRound(&t, &t, &sq);
    const BcdReal one = IntToBcdValue(1);
    BcdAddRound(&sq, &one, out);
  };
  Grapher::StairstepsEvaluator stairs(term, nullptr);
  Grapher::CobwebEvaluator cobweb(term, nullptr);
  const std::string file = testsupport::TempCaseFile("curvepoints");
  {
    std::ofstream out(file);
    for (const char* t : {"0.5", "-1.25", "3", "30", "123.456"}) {
      const BcdReal tv = bcdtest::Num(t);
      const std::pair<const char*, Grapher::CurveEvaluator*> kinds[] = {
          {"parametric", &parametric}, {"polar-rad", &radians}, {"polar-deg", &degrees}, {"stairs", &stairs}, {"cobweb", &cobweb}};
      for (auto [name, e] : kinds) {
        BcdReal x{}, y{};
        e->Evaluate(tv, &x, &y);
        out << name << " " << t << " " << Text(x) << " " << Text(y) << "\n";
      }
    }
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/framework/oracles/curve_points.py", file);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "ok 25\n");
}

TEST_F(FunctionSketchTest, TheActiveToolRedrawsItsMarksAfterARepaintAndAroundAScroll) {
  Define(kThree);
  SetFlags(0x10D);
  CFunctionSketch* s = Start(0b111);
  static std::vector<std::string> calls;
  calls.clear();
  static Grapher::PlotModeHandler tool;
  tool.repainted = [](Grapher::CSketch*) { calls.push_back("repainted"); };
  tool.beforeScroll = [](Grapher::CSketch*, Grapher::SketchPoint d, bool) { calls.push_back("before " + std::to_string(d.x)); };
  tool.afterScroll = [](Grapher::CSketch*, Grapher::SketchPoint d, bool) { calls.push_back("after " + std::to_string(d.x)); };
  model_->modeHandler = &tool;
  Render(s);
  ASSERT_TRUE(s->ScrollBy({3, 0}, s->cursor));
  EXPECT_EQ(calls, (std::vector<std::string>{"repainted", "before 3", "after 3"}));
  model_->modeHandler = nullptr;
}
