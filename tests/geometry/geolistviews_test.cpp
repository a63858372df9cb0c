// The Symbolic and Numeric views: the scrolling rule with "^" and "...", the arrows with their
// repeat, the sideways scroll, the soft keys and their labels, insertion, moves and edits refused
// when a definition would come before a figure it names, deletion and clearing, the clipboard and
// the touch states; the calculations with their values checked by the geometry oracle, their
// texts, and what the keys do to them.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "apps/geometry/geocommands.h"
#include "apps/geometry/geoentry.h"
#include "apps/geometry/geogroupchooser.h"
#include "apps/geometry/geonumeric.h"
#include "apps/geometry/geonumview.h"
#include "apps/geometry/geosymb.h"
#include "apps/geometry/geovaluetext.h"
#include "core/entry/clipboard.h"
#include "core/eventloop/windowevent.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "home/commandline.h"
#include "tests/support/oracle.h"
#include "ui/menubar/menubar.h"
#include "ui/choosers/chooser.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"
#include "geoplot_view_fixture.h"

namespace geotest {
namespace {

using namespace geometry;

class GeoListViews : public GeoEntryLineView {
 protected:
  void CloseViews() override {
    CloseList();
    ClipboardSetText(core_.get(), nullptr, 0, 1);  // the test's core keeps no copy
  }
  void OpenSymb() {
    const AppViewEntry& row = app_->header.record->views[APP_VIEW_SYMBOLIC];
    ASSERT_EQ(row.openHook(&row), 1);
    symb_ = OpenedGeoSymb();
    ASSERT_NE(symb_, nullptr);
    EXPECT_EQ(s_->symbView, symb_);
    list_ = symb_;
  }
  void OpenNum() {
    const AppViewEntry& row = app_->header.record->views[APP_VIEW_NUMERIC];
    ASSERT_EQ(row.openHook(&row), 1);
    num_ = OpenedGeoNum();
    ASSERT_NE(num_, nullptr);
    EXPECT_EQ(s_->numView, num_);
    list_ = num_;
  }
  void CloseList() {
    if (symb_) {
      const AppViewEntry& row = app_->header.record->views[APP_VIEW_SYMBOLIC];
      row.leaveHook(&row);
      EXPECT_EQ(s_->symbView, nullptr);
    }
    if (num_) {
      const AppViewEntry& row = app_->header.record->views[APP_VIEW_NUMERIC];
      row.leaveHook(&row);
      EXPECT_EQ(s_->numView, nullptr);
    }
    symb_ = nullptr, num_ = nullptr, list_ = nullptr;
  }
  int32_t Key(uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    const int32_t used = gDesktop->GetFocus(0)->OnKey(&e);
    gDesktop->StopKeyRepeat();
    return used;
  }
  int32_t Touch(uint32_t type, int32_t x, int32_t y) {
    WindowEvent e;
    e.type = type;
    e.words[0] = PackPoint(x, y);
    return list_->OnPointer(&e, 0);
  }
  std::u16string Label(int32_t k) {
    const char16_t* label = SoftKey::Label(GeoListSoftKeys()->keys[k]);
    return label ? label : u"";
  }
  std::vector<std::u16string> Labels() {
    std::vector<std::u16string> out;
    for (int32_t k = 0; k < SOFT_KEY_COUNT; ++k) out.push_back(Label(k));
    return out;
  }
  void Press(int32_t k) { SoftKey::Run(GeoListSoftKeys()->keys[k], k); }
  void Type(const char16_t* text) {
    ASSERT_GT(line_->FieldEditDepth(), 0u);
    line_->SetEditFormulaText(text);
  }
  std::string EntryText() {
    char16_t* t = line_->CopyText();
    std::string out = t ? Narrow(t) : "";
    MemFree(t);
    return out;
  }
  void AnswerBox(int32_t answer) {
    auto* box = dynamic_cast<CMessageBox*>(gDesktop->GetFocus(0));
    ASSERT_NE(box, nullptr);
    CMessageBox::Close(box, answer);
  }
  std::string Definition(int32_t i) { return TextOwned(CasVectorElement(s_->definitions, i)); }
  void Points(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      char name[GEO_NAME_UNITS];
      ASSERT_TRUE(GeoNewName(s_, name));
      Add(u"point(" + std::u16string(1, char16_t(u'0' + i % 10)) + u",0)", name);
    }
  }
  std::vector<std::string> LineTexts() {
    std::vector<std::string> out;
    for (const GeoListLine& l : list_->Lines()) out.push_back((l.ticked ? "+" : "-") + Narrow(l.text));
    return out;
  }
  void AddCalculation(const std::u16string& expression, int32_t tick) {
    CasRef e(Sto(expression, "GZZ"));
    CasRef part(CasGeoPart(e.get(), 0)), flag(CasGeoInteger(tick));
    CasGeoListAppend(s_->numCalcs, part.get());
    CasGeoListAppend(s_->numCalcs, flag.get());
  }

