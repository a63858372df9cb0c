// The definition pop-up over the Function plot: its place, the swatch that changes sides, the
// colour grid, editing with Cancel and OK (parse errors, refusals, stores), the selection keys, the
// three soft-key sets, help, and what closing gives back; the plot menu's "Defn" read-out.
#include "apps/framework/plot/popupdefn.h"

#include "core/entry/clipboard.h"
#include "core/exammode.h"
#include "core/memory.h"
#include "language/parser/parser.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"
#include "eqw/formula/formula.h"
#include "function_plot_fixture.h"
#include "ui/choosers/choosers.h"
#include "ui/menus/menutables.h"
#include "ui/plotviews/caption.h"
#include "ui/services/clipboardtext.h"
#include "ui/services/uilinks.h"
#include "ui/windows/keycodes.h"

namespace popupdefntest {

using Grapher::CPopupDefn;
using namespace functionplot;

struct Record {
  int32_t flashes = 0;
  int32_t viewerOpen = 0;
  std::vector<int32_t> helpTopics;
};
Record gRecord;

// A Function model that can refuse what it is given.
class RefusingModel : public FunctionModel {
 public:
  bool AcceptsDefinition(CalcValue*) override { return accepts; }
  bool accepts = true;
};

std::u16string Label(const SoftKeySet* set, int32_t k) {
  const char16_t* l = SoftKey::Label(set->keys[k]);
  return l ? l : u"";
}

class PopupDefnTest : public PlotToolsTest {
 protected:
  void SetUp() override {
    PlotToolsTest::SetUp();
    Grapher::InstallPopupDefn();
    links_ = GetUiLinks();
    UiLinks recording = links_;
    recording.flashErrorIcon = [] { ++gRecord.flashes; };
    recording.helpViewerOpen = [] { return gRecord.viewerOpen; };
    recording.openHelpViewer = [](int32_t topic) { gRecord.helpTopics.push_back(topic); };
    InstallUiLinks(recording);
    gRecord = Record{};
    Define({u"F1:=\"SIN(X)\"", u"F2:=\"X^2\""});
    SetFlags(0x100);
    model_ = std::make_unique<RefusingModel>();
    model_->RebuildList(EquationDescriptor(APP_INDEX_FUNCTION), 0b11);
    model_->CreatePlotWindows(Grapher::START_LAYOUT_FULL);
    model_->RecreateCaption();
    model_->viewMenu = Grapher::PlotViewMenu();
    model_->ShowViewMenu();
    core->plotModel = model_.get();
    before_ = desktop->GetFocus(0);
  }
  void TearDown() override {
    Grapher::ClosePopupDefn(model_.get());
    ClipboardSetText(core.get(), nullptr, 0, 1);
    InstallUiLinks(links_);
    PlotToolsTest::TearDown();
  }
  RefusingModel* Model() { return static_cast<RefusingModel*>(model_.get()); }
  CPopupDefn::CEqwin* Open() {
    CPopupDefn* p = Grapher::OpenPopupDefn(model_.get());
    return p ? p->eqwin : nullptr;
  }
  static int32_t Key(Cwindow* w, int32_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = uint32_t(code);
    return w->OnKey(&e);
  }
  static void Type(Cwindow* w, const char16_t* text) {
    WindowEvent e = MakeTextEvent(text);
    w->OnText(&e);
  }
  static void Tap(Cwindow* w, int32_t x, int32_t y) {
    WindowEvent e;
    e.type = EVENT_TAP;
    int32_t sx = x, sy = y;
    for (Cbitmap* b = w; b && b != gDesktop; b = b->parent) sx += b->x, sy += b->y;
    e.words[0] = uint32_t(uint16_t(sx)) | uint32_t(uint16_t(sy)) << 16;
    w->OnPointer(&e, 0);
  }
  static std::u16string Shown(CPopupDefn::CEqwin* e) {
    char16_t* t = e->formula->GetText();
    std::u16string s = t ? t : u"";
    MemFree(t);
    return s;
  }
  std::u16string Stored() { return model_->ItemDefinitionText(0); }
  const SoftKeySet& Keys() { return bar_->KeySet(); }

