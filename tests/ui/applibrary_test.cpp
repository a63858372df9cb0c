// The application library as a user meets it: the order of its cells in each sort mode, the sort
// menu's marks and picks, dragging icons in the fixed order, its keys, and the cells' pixels, with
// the pictures build/pictures/u11-library.png and u11-drag.png.
#include <codecvt>
#include <locale>
#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/exammode.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "core/stringutil.h"
#include "ui/catalogues/appiconcell.h"
#include "ui/catalogues/applibrary.h"
#include "ui/choosers/chooser.h"
#include "ui/fonts/fontengine.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/softkeys.h"
#include "window_fixture.h"

namespace {

constexpr int32_t APPS = 18;
// The position in this table is the app index.
constexpr uint32_t NAME_IDS[APPS] = {250, 756, 410, 409, 248, 402, 403, 404, 251,
                                     407, 408, 249, 247, 411, 406, 412, 1436, 1724};
// The tests find cells and pixels with these sizes and four columns, so they have to match the
// grid that the library lays out.
constexpr int32_t CELL_W = 80, CELL_H = 66;

// Global because the dispatch filter in SetUp is a lambda without captures.
std::vector<uint8_t> g_dispatched;

std::string Utf8(const char16_t* text) {
  std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t> convert;
  // A null text becomes an empty string.
  return convert.to_bytes(text ? text : u"");
}

class AppLibrary : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    core->flashSilenced = 1;  // refusals are not waited for
    for (int32_t i = 0; i < APPS; ++i) {
      records[i] = AppRecord{};
      records[i].appIndex = uint32_t(i);
      // Each app gets a feature number of its own, so the exam test can disable a single one.
      records[i].examFeature = 600 + uint32_t(i);
      records[i].nameTextId = NAME_IDS[i];
      records[i].helpTopic = 100 + uint32_t(i);
      apps[i].header.appIndex = uint32_t(i);
      apps[i].header.record = &records[i];
      // An original app carries "&" and its own language text as its name. Tests that write a
      // plain name such as "Mine" instead expect it to be treated as a copy: hidden by the
      // user-apps exam feature and offered Delete rather than Reset.
      std::u16string name = std::u16string(u"&") + GetLangString(NAME_IDS[i]);
      WideCopyN(apps[i].name, name.c_str(), APP_INSTANCE_NAME_UNITS);
      list[i] = &apps[i];
      // Position and list index start out equal, so in the fixed order cell i shows app i until a
      // test moves something.
      keys[i] = uint32_t(i);
    }
    Use(APPS);
    g_dispatched.clear();
    // Records the key code of each message and reports it as handled, so a test can see which key
    // was passed on.
    core->dispatchFilter = [](QueueMessage* m, uint8_t* handled) -> int32_t {
      g_dispatched.push_back(EventKeyCode(m->event));
      *handled = 1;
      return 0;
    };
  }
  void TearDown() override {
    // The library is closed while the lists it shows are still attached. The pointers are then
    // dropped because the arrays belong to this fixture.
    CloseAppLibrary();
    core->appInstances = nullptr;
    core->appKeys = nullptr;
    core->persistent.appEntryCount = 0;
    WindowTest::TearDown();
  }
  // list and keys run in parallel: keys[i] is the fixed position of list[i]. Only the first n
  // entries count, so a test can work with fewer apps than SetUp prepared.
  void Use(int32_t n) {
    core->appInstances = list;
    core->appKeys = keys;
    core->persistent.appEntryCount = n;
  }
  void Mode(uint32_t mode) { SetAppSortMode(&core->persistent, mode); }
  // Reads the display order as it stands. A test that changes the mode or the names first calls
  // RebuildAppOrder or opens the library.
  std::vector<CAppInstance*> Shown() {
    std::vector<CAppInstance*> out;
    for (int32_t i = 0; i < AppOrderCount(); ++i) out.push_back(AppAtDisplayIndex(i));
    return out;
  }
  // Gives null when there is no app to show, so tests check the result before using it.
  CChoose2* Open() {
    OpenAppLibrary();
    return AppLibraryChooser();
  }
  // The centre of a cell in screen coordinates.
  static WindowEvent Pointer(uint32_t type, CChoose2* c, int32_t cell) {
    WindowEvent e;
    e.type = type;
    // Cell 5 is column 1 of row 1, so its centre lies 120 pixels right of the chooser's left edge
    // and 99 below the top of its content.
    e.words[0] = PackPoint(c->x + (cell % 4) * CELL_W + CELL_W / 2, c->y + c->ContentTop() + (cell / 4) * CELL_H + CELL_H / 2);
    return e;
  }
  static WindowEvent Drag(CChoose2* c, int32_t from, int32_t to) {
    const WindowEvent a = Pointer(EVENT_DRAG, c, from), b = Pointer(EVENT_DRAG, c, to);
    WindowEvent e = b;
    // The first word holds where the pointer is now, the second how far it has moved since the
    // press: (0, 66) for a drag from cell 0 to cell 4.
    e.words[1] = PackPoint(EventX(b) - EventX(a), EventY(b) - EventY(a));
    return e;
  }
  // Null when the key is not offered at the moment. The tests use key 0 for Save, 1 for Reset or
  // Delete, 2 for the sort menu and 5 for Start.
  const char16_t* KeyLabel(int32_t k) { return SoftKey::Label(AppLibraryKeySet()->keys[k]); }

  AppRecord records[APPS];
  CAppInstance apps[APPS];
  CAppInstance* list[APPS];
  uint32_t keys[APPS];
};