  CGeoSymb* symb_ = nullptr;
  CGeoNum* num_ = nullptr;
  GeoListView* list_ = nullptr;
};

TEST_F(GeoListViews, TwelveDefinitionsInEightLinesKeepTheSelectionInSight) {
  Points(12);
  OpenSymb();
  // Room for eight lines.
  symb_->height = 32 + 8 * symb_->FontHeight();
  ASSERT_EQ(symb_->VisibleLines(), 8);
  struct Row {
    int32_t selected, top;
    bool above, below;
  };
  // 10 − 8/2 = 6, held at 12 − 8 = 4; back at the top the list starts at 0.
  const Row rows[] = {{9, 4, true, false}, {11, 4, true, false}, {0, 0, false, true}, {3, 0, false, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.selected);
    symb_->selected = r.selected;
    symb_->Paint();
    EXPECT_EQ(symb_->top, r.top);
    EXPECT_EQ(symb_->HiddenAbove(), r.above);
    EXPECT_EQ(symb_->HiddenBelow(12), r.below);
  }
  // Up from the first line is the last, down from the last the first; the first repeat after
  // 400 ms, the next after 100.
  symb_->selected = 0;
  Key(2);
  EXPECT_EQ(symb_->selected, 11);
  Key(12);
  EXPECT_EQ(symb_->selected, 0);
  symb_->repeatCount = 0;
  EXPECT_EQ(GeoListKeyStep(symb_, 2, 12), 400u);
  EXPECT_EQ(GeoListKeyStep(symb_, 2, 12), 100u);
  EXPECT_EQ(symb_->selected, 2);
  // Sideways: 8 hides a character more, 7 one less (never below 0), 46 shows the start again.
  Key(8), Key(8), Key(8), Key(7);
  EXPECT_EQ(symb_->shift, 2);
  Key(46);
  EXPECT_EQ(symb_->shift, 0);
  Key(7);
  EXPECT_EQ(symb_->shift, 0);
  // A shift past every line's end returns to 0 at the paint.
  symb_->shift = 500;
  symb_->Paint();
  EXPECT_EQ(symb_->shift, 0);
}

TEST_F(GeoListViews, TheLinesAreTheAssignmentsWithTheirCheckMarksAndTheLettersSelect) {
  Add(u"point(1,2)", "GA");
  Add(u"point(3,4)", "GB");
  OpenSymb();
  EXPECT_EQ(LineTexts(), (std::vector<std::string>{"+GA:=point(1,2)", "+GB:=point(3,4)"}));
  Key(117);  // B
  EXPECT_EQ(symb_->selected, 1);
  Press(1);  // ✓
  EXPECT_EQ(LineTexts()[1], "-GB:=point(3,4)");
  EXPECT_EQ(GeoIsShown(s_, 1), 0);
  Press(1);
  EXPECT_EQ(GeoIsShown(s_, 1), 1);
  Key(60);  // the line's printout copied
  bool made = false;
  const char16_t* copied = ClipboardTextForm(core_->clipboard, &made);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(Narrow(copied), "GB:=point(3,4)");
  if (made) MemFree(const_cast<char16_t*>(copied));
}

TEST_F(GeoListViews, TheObjectMenuRenamesTheSelectedDefinition) {
  Add(u"point(1,2)", "GA");
  Add(u"point(3,4)", "GB");
  Add(u"segment(GA,GB)", "GC");
  OpenSymb();
  ASSERT_NE(symb_->toolboxItems, nullptr);
  ASSERT_NE(symb_->toolboxItemHandler, nullptr);
  symb_->selected = 0;
  symb_->toolboxItemHandler(nullptr, CHOOSE_PICK, 0);  // "Rename"
  ASSERT_GT(line_->FieldEditDepth(), 0u);
  EXPECT_EQ(EntryText(), "GA");
  EXPECT_EQ(s_->renamePending, 1);
  Type(u"P");
  GeoEntryOk();
  EXPECT_EQ(Names(), (std::vector<std::string>{"P", "GB", "GC"}));
  EXPECT_EQ(Definition(2), "GC:=segment(P,GB)");
}

TEST_F(GeoListViews, TheSoftKeyLabelsFollowTheSelection) {
  OpenSymb();
  // No definition: only "New".
  EXPECT_EQ(Labels(), (std::vector<std::u16string>{u"", u"", u"New", u"", u"", u""}));
  Press(0), Press(1), Press(3), Press(4), Press(5);
  EXPECT_EQ(GeoCount(s_->definitions), 0);
  EXPECT_EQ(line_->FieldEditDepth(), 0u);
  Points(3);
  symb_->selected = 0;
  EXPECT_EQ(Labels(), (std::vector<std::u16string>{u"Edit", u"\u2713", u"New", u"", u"\u2193", u"Delete"}));
  symb_->selected = 1;
  EXPECT_EQ(Label(3), u"\u2191");
  EXPECT_EQ(Label(4), u"\u2193");
  symb_->selected = 2;
  EXPECT_EQ(Label(3), u"\u2191");
  EXPECT_EQ(Label(4), u"");
  // "↓" on the last line does nothing.
  Press(4);
  EXPECT_EQ(symb_->selected, 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"GA", "GB", "GC"}));
}

