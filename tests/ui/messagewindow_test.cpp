// The standard message window, the closing of the floating pop-up chain, the value preview of
// choosers, and the core's drawing callbacks that need the window system: strips saved and put
// back, the forwarded span, window references and the theme bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/calcstate.h"
#include "core/memory.h"
#include "core/persistentblock.h"
#include "forms_test_support.h"
#include "ui/choosers/chooserpreview.h"
#include "ui/choosers/choosers.h"
#include "ui/forms/messagewindow.h"
#include "ui/forms/plotlabel.h"
#include "ui/forms/popups.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/fonthost.h"
#include "ui/gfx/forwardspan.h"
#include "ui/gfx/imageset.h"
#include "ui/gfx/strips.h"
#include "ui/titlebar/titlestrip.h"
#include "ui/windows/windowref.h"

namespace {

// ---- The message window ----

std::vector<std::pair<int32_t, intptr_t>> g_events;
// Returning 0 after noting the event lets a test compare g_events with an exact list, so the order
// of the callbacks counts as well as their contents.
int32_t Record(CMessageWindow*, int32_t event, intptr_t value) {
  g_events.emplace_back(event, value);
  return 0;
}

// The modulo keeps an index past the end inside the table: 4 gives row 1, "two".
const char16_t* Row(CChoose2*, int32_t index, int32_t) {
  static const char16_t* rows[] = {u"one", u"two", u"three"};
  return rows[index % 3];
}
TextRows g_rows(Row, 3);

std::vector<int32_t> g_chooserCodes;
int32_t FieldOwner(CChoose2*, int32_t code, intptr_t) {
  g_chooserCodes.push_back(code);
  return 1;
}

MessageField NumberField(int32_t y) {
  MessageField f;
  f.kind = MESSAGE_FIELD_NUMBER;
  f.x = 10;
  f.y = y;
  f.width = 200;
  return f;
}

// Has to outlive the windows, because the nodes point into this array instead of holding copies;
// the construction test compares their addresses.
const MessageField THREE_FIELDS[3] = {NumberField(30), NumberField(50), NumberField(70)};

// The window keeps the address of the description it is given, so the caller's variable must live
// until the window is deleted or closed.
MessageWindowDescription Description(uint32_t flags) {
  MessageWindowDescription d;
  d.flags = flags;
  d.fieldCount = 3;
  d.fields = THREE_FIELDS;
  d.callback = Record;
  d.helpTopic = 77;
  return d;
}

class MessageWindows : public FormTest {
 protected:
  // The two event lists are globals and survive from one test to the next, so they are emptied
  // before a window can record anything.
  void SetUp() override {
    FormTest::SetUp();
    g_events.clear();
    g_chooserCodes.clear();
  }
};

TEST_F(MessageWindows, ConstructionStoresTheDescriptionAndClearsARingOfFields) {
  // Both states of the desktop flag are tried, since a window that set or cleared its own flag
  // regardless would pass with one of them.
  for (int32_t desktopFlag : {0, 1}) {
    desktop->SetFlags(WINDOW_NO_TEXT, desktopFlag);
    // Shown first, so that finding the line hidden further down proves that the constructor hid
    // it.
    line->Unhide();
    const MessageWindowDescription d = Description(0);
    CMessageWindow* w = ConstructMessageWindow(MessageWindowRecord(), &d, 1234);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parent, desktop);
    EXPECT_EQ(w->x, 0);
    EXPECT_EQ(w->width, FORM_WIDTH);
    EXPECT_EQ(w->height, FORM_HEIGHT);
    EXPECT_EQ(w->description, &d);
    EXPECT_EQ(w->ownerData, 1234u);
    EXPECT_TRUE(!w->focusHook && !w->titleHook && !w->paintHook && !w->pointerHook && !w->keyHook && !w->textHook &&
                !w->cancelHook && !w->previousFocus && !w->toolboxItems);
    EXPECT_EQ(w->backgroundColour, DesktopThemeColour(308));
    EXPECT_EQ(w->HasFlag(WINDOW_NO_TEXT), desktopFlag) << "flag 0x40 follows the desktop";
    EXPECT_FALSE(line->IsVisible()) << "the entry line is hidden";
    EXPECT_EQ(FormLog().loans, 0) << "only a modal window borrows the line";
    // One node per field, in order, linked as a ring, values cleared.
    for (uint32_t i = 0; i < 3; ++i) {
      MessageFieldNode* node = w->Field(i);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->field, &THREE_FIELDS[i]);
      EXPECT_TRUE(BcdIsUndefined(&node->value) && node->item == 0);
      // The modulo closes the ring: node 0 links to 1, node 1 to 2, and node 2 back to 0.
      EXPECT_EQ(node->next, w->Field((i + 1) % 3));
    }
    EXPECT_EQ(w->Field(3), nullptr);
    EXPECT_EQ(g_events, (std::vector<std::pair<int32_t, intptr_t>>{{MESSAGE_EVENT_LOAD, 0}}));
    // Emptied before the delete, so an event recorded by the destructor of the first pass would
    // break the exact comparison in the second.
    g_events.clear();
    delete w;
    EXPECT_TRUE(line->IsVisible()) << "the line shows again when the window goes";
  }
  desktop->SetFlags(WINDOW_NO_TEXT, 1);
}

