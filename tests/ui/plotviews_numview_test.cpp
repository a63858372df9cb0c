// Painting numeric views through the doubles of the view class and its painter: what a full and a
// partial repaint change on the screen, the paired and value-list rules, the text mode and the order
// of the operations.
#include <algorithm>
#include <memory>

#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/eventloop/windowevent.h"
#include "core/memory.h"
#include "core/textwriter.h"
#include "plotviews_doubles.h"
#include "ui/plotviews/numview.h"
#include "ui/fonts/fontengine.h"
#include "window_fixture.h"

namespace {

class NumViewPaint : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
  }
  std::unique_ptr<FakeNumView> MakeView(int32_t fixed, int32_t data, int32_t visible, uint32_t flags,
                                        NumDataSource* source = nullptr) {
    Cbitmap* parent = desktop;
    BitmapTemplate placement{&parent, 0, 0, 320, 219};
    auto view = std::make_unique<FakeNumView>(placement, fixed, data, flags, source);
    view->paintState.visibleDataColumns = visible;
    view->Raise();
    return view;
  }
  static NumRepaintRange Everything() { return NumRepaintRange{}; }
  static bool Logged(const FakeNumView& v, const std::string& entry) {
    return std::find(v.log.begin(), v.log.end(), entry) != v.log.end();
  }
};

TEST_F(NumViewPaint, FullRepaintShowsTitleHeaderCellsFailedCellAndEcho) {
  auto view = MakeView(2, 4, 3, 0);
  view->failedRow = 2;
  view->failedColumn = 1;
  view->selectedRow = 1;
  view->selectedColumn = 2;
  PaintCells(view.get(), nullptr, Everything());
  EXPECT_EQ("", DumpPng(desktop, "u14-numview.png"));

  const auto& texts = view->painter.texts;
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"\u21AF"), texts.end());
  EXPECT_EQ(u"X=1", texts.back());  // the selected row's first value in the echo line
  // Data columns 0 to 2 have headers, the fourth is not visible.
  EXPECT_TRUE(Logged(*view, "data header 2"));
  EXPECT_FALSE(Logged(*view, "data header 3"));
  // The title strip is drawn over the top 20 rows: its pixels are not the view's background.
  EXPECT_NE(view->GetPixel(160, 2), DesktopThemeColour(307));
  EXPECT_NE(view->GetPixel(160, 2), COLOUR_NONE);
}

TEST_F(NumViewPaint, PartialRangeChangesOnlyItsCells) {
  auto view = MakeView(1, 3, 3, 0);
  PaintCells(view.get(), nullptr, Everything());
  std::vector<uint16_t> before = RootPixels(desktop);
  view->log.clear();
  view->offset = 5;  // every computed value changes
  NumRepaintRange range{3, 6, 1, 2};
  PaintCells(view.get(), nullptr, range);
  std::vector<uint16_t> after = RootPixels(desktop);

  NumLayout layout = NumViewLayout(view.get());
  NumColumnWidths widths = view->ColumnWidths();
  int32_t left = widths.fixed, right = widths.fixed + widths.data;
  int32_t top = layout.bodyTop + 3 * layout.rowHeight, bottom = top + 3 * layout.rowHeight;
  int32_t changed = 0;
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x) {
      if (before[size_t(y) * 320 + x] == after[size_t(y) * 320 + x]) continue;
      ++changed;
      ASSERT_TRUE(x >= left && x < right && y >= top && y < bottom) << x << "," << y;
    }
  EXPECT_GT(changed, 0);
  for (const std::string& e : view->log) {
    EXPECT_EQ(e.find("header"), std::string::npos) << e;
    EXPECT_NE(e, "title");
  }
  EXPECT_FALSE(view->painter.texts.empty());
  EXPECT_EQ(3u, std::count(view->log.begin(), view->log.end(), std::string("data text 0")));
}

TEST_F(NumViewPaint, PairedModeStartsOnAnEvenColumnWithOneHeaderPerPair) {
  auto view = MakeView(1, 8, 1, NUMVIEW_PAIRED);
  view->paintState.firstDataColumn = 3;
  PaintCells(view.get(), nullptr, Everything());
  EXPECT_EQ(2u, view->paintState.firstDataColumn);
  EXPECT_EQ(2, view->paintState.visibleDataColumns);
  EXPECT_TRUE(Logged(*view, "data header 2"));
  EXPECT_FALSE(Logged(*view, "data header 3"));
  EXPECT_TRUE(Logged(*view, "cell 3"));
  EXPECT_TRUE(Logged(*view, "cell 4"));
  // The header of the pair is as wide as two data columns: its background reaches past the first.
  NumColumnWidths widths = view->ColumnWidths();
  NumLayout layout = NumViewLayout(view.get());
  EXPECT_EQ(DesktopThemeColour(308), view->GetPixel(widths.fixed + widths.data + 4, layout.bodyTop - 4));
}