// Each list view's soft keys while it is open, and the bar's previous keys once it is closed.
TEST_F(GeoListViews, ClosingAViewTakesItsSoftKeysAway) {
  core_->menuBar = BuildMenuBar();
  Cmenu* bar = MenuBar();
  ASSERT_NE(bar, nullptr);
  Points(2);
  for (bool symbolic : {true, false}) {
    SCOPED_TRACE(symbolic ? "Symbolic" : "Numeric");
    if (symbolic)
      OpenSymb();
    else
      OpenNum();
    const SoftKey* shown = bar->KeySet().keys[2];  // "New" in both
    ASSERT_NE(shown, nullptr);
    CloseList();
    EXPECT_NE(bar->KeySet().keys[2], shown);
  }
  delete core_->menuBar;
  core_->menuBar = nullptr;
}

TEST_F(GeoListViews, NewInsertsAfterTheSelectionAndOkReplacesThePlaceholder) {
  Points(5);
  OpenSymb();
  symb_->selected = 3;
  Press(2);  // "New": GG after GD
  EXPECT_EQ(symb_->selected, 4);
  EXPECT_EQ(Names(), (std::vector<std::string>{"GA", "GB", "GC", "GD", "GG", "GE"}));
  EXPECT_EQ(Definition(4), "GG:=undef");
  EXPECT_EQ(GeoIsShown(s_, 4), 1);
  ASSERT_GT(line_->FieldEditDepth(), 0u);
  EXPECT_EQ(EntryText(), "");
  Type(u"midpoint(GA,GB)");
  GeoEntryOk();
  EXPECT_EQ(Definition(4), "GG:=midpoint(GA,GB)");
  CasRef middle(GeoValueByName(s_, "GG"));
  EXPECT_EQ(GeoValueText(middle.get()), "point(1/2,0)");
  EXPECT_EQ(GeoCount(s_->values), 6);
  // Cancel leaves the placeholder; on the last line "New" appends.
  symb_->selected = 5;
  Press(2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"GA", "GB", "GC", "GD", "GG", "GE", "GH"}));
  GeoEntryCancel();
  EXPECT_EQ(Definition(6), "GH:=undef");
  EXPECT_EQ(line_->FieldEditDepth(), 0u);
}