TEST_F(MessageWindows, AModalWindowRemembersTheFocusAndBorrowsTheEntryLine) {
  const MessageWindowDescription d = Description(MESSAGE_WINDOW_MODAL);
  CMessageWindow* w = ConstructMessageWindow(MessageWindowRecord(), &d, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->previousFocus, view);
  EXPECT_EQ(FormLog().loans, 1);
  EXPECT_EQ(w->GetHelpTopic(), 77);
  delete w;
  EXPECT_EQ(FormLog().loansEnded, 1);
}

TEST_F(MessageWindows, CreateShowsTheWindowAndTakesKeysThroughItsCallback) {
  const MessageWindowDescription d = Description(0);
  line->Unhide();
  desktop->SetFocus(line);  // the entry line had the focus: it gets it back, shown again
  CMessageWindow* w = CreateMessageWindow(&d, 5);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsVisible());
  EXPECT_EQ(desktop->GetFocus(0), w);
  w->Paint();
  // The fields start at x 10 and are 200 wide, so they end at 210; a pixel at x 300 is to the
  // right of them and shows the plain background.
  EXPECT_EQ(w->GetPixel(300, 200), DesktopThemeColour(308));
  EXPECT_EQ(g_events.back().first, MESSAGE_EVENT_PAINTED);
  Press(12);
  ASSERT_GE(g_events.size(), 2u);
  EXPECT_EQ(g_events.back().first, MESSAGE_EVENT_KEY);
  Press(4);  // escape closes it, the focus goes back
  EXPECT_EQ(desktop->GetFocus(0), line);
  EXPECT_TRUE(line->IsVisible());
}