TEST_F(NumViewPaint, RowsPastAValueListAndColumnsPastTheDataAreBlank) {
  NumDataSource source{NUM_SOURCE_VALUE_LIST};
  auto view = MakeView(1, 1, 2, 0, &source);
  PackedReal values[2] = {{0}, {0}};  // two rows of 0
  ASSERT_EQ(1, NumValueListAssign(&view->paintState.values, values, 2));
  PaintCells(view.get(), nullptr, Everything());
  // Only rows 0 and 1 of column 0 are computed; column 1 is past the data and gets an empty header.
  EXPECT_EQ(2u, std::count(view->log.begin(), view->log.end(), std::string("cell value 0")));
  EXPECT_FALSE(Logged(*view, "cell value 1"));
  EXPECT_FALSE(Logged(*view, "data header 1"));
  EXPECT_EQ(2u, std::count(view->log.begin(), view->log.end(), std::string("fixed text 0")));
}

TEST_F(NumViewPaint, ColumnsPastTheDataStayBlankInAPartialRepaint) {
  auto view = MakeView(1, 1, 3, 0);
  PaintCells(view.get(), nullptr, NumRepaintRange{0, 4, 3, 4});  // data column index 2 only
  EXPECT_FALSE(Logged(*view, "cell value 2"));
  EXPECT_TRUE(Logged(*view, "cell 3"));
  EXPECT_FALSE(Logged(*view, "data text 2"));
}

TEST_F(NumViewPaint, SecondValuePastTheListIsEmpty) {
  NumDataSource source{NUM_SOURCE_VALUE_LIST};
  auto view = MakeView(2, 1, 1, 0, &source);
  view->perRow = 1;  // one value per row with two fixed columns
  BcdReal one = RealOf(7);
  PackedReal values[3];
  for (PackedReal& p : values) p.word = BcdToPacked(&one);
  ASSERT_EQ(1, NumValueListAssign(&view->paintState.values, values, 3));
  PaintCells(view.get(), nullptr, Everything());
  // Rows 0 and 1 read item r + 1 as their second value; row 2 would read item 3, past the list.
  EXPECT_EQ(2u, std::count(view->log.begin(), view->log.end(), std::string("fixed text 1")));
  EXPECT_EQ(3u, std::count(view->log.begin(), view->log.end(), std::string("fixed text 0")));
}

TEST_F(NumViewPaint, LayoutAndTextStyleFollowTheFlags) {
  struct Case {
    uint32_t flags;
    int32_t title;
    uint32_t style;
    int32_t topExtra, bottomFromEnd;  // body top = line + topExtra; bottom = height − bottomFromEnd
    bool bottomByLine;
  };
  const Case cases[] = {
      {0, 1, 0x10000, 3 + 19, 2, true},
      {NUMVIEW_TEXT_LARGE, 1, 0x20000, 3 + 19, 2, true},
      {NUMVIEW_TEXT_MEDIUM, 0, 0x18000, 3 - 20 + 19, 2, true},
      {NUMVIEW_SHORT_HEADER, 1, 0x10000, 2 + 19, 2, true},
      {NUMVIEW_SHORT_HEADER | NUMVIEW_NO_ECHO_LINE, 1, 0x10000, 3 + 19, 1, false},
      {NUMVIEW_NO_ECHO_LINE, 0, 0x10000, 3 - 1, 1, false},
  };
  for (const Case& c : cases) {
    auto view = MakeView(1, 1, 1, c.flags);
    view->title = c.title;
    EXPECT_EQ(c.style, NumViewTextStyle(view.get())) << c.flags;
    int32_t line = StyleFontHeight(c.style);
    NumLayout layout = NumViewLayout(view.get());
    EXPECT_EQ(line + 1, layout.rowHeight) << c.flags;
    EXPECT_EQ(line + c.topExtra, layout.bodyTop) << c.flags;
    EXPECT_EQ(219 - c.bottomFromEnd - (c.bottomByLine ? line : 0), layout.bodyBottom) << c.flags;
  }
  EXPECT_EQ(0x200u, StyleSizeToFontBits(0x10000));
  EXPECT_EQ(0x300u, StyleSizeToFontBits(0x18000));
}

TEST_F(NumViewPaint, RangeTests) {
  NumRepaintRange all{};
  NumRepaintRange part{3, 6, 1, 2};
  for (int32_t row : {-5, 0, 2, 3, 5, 6, 1000}) {
    EXPECT_EQ(0, NumRangeRowOutside(all, row)) << row;
    EXPECT_EQ(row < 3 || row >= 6 ? 1 : 0, NumRangeRowOutside(part, row)) << row;
  }
  for (int32_t column : {-1, 0, 1, 2, 3}) {
    EXPECT_EQ(0, NumRangeColumnOutside(all, column));
    EXPECT_EQ(column == 1 ? 0 : 1, NumRangeColumnOutside(part, column)) << column;
  }
}