TEST_F(GeoListViews, AMoveOrEditThatPutsADefinitionBeforeAFigureItNamesIsRefused) {
  Add(u"point(1,2)", "GA");
  Add(u"point(3,4)", "GB");
  Add(u"segment(GA,GB)", "GC");
  Add(u"point(-1,0)", "GD");
  OpenSymb();
  // GC names GB: GC cannot go above GB, nor GB below GC.
  symb_->selected = 2;
  Press(3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"GA", "GB", "GC", "GD"}));
  EXPECT_EQ(symb_->selected, 2);
  symb_->selected = 1;
  Press(4);
  EXPECT_EQ(Names(), (std::vector<std::string>{"GA", "GB", "GC", "GD"}));
  // GD names nothing: it moves above GC with its flag, after a snapshot, and the figure follows.
  CasRef hidden(CasGeoInteger(0));
  CasVectorSet(s_->shown, 3, hidden.get());
  symb_->selected = 3;
  Press(3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"GA", "GB", "GD", "GC"}));
  EXPECT_EQ(symb_->selected, 2);
  EXPECT_EQ(GeoIsShown(s_, 2), 0);
  EXPECT_EQ(GeoIsShown(s_, 3), 1);
  EXPECT_TRUE(CasGeoIsList(s_->undo[0]));
  CasRef side(GeoValueByName(s_, "GC"));
  EXPECT_EQ(GeoValueText(side.get()), "segment(point(1,2),point(3,4))");
  // Editing GA to name GD (now defined after it) is refused, the figure unchanged.
  symb_->selected = 0;
  Press(0);
  EXPECT_EQ(EntryText(), "point(1,2)");
  Type(u"midpoint(GB,GD)");
  GeoEntryOk();
  EXPECT_EQ(Definition(0), "GA:=point(1,2)");
  // A sound edit replaces the definition and the figure is recomputed.
  symb_->selected = 0;
  Press(0);
  Type(u"point(5,6)");
  GeoEntryOk();
  EXPECT_EQ(Definition(0), "GA:=point(5,6)");
  CasRef segment(GeoValueByName(s_, "GC"));
  EXPECT_EQ(GeoValueText(segment.get()), "segment(point(5,6),point(3,4))");
}

TEST_F(GeoListViews, AnEditLeftOpenReplacesNothingOnceTheViewIsLeft) {
  Add(u"point(1,2)", "GA");
  OpenSymb();
  Press(0);
  ASSERT_GT(line_->FieldEditDepth(), 0u);
  line_->EndFieldEdit(nullptr);
  CloseList();
  // The Plot view's typed entry makes a new point; GA keeps its definition.
  Open();
  gDesktop->SetFocus(view_);
  GeoOpenEntryLine(u"3+4*i");
  GeoEntryOk();
  EXPECT_EQ(Names(), (std::vector<std::string>{"GA", "GB"}));
  EXPECT_EQ(Definition(0), "GA:=point(1,2)");
}