TEST_F(MessageWindows, AChooserFieldOpensItsChooserAndTheWindowClosesWithIt) {
  MessageField f;
  f.kind = MESSAGE_FIELD_CHOOSER;
  f.chooser = &g_rows.list;
  f.chooserOwner = FieldOwner;
  MessageWindowDescription d;
  d.fieldCount = 1;
  d.fields = &f;
  d.callback = [](CMessageWindow* w, int32_t event, intptr_t value) {
    // The load event arrives before the field's chooser is opened, so an item set here becomes the
    // chooser's first selection: 2, the row "three".
    if (event == MESSAGE_EVENT_LOAD) w->Field(0)->item = 2;
    return Record(w, event, value);
  };
  CMessageWindow* w = CreateMessageWindow(&d, 0);
  ASSERT_NE(w, nullptr);
  CChoose2* c = GetFocusedChooser();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(w->Field(0)->chooser, c);
  EXPECT_EQ(c->Selection(), 2);
  // From row 2 the key moves to row 1, so the pick differs from the item set at load and counts as
  // a change.
  Press(2);  // up
  Press(30);  // pick "two"
  EXPECT_NE(std::find(g_chooserCodes.begin(), g_chooserCodes.end(), CHOOSE_PICK), g_chooserCodes.end());
  EXPECT_NE(std::find(g_events.begin(), g_events.end(), std::pair<int32_t, intptr_t>{MESSAGE_EVENT_CHANGED, 0}),
            g_events.end());
  // The chooser closed after the pick; the window went with it and the view has the focus again.
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  EXPECT_EQ(desktop->GetFocus(0), view);
  // The desktop's children are walked because the focus alone would not show a message window left
  // behind without it; the cast gives null for windows of other kinds.
  for (Cbitmap* child = desktop->firstChild; child; child = child->nextSibling)
    EXPECT_EQ(dynamic_cast<CMessageWindow*>(AsWindow(child)), nullptr);
}

// ---- The floating pop-up chain ----

int32_t g_deleted = 0;
// A pop-up: gives the focus back when it goes, as every pop-up of the system does.
struct Popup : Cwindow {
  using Cwindow::Cwindow;
  // The focus is handed back only if this window still holds it; otherwise deleting a window lower
  // in the chain would pull the focus away from another one.
  ~Popup() override {
    ++g_deleted;
    if (gDesktop && gDesktop->GetFocus(0) == this) gDesktop->SetFocus(previousFocus);
  }
};
// Owns its two inner windows, which start as null so that a viewer without them can also be
// deleted. They are plain windows and add nothing to g_deleted.
struct Viewer : Popup {
  using Popup::Popup;
  Cwindow* inner[2] = {};
  ~Viewer() override {
    delete inner[0];
    delete inner[1];
  }
};
// The service lambdas capture nothing and read this global. It must be null whenever no viewer
// exists, or they would hand out a deleted window.
Viewer* g_viewer = nullptr;

TEST_F(MessageWindows, ClosePopupChainEndsTheFieldEditAndDeletesDownToThePopUp) {
  EXPECT_EQ(ClosePopupChain(), 0) << "no pop-up";
  // Works on a copy of the current services, so the two replaced entries go in while the others
  // stay as the fixture set them.
  FormServices s = GetFormServices();
  s.helpViewer = [] { return static_cast<Cwindow*>(g_viewer); };
  s.isHelpViewerPart = [](const Cwindow* w) {
    return int32_t(g_viewer && (w == g_viewer || w == g_viewer->inner[0] || w == g_viewer->inner[1]));
  };
  InstallFormServices(s);
  EXPECT_EQ(ClosePopupChain(), 0) << "no pop-up open";

  g_deleted = 0;
  g_viewer = new Viewer(desktop, 10, 10, 300, 180);
  g_viewer->Raise();
  g_viewer->inner[0] = new Cwindow(g_viewer, 0, 0, 300, 20);
  g_viewer->inner[1] = new Cwindow(g_viewer, 0, 20, 300, 160);
  desktop->SetFocus(g_viewer->inner[1]);
  auto* first = new Popup(desktop, 20, 20, 100, 100);
  // Builds the chain that is later followed downwards: second points to the entry line, the line
  // edits a field of first, and first points to an inner window of the viewer.
  first->previousFocus = g_viewer->inner[1];
  desktop->SetFocus(first);
  WindowEvent none{};
  // Without this edit the chain would stop at the entry line, since the line is what second gives
  // as its previous focus and it is no pop-up itself.
  GetFormServices().beginFieldEdit(first, nullptr, nullptr, &none, 0, 0, 0, 0);  // the line edits for it
  auto* second = new Popup(desktop, 30, 30, 50, 50);
  second->previousFocus = line;
  desktop->SetFocus(second);

  EXPECT_EQ(ClosePopupChain(), 1);
  EXPECT_EQ(FormLog().editsEnded, 1);
  EXPECT_EQ(g_deleted, 3) << "the two windows above the viewer and the viewer";
  // The viewer was deleted by the call above, so the pointer is dropped before the services are
  // asked again.
  g_viewer = nullptr;
  EXPECT_EQ(ClosePopupChain(), 0);
}

