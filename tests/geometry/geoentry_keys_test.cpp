// The Plot view's keys and its typed entry: every key row with and without shortcuts and with and
// without a construction waiting, the letter keys, text typed on the entry line finishing a
// construction, making an object or renaming one, and the objects offered to move.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/geometry/geochoosers.h"
#include "apps/geometry/geocommands.h"
#include "apps/geometry/geoconstruct.h"
#include "apps/geometry/geoentry.h"
#include "apps/geometry/geogroupchooser.h"
#include "apps/geometry/geoplotkeys.h"
#include "core/eventloop/windowevent.h"
#include "core/memory.h"
#include "home/commandcatalogue.h"
#include "ui/menubar/softkeys.h"
#include "ui/choosers/chooser.h"
#include "ui/messagebox/messagebox.h"
#include "geoplot_view_fixture.h"

namespace geotest {
namespace {

using namespace geometry;

class GeoEntryKeys : public GeoEntryLineView {
 protected:
  void OpenView() {
    Open();
    gDesktop->SetFocus(view_);
  }
  int32_t Key(uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    return view_->OnKey(&e);
  }
  void Type(const char16_t* text) {
    GeoOpenEntryLine(text);
    ASSERT_GT(line_->FieldEditDepth(), 0u);
    GeoEntryOk();
  }
  bool EntryOpen() const { return line_->FieldEditDepth() > 0; }
  std::string EntryText() {
    char16_t* t = line_->CopyText();
    std::string out = t ? Narrow(t) : "";
    MemFree(t);
    return out;
  }
  std::string Definition(int32_t i) { return TextOwned(CasVectorElement(s_->definitions, i)); }
  void Construct(const char* preview, const char* command, int32_t count, const char16_t* prompt) {
    GeoStartCommand(view_, preview, command, count, prompt, false);
  }
};

TEST_F(GeoEntryKeys, TheLetterKeysGiveTheLettersWithFourCodesLeftOut) {
  std::string letters;
  for (int code = 110; code <= 150; ++code) {
    const char c = GeoLetterOfKey(uint8_t(code));
    letters += c ? c : '.';
  }
  EXPECT_EQ(letters, "......ABCDE.FGHIJKLMNO.PQRST.UVWX.YZ.....");
}

TEST_F(GeoEntryKeys, TheLetterOfAFigureSelectsItAndPutsTheCursorOnIt) {
  OpenView();
  Add(u"point(1,2)", "GA");
  Add(u"point(-3,1)", "GB");
  const int32_t cx = s_->cursorPixel[0], cy = s_->cursorPixel[1];
  EXPECT_EQ(Key(118), 1);  // C: no GC, nothing moves
  EXPECT_EQ(s_->cursorPixel[0], cx);
  EXPECT_EQ(s_->cursorPixel[1], cy);
  EXPECT_TRUE(view_->selection.empty());
  EXPECT_EQ(Key(117), 1);  // B
  EXPECT_EQ(view_->selection, std::vector<int32_t>{1});
  double wx, wy;
  view_->PixelToWorld(s_->cursorPixel[0], s_->cursorPixel[1], &wx, &wy);
  double xs, ys;
  view_->PixelSize(&xs, &ys);
  EXPECT_NEAR(wx, -3, xs);
  EXPECT_NEAR(wy, 1, ys);
}

TEST_F(GeoEntryKeys, ShortcutKeysStartConstructionsOnlyWithShortcutsOn) {
  OpenView();
  struct Row {
    uint8_t key;
    const char* command;
    int32_t count;
    const char* prompts;
  };
  const Row rows[] = {
      {31, "point", 1, "Point"},
      {34, "segment", 2, "Point1,Point2"},
      {26, "line", 2, "Point1,Point2"},
      {16, "circle", 2, "Center,Point"},
      {35, "triangle", 3, "Point1,Point2,Point3"},
      {23, "single_inter", 2, "Object1,Object2"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.command);
    s_->shortcuts = 0;
    Construct(nullptr, nullptr, 0, nullptr);
    Key(r.key);
    EXPECT_EQ(s_->pendingArgCount, 0);
    s_->shortcuts = 1;
    EXPECT_EQ(Key(r.key), 1);
    EXPECT_EQ(s_->pendingArgCount, r.count);
    EXPECT_EQ(view_->lastStepFunction, r.command);
    std::string prompts;
    for (const std::u16string& p : view_->prompts) prompts += (prompts.empty() ? "" : ",") + Narrow(p);
    EXPECT_EQ(prompts, r.prompts);
  }
  // Axes, traces and undo.
  const uint32_t axes = s_->axes;
  Key(14);
  EXPECT_NE(s_->axes, axes);
  Key(14);
  EXPECT_EQ(s_->axes, axes);
  Construct(nullptr, nullptr, 0, nullptr);
  Type(u"point(1,1)");
  Type(u"point(2,2)");
  ASSERT_EQ(GeoCount(s_->definitions), 2);
  Key(37);
  EXPECT_EQ(GeoCount(s_->definitions), 1);
  CasRef traced(Cas(u"[[GA,[1+i]]]"));
  ReplaceField(s_->traces, traced.release());
  Key(18);
  EXPECT_EQ(GeoCount(s_->traces), 0);
}

// The rows of the key table that move the cursor, shift or zoom the window, cancel, pick or ask to
// clear, each from the default window and the cursor at (143, 101), with shortcuts off and on and
// with a segment waiting and without.
TEST_F(GeoEntryKeys, EveryRowOfTheKeyTableWithAndWithoutShortcutsAndAPendingConstruction) {
  OpenView();
  struct Row {
    uint8_t key;
    int32_t cursorDx, cursorDy;  // pixels
    double xShift, yShift;       // in ranges: 1/16 of the x range, 1/8 of the y range
    double zoom;                 // the new width over the old, 1 for none
    int32_t pendingAfter;        // −1: as before
    int32_t used;
  };
  // The shifted arrows with pickRadius 4: +(6·4 − 3) and −(6·4 + 3).
  const Row rows[] = {
      {59, 21, 0, 0, 0, 1, -1, 1},     {58, -27, 0, 0, 0, 1, -1, 1},   {63, 0, 21, 0, 0, 1, -1, 1},
      {53, 0, -27, 0, 0, 1, -1, 1},    {110, 1, 0, 0, 0, 1, -1, 1},    {109, -1, 0, 0, 0, 1, -1, 1},
      {114, 0, 1, 0, 0, 1, -1, 1},     {104, 0, -1, 0, 0, 1, -1, 1},   {155, 0, 0, 0, 1.0 / 8, 1, -1, 1},
      {165, 0, 0, 0, -1.0 / 8, 1, -1, 1}, {161, 0, 0, 1.0 / 16, 0, 1, -1, 1}, {160, 0, 0, -1.0 / 16, 0, 1, -1, 1},
      {46, 0, 0, 0, 0, 1, 0, 1},
  };
  const Row zooms[] = {
      {50, 0, 0, 0, 0, 0.5, -1, 1}, {45, 0, 0, 0, 0, 2, -1, 1}, {101, 0, 0, 0, 0, 0.8, -1, 1},
      {96, 0, 0, 0, 0, 1.25, -1, 1},
  };
  auto check = [&](const Row& r, bool shortcuts, bool pending) {
    SCOPED_TRACE("key " + std::to_string(r.key) + (shortcuts ? " shortcuts" : "") + (pending ? " pending" : ""));
    std::copy(GEO_DEFAULT_WINDOW, GEO_DEFAULT_WINDOW + GEO_WINDOW_DOUBLES, s_->window);
    view_->MakeOrthonormal();
    Construct(nullptr, nullptr, 0, nullptr);
    s_->shortcuts = shortcuts ? 1 : 0;
    if (pending) Construct("segment", "segment", 2, u"Point1,Point2");
    s_->cursorPixel[0] = 143, s_->cursorPixel[1] = 101;
    const double xmin = s_->Xmin(), ymin = s_->Ymin(), xr = s_->Xmax() - s_->Xmin(), yr = s_->Ymax() - s_->Ymin();
    const int32_t before = s_->pendingArgCount;
    EXPECT_EQ(Key(r.key), r.used);
    EXPECT_EQ(s_->pendingArgCount, r.pendingAfter < 0 ? before : r.pendingAfter);
    if (r.zoom != 1) {
      // The y range by the factor; the x range then keeps the scales equal to the label margin.
      EXPECT_NEAR(s_->Ymax() - s_->Ymin(), r.zoom * yr, 1e-9 * yr);
      double xs, ys;
      EXPECT_TRUE(view_->PixelSize(&xs, &ys));
      return;
    }
    EXPECT_EQ(s_->cursorPixel[0], 143 + r.cursorDx);
    EXPECT_EQ(s_->cursorPixel[1], 101 + r.cursorDy);
    EXPECT_NEAR(s_->Xmin() - xmin, r.xShift * xr, 1e-12 * xr);
    EXPECT_NEAR(s_->Ymin() - ymin, r.yShift * yr, 1e-12 * yr);
    EXPECT_NEAR(s_->Xmax() - s_->Xmin(), xr, 1e-12 * xr);
  };
  for (bool shortcuts : {false, true})
    for (bool pending : {false, true}) {
      for (const Row& r : rows) check(r, shortcuts, pending);
      for (const Row& r : zooms) check(r, shortcuts, pending);
    }
  // Key 4 cancels only what runs: with nothing it goes on to the window's default handling.
  Construct(nullptr, nullptr, 0, nullptr);
  s_->plotFlags = 0;
  Key(4);
  EXPECT_EQ(s_->pendingArgCount, 0);
  Construct("segment", "segment", 2, u"Point1,Point2");
  EXPECT_EQ(Key(4), 1);
  EXPECT_EQ(s_->pendingArgCount, 0);
  // Key 29 picks only while a construction waits.
  EXPECT_EQ(Key(29), 0);
  Construct("segment", "segment", 2, u"Point1,Point2");
  s_->cursorPixel[0] = 60, s_->cursorPixel[1] = 60;
  PickAtCursor(view_, 1, 1);
  EXPECT_EQ(Key(29), 1);
  EXPECT_EQ(view_->step, 1);
  // Key 22 starts the box zoom only with shortcuts on.
  Construct(nullptr, nullptr, 0, nullptr);
  s_->shortcuts = 0;
  Key(22);
  EXPECT_EQ(s_->pendingArgCount, 0);
  s_->shortcuts = 1;
  EXPECT_EQ(Key(22), 1);
  EXPECT_EQ(s_->pendingArgCount, 255);
  Construct(nullptr, nullptr, 0, nullptr);
  // Key 55 asks before it clears.
  Add(u"point(1,1)", "GA");
  EXPECT_EQ(Key(55), 1);
  auto* box = dynamic_cast<CMessageBox*>(gDesktop->GetFocus(0));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(GeoCount(s_->definitions), 1);
  CMessageBox::Close(box, MESSAGE_OK);
  EXPECT_EQ(GeoCount(s_->definitions), 0);
}

TEST_F(GeoEntryKeys, WithShortcutsOffKey35CentresTheWindowOnTheCursor) {
  OpenView();
  s_->shortcuts = 0;
  CursorAt(3, 2);
  double wx, wy;
  view_->PixelToWorld(s_->cursorPixel[0], s_->cursorPixel[1], &wx, &wy);
  const double width = s_->Xmax() - s_->Xmin();
  EXPECT_EQ(Key(35), 1);
  EXPECT_EQ(s_->pendingArgCount, 0);
  EXPECT_NEAR((s_->Xmin() + s_->Xmax()) / 2, wx, width / 100);
  EXPECT_NEAR((s_->Ymin() + s_->Ymax()) / 2, wy, width / 100);
}

TEST_F(GeoEntryKeys, BackspaceDropsTwoPickedArgumentsAndTypingOpensOnlyWhileAConstructionWaits) {
  OpenView();
  s_->shortcuts = 1;
  EXPECT_EQ(Key(48), 0);  // nothing waits: not used
  EXPECT_FALSE(EntryOpen());
  Key(35);  // triangle
  Key(48);
  EXPECT_TRUE(EntryOpen());
  EXPECT_EQ(EntryText(), "");
  EXPECT_EQ(s_->renamePending, 0);
  GeoEntryCancel();
  EXPECT_FALSE(EntryOpen());
  EXPECT_EQ(s_->pendingArgCount, 3) << "the construction still waits";
  // Two picked and the candidate proposed at the cursor.
  view_->pickedArgs.clear();
  view_->tempObjects.clear();
  for (const char16_t* p : {u"point(0,0)", u"point(4,0)", u"point(0,3)"}) {
    CasRef v(Cas(p));
    view_->pickedArgs.emplace_back(CasGeoCopy(v.get()));
    view_->tempObjects.emplace_back(CasGeoCopy(v.get()));
  }
  view_->step = 2;
  Key(19);
  EXPECT_EQ(view_->pickedArgs.size(), 1u);
  EXPECT_EQ(view_->tempObjects.size(), 1u);
  EXPECT_EQ(view_->step, 1);
}

TEST_F(GeoEntryKeys, TypedEntryFinishesConstructionsAndMakesObjects) {
  OpenView();
  // An equation completes a line at once.
  Construct("line", "line", 2, u"Point1,Point2");
  Type(u"y=2x+1");
  EXPECT_FALSE(EntryOpen());
  ASSERT_EQ(GeoCount(s_->definitions), 1);
  EXPECT_EQ(Definition(0), "GA:=line(y=(2*x+1))");
  EXPECT_EQ(s_->pendingArgCount, 2) << "the command waits again";
  EXPECT_EQ(view_->step, 0);
  EXPECT_TRUE(view_->pickedArgs.empty());
  // A sequence supplies several arguments; the last completes the triangle.
  Construct("segment", "triangle", 3, u"Point1,Point2,Point3");
  Type(u"point(0,0),point(4,0)");
  EXPECT_EQ(view_->step, 2);
  EXPECT_EQ(view_->pickedArgs.size(), 2u);
  EXPECT_EQ(GeoCount(s_->definitions), 1);
  Type(u"point(0,3)");
  ASSERT_EQ(GeoCount(s_->definitions), 2);
  EXPECT_EQ(Definition(1), "GB:=triangle(point(0,0),point(4,0),point(0,3))");
  // Nothing waiting: a value becomes an object of a new name, the prompts go.
  Construct(nullptr, nullptr, 0, nullptr);
  Type(u"3+4*i");
  ASSERT_EQ(Names(), (std::vector<std::string>{"GA", "GB", "GC"}));
  CasRef gc(GeoValueByName(s_, "GC"));
  double re = 0, im = 0;
  EXPECT_TRUE(CasGeoComplexOf(gc.get(), &re, &im));
  EXPECT_EQ(re, 3);
  EXPECT_EQ(im, 4);
  EXPECT_TRUE(view_->prompts.empty());
  // undef only recomputes.
  Type(u"undef");
  EXPECT_EQ(GeoCount(s_->definitions), 3);
}

TEST_F(GeoEntryKeys, EmptyAndUnparsableEntriesChangeNothing) {
  OpenView();
  Add(u"point(1,2)", "GA");
  GeoOpenEntryLine(u"");
  GeoEntryOk();
  EXPECT_TRUE(EntryOpen()) << "an empty entry stays open";
  line_->EndFieldEdit(view_);
  GeoOpenEntryLine(u"2+*3");
  GeoEntryOk();
  EXPECT_TRUE(EntryOpen());
  EXPECT_EQ(EditLineCursorPos(line_), 2) << "at the rejected token";
  EXPECT_EQ(GeoCount(s_->definitions), 1);
  EXPECT_NE(dynamic_cast<CMessageBox*>(gDesktop->GetFocus(0)), nullptr) << "the message box";
}

TEST_F(GeoEntryKeys, ASliderChosenPutsTheCursorOnItsScaleAtItsValue) {
  OpenView();
  Add(u"element(0 .. 1,0.25)", "GA");
  CasRef name(CasGeoIdentifier("GA"));
  GeoObjectChosen(name.get(), 0);
  EXPECT_EQ(s_->plotFlags & 1u, 1u);
  EXPECT_NE(view_->sliderRow, 0);
  EXPECT_EQ(s_->cursorPixel[0], GEO_SLIDER_LEFT + 32);  // a quarter of the 128 pixels
  // A value that is neither point nor slider is not dragged.
  Add(u"line(y=x)", "GB");
  view_->CancelConstruction();
  s_->plotFlags = 0;
  CasRef gb(CasGeoIdentifier("GB"));
  GeoObjectChosen(gb.get(), 0);
  EXPECT_EQ(s_->plotFlags & 1u, 0u);
}

TEST_F(GeoEntryKeys, TheEntrySoftKeysAreCmdsXYCancelAndOk) {
  const SoftKeySet* keys = GeoEntrySoftKeys();
  std::vector<std::string> labels;
  for (const SoftKey* k : keys->keys) {
    const char16_t* label = k ? SoftKey::Label(k) : nullptr;
    labels.push_back(label ? Narrow(label) : "");
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Cmds", "", "x", "y", "Cancel", "OK"}));
  OpenView();
  GeoOpenEntryLine(u"2");
  SoftKey::Run(keys->keys[2], 2);  // "x" typed at the cursor
  EXPECT_EQ(EntryText(), "2x");
  // "Cmds": "Geometry Commands" with the six construction groups of the catalogue.
  SoftKey::Run(keys->keys[0], 0);
  EXPECT_EQ(GeoOpenChooserTitle(), 1861u);
  std::vector<uint32_t> captions;
  for (const GeoChooserGroup& g : GeoOpenChooserGroups()) captions.push_back(g.caption);
  EXPECT_EQ(captions, (std::vector<uint32_t>{255, 256, 258, 257, 259, 262}));
  CloseFocusedChoosers();
  SoftKey::Run(keys->keys[4], 4);
  EXPECT_FALSE(EntryOpen());
  EXPECT_EQ(GeoCount(s_->definitions), 0);
}

TEST_F(GeoEntryKeys, TheSimilarityAsksForItsAngleAfterItsRatio) {
  OpenView();
  Construct("segment", "similarity", 4, u"Center,Ratio,Angle,Object");
  Type(u"point(0,0),2");
  ASSERT_TRUE(EntryOpen());
  EXPECT_TRUE(EntryText() == "pi/3" || EntryText() == "60") << EntryText();
  GeoEntryCancel();
}

TEST_F(GeoEntryKeys, ATypedPlotfieldStartsTheSolutionCurveConstruction) {
  OpenView();
  Type(u"plotfield(x-y,[x,y])");
  EXPECT_EQ(GeoCount(s_->definitions), 0) << Definition(0);
  EXPECT_EQ(s_->pendingArgCount, 1);
  EXPECT_EQ(view_->lastStepFunction, "plotode");
  ASSERT_EQ(view_->prompts.size(), 1u);
  EXPECT_EQ(Narrow(view_->prompts[0]), "Point_on_ode_curve");
  EXPECT_EQ(Text(view_->zeroValue.get()), "x-y");
}

TEST_F(GeoEntryKeys, ATypedPlotseqAppendsItsStartPointAndThePlot) {
  OpenView();
  Type(u"plotseq(cos(x),x=[1,-5,5],4)");
  ASSERT_EQ(Names(), (std::vector<std::string>{"GA", "GB"}));
  EXPECT_EQ(Definition(0), "GA:=element(line(0,1),1.0)");
  char expected[160];
  std::snprintf(expected, sizeof expected, "GB:=plotseq(cos(x),x=[GA,%.15g,%.15g],4", s_->Xmin(), s_->Xmax());
  EXPECT_EQ(Definition(1).rfind(expected, 0), 0u) << Definition(1) << " / " << expected;
  // A start that is no real number, or no count: nothing is made.
  Type(u"plotseq(cos(x),x=[i,-5,5],4)");
  Type(u"plotseq(cos(x),2,a)");
  EXPECT_EQ(GeoCount(s_->definitions), 2);
}

TEST_F(GeoEntryKeys, RenamingChangesEveryUseAndRefusesTakenNames) {
  OpenView();
  Add(u"point(1,2)", "GA");
  Add(u"point(4,6)", "GB");
  Add(u"segment(GA,GB)", "GC");
  CasRef calcs(Cas(u"[quote(distance(GA,GB)),1]"));
  ReplaceField(s_->numCalcs, calcs.release());
  CasRef traced(Cas(u"[[quote(GA),[5]]]"));
  ReplaceField(s_->traces, traced.release());
  auto rename = [&](const char16_t* to) {
    ReplaceField(s_->renameFrom, CasGeoIdentifier("GA"));
    GeoOpenEntryLine(to, true);
    EXPECT_EQ(s_->renamePending, 1);
    GeoEntryOk();
  };
  for (const char16_t* taken : {u"GB", u"point", u"line", u"sin", u"pi", u"i", u"2"}) {
    SCOPED_TRACE(Narrow(taken));
    rename(taken);
    EXPECT_EQ(Definition(2), "GC:=segment(GA,GB)");
    EXPECT_EQ(Names(), (std::vector<std::string>{"GA", "GB", "GC"}));
  }
  rename(u"P");
  EXPECT_EQ(Names(), (std::vector<std::string>{"P", "GB", "GC"}));
  EXPECT_EQ(Definition(2), "GC:=segment(P,GB)");
  EXPECT_EQ(Text(s_->numCalcs), "[distance(P,GB),1]");
  EXPECT_EQ(Text(s_->traces), "[[P,[5]]]");
  EXPECT_EQ(s_->renamePending, 0);
  // The next entry opened for anything else does not rename.
  GeoOpenEntryLine(u"");
  EXPECT_EQ(s_->renamePending, 0);
  GeoEntryCancel();
}

TEST_F(GeoEntryKeys, EnterOffersTheObjectsNearTheCursorAndAPointChosenIsDragged) {
  OpenView();
  Add(u"point(1,1)", "GA");
  Add(u"point(5,5)", "GB");
  CursorAt(1, 1);
  EXPECT_EQ(Key(30), 1);
  EXPECT_EQ(s_->plotFlags & 1u, 1u) << "the only point near the cursor is dragged";
  EXPECT_EQ(view_->moving, 1);
  EXPECT_EQ(s_->currentFigure, 0);
  EXPECT_EQ(Key(30), 1);  // ends the move
  EXPECT_EQ(s_->plotFlags & 1u, 0u);
  EXPECT_EQ(view_->moving, 0);
  // Two in the selection: the chooser offers both.
  view_->selection = {0, 1};
  Key(30);
  EXPECT_EQ(GeoChooserRows(), (std::vector<std::u16string>{u"GA", u"GB"}));
  EXPECT_EQ(s_->plotFlags & 1u, 0u);
}

TEST_F(GeoEntryKeys, TheBoxZoomOnTheAnchorsRowKeepsAWidthAndEscCancelsIt) {
  OpenView();
  s_->shortcuts = 1;
  Key(22);
  EXPECT_EQ(s_->pendingArgCount, 255);
  CursorAt(1, 1);
  Key(30);
  EXPECT_EQ(Narrow(view_->statusPrefix), "Zoom select");
  s_->cursorPixel[0] += 40;  // the same row
  Key(30);
  EXPECT_EQ(s_->pendingArgCount, 0);
  EXPECT_GE(s_->Ymax() - s_->Ymin(), 0.001 * 0.999);
  EXPECT_GT(s_->Xmax() - s_->Xmin(), 0);
  EXPECT_TRUE(std::isfinite(s_->Xmin()) && std::isfinite(s_->Ymax()));
  double xs, ys;
  EXPECT_TRUE(view_->PixelSize(&xs, &ys));
  EXPECT_GT(xs, 0);
  // Esc, and the Cancel key, end a box zoom before its second corner.
  for (uint8_t cancel : {uint8_t(46), uint8_t(4)}) {
    Key(22);
    Key(30);
    Key(cancel);
    EXPECT_EQ(s_->pendingArgCount, 0) << int(cancel);
    EXPECT_EQ(view_->moving, 0) << int(cancel);
  }
}

TEST_F(GeoEntryKeys, BackspaceWithNothingPickedErasesTheChosenDefinition) {
  OpenView();
  Add(u"point(1,1)", "GA");
  Add(u"point(5,5)", "GB");
  Add(u"segment(GA,GB)", "GC");
  Add(u"point(-3,2)", "GD");
  Key(19);
  EXPECT_EQ(GeoChooserRows().size(), 4u);
  CloseFocusedChoosers();
  // Without dependents the definition goes at once.
  CasRef gd(CasVectorElement(s_->definitions, 3));
  GeoEraseChosen(gd.get(), 3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"GA", "GB", "GC"}));
  // With them the box asks first and nothing goes yet.
  CasRef ga(CasVectorElement(s_->definitions, 0));
  GeoEraseChosen(ga.get(), 0);
  EXPECT_EQ(GeoCount(s_->definitions), 3);
}

}  // namespace
}  // namespace geotest