TEST_F(GeoListViews, DeleteAsksWhenOthersDependAndClearAllEmptiesTheList) {
  Add(u"point(1,2)", "GA");
  Add(u"point(3,4)", "GB");
  Add(u"segment(GA,GB)", "GC");
  OpenSymb();
  symb_->selected = 2;
  Press(5);  // nothing depends on GC: gone at once
  EXPECT_EQ(Names(), (std::vector<std::string>{"GA", "GB"}));
  EXPECT_EQ(symb_->selected, 1);
  Add(u"segment(GA,GB)", "GC");
  symb_->selected = 0;
  Key(19);  // GA has a dependent: asked
  EXPECT_EQ(GeoCount(s_->definitions), 3);
  AnswerBox(MESSAGE_OK);
  EXPECT_EQ(Names(), (std::vector<std::string>{"GB"}));
  symb_->selected = 0;
  Key(55);
  AnswerBox(MESSAGE_CANCEL);
  EXPECT_EQ(GeoCount(s_->definitions), 1);
  Key(55);
  AnswerBox(MESSAGE_OK);
  EXPECT_EQ(GeoCount(s_->definitions), 0);
  EXPECT_EQ(symb_->selected, 0);
}

TEST_F(GeoListViews, ATouchSelectsAMoveScrollsAndALongPressStopsTheScrolling) {
  Points(12);
  OpenSymb();
  symb_->height = 32 + 8 * symb_->FontHeight();
  const int32_t h = symb_->FontHeight();
  symb_->top = 4;
  struct Step {
    uint32_t type;
    int32_t y;
    int32_t answer, state, selected, top;
  };
  // Press on the third row, drag two rows down (the list follows the finger), a long press, a
  // further drag that no longer scrolls, the lift.
  const Step steps[] = {
      {EVENT_POINTER_DOWN, 26 + 2 * h + 1, 1, 1, 6, 4},
      {EVENT_POINTER_MOVE, 0, 1, 1, 6, 4},
      {EVENT_DRAG, 2 * h, 1, 2, 6, 2},
      {EVENT_LONG_PRESS, 0, 1, 2, 6, 2},
      {EVENT_POINTER_UP, 0, 1, 0, 6, 2},
      {EVENT_POINTER_DOWN, 5, 1, 1, 2, 2},
      {EVENT_LONG_PRESS, 0, 1, 3, 2, 2},
      {EVENT_DRAG, 3 * h, 1, 3, 2, 2},
      {EVENT_POINTER_UP, 0, 1, 0, 2, 2},
      {EVENT_POINTER_MOVE, 0, 0, 0, 2, 2},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(testing::Message() << st.type << " " << st.y);
    WindowEvent e;
    e.type = st.type;
    e.words[0] = st.type == EVENT_DRAG ? PackPoint(0, st.y) : PackPoint(10, st.y);
    EXPECT_EQ(symb_->OnPointer(&e, 0), st.answer);
    EXPECT_EQ(symb_->touchState, st.state);
    EXPECT_EQ(symb_->selected, st.selected);
    EXPECT_EQ(symb_->top, st.top);
  }
  // A touch below the last definition selects the last one.
  symb_->top = 4;
  Touch(EVENT_POINTER_DOWN, 10, 26 + 20 * h);
  EXPECT_EQ(symb_->selected, 11);
  Touch(EVENT_POINTER_UP, 10, 0);
}