// ---- Value preview of choosers ----

const char16_t* Expression(CChoose2*, int32_t index, int32_t) {
  // The rows evaluate to 3, 6 and 7, three different values, so a preview text tells which row was
  // evaluated last.
  static const char16_t* rows[] = {u"1+2", u"2*3", u"7"};
  return rows[index % 3];
}

TEST_F(MessageWindows, ChooserPreviewItemShowsTheValueOnPicksAndMoves) {
  TextRows rows(Expression, 3);
  CChoose2* c = CChoose2Centered::CreatePopup(desktop, &rows.list, nullptr, 0, nullptr, 0);
  ASSERT_NE(c, nullptr);
  core->scratchWord = 0;
  EXPECT_EQ(ChooserPreviewItem(c, CHOOSE_PICK, 0), 1);
  EXPECT_EQ(c->PreviewText(), u"") << "the preview switch is off";
  core->scratchWord = 1;
  // Order matters, because a step that does not evaluate must keep the text of the step before.
  // Closing on row 1 still shows 3 where an evaluation would give 6; moving down to the same row
  // then does show 6. Rescroll and init keep the old text in the same way.
  struct {
    int32_t event, index;
    const char16_t* shown;
  } steps[] = {{CHOOSE_PICK, 0, u"3"}, {CHOOSE_CLOSING, 1, u"3"}, {CHOOSE_DOWN, 1, u"6"},
               {CHOOSE_RESCROLL, 2, u"6"}, {CHOOSE_LEFT, 2, u"7"}, {CHOOSE_SHIFT_DOWN, 0, u"3"},
               {CHOOSE_INIT, 1, u"3"}};
  for (const auto& s : steps) {
    EXPECT_EQ(ChooserPreviewItem(c, s.event, s.index), 1);
    EXPECT_EQ(c->PreviewText(), s.shown) << "event " << s.event;
  }
  CloseChoosers(c);

  // A submenu row (kind 0) is not evaluated.
  TChooseItem submenu;
  // The row has the same text function as the ordinary ones, so evaluating it by mistake would
  // show "3" instead of leaving the preview empty.
  submenu.item = ITEM_LIST;
  submenu.text = Expression;
  const TChooseItem* entries[1] = {&submenu};
  TChooseItem list;
  list.item = ITEM_LIST;
  list.entries = entries;
  list.count = 1;
  c = CChoose2Centered::CreatePopup(desktop, &list, nullptr, 0, nullptr, 0);
  ChooserPreviewItem(c, CHOOSE_PICK, 0);
  EXPECT_EQ(c->PreviewText(), u"");
  CloseChoosers(c);
  core->scratchWord = 0;
}