TEST_F(AppLibrary, SortMenuMarksAndPicksFollowTheModeAndTheDisplaySetting) {
  struct Case {
    uint32_t mode;
    uint8_t display;
    int32_t marked;
  };
  // Entries: Chronologically, Alphabetically, Fixed (setting 2: Chronologically, Fixed).
  for (const Case& c : {Case{0, 0, 2}, Case{1, 0, 0}, Case{2, 0, 1}, Case{0, 2, 1}, Case{1, 2, 0}, Case{2, 2, 1}})
    EXPECT_EQ(SortMenuMarkedEntry(c.mode, c.display), c.marked) << c.mode << " " << int(c.display);
  // The way back, from entry to mode. Setting 2 has only two entries and none for mode 2, which is
  // why the marks above show that mode on the entry "Fixed".
  struct Pick {
    int32_t entry;
    uint8_t display;
    uint32_t mode;
  };
  for (const Pick& p : {Pick{0, 0, 1}, Pick{1, 0, 2}, Pick{2, 0, 0}, Pick{0, 2, 1}, Pick{1, 2, 0}})
    EXPECT_EQ(SortModeOfEntry(p.entry, p.display), p.mode) << p.entry << " " << int(p.display);
}

TEST_F(AppLibrary, FixedOrderSortsByPositionAndChronologicalKeepsTheList) {
  Use(5);
  // The positions become 40, 30, 20, 10, 0, so sorting by them turns the list round. Equal or
  // rising positions could not tell the fixed order from the chronological one.
  for (int32_t i = 0; i < 5; ++i) keys[i] = uint32_t(40 - 10 * i);
  Mode(APP_SORT_FIXED);
  ASSERT_EQ(RebuildAppOrder(), 5);
  EXPECT_EQ(Shown(), (std::vector<CAppInstance*>{list[4], list[3], list[2], list[1], list[0]}));
  Mode(APP_SORT_CHRONOLOGICAL);
  RebuildAppOrder();
  EXPECT_EQ(Shown(), (std::vector<CAppInstance*>{list[0], list[1], list[2], list[3], list[4]}));
}