TEST_F(GeoListViews, TheCommandsChooserIsTheSymbolicViewsAndTheNumericViewsOwn) {
  OpenSymb();
  GeoOpenCommandsChooser(0, false);
  std::vector<uint32_t> captions;
  for (const GeoChooserGroup& g : GeoOpenChooserGroups()) {
    captions.push_back(g.caption);
    EXPECT_FALSE(g.rows.empty()) << g.caption;
    const char16_t* caption = GetLangString(g.caption);
    EXPECT_TRUE(caption && caption[0]) << g.caption;
  }
  EXPECT_EQ(captions, (std::vector<uint32_t>{255, 256, 258, 257, 259, 262}));
  CloseFocusedChoosers();
  // Picked while a definition is edited: the group "Point", its first command typed as the
  // catalogue types it.
  Add(u"point(1,2)", "GA");
  Press(0);
  Type(u"");
  GeoOpenCommandsChooser(0, false);
  Key(30);
  Key(30);
  EXPECT_TRUE(GeoOpenChooserGroups().empty());
  EXPECT_EQ(EntryText().rfind("barycenter", 0), 0u) << EntryText();
  GeoEntryCancel();
  // The Numeric view's: "Measure" and "Test"; not while the view is closed.
  GeoOpenCommandsChooser(0, true);
  EXPECT_TRUE(GeoOpenChooserGroups().empty());
  CloseList();
  OpenNum();
  GeoOpenCommandsChooser(0, true);
  captions.clear();
  for (const GeoChooserGroup& g : GeoOpenChooserGroups()) captions.push_back(g.caption);
  EXPECT_EQ(captions, (std::vector<uint32_t>{261, 260}));
  EXPECT_EQ(GeoOpenChooserTitle(), 1861u);
  CloseFocusedChoosers();
}