TEST_F(MessageWindows, TheVariablesChooserVariantPreviewsAndFreesItsItemTableOnClosing) {
  TextRows rows(Expression, 3);
  // Taken from MemAlloc because the chooser becomes the owner: the pointer passed to CreatePopup
  // turns up as ownedBuffer, and the closing event releases it. A table on the stack could not be
  // used here.
  auto* table = static_cast<const TChooseItem**>(MemAlloc(3 * sizeof(TChooseItem*)));  // the chooser's items
  ASSERT_NE(table, nullptr);
  for (int i = 0; i < 3; ++i) table[i] = &rows.row;
  CChoose2* c = CChoose2Centered::CreatePopup(desktop, &rows.list, nullptr, 0, table, 0);
  ASSERT_NE(c, nullptr);
  core->scratchWord = 1;
  EXPECT_EQ(ChooserPreviewVariableItem(c, CHOOSE_DOWN, 1), 1);
  EXPECT_EQ(c->PreviewText(), u"6");
  EXPECT_EQ(ChooserPreviewVariableItem(c, CHOOSE_PICK, 2), 1);
  EXPECT_EQ(c->PreviewText(), u"7");
  EXPECT_EQ(c->ownedBuffer, table);
  // The closing event is sent by hand, so the cleared pointer can be checked while the chooser
  // still exists; CloseChoosers then finds no table left to free.
  EXPECT_EQ(ChooserPreviewVariableItem(c, CHOOSE_CLOSING, 2), 1);
  EXPECT_EQ(c->ownedBuffer, nullptr) << "freed (the leak checker sees it otherwise)";
  EXPECT_EQ(c->PreviewText(), u"7");
  CloseChoosers(c);
  core->scratchWord = 0;
}

// ---- Strips, the forwarded span, references and the theme bar ----

uint16_t Pattern(int32_t x, int32_t y) { return uint16_t((x * 37 + y * 11) & 0x7FFF); }

TEST_F(MessageWindows, StripsSaveThreeRectanglesAndPutThemBack) {
  Cbitmap source(60, 12);
  // Within this bitmap the pattern is 0 only at (0,0), which lies outside the three rectangles. A
  // pixel that was not put back therefore cannot pass for a restored one after the clear to 0.
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 60; ++x) WritePixel(&source, x, y, Pattern(x, y));
  // The right and lower edges are exclusive: 2 to 12 is 10 columns and 1 to 9 is 8 rows.
  const IntRect rects[3] = {{2, 1, 12, 9}, {20, 0, 40, 12}, {50, 3, 55, 8}};  // 10, 20 and 5 wide
  Cbitmap strip(4, 4);  // narrower than the sum of the widths
  // 35 is the sum of the widths, 10 + 20 + 5, and 12 the height of the tallest rectangle, so the
  // three pieces fit side by side.
  ASSERT_EQ(EnsureStripSize(&strip, 35, 12), 1);
  EXPECT_EQ(strip.width, 35);
  int32_t x = 0;
  std::vector<int32_t> ends;
  // The return value is the first free column after the piece and serves as the start of the next
  // one: 0 leads to 10, then 30, then 35.
  for (const IntRect& r : rects) ends.push_back(x = CopyRectToStrip(&strip, &source, x, r));
  EXPECT_EQ(ends, (std::vector<int32_t>{10, 30, 35}));
  source.Clear(0);
  // Putting back starts at column 0 again and takes the rectangles in the same order, since the
  // columns follow from the widths alone; another order would mix up the pieces.
  x = 0;
  for (const IntRect& r : rects) x = CopyStripToRect(&strip, &source, x, r);
  EXPECT_EQ(x, 35);
  int32_t restored = 0;
  for (const IntRect& r : rects)
    for (int32_t y = r.y1; y < r.y2; ++y)
      for (int32_t px = r.x1; px < r.x2; ++px) {
        EXPECT_EQ(ReadPixel(&source, px, y), Pattern(px, y)) << px << "," << y;
        ++restored;
      }
  // 80 + 240 + 25 = 345 pixels; the count shows that the loops above really covered the three
  // rectangles.
  EXPECT_EQ(restored, 10 * 8 + 20 * 12 + 5 * 5);
  // Column 15 lies between the first rectangle, which ends at 12, and the second, which starts at
  // 20, so it keeps the 0 of the clear.
  EXPECT_EQ(ReadPixel(&source, 15, 5), 0) << "outside the rectangles nothing is written";
}