TEST_F(AppLibrary, AlphabeticalOrderFoldsOnlyAToZ) {
  // "_" and "[" lie between "Z" and "a" in code order, so folding to upper or to lower case puts
  // them on different sides of the letters. The umlaut must stay unfolded, and "Alpha" and "ALPHA"
  // are equal once folded, which tests how ties are kept.
  const char16_t* names[] = {u"beta", u"Alpha", u"_under", u"zeta", u"\u00C4pfel", u"alpha2", u"[x", u"Zebra", u"ALPHA"};
  const int32_t n = int32_t(std::size(names));
  // The names go to the oracle in list order, each in single quotes, so a name added to the table
  // must not contain one.
  std::string arguments = "'" + std::string(DEVICEFW_SOURCE_DIR) + "/tests/ui/name_order_oracle.py'";
  for (int32_t i = 0; i < n; ++i) {
    WideCopyN(apps[i].name, names[i], APP_INSTANCE_NAME_UNITS);  // copies show their own names
    arguments += " '" + Utf8(names[i]) + "'";
  }
  Use(n);
  Mode(APP_SORT_ALPHABETICAL);
  ASSERT_EQ(RebuildAppOrder(), n);
  std::string shown;
  for (CAppInstance* app : Shown()) shown += Utf8(app->name) + "\n";
  EXPECT_EQ(shown, PythonOutput(arguments));
}

TEST_F(AppLibrary, ExamModeHidesCopiesAndDisabledApps) {
  Use(4);
  WideCopyN(apps[1].name, u"Mine", APP_INSTANCE_NAME_UNITS);
  uint8_t* block = core->examBlock;
  block[EXAM_BLOCK_IN_FORCE] = 1;
  // Feature n is bit n % 8 of byte n / 8: feature 603, that of app 3, is bit 3 of byte 75.
  auto set = [&](uint32_t n) { block[EXAM_BLOCK_BITMAP + n / 8] |= uint8_t(1u << (n % 8)); };
  set(EXAM_FEATURE_USER_APPS);
  set(records[3].examFeature);
  Mode(APP_SORT_CHRONOLOGICAL);
  RebuildAppOrder();
  // App 1 is gone because it is a copy, app 3 because its own feature is set.
  EXPECT_EQ(Shown(), (std::vector<CAppInstance*>{list[0], list[2]}));
  // Save is then neither offered nor done.
  Open();
  EXPECT_EQ(KeyLabel(0), nullptr);
}

TEST_F(AppLibrary, NoVisibleAppOpensNothing) {
  Use(0);
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(AppOrderCount(), 0);
}

TEST_F(AppLibrary, DraggingInFixedOrderSwapsBothOrdersAndGoesOn) {
  // Eight apps fill two rows of four, so cell 4 lies directly below cell 0.
  Use(8);
  Mode(APP_SORT_FIXED);
  CChoose2* c = Open();
  ASSERT_NE(c, nullptr);
  WindowEvent press = Pointer(EVENT_LONG_PRESS, c, 0);
  // The long press picks up the app in cell 0; the drags that follow depend on it.
  EXPECT_EQ(c->OnPointer(&press, 0), 1);
  EXPECT_EQ(AppLibraryDragIndex(), 0);
  WindowEvent drag = Drag(c, 0, 4);
  EXPECT_EQ(c->OnPointer(&drag, 0), 1);
  // The instances traded places and the keys stayed: each took the other's fixed position.
  EXPECT_EQ(list[0], &apps[4]);
  EXPECT_EQ(list[4], &apps[0]);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(keys[i], uint32_t(i));
  EXPECT_EQ(AppAtDisplayIndex(4), &apps[0]);
  EXPECT_EQ(AppLibraryDragIndex(), 4);
  // The selection follows the dragged app to its new cell.
  EXPECT_EQ(c->Selection(), 4);
  desktop->PaintTree();
  // DumpPng gives an empty text on success.
  EXPECT_EQ(DumpPng(desktop, "u11-drag.png"), "");
  // The drag goes on from the fifth cell.
  WindowEvent on = Drag(c, 0, 5);
  // The movement is still counted from the press in cell 0, not from cell 4 where the app is now.
  // The app trades places with app 5, which moves to cell 4; app 4 stays in cell 0 from the first
  // swap.
  EXPECT_EQ(c->OnPointer(&on, 0), 1);
  EXPECT_EQ(AppAtDisplayIndex(5), &apps[0]);
  EXPECT_EQ(AppAtDisplayIndex(4), &apps[5]);
  EXPECT_EQ(AppLibraryDragIndex(), 5);
  WindowEvent up = Pointer(EVENT_POINTER_UP, c, 5);
  EXPECT_EQ(c->OnPointer(&up, 0), 1);
  EXPECT_EQ(AppLibraryDragIndex(), -1);
  // The first release ended the drag, so the same event now finds nothing to finish.
  EXPECT_EQ(c->OnPointer(&up, 0), 0);  // no drag: not consumed
}