TEST_F(GeoListViews, CalculationsFollowADragAndAgreeWithTheOracle) {
  Add(u"point(1,2)", "GA");
  Add(u"point(4,6)", "GB");
  Add(u"point(-2,5)", "GC");
  Add(u"triangle(GA,GB,GC)", "GD");
  AddCalculation(u"distance(GA,GB)", 1);
  AddCalculation(u"area(GD)", 0);
  OpenNum();
  EXPECT_EQ(LineTexts(), (std::vector<std::string>{"+distance(GA,GB) : 5", "-area(GD) : 21/2"}));
  CloseList();
  // GA dragged in the Plot view to the cursor's place: the values follow.
  Open();
  ASSERT_TRUE(view_->StartDrag(CasRef(CasGeoIdentifier("GA")).get()));
  CursorAt(-3, -1);
  view_->DragFigure();
  double xs, ys;
  view_->PixelSize(&xs, &ys);
  CasRef moved(GeoValueByName(s_, "GA"));
  double ax = 0, ay = 0;
  ASSERT_TRUE(CasGeoPointCoordinates(moved.get(), &ax, &ay));
  EXPECT_NEAR(ax, -3, xs);
  const AppViewEntry& plot = app_->header.record->views[APP_VIEW_PLOT];
  plot.leaveHook(&plot);
  view_ = nullptr;
  OpenNum();
  const std::vector<GeoListLine> lines = num_->Lines();
  ASSERT_EQ(lines.size(), 2u);
  const std::string cases = testing::TempDir() + "geo_num_cases.txt";
  {
    std::ofstream out(cases);
    char figure[256];
    std::snprintf(figure, sizeof figure, "figure %.17g %.17g 4 6 -2 5\n", ax, ay);
    out << figure;
    auto value = [](const std::u16string& line) { return Narrow(line.substr(line.find(u" : ") + 3)); };
    out << "measure distance_shown " << value(lines[0].text) << "\n";
    out << "measure area_shown " << value(lines[1].text) << "\n";
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/geometry/oracles/figure_measures.py", cases);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::remove(cases.c_str());
}

TEST_F(GeoListViews, ATickedCalculationIsDrawnOnThePlotView) {
  Add(u"point(-4,-2)", "GA");
  Add(u"point(4,3)", "GB");
  AddCalculation(u"distance(GA,GB)", 0);
  Open();
  auto frame = [&] {
    GeoNumRecompute(s_);
    Paint();
    std::vector<uint16_t> pixels;
    for (int32_t y = 0; y < view_->height; ++y)
      for (int32_t x = 0; x < view_->width; ++x) pixels.push_back(Pixel(x, y));
    return pixels;
  };
  const std::vector<uint16_t> unticked = frame();
  CasRef one(CasGeoInteger(1));
  CasVectorSet(s_->numCalcs, 1, one.get());
  const std::vector<uint16_t> ticked = frame();
  int32_t changed = 0;
  for (size_t i = 0; i < ticked.size(); ++i) changed += ticked[i] != unticked[i];
  EXPECT_GT(changed, 20);
}

TEST_F(GeoListViews, TheKeysOfTheNumericViewChangeOnlyTheCalculations) {
  Add(u"point(1,2)", "GA");
  AddCalculation(u"1+1", 0);
  AddCalculation(u"2+2", 0);
  AddCalculation(u"3+3", 1);
  OpenNum();
  EXPECT_EQ(LineTexts(), (std::vector<std::string>{"-1+1 : 2", "-2+2 : 4", "+3+3 : 6"}));
  // "↑" takes the flag and the value along.
  num_->selected = 2;
  Press(3);
  EXPECT_EQ(LineTexts(), (std::vector<std::string>{"-1+1 : 2", "+3+3 : 6", "-2+2 : 4"}));
  EXPECT_EQ(num_->selected, 1);
  Press(1);  // ✓ off
  EXPECT_EQ(LineTexts()[1], "-3+3 : 6");
  // "Delete" on the last of three selects the new last.
  num_->selected = 2;
  Press(5);
  EXPECT_EQ(num_->selected, 1);
  EXPECT_EQ(GeoCount(s_->numCalcs), 4);
  // "New" after the first, not ticked and undefined until "OK" gives it its expression.
  num_->selected = 0;
  Press(2);
  EXPECT_EQ(num_->selected, 1);
  ASSERT_GT(line_->FieldEditDepth(), 0u);
  EXPECT_EQ(LineTexts()[1], "-undef : undef");
  Type(u"undef");
  GeoNumOk();  // an undefined result replaces nothing
  EXPECT_EQ(LineTexts()[1], "-undef : undef");
  Press(0);
  Type(u"2*GA");
  GeoNumOk();
  EXPECT_EQ(LineTexts(), (std::vector<std::string>{"-1+1 : 2", "-2*GA : point(2,4)", "-3+3 : 6"}));
  // A parse error keeps the line open with the cursor at the rejected token.
  Press(0);
  Type(u"2+*3");
  GeoNumOk();
  EXPECT_GT(line_->FieldEditDepth(), 0u);
  while (auto* box = dynamic_cast<CMessageBox*>(gDesktop->GetFocus(0))) CMessageBox::Close(box, MESSAGE_OK);
  GeoEntryCancel();
  // 60 copies the value's text; "Clear all variables?" removes the calculations only.
  num_->selected = 1;
  Key(60);
  bool made = false;
  const char16_t* copied = ClipboardTextForm(core_->clipboard, &made);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(Narrow(copied), "point(2,4)");
  if (made) MemFree(const_cast<char16_t*>(copied));
  Key(55);
  AnswerBox(MESSAGE_OK);
  EXPECT_EQ(GeoCount(s_->numCalcs), 0);
  EXPECT_EQ(num_->selected, 0);
  EXPECT_EQ(Names(), std::vector<std::string>{"GA"});
}

TEST_F(GeoListViews, TheFieldEditorsSoftKeysAndTheFigureNamesChooser) {
  std::vector<std::string> labels;
  for (const SoftKey* k : GeoNumEntrySoftKeys()->keys) {
    const char16_t* label = k ? SoftKey::Label(k) : nullptr;
    labels.push_back(label ? Narrow(label) : "");
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Cmds", "Geometry Vars", "", "", "Cancel", "OK"}));
  OpenNum();
  // No definition: the error icon, no chooser.
  GeoOpenVarsChooser(1);
  EXPECT_TRUE(GeoOpenChooserGroups().empty());
  Add(u"point(1,2)", "GA");
  Add(u"point(3,4)", "GB");
  Add(u"segment(GA,GB)", "GC");
  GeoOpenVarsChooser(1);
  std::vector<std::string> groups;
  for (const GeoChooserGroup& g : GeoOpenChooserGroups()) {
    std::string rows;
    for (const std::u16string& r : g.rows) rows += Narrow(r) + " ";
    groups.push_back(std::to_string(g.caption) + ": " + rows);
  }
  EXPECT_EQ(groups, (std::vector<std::string>{"1872: GA GB GC ", "1873: GA GB ", "1874: GC "}));
  EXPECT_EQ(GeoOpenChooserTitle(), 1863u);
  CloseFocusedChoosers();
  // Closed, the held menu is released.
  EXPECT_EQ(s_->catalogMenu, nullptr);
  // Picked while a calculation is typed: "All", its first name typed at the cursor.
  Press(2);
  ASSERT_GT(line_->FieldEditDepth(), 0u);
  GeoOpenVarsChooser(1);
  Key(30);
  Key(30);
  EXPECT_EQ(EntryText(), "GA");
  EXPECT_EQ(s_->catalogMenu, nullptr);
  GeoNumOk();
  EXPECT_EQ(LineTexts(), std::vector<std::string>{"-GA : point(1,2)"});
}

TEST_F(GeoListViews, TheValueTextOfEveryKindOfValue) {
  struct Row {
    const char16_t* value;
    const char* text;
  };
  const Row rows[] = {
      {u"segment(point(1,2),point(3,-4))", "segment(point(1,2),point(3,-4))"},
      {u"half_line(point(0,0),point(1,1))", "half_line(point(0,0),point(1,1))"},
      {u"triangle(point(0,0),point(4,0),point(0,3))", "polygon(point(0,0),point(4,0),point(0,3),point(0,0))"},
      {u"circle(point(1,2),3)", "circle(point(1,2),3)"},
      // A centre that is no number printed whole.
      {u"circle(point(a,0),1)", "circle(point(a),(a+1-a+1)/2)"},
      {u"point(1/2,-3)", "point(1/2,-3)"},
      {u"[point(1,2),point(3,4)]", "[point(1,2),point(3,4)]"},
      // The parts as the CAS prints them: its imaginary unit, its bounds as reals.
      {u"plotparam(t+i*t^2,t=-1..2)", "plotparam(t+\uE003*t^2,t=-1.0..2.0)"},
      {u"line(point(0,1),point(1,3))", "line(y=(2*x+1))"},
      {u"3+4", "7"},
      {u"seq(point(k,k),k,1,100)", "Done"},
      // Circles the library cannot split: one number (which crashed the split), a point, an empty list.
      {u"pnt(quote(circle(1)))", "circle_error"},
      {u"pnt(quote(circle(point(0,0))))", "circle_error"},
      {u"pnt(quote(circle([])))", "circle_error"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Narrow(r.value));
    CasRef v(Cas(r.value));
    EXPECT_EQ(GeoValueText(v.get()), r.text);
  }
  // With the CAS showing complex numbers the centre and a segment's points are printed whole (a
  // single point keeps its two coordinates).
  CasRef on(Cas(u"complex_mode:=1"));
  ASSERT_TRUE(CasGeoShowsComplex());
  CasRef circle(Cas(u"circle(point(1,2),3)")), point(Cas(u"point(1,2)")), segment(Cas(u"segment(point(1,2),point(3,0))"));
  const std::string i = "\xEE\x80\x83";  // the imaginary unit as the CAS prints it
  EXPECT_EQ(GeoValueText(circle.get()), "circle(point(1+2*" + i + "),3)");
  EXPECT_EQ(GeoValueText(segment.get()), "segment(point(1+2*" + i + "),point(3))");
  EXPECT_EQ(GeoValueText(point.get()), "point(1,2)");
  CasRef off(Cas(u"complex_mode:=0"));
  EXPECT_FALSE(CasGeoShowsComplex());
}

}  // namespace
}  // namespace geotest