struct Target : Cbitmap {
  using Cbitmap::Cbitmap;
  std::vector<ForwardedPiece> pieces;
  // Stores a copy of the piece, because the record belongs to the caller and need not exist after
  // the call.
  int32_t Notify(void* record) override {
    pieces.push_back(*static_cast<ForwardedPiece*>(record));
    return 1;
  }
};

TEST_F(MessageWindows, ForwardSpanMovesThePieceIntoTheTarget) {
  Cbitmap root(100, 100);
  // The offsets of both levels add up: 10 + 3 = 13 across and 20 + 4 = 24 down. The corner (50,60)
  // in the root thus becomes (37,36) in the target, and (55,65) becomes (42,41).
  Cbitmap middle(&root, 10, 20, 80, 70);
  Target target(&middle, 3, 4, 40, 40);
  ForwardSpanRecord r{&target, 77};
  ForwardSpan(50, 60, 55, 65, reinterpret_cast<uintptr_t>(&r), &root);
  ASSERT_EQ(target.pieces.size(), 1u);
  const ForwardedPiece& p = target.pieces[0];
  EXPECT_EQ(p.x1, 37);
  EXPECT_EQ(p.y1, 36);
  EXPECT_EQ(p.x2, 42);
  EXPECT_EQ(p.y2, 41);
  EXPECT_EQ(p.argument, 77u);
  Cbitmap other(10, 10);  // not an ancestor: the chain ends first
  ForwardSpan(1, 1, 2, 2, reinterpret_cast<uintptr_t>(&r), &other);
  EXPECT_EQ(target.pieces.size(), 1u);
}

TEST_F(MessageWindows, ClearWindowRefClearsOnlyTheMatchingHandle) {
  Cwindow* a = NewWindow(desktop, 0, 0, 10, 10);
  Cwindow* b = NewWindow(desktop, 0, 0, 10, 10);
  int handle = 0;
  // The three cases are the window asked for, another window, and no window at all; they share one
  // handle, so the window alone decides which reference is cleared.
  WindowRef refs[3] = {{a, &handle}, {b, &handle}, {nullptr, &handle}};
  for (WindowRef& r : refs) ClearWindowRef(&r, a);
  EXPECT_EQ(refs[0].handle, nullptr);
  EXPECT_EQ(refs[1].handle, &handle);
  EXPECT_EQ(refs[2].handle, &handle);
  delete a;
  delete b;
}

TEST_F(MessageWindows, ThemeBarTilesThePictureOfTheTheme) {
  Cwindow* w = NewWindow(desktop, 0, 0, 200, 60);
  for (uint8_t theme : {uint8_t(0), uint8_t(1)}) {
    core->persistent.themeAccent = theme;
    const TBitmap* tile = theme ? &IMAGE_TITLE_TILE_ALTERNATE : &IMAGE_TITLE_TILE_NORMAL;
    ASSERT_GT(tile->width, 0);
    const int32_t rows = std::min<int32_t>(tile->height, 18);
    // A marker colour fills the window first, so the pixels just outside the bar can be shown to
    // be untouched.
    w->Clear(0x1234);
    const int32_t x0 = 5, y0 = 10, width = 2 * tile->width + 3;  // the last tile cut
    DrawThemeBar(w, x0, y0, width);
    int32_t mismatches = 0;
    // The bar begins one row below y0, and x % tile->width starts the picture again at every tile.
    // Mismatches are counted, so a wrong picture gives one failure instead of hundreds.
    for (int32_t y = 0; y < rows; ++y)
      for (int32_t x = 0; x < width; ++x)
        mismatches += w->GetPixel(x0 + x, y0 + 1 + y) != ReadPixel(tile, x % tile->width, y);
    EXPECT_EQ(mismatches, 0) << "theme " << int(theme);
    EXPECT_EQ(w->GetPixel(x0, y0), 0x1234) << "row y is left";
    EXPECT_EQ(w->GetPixel(x0, y0 + 1 + rows), 0x1234) << "at most " << rows << " rows";
    EXPECT_EQ(w->GetPixel(x0 + width, y0 + 1), 0x1234) << "nothing past the width";
  }
  core->persistent.themeAccent = 0;
  delete w;
}