TEST_F(AppLibrary, OtherModesLeaveDragsToTheGrid) {
  Use(8);
  for (uint32_t mode : {APP_SORT_CHRONOLOGICAL, APP_SORT_ALPHABETICAL}) {
    Mode(mode);
    CChoose2* c = Open();
    ASSERT_NE(c, nullptr);
    const std::vector<CAppInstance*> before = Shown();
    WindowEvent press = Pointer(EVENT_LONG_PRESS, c, 0);
    c->OnPointer(&press, 0);
    WindowEvent drag = Drag(c, 0, 4);
    // An answer of 0 means that the library did not use the event, which leaves it to the grid.
    EXPECT_EQ(c->OnPointer(&drag, 0), 0) << mode;
    EXPECT_EQ(AppLibraryDragIndex(), -1);
    EXPECT_EQ(Shown(), before);
    // Closed here so that the next mode starts with a newly opened library.
    CloseAppLibrary();
  }
}

TEST_F(AppLibrary, KeyLabelsFollowTheSelectedApp) {
  Use(3);
  WideCopyN(apps[1].name, u"Mine", APP_INSTANCE_NAME_UNITS);
  Mode(APP_SORT_CHRONOLOGICAL);
  CChoose2* c = Open();
  ASSERT_NE(c, nullptr);
  // The chronological order is the list order, so cell 0 holds an original app and cell 1 the copy
  // "Mine".
  c->SetSelection(0);
  EXPECT_EQ(std::u16string(KeyLabel(1)), u"Reset");
  c->SetSelection(1);
  EXPECT_EQ(std::u16string(KeyLabel(1)), u"Delete");
  EXPECT_EQ(std::u16string(KeyLabel(0)), u"Save");
  EXPECT_EQ(std::u16string(KeyLabel(5)), u"Start");
  EXPECT_EQ(KeyLabel(3), nullptr);  // no link attached
}

TEST_F(AppLibrary, StartMovesTheAppToTheFrontAndMakesItCurrent) {
  Use(5);
  Mode(APP_SORT_CHRONOLOGICAL);
  CChoose2* c = Open();
  ASSERT_NE(c, nullptr);
  c->SetSelection(3);
  const SoftKey* start = AppLibraryKeySet()->keys[5];
  // Calls the key's action directly, with the key and its position in the key set, as the argument
  // 5 shows.
  start->action(start, 5);
  EXPECT_EQ(core->currentApp, &apps[3]);
  // App 3 moves to the front and the apps before it move back by one: the list becomes 3, 0, 1, 2,
  // 4. The keys move along with their apps, so keys[3] is now the 2 that belongs to app 2.
  EXPECT_EQ(list[0], &apps[3]);
  EXPECT_EQ(keys[0], 3u);
  EXPECT_EQ(list[1], &apps[0]);
  EXPECT_EQ(keys[3], 2u);
}