TEST_F(NumViewPaint, TextContextDrawsNothingAndTakesTheEcho) {
  auto view = MakeView(1, 2, 2, 0);
  view->selectedRow = 4;
  view->selectedColumn = 1;
  uint32_t hash = RootHash(desktop);
  char16_t buffer[64];
  Utf16TextWriter writer;
  writer.Init(buffer, 64);
  PaintCells(view.get(), &writer, Everything());
  EXPECT_EQ(hash, RootHash(desktop));
  EXPECT_EQ(u"X=4", std::u16string(buffer));
  EXPECT_FALSE(Logged(*view, "title"));
}

TEST_F(NumViewPaint, ColumnEchoShowsTheSelectedColumnsText) {
  auto view = MakeView(1, 2, 2, NUMVIEW_COLUMN_ECHO);
  view->selectedColumn = 2;
  PaintCells(view.get(), nullptr, Everything());
  EXPECT_EQ(u"F2(X)=X*10", view->painter.texts.back());
  view->selectedColumn = 0;
  PaintCells(view.get(), nullptr, Everything());
  EXPECT_EQ(u"Independent", view->painter.texts.back());
  // A partial repaint that meets no selected cell leaves the echo line alone.
  view->log.clear();
  PaintCells(view.get(), nullptr, NumRepaintRange{8, 9, 2, 3});
  EXPECT_FALSE(Logged(*view, "echo"));
}

TEST_F(NumViewPaint, EvaluationContextIsMadeOnceAndDestroyed) {
  auto view = MakeView(1, 3, 3, 0);
  PaintCells(view.get(), nullptr, Everything());
  int32_t computed = int32_t(std::count_if(view->log.begin(), view->log.end(),
                                           [](const std::string& e) { return e.rfind("cell value", 0) == 0; }));
  ASSERT_GT(computed, 1);
  EXPECT_EQ(computed - 1, view->contextsSeen);  // all but the first found it made
  // Its storage is freed when the call ends (the sanitizer build checks the heap).
}

TEST_F(NumViewPaint, OperationsComeInTheirOrder) {
  auto view = MakeView(1, 1, 1, NUMVIEW_NO_ECHO_LINE);
  view->rows = 1;
  view->title = 0;
  view->firstVisibleRow = 0;
  view->selectedRow = 0;
  PaintCells(view.get(), nullptr, Everything());
  // Up to the first row: layout, page size, widths, title test, fixed count, data count, header.
  std::vector<std::string> head(view->log.begin(), view->log.begin() + 9);
  std::vector<std::string> want = {"title test", head[1], "widths", "title test", "fixed count", "data count",
                                   "fixed header 0", "data header 0", "prepare"};
  EXPECT_EQ(want, head);
  EXPECT_EQ(0u, head[1].rfind("page ", 0));
  std::vector<std::string> firstRow(view->log.begin() + 9, view->log.begin() + 17);
  std::vector<std::string> row = {"row test 0", "value 0,0", "row 0", "cell 0", "fixed text 0",
                                  "cell value 0", "cell 1", "data text 0"};
  EXPECT_EQ(row, firstRow);
}

// Shift+View copies the selected cell's text, at most 99 characters of it. The painter here hands
// the whole text to the text context (the real one also cuts it to the field), so that the view's
// own limit shows.
TEST_F(NumViewPaint, CopyingTheSelectedCellTakesAtMostNinetyNineCharacters) {
  class WholeTextPainter : public RecordingPainter {
   public:
    void SetText(const char16_t* text) override {
      if (text && context) context->AppendString(text);
    }
  };
  class LongCell : public FakeNumView {
   public:
    using FakeNumView::FakeNumView;
    const char16_t* SelectedCellEchoText(NumCellPainter*) override { return text.c_str(); }
    NumCellPainter* CellPainter() override { return &whole; }
    std::u16string text;
    WholeTextPainter whole;
  };
  Cbitmap* parent = desktop;
  LongCell view(BitmapTemplate{&parent, 0, 0, 320, 219}, 1, 2, 0);
  view.paintState.visibleDataColumns = 2;
  for (const size_t length : {size_t(1), size_t(98), size_t(99), size_t(100), size_t(150)}) {
    view.text.clear();
    for (size_t i = 0; i < length; ++i) view.text.push_back(char16_t(u'0' + i % 10));
    WindowEvent copy;
    copy.type = EVENT_KEY;
    copy.words[0] = 60;
    EXPECT_EQ(view.OnKey(&copy), 1) << length;
    ASSERT_NE(core->clipboard, nullptr) << length;
    bool made = false;
    const char16_t* copied = ClipboardTextForm(core->clipboard, &made);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(std::u16string(copied), view.text.substr(0, std::min<size_t>(length, 99))) << length;
    if (made) MemFree(const_cast<char16_t*>(copied));
  }
  MemFree(core->clipboard);
  core->clipboard = nullptr;
}

}  // namespace