  UiLinks links_;
  Cwindow* before_ = nullptr;
};

TEST_F(PopupDefnTest, OpensAboveTheSoftKeysWithTheCurveSwatchAndTheViewingKeys) {
  CPopupDefn::CEqwin* e = Open();
  ASSERT_NE(e, nullptr);
  CPopupDefn* frame = Grapher::ActivePopupDefn(model_.get());
  EXPECT_EQ((std::vector<int32_t>{frame->x, frame->y, frame->width, frame->height}),
            (std::vector<int32_t>{0, 139, 320, 80}));
  EXPECT_EQ((std::vector<int32_t>{e->x, e->y, e->width, e->height}), (std::vector<int32_t>{0, 2, 320, 78}));
  EXPECT_EQ(model_->modeHandler->index, Grapher::MODE_DEFINITION_POPUP);
  EXPECT_EQ(desktop->GetFocus(0), e);
  EXPECT_TRUE(model_->caption->flags & WINDOW_HIDDEN);
  EXPECT_EQ(Shown(e), u"SIN(X)");
  EXPECT_FALSE(e->editing);
  const std::u16string viewing[6] = {u"Edit", u"Trace", u"", u"", u"\u21A7", u"Menu"};
  for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(Label(&Keys(), k), viewing[k]) << k;
  frame->Paint();
  e->Paint();
  EXPECT_EQ(frame->GetPixel(100, 0), DesktopThemeColour(311));
  EXPECT_EQ(frame->GetPixel(100, 1), DesktopThemeColour(305));
  // The swatch on the left: frame at x −1 … 49, the curve's colour in the 14 × 14 square at (6, 6).
  const uint16_t colour = Grapher::ItemColour15(model_->list.Colour(0));
  EXPECT_EQ(e->GetPixel(6, 6), colour);
  EXPECT_EQ(e->GetPixel(19, 19), colour);
  EXPECT_NE(e->GetPixel(20, 20), colour);
  EXPECT_EQ(e->GetPixel(49, 10), DesktopThemeColour(312));
  EXPECT_EQ(DumpPng(desktop, "a10-popupdefn.png"), "");
}

TEST_F(PopupDefnTest, TheSwatchChangesSidesOnlyNearTheEdgesOfTheFirstLine) {
  CPopupDefn::CEqwin* e = Open();
  ASSERT_NE(e, nullptr);
  SoftKey::Run(Keys().keys[0], 0);  // "Edit"
  ASSERT_TRUE(e->editing);
  e->Paint();
  EXPECT_EQ(e->swatchSide, Grapher::POPUP_SWATCH_LEFT);  // the caret between the two edges
  // A definition wider than the window, the caret at its start: the swatch goes right.
  for (int32_t n = 0; n < 30; ++n) Type(e, u"+X");
  e->formula->SetCaretFromTextOffset(0);
  e->Paint();
  ASSERT_LE(e->formula->CursorScreenX(), Grapher::POPUP_SWATCH_NEAR);
  EXPECT_EQ(e->swatchSide, Grapher::POPUP_SWATCH_RIGHT);
  // Moving right it stays until the caret reaches width − 50, then goes left; moving back it stays
  // until x 50.
  auto step = [&](int32_t code) {
    WindowEvent key;
    key.type = EVENT_KEY;
    key.words[0] = uint32_t(code);
    EXPECT_TRUE(e->formula->HandleKey(&key, e));
    e->Paint();
  };
  int32_t steps = 0;
  for (; e->formula->CursorScreenX() < e->width - Grapher::POPUP_SWATCH_NEAR && steps < 200; ++steps) {
    EXPECT_EQ(e->swatchSide, Grapher::POPUP_SWATCH_RIGHT) << e->formula->CursorScreenX();
    step(KEY_RIGHT);
  }
  ASSERT_LE(e->formula->CursorScreenY(), 27);
  EXPECT_EQ(e->swatchSide, Grapher::POPUP_SWATCH_LEFT);
  EXPECT_EQ(DumpPng(desktop, "a10-popupdefn-edit.png"), "");
  for (steps = 0; e->formula->CursorScreenX() > Grapher::POPUP_SWATCH_NEAR && steps < 200; ++steps) {
    EXPECT_EQ(e->swatchSide, Grapher::POPUP_SWATCH_LEFT) << e->formula->CursorScreenX();
    step(KEY_LEFT);
  }
  EXPECT_EQ(e->swatchSide, Grapher::POPUP_SWATCH_RIGHT);
}

TEST_F(PopupDefnTest, ATapInTheSwatchOpensTheColourGridAndLeavesTheCaret) {
  CPopupDefn::CEqwin* e = Open();
  ASSERT_NE(e, nullptr);
  SoftKey::Run(Keys().keys[0], 0);
  e->formula->SetCaretFromTextOffset(3);
  Tap(e, 10, 10);
  EXPECT_EQ(e->formula->CursorTextOffset(), 3);
  auto* grid = FocusedAs<CChoose2Grid>();
  ASSERT_NE(grid, nullptr);
  const uint16_t before = Grapher::ItemColour15(model_->list.Colour(0));
  EXPECT_EQ(PALETTE_COLOURS[grid->Selection()], before);
  // Another colour chosen becomes the curve's.
  const int32_t other = (grid->Selection() + 5) % PALETTE_COLOUR_COUNT;
  grid->SetSelection(other);
  grid->OnKey([] {
    static WindowEvent enter;
    enter.type = EVENT_KEY;
    enter.words[0] = 30;
    return &enter;
  }());
  EXPECT_EQ(FocusedAs<CChoose2Grid>(), nullptr);
  EXPECT_EQ(Grapher::ItemColour15(model_->list.Colour(0)), PALETTE_COLOURS[other]);
  EXPECT_TRUE(e->editing);
  // Outside the swatch a tap while viewing starts editing.
  SoftKey::Run(Keys().keys[4], 4);  // "Cancel"
  ASSERT_FALSE(e->editing);
  Tap(e, 200, 40);
  EXPECT_TRUE(e->editing);
  EXPECT_EQ(FocusedAs<CChoose2Grid>(), nullptr);
}

TEST_F(PopupDefnTest, CancelOkAndTheModelsAnswer) {
  CPopupDefn::CEqwin* e = Open();
  ASSERT_NE(e, nullptr);
  SoftKey::Run(Keys().keys[0], 0);
  const std::u16string editing[6] = {u"=", u"\u2264\u2265\u2260", u"X", u"Y", u"Cancel", u"OK"};
  for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(Label(&Keys(), k), editing[k]) << k;
  // "Cancel" after changes shows the stored definition again.
  Type(e, u"+1");
  EXPECT_EQ(Shown(e), u"SIN(X)+1");
  SoftKey::Run(Keys().keys[4], 4);
  EXPECT_EQ(Shown(e), u"SIN(X)");
  EXPECT_FALSE(e->editing);
  EXPECT_EQ(e->swatchSide, Grapher::POPUP_SWATCH_LEFT);
  EXPECT_EQ(Label(&Keys(), 0), u"Edit");
  // Unparsable text: the error's message, still editing.
  SoftKey::Run(Keys().keys[0], 0);
  Type(e, u"+*");
  Key(e, 30);
  CMessageBox* box = FocusedAs<CMessageBox>();
  ASSERT_NE(box, nullptr);
  const char16_t* at = nullptr;
  CalcValue* error = ParseText(u"SIN(X)+*", &at, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(std::u16string(box->Text()), GetLangString(647 + ErrorCodeOf(error)));
  ValueDestroyIfUnused(error);
  CloseMessageBoxes();
  EXPECT_TRUE(e->editing);
  EXPECT_EQ(Stored(), u"SIN(X)");
  // The model refuses: still editing, nothing stored.
  e->formula->SetText(u"COS(X)");
  Model()->accepts = false;
  SoftKey::Run(Keys().keys[5], 5);
  EXPECT_TRUE(e->editing);
  EXPECT_EQ(Shown(e), u"COS(X)");
  EXPECT_EQ(Stored(), u"SIN(X)");
  // Accepted: stored in the app, viewing again with it.
  Model()->accepts = true;
  SoftKey::Run(Keys().keys[5], 5);
  EXPECT_FALSE(e->editing);
  EXPECT_EQ(Stored(), u"COS(X)");
  EXPECT_EQ(Shown(e), u"COS(X)");
  EXPECT_FALSE(model_->mainSketch->IsPictureValid());
}

TEST_F(PopupDefnTest, TheEditingKeysTypeAndTheCursorKeysRepeatThroughTheDesktop) {
  CPopupDefn::CEqwin* e = Open();
  ASSERT_NE(e, nullptr);
  SoftKey::Run(Keys().keys[0], 0);
  SoftKey::Run(Keys().keys[0], 0);  // "="
  SoftKey::Run(Keys().keys[2], 2);  // "X"
  SoftKey::Run(Keys().keys[3], 3);  // "Y"
  EXPECT_EQ(Shown(e), u"SIN(X)=XY");
  // The relation chooser above key 2 types the one picked.
  SoftKey::Run(Keys().keys[1], 1);
  auto* chooser = FocusedAs<CChoose2>();
  ASSERT_NE(chooser, nullptr);
  chooser->SetSelection(1);
  WindowEvent enter;
  enter.type = EVENT_KEY;
  enter.words[0] = 30;
  chooser->OnKey(&enter);
  EXPECT_EQ(desktop->GetFocus(0), e);
  EXPECT_EQ(Shown(e), u"SIN(X)=XY\u2265");
  // The cursor keys run as the desktop's focus action (its repeat); a refused one flashes.
  e->formula->SetCaretFromTextOffset(1);
  Key(e, KEY_LEFT);
  EXPECT_EQ(e->formula->CursorTextOffset(), 0);
  EXPECT_EQ(desktop->actionKeyCode, uint32_t(KEY_LEFT));
  EXPECT_EQ(gRecord.flashes, 0);
  Key(e, KEY_LEFT);
  EXPECT_EQ(gRecord.flashes, 1);
  // A view key is a dialog navigation key: it flashes while editing.
  Key(e, 9);
  EXPECT_EQ(gRecord.flashes, 2);
  EXPECT_TRUE(e->editing);
}

TEST_F(PopupDefnTest, SelectionKeysAndTheCopyKey) {
  CPopupDefn::CEqwin* e = Open();
  ASSERT_NE(e, nullptr);
  // Viewing: the copy key puts the definition on the clipboard.
  Key(e, 60);
  EXPECT_EQ(gRecord.flashes, 0);
  {
    const char16_t* copied = nullptr;
    int32_t owned = 0;
    ASSERT_EQ(GetClipboardText(&copied, &owned), 1);
    EXPECT_EQ(std::u16string(copied), u"SIN(X)");
    if (owned) MemFree(const_cast<char16_t*>(copied));
  }
  SoftKey::Run(Keys().keys[0], 0);
  // Selection keys without a selection flash.
  SoftKey::Run(Grapher::PopupSelectingKeys()->keys[0], 0);
  EXPECT_EQ(gRecord.flashes, 1);
  Key(e, 60);
  EXPECT_TRUE(e->selecting);
  const std::u16string selecting[6] = {u"Begin", u"End", u"", u"All", u"Cut", u"Copy"};
  for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(Label(&Keys(), k), selecting[k]) << k;
  Key(e, 60);  // a selection already runs
  EXPECT_EQ(gRecord.flashes, 2);
  SoftKey::Run(Keys().keys[5], 5);  // "Copy" with nothing selected
  EXPECT_EQ(gRecord.flashes, 3);
  SoftKey::Run(Keys().keys[3], 3);  // "All"
  SoftKey::Run(Keys().keys[4], 4);  // "Cut"
  EXPECT_FALSE(e->selecting);
  EXPECT_TRUE(e->formula->IsEmpty());
  EXPECT_EQ(Label(&Keys(), 5), u"OK");
  // An empty formula: the copy key flashes.
  Key(e, 60);
  EXPECT_EQ(gRecord.flashes, 4);
  EXPECT_FALSE(e->selecting);
  // Escape inside a selection ends it; outside, it abandons the edit.
  Type(e, u"X");
  Key(e, 60);
  Key(e, KEY_ESCAPE);
  EXPECT_FALSE(e->selecting);
  EXPECT_TRUE(e->editing);
  Key(e, KEY_ESCAPE);
  EXPECT_FALSE(e->editing);
  EXPECT_EQ(Shown(e), u"SIN(X)");
}

TEST_F(PopupDefnTest, HelpOpensTopic79OrFlashes) {
  CPopupDefn::CEqwin* e = Open();
  ASSERT_NE(e, nullptr);
  Key(e, KEY_HELP);
  SoftKey::Run(Keys().keys[0], 0);
  Key(e, KEY_HELP);
  EXPECT_EQ(gRecord.helpTopics, (std::vector<int32_t>{79, 79}));
  gRecord.viewerOpen = 1;
  Key(e, KEY_HELP);
  gRecord.viewerOpen = 0;
  core->examBlock[EXAM_BLOCK_BITMAP] = 1 << EXAM_FEATURE_HELP;
  Key(e, KEY_HELP);
  core->examBlock[EXAM_BLOCK_BITMAP] = 0;
  EXPECT_EQ(gRecord.flashes, 2);
  EXPECT_EQ(gRecord.helpTopics.size(), 2u);
}

TEST_F(PopupDefnTest, ClosingGivesTheFocusBackAndRepaints) {
  CPopupDefn::CEqwin* e = Open();
  ASSERT_NE(e, nullptr);
  model_->mainSketch->flags &= ~WINDOW_REDRAW;
  SoftKey::Run(Keys().keys[4], 4);  // "↧"
  EXPECT_EQ(Grapher::ActivePopupDefn(model_.get()), nullptr);
  EXPECT_EQ(model_->modeHandler, nullptr);
  EXPECT_EQ(desktop->GetFocus(0), before_);
  EXPECT_TRUE(model_->mainSketch->flags & WINDOW_REDRAW);
  // The caption shows the definitions with only "Menu".
  EXPECT_FALSE(model_->caption->flags & WINDOW_HIDDEN);
  EXPECT_TRUE(model_->caption->flags & Grapher::CAPTION_DEFINITIONS);
  EXPECT_EQ(Keys().keys[5], Grapher::PlotMenuOnly()->keys[5]);
  // Escape while viewing and "Menu" give the view's soft keys back.
  for (int32_t way = 0; way < 2; ++way) {
    e = Open();
    ASSERT_NE(e, nullptr);
    if (way == 0)
      Key(e, KEY_ESCAPE);
    else
      SoftKey::Run(Keys().keys[5], 5);
    EXPECT_EQ(Grapher::ActivePopupDefn(model_.get()), nullptr) << way;
    EXPECT_EQ(Keys().keys[0], Grapher::PlotViewMenu()->keys[0]) << way;
    EXPECT_TRUE(model_->caption->flags & WINDOW_HIDDEN) << way;
  }
}

TEST_F(PopupDefnTest, ThePlotWindowsToolTableServesThePopup) {
  CPopupDefn::CEqwin* e = Open();
  ASSERT_NE(e, nullptr);
  Grapher::CSketch* s = model_->mainSketch;
  EXPECT_TRUE(Grapher::ModeAllowsLongPress(s));
  SoftKey::Run(Keys().keys[0], 0);
  EXPECT_FALSE(Grapher::ModeAllowsLongPress(s));
  // A tap on the plot while editing flashes, then closes the pop-up.
  Grapher::TapPoint point;
  Grapher::RunModeTap(s, &point);
  EXPECT_EQ(gRecord.flashes, 1);
  EXPECT_EQ(Grapher::ActivePopupDefn(model_.get()), nullptr);
  EXPECT_EQ(Keys().keys[0], Grapher::PlotViewMenu()->keys[0]);
  // Another item selected: the pop-up shows it; tracing turned on closes it.
  e = Open();
  model_->SelectItem(1);
  EXPECT_EQ(Shown(e), u"X^2");
  model_->SetTracing(1, 0);
  EXPECT_EQ(Grapher::ActivePopupDefn(model_.get()), nullptr);
  EXPECT_EQ(model_->modeHandler, nullptr);
  // The model going with the pop-up open ends the tool: the pop-up goes first.
  ASSERT_NE(Open(), nullptr);
  model_.reset();
  EXPECT_EQ(FocusedAs<CPopupDefn::CEqwin>(), nullptr);
}

TEST_F(PopupDefnTest, ThePopupsDefnKeyOpensItAndFlashesWithoutACurve) {
  SoftKey::Run(Grapher::PlotDefnPopupKey(), 4);
  CPopupDefn* p = Grapher::ActivePopupDefn(model_.get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(desktop->GetFocus(0), p->eqwin);
  Grapher::ClosePopupDefn(model_.get());
  model_->list.Release();
  SoftKey::Run(Grapher::PlotDefnPopupKey(), 4);
  EXPECT_EQ(Grapher::ActivePopupDefn(model_.get()), nullptr);
  EXPECT_EQ(gRecord.flashes, 1);
}

TEST_F(PopupDefnTest, TheDefnKeyShowsTheCaptionWithTheDefinitions) {
  ASSERT_TRUE(model_->caption->flags & WINDOW_HIDDEN);
  SoftKey::Run(Grapher::PlotViewMenu()->keys[4], 4);  // "Defn"
  EXPECT_FALSE(model_->caption->flags & WINDOW_HIDDEN);
  EXPECT_TRUE(model_->caption->flags & Grapher::CAPTION_DEFINITIONS);
  SoftKey::Run(Keys().keys[5], 5);  // "Menu" brings the view's keys back over the caption's place
  EXPECT_TRUE(model_->caption->flags & WINDOW_HIDDEN);
  EXPECT_FALSE(model_->caption->flags & Grapher::CAPTION_DEFINITIONS);
  EXPECT_EQ(Keys().keys[0], Grapher::PlotViewMenu()->keys[0]);
}

}  // namespace popupdefntest