// ---- The label of a plot field, on the synthetic box font (advance 2 + code % 4: "e" is 3) ----

std::u16string g_label;
// The returned pointer refers to g_label and holds until the next call replaces the string, so the
// label has to be copied before then.
const char16_t* LabelOf(Grapher::CPlotModel*, int32_t a, int32_t b) {
  g_label = std::u16string(size_t(a), u'e') + std::u16string(size_t(b), u'd');
  return g_label.c_str();
}

TEST_F(MessageWindows, FitPlotModelLabelCutsTheModelsLabelAndSetsTheWidths) {
  const std::string font = PicturePath("box14.bdf");
  MakeBoxFont(font, " 14");
  SetFontFilePath(FACE_REGULAR, font.c_str());
  // The engine is restarted after the path is set, so that the measurements below use the box font
  // and its known advances.
  RestartFontEngine();
  Cwindow* w = NewWindow(desktop, 0, 0, 240, 40);
  PlotLabelField f;
  SetPlotModelTextOperation(LabelOf);
  core->plotModel = nullptr;
  // With a model these arguments would give "eeee", so the empty label comes from the missing
  // model.
  FitPlotModelLabel(&f, w, 4, 0);
  EXPECT_EQ(std::u16string(f.label), u"") << "no plot model";
  core->plotModel = reinterpret_cast<Grapher::CPlotModel*>(&f);  // only handed to the text operation
  // The width is that of the leading units that fit, taken before the last of them gives way to
  // the ellipsis, plus 20. For 25 "e" that is 20 * 3 + 20 = 80, for 60 "d" 20 * 2 + 20 = 60.
  struct {
    int32_t e, d;
    std::u16string shown;
    int32_t labelWidth;
  } cases[] = {
      {4, 0, u"eeee", 50},                                // 12 pixels: at least 30, plus 20
      {25, 0, std::u16string(19, u'e') + u"\u2026", 80},  // the leading 20 units fit in 60 pixels
      {20, 0, std::u16string(20, u'e'), 80},              // exactly 20 units: not cut
      {0, 60, std::u16string(19, u'd') + u"\u2026", 60},  // 20 units of 2 pixels
  };
  for (const auto& c : cases) {
    FitPlotModelLabel(&f, w, c.e, c.d);
    EXPECT_EQ(std::u16string(f.label), c.shown) << c.e << " e, " << c.d << " d";
    EXPECT_EQ(f.labelWidth, c.labelWidth) << c.e << " e, " << c.d << " d";
    // The value gets what the label leaves of the 240 pixels, less 2: a label of 50 leaves 188,
    // one of 80 leaves 158.
    EXPECT_EQ(f.valueWidth, 240 - c.labelWidth - 2);
  }
  // The pixel limit first: 19 "c" of 5 pixels take 95, a 6-pixel "…" would pass 100.
  SetPlotModelTextOperation(
      [](Grapher::CPlotModel*, int32_t, int32_t) -> const char16_t* { return u"ccccccccccccccccccc\u2026c"; });
  FitPlotModelLabel(&f, w, 0, 0);
  EXPECT_EQ(std::u16string(f.label), std::u16string(18, u'c') + u"\u2026");
  // 19 units of 5 pixels fit, 95 in all, and 20 are added; the width is that of the 19 "c",
  // although the label now shows 18 and the ellipsis.
  EXPECT_EQ(f.labelWidth, 115);
  SetPlotModelTextOperation(nullptr);
  core->plotModel = nullptr;
  delete w;
  // The font path and the text operation are global, so both are reset and the engine restarted;
  // later tests would otherwise measure with the box font.
  SetFontFilePath(FACE_REGULAR, nullptr);
  RestartFontEngine();
}

}  // namespace