TEST_F(AppLibrary, ViewKeysMakeTheAppCurrentAndPassTheKeyOn) {
  Use(5);
  Mode(APP_SORT_FIXED);
  CChoose2* c = Open();
  ASSERT_NE(c, nullptr);
  c->SetSelection(2);
  WindowEvent key;
  key.type = EVENT_KEY;
  // Key code 6 is one of the view keys. The test expects the same code to reach the dispatch
  // filter after the app has become current.
  key.words[0] = 6;
  EXPECT_EQ(c->OnKey(&key), 1);
  EXPECT_EQ(core->currentApp, &apps[2]);
  // The app goes to the front of the list and takes its position 2 with it, so the fixed order
  // that is built from the positions stays the same.
  EXPECT_EQ(list[0], &apps[2]);
  EXPECT_EQ(g_dispatched, std::vector<uint8_t>{6});
  // The fixed order did not move: the app is still shown in its cell.
  EXPECT_EQ(AppAtDisplayIndex(2), &apps[2]);
}

TEST_F(AppLibrary, CellsDrawTheIconNameAndSelection) {
  Mode(APP_SORT_FIXED);
  CChoose2* c = Open();
  ASSERT_NE(c, nullptr);
  c->SetSelection(1);
  desktop->PaintTree();
  const int32_t lh = GetLineHeight(APP_ICON_NAME_SIZE);
  // For a 32-pixel icon the name starts exactly 32 pixels below the icon's top, so the two form
  // one block. Half a line height and 5 pixels move that block up from the middle of the cell.
  EXPECT_EQ(AppIconTop(CELL_H, 32), CELL_H / 2 - 16 - lh / 2 - 5);
  EXPECT_EQ(AppNameTop(CELL_H, 32), CELL_H / 2 + 16 - lh / 2 - 5);
  const int32_t top = c->y + c->ContentTop();
  // Cell 1 is the selected one, cell 0 is not, and cell 6 checks the arithmetic for a second row
  // and a later column.
  for (int32_t cell : {0, 1, 6}) {
    const int32_t x = c->x + (cell % 4) * CELL_W, y = top + (cell / 4) * CELL_H;
    const TBitmap& icon = IMAGE_APP_ICONS[cell];
    const int32_t ix = x + CELL_W / 2 - icon.width / 2, iy = y + AppIconTop(CELL_H, icon.height);
    // Three points down the middle column of the icon are compared with the source bitmap, which
    // is enough to notice an icon that is shifted or belongs to another app.
    for (int32_t v : {1, icon.height / 2, icon.height - 2})
      EXPECT_EQ(ReadPixel(desktop, ix + icon.width / 2, iy + v), ReadPixel(&icon, icon.width / 2, v)) << cell;
    // One pixel inside the corner lies clear of icon and name, so it shows the cell's background:
    // colour 309 when selected, 307 otherwise.
    EXPECT_EQ(ReadPixel(desktop, x + 1, y + 1), DesktopThemeColour(cell == 1 ? 309 : 307)) << cell;
  }
  // The sort menu over the grid, marked on "Fixed".
  const SoftKey* sort = AppLibraryKeySet()->keys[2];
  sort->action(sort, 2);
  CChoose2* menu = GetFocusedChooser();
  // Opening the menu moves the focus from the grid to a second chooser; c stays valid beneath it.
  ASSERT_NE(menu, c);
  EXPECT_EQ(menu->Count(), 3);
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "u11-library.png"), "");
  // Picking "Alphabetically" sorts by name and keeps the selected app selected.
  CAppInstance* selected = AppAtDisplayIndex(1);
  // SetSelection only moves the mark to entry 1; the Notify call after it is what makes the pick.
  menu->SetSelection(1);
  menu->Notify(CHOOSE_PICK, 1);
  EXPECT_EQ(AppSortMode(core->persistent), APP_SORT_ALPHABETICAL);
  // Compares the app and not the cell number, since sorting by name may move the app to another
  // cell.
  EXPECT_EQ(AppAtDisplayIndex(c->Selection()), selected);
}

}  // namespace
