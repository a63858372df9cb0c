// Captions, curtains and the scroll of a plot window: the margins, the trace point that keeps its
// closing parenthesis inside, the suspend and resume flags, the scroll that moves or recentres,
// and two pictures of the plot view (build/pictures/a2-caption.png and a2-curtain.png).
#include <gtest/gtest.h>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/textwriter.h"
#include "platform/mirel/mirel_host.h"
#include "plotviews_doubles.h"
#include "plotwindow_support.h"
#include "tests/numbers/bcd_test_util.h"
#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/curtain.h"
#include "ui/windows/recordstream.h"

namespace plotcaption_test {

using bcdtest::Num;
using bcdtest::SameWords;
using Grapher::CBaseCaption;
using Grapher::CCaption;
using Grapher::SketchPoint;
using plotwindow_support::TestModel;
using plotwindow_support::TestSketch;

class PlotCaption : public plotwindow_support::PlotWindowBase {
 protected:
  static void SetUpTestSuite() {
    // The strike of size index 3 (14 pixels), the caption text's size.
    font_ = PicturePath("box14-a2.bdf");
    MakeBoxFont(font_, " 14");
  }
  void SetUp() override {
    PlotWindowBase::SetUp();
    SetFontFilePath(FACE_REGULAR, font_.c_str());
    RestartFontEngine();
    InstallFontServices();  // the number texts are measured in the caption font
    core->flashSilenced = 1;
    model = new TestModel;
    model->FillList(2);
  }
  void TearDown() override {
    PlotWindowBase::TearDown();
    SetFontFilePath(FACE_REGULAR, nullptr);
    RestartFontEngine();
  }
  static std::string font_;
  TestModel* model = nullptr;
};
std::string PlotCaption::font_;

TEST_F(PlotCaption, MarginsByPlace) {
  CCaption tool(Placement(52, 219, 200, 21), model), plain(Placement(0, 219, 265, 21), model),
      one(Placement(1, 219, 20, 21), model);
  EXPECT_EQ(3, tool.LeftMargin());
  EXPECT_EQ(2, plain.LeftMargin());
  EXPECT_EQ(2, one.LeftMargin());
  EXPECT_EQ(2, plain.RightMargin());
  // The layout clips to the inner band and gives the caption back its place afterwards.
  Grapher::CaptionLayout(&tool, 3, 2);
  EXPECT_EQ(195, tool.width);
  EXPECT_EQ(20, tool.height);
  EXPECT_EQ(55, tool.x);
  Grapher::CaptionLayoutEnd(&tool);
  EXPECT_EQ(200, tool.width);
  EXPECT_EQ(52, tool.x);
}

// Twelve-digit values in a narrow caption: x is shortened first and ")" stays inside.
TEST_F(PlotCaption, TracePointKeepsTheParenthesisInside) {
  model->traceX = Num("-1.23456789012E-10");
  model->traceY = Num("9.87654321098");
  for (int32_t w : {265, 140, 90}) {
    CCaption caption(Placement(0, 219, w, 21), model);
    caption.Raise();  // a caption that nothing of shows writes no text
    char16_t buffer[100];
    Utf16TextWriter sink;
    sink.Init(buffer, 100);
    Grapher::DrawTracePoint(&caption, &sink, 0, w - 4);
    const std::u16string text(buffer);
    ASSERT_EQ(u" (", text.substr(0, 2)) << w;
    ASSERT_EQ(u')', text.back()) << w << " " << Narrow(text);
    EXPECT_LE(Grapher::CaptionTextWidth(&caption, buffer), w - 4) << Narrow(text);
    const size_t comma = text.find(u',');
    const std::u16string x = text.substr(2, comma - 2), y = text.substr(comma + 1, text.size() - comma - 2);
    if (w == 90) EXPECT_LT(x.size(), std::u16string(u"-1.23456789012E-10").size()) << Narrow(text);
    EXPECT_LE(Grapher::CaptionTextWidth(&caption, y.c_str()), (w - 4) / 2);
  }
}

// The three read-outs as text: "X: " and the curve's label while tracing, "X: " and "Y: " of the
// cursor otherwise, and the label with its definition cut to the caption.
TEST_F(PlotCaption, TraceReadoutsAsText) {
  model->traceX = Num("2.5");
  model->traceY = Num("0.625");
  core->tracedCurve = 0;
  CCaption caption(Placement(0, 219, 265, 21), model);
  caption.Raise();
  auto text = [&]() {
    char16_t buffer[120];
    Utf16TextWriter sink;
    sink.Init(buffer, 120);
    caption.DrawContent(&sink);
    return Narrow(std::u16string(buffer));
  };
  core->traceWord |= Grapher::TRACE_ON;
  EXPECT_EQ(text(), "X: 2.5 F1: 0.625");
  core->traceWord &= ~Grapher::TRACE_ON;
  EXPECT_EQ(text(), "X: 2.5 Y: 0.625");
  caption.flags |= Grapher::CAPTION_DEFINITIONS;
  EXPECT_EQ(text(), "F1: " + Narrow(std::u16string(model->ItemDefinitionText(0))));
  // A narrow caption cuts the definition, never the label.
  CCaption narrow(Placement(0, 219, 50, 21), model);
  narrow.Raise();
  narrow.flags |= Grapher::CAPTION_DEFINITIONS;
  char16_t buffer[120];
  Utf16TextWriter sink;
  sink.Init(buffer, 120);
  Grapher::DrawCutText(&narrow, &sink, u"1234567890123456789", 0, 50);
  EXPECT_LE(Grapher::CaptionTextWidth(&narrow, buffer), 50);
  EXPECT_GT(std::u16string(buffer).size(), 0u);
  EXPECT_LT(std::u16string(buffer).size(), 19u);
}

TEST_F(PlotCaption, SuspendAndResume) {
  using Grapher::CAPTION_SUSPENDED;
  using Grapher::CAPTION_WAS_VISIBLE;
  struct {
    uint32_t before;
    uint32_t afterSuspend;
    bool shownAfterResume;
  } cases[] = {
      {0, CAPTION_SUSPENDED | CAPTION_WAS_VISIBLE | WINDOW_HIDDEN, true},
      {WINDOW_HIDDEN | CAPTION_WAS_VISIBLE, CAPTION_SUSPENDED | WINDOW_HIDDEN, false},
      {CAPTION_SUSPENDED | CAPTION_WAS_VISIBLE | WINDOW_HIDDEN, CAPTION_SUSPENDED | CAPTION_WAS_VISIBLE | WINDOW_HIDDEN,
       true},
  };
  const uint32_t mask = CAPTION_SUSPENDED | CAPTION_WAS_VISIBLE | WINDOW_HIDDEN;
  for (const auto& c : cases) {
    CCaption caption(Placement(0, 219, 265, 21), model);
    caption.flags = (caption.flags & ~mask) | c.before;
    Grapher::SuspendCaption(&caption);
    EXPECT_EQ(c.afterSuspend, caption.flags & mask) << c.before;
    Grapher::ResumeCaption(&caption);
    EXPECT_EQ(0u, caption.flags & CAPTION_SUSPENDED);
    EXPECT_EQ(c.shownAfterResume, (caption.flags & WINDOW_HIDDEN) == 0) << c.before;
  }
}

TEST_F(PlotCaption, CaptionFlagsRoundTripThroughTheStream) {
  model->StartPlot(0);
  CBaseCaption* caption = model->caption;
  caption->flags |= Grapher::CAPTION_DEFINITIONS;
  uint8_t bytes[4];
  RecordStream out = MakeRecordStream(STREAM_WRITE, bytes, 4);
  caption->StreamState(&out);
  EXPECT_EQ(0x2u, uint32_t(bytes[0])) << "bit 1 for the definitions flag, not hidden";
  caption->flags &= ~Grapher::CAPTION_DEFINITIONS;
  caption->Hide();
  RecordStream in = MakeRecordStream(STREAM_READ, bytes, 4);
  caption->StreamState(&in);
  EXPECT_NE(0u, caption->flags & Grapher::CAPTION_DEFINITIONS);
  EXPECT_EQ(0u, caption->flags & WINDOW_HIDDEN) << "not hidden: shown again";
  // Suspended while visible when stored: shown again; suspended while hidden: the view's menu.
  bytes[0] = 0x4 | 0x8 | 0x1;
  in = MakeRecordStream(STREAM_READ, bytes, 4);
  caption->StreamState(&in);
  EXPECT_EQ(0u, caption->flags & (Grapher::CAPTION_SUSPENDED | WINDOW_HIDDEN));
  bytes[0] = 0x4 | 0x1;
  in = MakeRecordStream(STREAM_READ, bytes, 4);
  caption->StreamState(&in);
  EXPECT_NE(0u, caption->flags & WINDOW_HIDDEN);
  EXPECT_EQ(0u, caption->flags & Grapher::CAPTION_SUSPENDED);
}

// A scroll whose strips are recorded.
class TestScroll : public Grapher::CSketch::ABCScroll {
 public:
  using ABCScroll::ABCScroll;
  void MovePixels(int32_t dx, int32_t dy) override { moved.push_back({dx, dy}); }
  void DrawStrips(CPlotCover* cover) override { covers.push_back({cover->x, cover->y}); }
  std::vector<SketchPoint> moved, covers;
};

TEST_F(PlotCaption, ScrollMovesOrRecentres) {
  model->StartPlot(0);
  TestSketch* s = model->Main();
  // A small move: the pixels shift, both pans grow, the window goes back into the setup.
  TestScroll small(s, {10, -4}, {100, 50});
  ASSERT_TRUE(small.Run());
  EXPECT_EQ(1u, small.moved.size());
  EXPECT_EQ(10, s->xAxis.pan);
  EXPECT_EQ(-4, s->yAxis.pan);
  ASSERT_EQ(1u, small.covers.size());
  EXPECT_EQ(10, small.covers[0].x);
  PlotRangePair current;
  s->BothWindows(&current);
  EXPECT_TRUE(SameWords(Stored(0), current.x.min));
  EXPECT_TRUE(SameWords(Stored(3), current.y.max));
  EXPECT_EQ(0x1D001Du, small.decorationFlags);
  // A full move: placed afresh around trace X, which lands on the target column.
  model->traceX = Num("3");
  model->traceY = Num("1");
  TestScroll full(s, {400, 0}, {40, 50});
  ASSERT_TRUE(full.valid);
  ASSERT_TRUE(full.Run());
  EXPECT_TRUE(full.moved.empty());
  EXPECT_EQ(0, s->xAxis.pan);
  EXPECT_EQ(40, ValueToPixel(&s->xAxis, Num("3")));
  // A window the range test refuses: nothing moves.
  SetWindow("1", "1.00000002", "-10", "10");
  s->InitAxes();
  const SketchAxis before = s->xAxis;
  model->traceX = Num("1E6");
  TestScroll refused(s, {-400, 0}, {10, 50});
  EXPECT_FALSE(refused.valid);
  EXPECT_FALSE(refused.Run());
  EXPECT_EQ(0, std::memcmp(&before, &s->xAxis, sizeof before));
  EXPECT_TRUE(refused.covers.empty());
}

// A plot the test draws itself: axes at the zero pixels and y = x² / 10 sampled per column.
class PictureSketch : public TestSketch {
 public:
  using TestSketch::TestSketch;
  void PaintPlot() override {
    Clear(DesktopThemeColour(307));
    const uint16_t axis = DesktopThemeColour(305);
    DrawHLine(0, width - 1, ZeroPixel(&yAxis), axis);
    DrawVLine(ZeroPixel(&xAxis), 0, height - 1, axis);
    for (int32_t c = 0; c < width; ++c) {
      BcdReal x = PixelToValue(&xAxis, c), y;
      BcdMulRound(&x, &x, &y);
      const BcdReal ten = IntToBcdValue(10);
      BcdDivRound(&y, &ten, &y);
      const int32_t row = ValueToPixel(&yAxis, y);
      if (row >= 0 && row < height) SetPixel(c, row, 0x001F);
    }
  }
};

// The box a curtain shows paints: it is made marked for redraw.
TEST_F(PlotCaption, AFormFieldMessageBoxIsMarkedForRedraw) {
  const char16_t* text = u"Go";
  CFFMessageBox* box = CFFMessageBox::Create(nullptr, &text, nullptr, nullptr, 0);
  ASSERT_NE(nullptr, box);
  EXPECT_NE(0u, box->flags & WINDOW_REDRAW);
  delete box;
}

class PictureModel : public TestModel {
 public:
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override {
    return new PictureSketch(placement, this);
  }
};

TEST_F(PlotCaption, Pictures) {
  delete model;
  auto* pictures = new PictureModel;
  pictures->FillList(1);
  desktop->Clear(0x7FFF);
  pictures->StartPlot(0);
  pictures->traceX = Num("2.5");
  pictures->traceY = Num("0.625");
  pictures->caption->MarkForRedraw();
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "a2-caption.png"), "");
  EXPECT_EQ(0x967034c5u, RootHash(desktop)) << std::hex << RootHash(desktop);
  Grapher::ShowStartPlotCurtain(pictures, 0x08, u"No functions checked.", nullptr);
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "a2-curtain.png"), "");
  EXPECT_EQ(0xdfbc661au, RootHash(desktop)) << std::hex << RootHash(desktop);
}

// A curtain whose box the heap cannot give: the pattern still hides the whole plot, and an
// answer reaching it starts nothing and switches to no view.
TEST_F(PlotCaption, ACurtainWithoutItsBoxStillCoversThePlot) {
  delete model;
  auto* pictures = new PictureModel;
  pictures->FillList(1);
  pictures->StartPlot(0);
  ASSERT_NE(nullptr, pictures->mainSketch);
  const size_t windows = pictures->rects.size();
  desktop->PaintTree();
  const std::vector<uint16_t> plot = RootPixels(desktop);
  mirel::host::FailHeapAfter(0);
  Grapher::ShowStartPlotCurtain(pictures, 0, u"No functions checked.", nullptr);
  mirel::host::FailHeapAfter(-1);
  auto* start = dynamic_cast<Grapher::CMsgCurtain_StartPlot*>(pictures->overlay);
  ASSERT_NE(nullptr, start);
  EXPECT_EQ(nullptr, start->messageBox);
  desktop->PaintTree();
  const std::vector<uint16_t> covered = RootPixels(desktop);
  pictures->mainSketch->Hide();
  desktop->PaintTree();
  const std::vector<uint16_t> nothingUnder = RootPixels(desktop);
  pictures->mainSketch->flags &= ~WINDOW_HIDDEN;
  // Rows 0-219: the curtain's outer window; the caption row's first 265 pixels: the inner one.
  const auto rows = [](const std::vector<uint16_t>& f, int32_t from, int32_t to, int32_t w) {
    std::vector<uint16_t> out;
    for (int32_t y = from; y < to; ++y) out.insert(out.end(), f.begin() + y * 320, f.begin() + y * 320 + w);
    return out;
  };
  EXPECT_EQ(rows(nothingUnder, 0, 220, 320), rows(covered, 0, 220, 320)) << "nothing of the plot shows";
  EXPECT_EQ(rows(nothingUnder, 219, 240, 265), rows(covered, 219, 240, 265));
  EXPECT_NE(rows(plot, 0, 220, 320), rows(covered, 0, 220, 320));
  start->OnConfirm(MESSAGE_OK, 0);
  EXPECT_EQ(start, pictures->overlay) << "still there";
  EXPECT_EQ(windows, pictures->rects.size()) << "no plot started";

  mirel::host::FailHeapAfter(0);
  pictures->EndOverlay(0, 0);
  pictures->overlay = new Grapher::CMsgCurtain_PlotSetup(gDesktop, 1142);
  mirel::host::FailHeapAfter(-1);
  auto* setup = static_cast<Grapher::CMsgCurtain*>(pictures->overlay);
  EXPECT_EQ(nullptr, setup->messageBox);
  setup->OnConfirm(MESSAGE_OK, 0);
  EXPECT_TRUE(Doubles().viewSwitches.empty()) << "no view switch";
  EXPECT_EQ(setup, pictures->overlay);
}

}  // namespace plotcaption_test
