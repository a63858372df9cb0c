// The soft-key bar and the chooser family: key sets, placement, moves, the notification chain,
// shortcut keys, type-ahead, taps on the bar and the save-under of nested soft-key menus.
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/eventloop/corelinks.h"
#include "core/eventloop/messagequeue.h"
#include "core/keyboard/touch.h"
#include "core/persistance.h"
#include "core/startup/languagechooser.h"
#include "platform/mirel/mirel_host.h"
#include "ui/choosers/languagelist.h"
#include "ui/choosers/choosers.h"
#include "ui/choosers/listrow.h"
#include "ui/forms/messagewindow.h"
#include "numbers/values.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/fonthost.h"
#include "ui/menubar/keyfaces.h"
#include "ui/menubar/menubar.h"
#include "ui/titlebar/titlestrip.h"
#include "ui/windows/recordstream.h"
#include "window_fixture.h"

namespace {

// Every entry 21 high and `g_width` wide, whatever the font.
int32_t g_width = 100, g_height = CHOOSER_ROW_HEIGHT;
// Ignores the entry and reports the two globals, so a test sets a chooser's size through g_width
// and g_height before creating it. Three rows of 21 plus 3 pixels of insets, for example, give a
// menu 66 high.
int32_t FixedMeasure(CChoose2*, const TChooseItem*, int32_t* w, int32_t* h, int32_t, int32_t) {
  *w = g_width;
  *h = g_height;
  return 1;
}
// The first slot is the measure function and the last is the override stage that RecordingOverride
// fills in the chain test. The null slots leave painting and the rest to the chooser code.
const ChooseItemOps FIXED_OPS = {FixedMeasure, nullptr, nullptr, nullptr};

// The text must outlive the call because a raw pointer is returned, hence the static table. Its 64
// places limit the index to 0 to 63. The letter wraps after 26, so index 2 gives "itemc" and index
// 27 gives "itemb".
const char16_t* NumberText(CChoose2*, int32_t index, int32_t) {
  static std::u16string texts[64];
  texts[index] = u"item" + std::u16string(1, char16_t(u'a' + index % 26));
  return texts[index].c_str();
}

// A list of n text entries (flags per entry from `bits`), or a grid of n cells.
struct Menu {
  // The vector is sized once in the constructor and not grown again, because `pointers` holds the
  // addresses of its elements.
  std::vector<TChooseItem> entries;
  // The chooser reads its entries through this table, so a test turns an entry into a submenu by
  // overwriting one pointer with another description. Copying a Menu would leave the copy's
  // description pointing at the original's table.
  std::vector<const TChooseItem*> pointers;
  TChooseItem description;
  // A grid gets cells and any other kind gets text entries. `bits` may be shorter than n: entries
  // past its end get no extra flags.
  Menu(int32_t n, uint32_t kind = ITEM_LIST, std::vector<uint32_t> bits = {}) : entries(size_t(n)) {
    for (int32_t i = 0; i < n; ++i) {
      entries[size_t(i)].item = (kind == ITEM_GRID ? ITEM_CELL : ITEM_TEXT) | (size_t(i) < bits.size() ? bits[size_t(i)] : 0);
      entries[size_t(i)].entryText = NumberText;
      pointers.push_back(&entries[size_t(i)]);
    }
    description.item = kind;
    // Taken after the loop, since push_back may move the table while it grows.
    description.entries = pointers.data();
    description.count = uint32_t(n);
    description.ops = &FIXED_OPS;
  }
  // Packs four bytes into `extra`, lowest first: cell width, cell height, rows, columns. Grid(30,
  // 20, 4, 3) gives 0x0304141E. The widening casts come before the shifts so that a large column
  // count can't reach the sign bit of an int.
  void Grid(uint8_t cw, uint8_t ch, uint8_t rows, uint8_t cols) {
    description.extra = uintptr_t(cw) | uintptr_t(ch) << 8 | uintptr_t(rows) << 16 | uintptr_t(cols) << 24;
  }
};

// Fixture with a desktop, a soft-key bar and one focused view above it. Choosers opened by a test
// take the focus from the view and give it back when they close, which is how the tests tell who
// receives text, keys and taps.
class Choosers : public WindowTest {
 protected:
  // The base set-up and UseCore come first because the desktop and the core used below come from
  // them. The bar is registered with the core before the view takes the focus.
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    CoreLinks links = Links();  // the queue's routes into the windows, as the display installs them
    // A null window answers 0, the same value as an event that nobody took, so a tap which hits no
    // window is harmless here.
    links.onPointer = [](Cwindow* w, WindowEvent* e, int32_t grabbed) { return w ? w->OnPointer(e, grabbed) : 0; };
    links.handleEvent = [](Cwindow* w, QueueMessage* m) { return w ? w->HandleEvent(m) : 0; };
    links.getFocus = [] { return gDesktop ? gDesktop->GetFocus(0) : nullptr; };
    InstallCoreLinks(links);
    bar = new Cmenu(desktop);
    core->menuBar = bar;
    view = NewWindow(desktop, 0, 0, 320, 219);
    desktop->SetFocus(view);
    // Tests change these globals to steer the layout, so they are put back for each test.
    g_width = 100;
    g_height = CHOOSER_ROW_HEIGHT;
  }
  // The chooser goes first, because closing it hands the focus back to the view that is deleted
  // next. The core's pointer to the bar is cleared before the base class tears the rest down.
  void TearDown() override {
    if (CChoose2* c = GetFocusedChooser()) CloseChoosers(c);
    delete view;
    delete bar;
    core->menuBar = nullptr;
    WindowTest::TearDown();
  }
  // The raw key code travels in the first word. It is a position on the keypad and not a
  // character; the shortcut test pairs codes with entries.
  static WindowEvent Key(uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    return e;
  }
  // The point is in screen coordinates, also when the event is handed straight to a window: the
  // bar tests add bar->Top() to y.
  static WindowEvent Tap(int32_t x, int32_t y) {
    WindowEvent e;
    e.type = EVENT_TAP;
    e.words[0] = PackPoint(x, y);
    return e;
  }
  // A tap as the queue delivers it while choosers are open.
  void TapScreen(int32_t x, int32_t y) {
    // WindowAt gets copies because it takes the coordinates by address and may change them, while
    // the posted tap must carry the original screen point.
    int32_t hx = x, hy = y;
    MessageQueue::PostEvent(&queue_, AsWindow(desktop->WindowAt(&hx, &hy)), Tap(x, y));
    // Handles the posted tap at once, so a test can check the result right after TapScreen
    // returns.
    MessageQueue::Dispatch(&queue_, nullptr);
  }
  // Both windows are created in SetUp and deleted in TearDown; a test must not delete them.
  Cmenu* bar = nullptr;
  Cwindow* view = nullptr;
};

// ---- The bar ----

TEST_F(Choosers, TapsPressTheKeyUnderThem) {
  // Keys are 53 pixels apart: 52 / 53 is 0, 53 / 53 is 1, 264 / 53 is 4 and 265 / 53 is 5. The
  // last pixels stay with key 5, although 318 / 53 would be 6.
  const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {52, 0}, {53, 1}, {264, 4}, {265, 5}, {318, 5}};
  for (auto [x, key] : cases) EXPECT_EQ(Cmenu::KeyAt(x), key) << x;
  // Static because the action is a plain function pointer, so its lambda can't capture a local. It
  // therefore has to be cleared by hand before use.
  static std::vector<int32_t> pressed;
  pressed.clear();
  SoftKey k;
  k.action = [](const SoftKey*, int32_t i) { pressed.push_back(i); };
  SoftKeySet set;
  // The six slots share one record, so the index passed to the action is what tells the presses
  // apart.
  for (auto& p : set.keys) p = &k;
  bar->SetKeySet(&set, 0);
  for (auto [x, key] : cases) {
    WindowEvent e = Tap(x, bar->Top() + 5);
    EXPECT_EQ(bar->OnPointer(&e, 0), 1);
  }
  EXPECT_EQ(pressed, (std::vector<int32_t>{0, 0, 1, 4, 5, 5}));
}

// A key with a step repeats while the finger that pressed it stays on it: a press arrives as a
// tap and no release follows, so the bar watches the contact. Step times are ms after the down.
TEST_F(Choosers, AHeldKeyWithAStepRepeatsUntilTheFingerLiftsOrLeavesIt) {
  // The tracker finds the window under the finger through these links, which the fixture doesn't
  // install. Without them TrackTouchContact would have no route from a contact to the bar.
  CoreLinks links = Links();  // the touch tracker's routes, as the display installs them
  links.desktop = [] { return AsWindow(gDesktop); };
  links.hasFlag = [](Cwindow* w, uint32_t mask) { return w ? w->HasFlag(mask) : 0; };
  links.windowAt = [](Cwindow* w, int32_t* x, int32_t* y) { return w ? AsWindow(w->WindowAt(x, y)) : nullptr; };
  InstallCoreLinks(links);
  // Starts from no contact, so that a finger left down earlier can't count as the one holding the
  // key.
  TouchReset();
  static uint32_t g_down = 0, g_delay = 0;
  static std::vector<uint32_t> steps;
  SoftKey stepKey;
  stepKey.inlineLabel[0] = u'+';
  // The return value asks for the next repeat: 0 for none, 1 for the standard delays (500 ms, then
  // 200 ms), and 250 for a repeat after that many milliseconds. Recording the time since the down
  // makes the expected lists independent of when a case starts.
  stepKey.step = [](const SoftKey*, int32_t) {
    steps.push_back(mirel::TickMs() - g_down);
    return g_delay;
  };
  SoftKey other;  // a plain key runs its action once, however long it is held
  other.action = [](const SoftKey*, int32_t) { steps.push_back(mirel::TickMs() - g_down); };
  SoftKeySet set;
  set.keys[1] = &stepKey;
  set.keys[2] = &other;
  // Puts a different record at the held key's position, so that the repeat has to notice the
  // change of set although the finger hasn't moved.
  SoftKeySet replaced;  // what a view installs meanwhile
  replaced.keys[1] = &other;
  const int32_t y = bar->Top() + 10;
  // What happens 300 ms after the down. That moment lies between the first repeat at 250 ms and
  // the next at 500 ms, so a case that ends the hold there expects exactly {0, 250}.
  enum At300 { NOTHING, WITHIN_KEY, NEXT_KEY, ABOVE_BAR, NEW_SET };
  struct Case {
    const char* name;
    int32_t x;
    uint32_t delay;
    At300 at300;
    int32_t liftAt;  // 0: lifted before the tap is taken; −1: a soft-key code's press, no finger
    std::vector<uint32_t> steps;
  } cases[] = {
      {"held 1.1 s at 250 ms", 79, 250, NOTHING, 1100, {0, 250, 500, 750, 1000}},
      {"the standard delays", 79, 1, NOTHING, 1000, {0, 500, 700, 900}},
      {"no repeat asked", 79, 0, NOTHING, 1000, {0}},
      {"moved within the key", 60, 250, WITHIN_KEY, 600, {0, 250, 500}},
      {"slid onto the next key", 79, 250, NEXT_KEY, 1100, {0, 250}},
      {"slid up off the bar", 79, 250, ABOVE_BAR, 1100, {0, 250}},
      {"the view changed the keys", 79, 250, NEW_SET, 1100, {0, 250}},
      {"a tap", 79, 250, NOTHING, 0, {0}},
      {"a soft-key code", 79, 250, NOTHING, -1, {0}},
      {"a plain key held", 132, 250, NOTHING, 1100, {0}},
  };
  // The baseline is taken before any key is held; the count must come back to it after each case,
  // or a repeat timer would have been left behind.
  const int32_t timers = ArmedTimers();
  for (const Case& c : cases) {
    // Installed again for each case, because the NEW_SET case leaves the other set on the bar.
    bar->SetKeySet(&set, 0);
    steps.clear();
    g_delay = c.delay;
    g_down = mirel::TickMs();
    // A soft-key code gives a press position without a finger. The tap must then run the step once
    // and not start a repeat, even though the step asks for 250 ms.
    if (c.liftAt < 0) {
      TouchPressedContact(c.x, y, bar, g_down);
      TapScreen(c.x, y);
    } else {
      // The down makes the tracker queue a tap, which the Dispatch below delivers. When liftAt is
      // 0 the finger is already up by then, so the bar finds no contact to watch and the step runs
      // once.
      TrackTouchContact(c.x, y, 0, g_down);
      if (c.liftAt == 0) TrackTouchContact(TOUCH_NONE, 0, 0, g_down);
      MessageQueue::Dispatch(&queue_, nullptr);
    }
    // Time moves in steps of 50 ms, which all the expected repeat times are multiples of. The loop
    // runs on to 2000 ms, well past the last lift at 1100, to catch a repeat that fails to stop.
    for (int32_t t = 50; t <= 2000; t += 50) {
      Advance(50);
      if (t == 300) {
        // Key 1 spans x 53 to 105. So 100 is still on it and the hold goes on, while 110 is on key
        // 2 and ends it.
        if (c.at300 == WITHIN_KEY) TrackTouchContact(100, y + 5, 0, mirel::TickMs());
        if (c.at300 == NEXT_KEY) TrackTouchContact(110, y, 0, mirel::TickMs());
        if (c.at300 == ABOVE_BAR) TrackTouchContact(79, bar->Top() - 3, 0, mirel::TickMs());
        if (c.at300 == NEW_SET) bar->SetKeySet(&replaced, 0);
      }
      // The lift comes after the time step, so a repeat due at that same moment has already had
      // its turn.
      if (t == c.liftAt) TrackTouchContact(TOUCH_NONE, 0, 0, mirel::TickMs());
    }
    EXPECT_EQ(c.steps, steps) << c.name;
    // No key may count as held once a case is over, whichever way the hold ended.
    EXPECT_EQ(-1, bar->HeldKey()) << c.name;
    EXPECT_EQ(timers, ArmedTimers()) << c.name << ": the repeat's timer is freed";
    EXPECT_EQ(0, MessageQueue::WaitingCount(&queue_)) << c.name << ": nothing posted for the held press";
    TrackTouchContact(TOUCH_NONE, 0, 0, mirel::TickMs());  // the soft-key code's press ends with the next lift
    Advance(200);
  }
  TouchReset();
}

// The three records are run in turn and only one error flash is expected in total. The return
// value separates a record that does nothing (0) from one that was handled (1).
TEST_F(Choosers, KeyRecordsRunTheirActionTypeTheirLabelOrDoNothing) {
  SoftKey none;
  EXPECT_EQ(SoftKey::Run(&none, 0), 0);
  static std::u16string typed;
  typed.clear();
  // The hook is called with a phase, and text is collected in phase 1 only so that one event isn't
  // counted twice. The typed label arrives here because the view has the focus.
  view->textHook = [](Cwindow*, WindowEvent* e, int32_t phase) {
    if (phase == 1) typed += EventText(*e);
    return int32_t(1);
  };
  SoftKey labelled;
  labelled.inlineLabel[0] = u'x';
  labelled.inlineLabel[1] = u'y';
  EXPECT_EQ(SoftKey::Run(&labelled, 2), 1);
  EXPECT_EQ(typed, u"xy");
  EXPECT_EQ(SoftKey::Run(&EMPTY_SOFT_KEY, 0), 1);
  EXPECT_EQ(Doubles().errorFlashes, 1);
}

// Setting a set and restoring one treat the flag differently, and the test pins down both. A set
// with both bits doesn't raise DESKTOP_TEMP_KEYS when installed, but it does when a pop brings it
// back.
TEST_F(Choosers, KeySetsFollowTheTemporaryBitsAndPopCallsTheLeaveCallback) {
  struct Case {
    uint32_t mask;
    bool tempFlag;
  } cases[] = {{0, false}, {SOFT_KEYS_TEMPORARY, true}, {SOFT_KEYS_TEMPORARY | SOFT_KEYS_NO_TEMP_FLAG, false},
               {SOFT_KEYS_NO_TEMP_FLAG, false}};
  for (const Case& c : cases) {
    SoftKeySet set;
    set.stateMask = c.mask;
    bar->SetKeySet(&set, 0);
    EXPECT_EQ(desktop->HasFlag(DESKTOP_TEMP_KEYS), c.tempFlag ? 1 : 0) << c.mask;
  }
  static std::vector<int32_t> leaves;
  leaves.clear();
  SoftKeySet base;
  // Chosen because it shows that difference: after SetKeySet the flag is down, and after the pop
  // below it is up.
  base.stateMask = SOFT_KEYS_TEMPORARY | SOFT_KEYS_NO_TEMP_FLAG;
  bar->SetKeySet(&base, 0);
  SoftKeySet top;
  top.leave = [](int32_t restoring) { leaves.push_back(restoring); };
  // The second argument 1 saves the current set before the new one is shown; 0 replaces it without
  // saving.
  bar->SetKeySet(&top, 1);
  bar->PopKeySet(1);
  EXPECT_EQ(leaves, std::vector<int32_t>{1});
  EXPECT_EQ(bar->KeySet().stateMask, base.stateMask);
  EXPECT_EQ(desktop->HasFlag(DESKTOP_TEMP_KEYS), 1);  // follows bit 13 of the restored set
  EXPECT_EQ(bar->SavedSetCount(), 0u);
  // Pushed again so that one set is saved when PopKeySet(0) runs. That call shows the default set
  // but leaves the saved one in place, which is why two more pops follow: one takes it, the other
  // meets an empty stack.
  bar->SetKeySet(&top, 1);
  bar->PopKeySet(0);  // not restoring: the default set, the stack kept
  EXPECT_EQ(bar->KeySet().stateMask, 0u);
  EXPECT_EQ(bar->KeySet().keys[0], nullptr);
  EXPECT_EQ(bar->SavedSetCount(), 1u);
  bar->PopKeySet(1);
  bar->PopKeySet(1);  // empty stack: the default set
  EXPECT_EQ(bar->KeySet().stateMask, 0u);
  EXPECT_EQ(desktop->HasFlag(DESKTOP_TEMP_KEYS), 0);
}

TEST_F(Choosers, AHiddenKeyLeavesItsSlotUnpainted) {
  // Fills the screen with a colour the bar doesn't use, so that a background pixel found later
  // must have been painted by the bar.
  desktop->Clear(0x1234);
  SoftKeySet set;
  // Bits from 0 up hide the key with the same number. Key 2 covers x 106 to 158: 126 is inside it,
  // 158 is its separator, and 159 is where key 3 begins.
  set.stateMask = 1u << 2;
  bar->SetKeySet(&set, 0);
  bar->Paint();
  const uint16_t background = GetThemeColor();
  EXPECT_EQ(bar->GetPixel(53 * 2 + 20, 10), background);
  EXPECT_EQ(bar->GetPixel(53 * 2 + 52, 10), background);  // its separator too
  EXPECT_NE(bar->GetPixel(53 * 3, 10), background);       // the next key's outline
}

TEST_F(Choosers, SuperscriptAndSubscriptDigits) {
  // A table is needed because superscript 1, 2 and 3 sit in Latin-1, apart from the others in
  // Unicode. Subscripts are contiguous from 0x2080, so 42 is simply 0x2084 0x2082.
  const char16_t sup[10] = {0x2070, 0x00B9, 0x00B2, 0x00B3, 0x2074, 0x2075, 0x2076, 0x2077, 0x2078, 0x2079};
  for (int32_t n : {0, 1, 2, 3, 4, 9, 10, 42, 99}) {
    char16_t buffer[4] = {};
    char16_t* p = buffer;
    // The pointer is moved past what was written, and the length is taken from it instead of
    // looking for an end mark.
    AppendSuperscript(n, &p);
    std::u16string want = n >= 10 ? std::u16string{sup[n / 10], sup[n % 10]} : std::u16string{sup[n]};
    EXPECT_EQ(std::u16string(buffer, size_t(p - buffer)), want) << n;
    char16_t sub[4] = {};
    p = sub;
    AppendSubscript(n, &p);
    std::u16string wantSub = n >= 10 ? std::u16string{char16_t(0x2080 + n / 10), char16_t(0x2080 + n % 10)}
                                     : std::u16string{char16_t(0x2080 + n)};
    EXPECT_EQ(std::u16string(sub, size_t(p - sub)), wantSub) << n;
  }
}

// ---- Placement ----

TEST_F(Choosers, ListPlacementTable) {
  // One row for each rule of Place. A free width grows by 7, and by 5 more with a scroll bar: 100
  // becomes 107 or 112. Fixed-width and full-screen choosers keep theirs. Heights stop at 192. A
  // submenu that would cross the right edge goes left of its parent: 280 − 150 − 100 = 30. If that
  // is negative it ends at the screen edge: 320 − 150 = 170. The bottom stays at 214 or above: 214
  // − 50 = 164.
  struct Case {
    const char* name;
    uint32_t flags;
    int32_t x, y, w, h, anchor;
    int32_t wantX, wantY, wantW, wantH;
    bool scrollbar;
  } cases[] = {
      {"fits", 0, 10, 10, 100, 100, 0, 10, 10, 107, 100, false},
      {"tall gets the bar", 0, 10, 0, 100, 196, 0, 10, 0, 112, 192, true},
      {"tall fixed width", CH_FIXED_WIDTH, 10, 0, 100, 196, 0, 10, 0, 100, 192, true},
      {"full screen 219 fits", CH_FULLSCREEN, 0, 0, 320, 219, 0, 0, 0, 320, 192, false},
      {"full screen 220 scrolls", CH_FULLSCREEN, 0, 0, 320, 220, 0, 0, 0, 320, 192, true},
      {"submenu flips left", 0, 280, 20, 143, 50, 100, 30, 20, 150, 50, false},
      {"submenu against the edge", 0, 200, 20, 143, 50, 100, 170, 20, 150, 50, false},
      {"below the bar moves up", 0, 0, 200, 100, 50, 0, 0, 164, 107, 50, false},
  };
  for (const Case& c : cases) {
    Menu m(1);
    CChoose2 chooser(desktop, &m.description, nullptr, 0, 0, 0, 0);
    // The flag is added before this Init call because the insets depend on it: a full-screen
    // chooser must end up with a top inset of 0.
    chooser.flags |= c.flags;
    chooser.Init(&m.description, 0);
    if (c.flags & CH_FULLSCREEN) EXPECT_EQ(chooser.topInset, 0);
    if (c.name == std::string("tall gets the bar")) {
      // 195 is the tallest request that fits without scrolling. The case asks for 196, one more,
      // and so gets the scroll bar.
      EXPECT_EQ(chooser.topInset + 192 + chooser.bottomInset, 195);
    }
    // Place changes the rectangle through the pointers, so it works on copies and leaves the table
    // untouched.
    int32_t x = c.x, y = c.y, w = c.w, h = c.h;
    chooser.Place(c.anchor, &x, &y, &w, &h);
    EXPECT_EQ(x, c.wantX) << c.name;
    EXPECT_EQ(y, c.wantY) << c.name;
    EXPECT_EQ(w, c.wantW) << c.name;
    EXPECT_EQ(h, c.wantH) << c.name;
    EXPECT_EQ((chooser.flags & CH_SCROLLBAR) != 0, c.scrollbar) << c.name;
  }
}

TEST_F(Choosers, SoftKeyMenusHangRightAlignedAboveTheirKey) {
  g_width = 150 - 3 - 4 - 7;  // placed width 150 with insets and the shortcut column
  // The right edge follows the key, the bottom is fixed at 214. For key 3 with two rows, x is 159
  // + 52 + 2 − 150 − 1 = 62 and y is 214 − 45. Key 0 would give a negative x and is held at 0.
  struct Case {
    int32_t key, rows;
    int32_t wantX, wantY;
  } cases[] = {{0, 3, 0, 214 - 66}, {5, 3, 265 + 55 + 2 - 150 - 1, 214 - 66}  /* never flipped */, {3, 2, 53 * 3 + 52 + 2 - 150 - 1, 214 - 45}};
  for (const Case& c : cases) {
    Menu m(c.rows);
    CChoose2* menu = CChoose2MenuSelection::Create(desktop, &m.description, nullptr, c.key, 0, nullptr, 0);
    EXPECT_EQ(menu->width, 150) << c.key;
    EXPECT_EQ(menu->x, c.wantX) << c.key;
    EXPECT_EQ(menu->y, c.wantY) << c.key;
    EXPECT_EQ(menu->y + menu->height, 214) << c.key;
    CloseChoosers(menu);
  }
}

TEST_F(Choosers, CentredAndFullScreenGridGeometry) {
  // Two rows of 79 plus 3 pixels of insets make the 161 in the comment below. Half of the 58 spare
  // rows is 29, and the expected y is one more.
  Menu tall(2);
  g_height = 79;  // 161 high with the insets: 240 − 21 − 161 = 58 left
  CChoose2* centred = CChoose2Centered::CreatePopup(desktop, &tall.description, nullptr, 0, nullptr, 0);
  EXPECT_EQ(centred->y, 30);
  CloseChoosers(centred);
  g_height = CHOOSER_ROW_HEIGHT;
  Menu grid(20, ITEM_GRID);
  // Cell sizes of 0 let the full-screen grid work them out from the screen. Four columns of 320
  // pixels start from 80 each, and 20 cells in 4 columns make 5 rows where 3 are visible, hence
  // the scroll bar.
  grid.Grid(0, 0, 3, 4);
  CChoose2* full = CChoose2FullscreenGrid::Create(desktop, &grid.description, nullptr, 0, nullptr, 0);
  EXPECT_EQ(full->cellHeight, 66);
  EXPECT_EQ(full->cellWidth, 78);  // 80 less (4 + 4) / 4 for the scroll bar
  EXPECT_TRUE(full->flags & CH_SCROLLBAR);
  CloseChoosers(full);
  Menu narrow(2);
  // Entries narrower than the field show that a drop-down is at least as wide as the 120 it was
  // given, plus the insets.
  g_width = 30;
  CChoose2* drop = CChoose2DropDown::Create(desktop, &narrow.description, nullptr, {10, 10, 120, 0, nullptr, 0});
  EXPECT_EQ(drop->width, 120 + 3);
  CloseChoosers(drop);
}

// ---- Moves ----

TEST_F(Choosers, GridMovesWrapByColumn) {
  // Ten cells in three columns: rows 0 to 2, 3 to 5, 6 to 8, and cell 9 alone in the last row.
  Menu grid(10, ITEM_GRID);
  grid.Grid(30, 20, 4, 3);
  CChoose2* c = CChoose2Grid::CreatePopup(desktop, &grid.description, nullptr, 0, nullptr, 0);
  // Up from the first row goes to the last one; columns 1 and 2 have no cell there, so 1 and 2
  // both land on 9. Down from 8 finds no cell below and wraps to 2, the top of its column. Left
  // and right run through the cells in order and wrap between 0 and 9.
  struct Case {
    int32_t from, code, to;
  } cases[] = {{0, CHOOSE_UP, 9}, {1, CHOOSE_UP, 9}, {2, CHOOSE_UP, 9}, {8, CHOOSE_DOWN, 2},
               {7, CHOOSE_DOWN, 1}, {4, CHOOSE_UP, 1}, {9, CHOOSE_RIGHT, 0}, {0, CHOOSE_LEFT, 9}};
  for (const Case& m : cases) {
    c->SetSelection(m.from);
    c->Notify(m.code, m.from);
    EXPECT_EQ(c->Selection(), m.to) << m.from << " " << m.code;
  }
  CloseChoosers(c);
}

TEST_F(Choosers, ListMovesSkipUnselectableEntriesAndClamp) {
  // The last entry can't be reached by moves: up from 0 passes over 4 to 3, and down from 3 passes
  // over it to 0.
  Menu m(5, ITEM_LIST, {0, 0, 0, 0, ITEM_NOT_SELECTABLE});
  CChoose2* c = CChoose2Auto::CreatePopup(desktop, &m.description, nullptr, 0, 0, nullptr, 0);
  c->Notify(CHOOSE_UP, 0);
  EXPECT_EQ(c->Selection(), 3);  // wraps past the last, unselectable entry
  c->Notify(CHOOSE_DOWN, 3);
  EXPECT_EQ(c->Selection(), 0);
  // SetSelection only clamps to the range. It accepts entry 4 although moves skip it, so callers
  // can't rely on it to find a selectable entry.
  c->SetSelection(99);
  EXPECT_EQ(c->Selection(), 4);
  c->SetSelection(-3);
  EXPECT_EQ(c->Selection(), 0);
  CloseChoosers(c);
  // With nothing selectable a move has to give up after one round and keep the selection, instead
  // of searching for ever.
  Menu none(3, ITEM_LIST, {ITEM_NOT_SELECTABLE, ITEM_NOT_SELECTABLE, ITEM_NOT_SELECTABLE});
  c = CChoose2Auto::CreatePopup(desktop, &none.description, nullptr, 0, 0, nullptr, 0);
  c->SetSelection(1);
  c->Notify(CHOOSE_DOWN, 1);
  EXPECT_EQ(c->Selection(), 1);
  CloseChoosers(c);
  // An empty list has no valid index at all. Picking from it returns 0 and flashes the error icon.
  Menu empty(0);
  c = CChoose2Auto::CreatePopup(desktop, &empty.description, nullptr, 0, 0, nullptr, 0);
  EXPECT_EQ(c->Selection(), CHOOSER_NO_SELECTION);
  EXPECT_EQ(c->PickIndex(0), 0);
  EXPECT_EQ(Doubles().errorFlashes, 1);
  CloseChoosers(c);
}

// ---- The chain ----

std::vector<std::string> g_chain;
// Returning the code unchanged lets the notification go on to the next stage as it was.
int32_t RecordingOverride(CChoose2*, const TChooseItem*, int32_t code, intptr_t) {
  g_chain.push_back("override " + std::to_string(code));
  return code;
}
// Returning 1 lets the chain go on, so the default handling still types the text and closes the
// chooser. Other tests return 0 for a pick, and their chooser stays open.
int32_t RecordingOwner(CChoose2*, int32_t code, intptr_t) {
  g_chain.push_back("owner " + std::to_string(code));
  return 1;
}

TEST_F(Choosers, PicksRunOverrideOwnerThenTypeTheTextIntoTheOpener) {
  static std::u16string typed;
  typed.clear();
  view->textHook = [](Cwindow*, WindowEvent* e, int32_t phase) {
    if (phase == 1) typed += EventText(*e);
    return int32_t(1);
  };
  // Entry 1 is disabled but can be selected, so the first pick gets as far as the check and must
  // stop there before any stage runs.
  Menu m(3, ITEM_LIST, {0, ITEM_DISABLED, 0});
  // The chooser reaches this table through the description, so it has to live until the pick below
  // has closed the chooser.
  const ChooseItemOps ops = {FixedMeasure, nullptr, nullptr, RecordingOverride};
  m.description.ops = &ops;
  g_chain.clear();
  CChoose2* c = CChoose2Auto::CreatePopup(desktop, &m.description, RecordingOwner, 0, 0, nullptr, 0);
  // Opening a chooser may send notifications of its own; they are dropped so that the list holds
  // just what the picks cause.
  g_chain.clear();
  c->SetSelection(1);
  c->Notify(CHOOSE_PICK, 1);  // disabled: the icon, no stage
  EXPECT_TRUE(g_chain.empty());
  EXPECT_EQ(Doubles().errorFlashes, 1);
  c->SetSelection(2);
  c->Notify(CHOOSE_PICK, 2);
  // Each of the two codes passes the override twice, once before the owner and once after. A
  // change to this order is visible to callers that rely on the second pass.
  EXPECT_EQ(g_chain, (std::vector<std::string>{"override 1", "owner 1", "override 1", "override 2", "owner 2", "override 2"}));
  EXPECT_EQ(typed, u"itemc");
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  EXPECT_EQ(desktop->GetFocus(0), view);
}

TEST_F(Choosers, LeftInALevelZeroListWithoutSubmenusGoesUnhandled) {
  Menu m(3);
  CChoose2* c = CChoose2Auto::CreatePopup(desktop, &m.description, nullptr, 0, 0, nullptr, 0);
  // The code itself coming back means that nobody handled the move. A level zero list has no
  // parent to return to, so it also stays open.
  EXPECT_EQ(c->Notify(CHOOSE_LEFT, 0), CHOOSE_LEFT);
  EXPECT_EQ(GetFocusedChooser(), c);
  CloseChoosers(c);
}

TEST_F(Choosers, AnEmptySubmenuIsDestroyedAndTheIconFlashes) {
  Menu m(2);
  // A list without entries. It takes the place of an ordinary entry through the pointer table,
  // which the description already refers to.
  TChooseItem emptySub;
  emptySub.item = ITEM_LIST;
  m.pointers[1] = &emptySub;
  CChoose2* c = CChoose2Auto::CreatePopup(desktop, &m.description, nullptr, 0, 0, nullptr, 0);
  c->SetSelection(1);
  c->Notify(CHOOSE_PICK, 1);
  // The focus being back on the parent shows that the attempt to open the submenu left nothing
  // behind.
  EXPECT_EQ(GetFocusedChooser(), c);
  EXPECT_EQ(Doubles().errorFlashes, 1);
  CloseChoosers(c);
}

// ---- Keys ----

TEST_F(Choosers, ShortcutKeysPickByLabel) {
  static std::vector<int32_t> picks;
  // Answers 0 to a pick so that the chooser stays open and the loop can close it itself, and 1 to
  // all other codes so that they go on.
  auto owner = [](CChoose2*, int32_t code, intptr_t a) {
    if (code != CHOOSE_PICK) return int32_t(1);
    picks.push_back(int32_t(a));
    return int32_t(0);
  };
  // In a list of 24 the keys 42, 14 and 29 stand for the labels 1, A and O, the entries 0, 9 and
  // 23. With 25 entries the list has no shortcuts, so key 42 picks nothing. A grid follows the
  // keypad layout by row and column instead: with three columns, key 37 is the first cell of the
  // second row.
  struct Case {
    int32_t count;
    uint32_t kind;
    uint8_t key;
    int32_t picked;  // −1: none
  } cases[] = {{24, ITEM_LIST, 42, 0}, {24, ITEM_LIST, 29, 23}, {24, ITEM_LIST, 14, 9}, {25, ITEM_LIST, 42, -1},
               {12, ITEM_GRID, 37, 3}, {12, ITEM_GRID, 47, 9}, {12, ITEM_GRID, 35, -1}};
  for (const Case& k : cases) {
    Menu m(k.count, k.kind);
    if (k.kind == ITEM_GRID) m.Grid(30, 20, 4, 3);
    CChoose2* c = k.kind == ITEM_GRID ? static_cast<CChoose2*>(CChoose2Grid::CreatePopup(desktop, &m.description, owner, 0, nullptr, 0))
                                      : CChoose2Auto::CreatePopup(desktop, &m.description, owner, 0, 0, nullptr, 0);
    // Cleared once the chooser is open, so that just the key's effect is compared.
    picks.clear();
    WindowEvent e = Key(k.key);
    c->OnKey(&e);
    EXPECT_EQ(picks, k.picked < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{k.picked}) << int(k.key);
    CloseChoosers(c);
  }
}

TEST_F(Choosers, TypeAheadSearchesFromTheSelectionAndRestartsAfterAPause) {
  static const char16_t* const NAMES[] = {u"alpha", u"sigma", u"Sine", u"sinh", u"tan"};
  TChooseItem entry;
  entry.item = ITEM_TEXT;
  entry.entryText = [](CChoose2*, int32_t i, int32_t) { return NAMES[i]; };
  // The same record stands five times; entryText tells the entries apart by the index it is given.
  std::vector<const TChooseItem*> list(5, &entry);
  TChooseItem d;
  d.item = ITEM_LIST;
  d.entries = list.data();
  d.count = 5;
  d.ops = &FIXED_OPS;
  CChoose2* c = CChoose2Auto::CreatePopup(desktop, &d, nullptr, 0, 0, nullptr, 0);
  c->SetSelection(2);
  auto type = [&](const char16_t* t) {
    WindowEvent e = MakeTextEvent(t);
    c->OnText(&e);
  };
  // A long pause first, so that the search begins with an empty prefix.
  Advance(5000);
  // Case is ignored and the search begins at the selected entry itself. "sigma" at index 1 would
  // match too, but it lies before the starting point.
  type(u"s");
  EXPECT_EQ(c->Selection(), 2);  // "Sine" from the current entry on
  // One second isn't enough to restart the search, so the letters add up to "sInh", which fits
  // entry 3 and no longer entry 2.
  Advance(1000);
  type(u"I");
  type(u"n");
  type(u"h");
  EXPECT_EQ(c->Selection(), 3);
  // Two seconds do restart it. Otherwise the prefix would be "sinht", which matches nothing, and
  // the selection would stay at 3.
  Advance(2000);
  type(u"t");
  EXPECT_EQ(c->Selection(), 4);
  CloseChoosers(c);
}

// ---- Taps and the save-under ----

TEST_F(Choosers, TappingTheMenusKeyClosesTwoLevelsOfSubmenusAndRestoresTheScreen) {
  // A fixed seed gives the same picture in each run. Noise is used because a patch restored even
  // one pixel off would differ from it, which a plain colour would hide.
  std::mt19937 random(11);
  for (uint16_t& p : std::vector<uint16_t>(1)) (void)p;
  uint16_t* pixels = desktop->Pixels();
  for (int32_t i = 0; i < 320 * 240; ++i) pixels[i] = uint16_t(random() & 0x7FFF);
  const std::vector<uint16_t> before = RootPixels(desktop);
  // Nested two deep: entry 1 of the outer menu opens the middle one, and its entry 2 opens the
  // inner one.
  Menu inner(3), middle(3), outer(4);
  middle.pointers[2] = &inner.description;
  inner.description.ops = &FIXED_OPS;
  outer.pointers[1] = &middle.description;
  CChoose2* menu = CChoose2MenuSelection::Create(desktop, &outer.description, nullptr, 2, 0, nullptr, 0);
  // Each level is painted before the next opens, so that the screen under a submenu really
  // contains its parent. The levels then have to be restored in the right order for the last check
  // to hold.
  menu->update();
  menu->SetSelection(1);
  menu->Notify(CHOOSE_PICK, 1);
  CChoose2* second = GetFocusedChooser();
  ASSERT_NE(second, menu);
  second->update();
  second->SetSelection(2);
  second->Notify(CHOOSE_PICK, 2);
  CChoose2* third = GetFocusedChooser();
  ASSERT_NE(third, second);
  EXPECT_EQ(third->level, 2);
  // A submenu takes over the number of the soft key from the menu it came from. That is how the
  // tap below is recognised as one on the menu's own key, whichever level has the focus.
  EXPECT_EQ(third->softKey, 2);
  third->update();
  // Makes sure something was drawn; otherwise the comparison at the end would hold without any
  // restoring.
  EXPECT_NE(RootPixels(desktop), before);
  TapScreen(53 * 2 + 10, 230);
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  EXPECT_EQ(RootPixels(desktop), before);
}

TEST_F(Choosers, ATapOnAnotherWindowClosesTheStackAndIsDeliveredAgain) {
  static int32_t viewTaps = 0;
  viewTaps = 0;
  // Adding the phase means a call with phase 0 doesn't count, so the expected 1 stands for one
  // delivered tap.
  view->pointerHook = [](Cwindow*, WindowEvent*, int32_t phase) {
    viewTaps += phase;
    return int32_t(phase);
  };
  Menu m(3);
  CChoose2Auto::CreatePopup(desktop, &m.description, nullptr, 200, 10, nullptr, 0);
  // The chooser opens at x 200, so this point is on the view. A single dispatch has to both close
  // the chooser and bring the tap to the view, once.
  TapScreen(10, 150);
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  EXPECT_EQ(viewTaps, 1);
}

TEST_F(Choosers, ExchangeStateClampsWhatItReads) {
  Menu m(30);
  CChoose2* c = CChoose2Auto::CreatePopup(desktop, &m.description, nullptr, 0, 0, nullptr, 0);
  // Two 16-bit values, low byte first. A stored state may come from a longer list, so both are
  // brought into range on reading: 64 becomes 29, the last of 30 entries.
  uint8_t bytes[4] = {0xFF, 0xFF, 0x40, 0x00};  // offset 65,535, selection 64
  RecordStream in = MakeRecordStream(STREAM_READ, bytes, 4);
  c->ExchangeState(&in);
  EXPECT_EQ(c->Selection(), 29);
  EXPECT_LE(c->state.scroll, c->LastRowBottom() - c->state.visibleHeight);
  EXPECT_GE(c->state.scroll, 0);
  uint8_t out[4] = {};
  RecordStream w = MakeRecordStream(STREAM_WRITE, out, 4);
  c->ExchangeState(&w);
  // Byte 2 is the low byte of the selection; the clamped value is what gets written back.
  EXPECT_EQ(out[2], 29);
  CloseChoosers(c);
}

// ---- More input ----

std::vector<int32_t> g_barRuns;
void RecordBarKey(const SoftKey*, int32_t k) { g_barRuns.push_back(k); }
// Keeps nothing but the key index in g_barRuns, so one record can serve all the slots. The last
// field is the draw function, which MENU_KEYS fills.
const SoftKey RECORDING_KEY = {nullptr, 0, {u'k'}, RecordBarKey, nullptr};

TEST_F(Choosers, TapsOnTheBarWhileAMenuIsOpen) {
  SoftKeySet set;
  for (auto& k : set.keys) k = &RECORDING_KEY;
  // The bits from this shift up mark the keys that work while a chooser is open, one bit per key.
  set.stateMask = 1u << (SOFT_KEYS_THROUGH_CHOOSERS_SHIFT + 4);  // key 4 works through the menus
  bar->SetKeySet(&set, 0);
  Menu m(3);
  // The menu belongs to key 1. A tap there just closes it and doesn't run the key. Key 3 closes it
  // and then runs. Key 4 runs and leaves the menu open.
  struct Case {
    int32_t key;
    bool open;
    std::vector<int32_t> runs;
  } cases[] = {{1, false, {}}, {3, false, {3}}, {4, true, {4}}};
  for (const Case& c : cases) {
    g_barRuns.clear();
    CChoose2MenuSelection::Create(desktop, &m.description, nullptr, 1, 0, nullptr, 0);
    TapScreen(53 * c.key + 20, 230);
    EXPECT_EQ(GetFocusedChooser() != nullptr, c.open) << c.key;
    EXPECT_EQ(g_barRuns, c.runs) << c.key;
    // Needed for key 4, whose menu is still open; for the other two there is nothing left to
    // close.
    CloseFocusedChoosers();
  }
}

TEST_F(Choosers, DragsScrollOnlyWithinTheContent) {
  Menu m(20);  // 420 pixels of rows in a 192-pixel window
  CChoose2* c = CChoose2Auto::CreatePopup(desktop, &m.description, nullptr, 0, 0, nullptr, 0);
  ASSERT_TRUE(c->flags & CH_SCROLLBAR);
  // The movement is signed but travels in an unsigned word. A negative value is a finger moving
  // up, which increases the scroll offset.
  auto drag = [&](int32_t d) {
    WindowEvent e;
    e.type = EVENT_DRAG;
    e.words[0] = PackPoint(c->x + 10, c->y + 50);
    e.words[1] = uint32_t(d);
    return c->OnPointer(&e, 1);
  };
  // A drag that can't move the content returns 0, so the caller can tell that it was not used. At
  // the top that is the case for a downward drag.
  EXPECT_EQ(drag(+10), 0);
  EXPECT_EQ(c->state.scroll, 0);
  EXPECT_EQ(drag(-10), 1);
  EXPECT_EQ(c->state.scroll, 10);
  // The largest offset: the bottom of the last row less the height left for rows between the top
  // and the bottom inset.
  const int32_t end = c->LastRowBottom() - (c->height - c->ContentTop() - c->bottomInset);
  // Forty drags of 10 pixels are more than the roughly 228 available, so the offset has to stop at
  // the end and not run past it.
  for (int32_t i = 0; i < 40; ++i) drag(-10);
  EXPECT_EQ(c->state.scroll, end);
  EXPECT_EQ(drag(+10), 1);
  EXPECT_EQ(c->state.scroll, end - 10);
  CloseChoosers(c);
}

TEST_F(Choosers, ViewKeysFlashInACentredChooserAndPassThroughASoftKeyMenu) {
  static std::vector<uint8_t> viewKeys;
  viewKeys.clear();
  // Returns the phase, so the view leaves phase 0 alone and claims the key in phase 1.
  view->keyHook = [](Cwindow*, WindowEvent* e, int32_t phase) {
    if (phase == 1) viewKeys.push_back(EventKeyCode(*e));
    return phase;
  };
  Menu m(3);
  CChoose2* centred = CChoose2Centered::CreatePopup(desktop, &m.description, nullptr, 0, nullptr, 0);
  // The same key is given to both choosers. The centred one refuses it with a flash and stays
  // open; the soft-key menu closes and the view gets the key once.
  WindowEvent key = Key(6);
  centred->OnKey(&key);
  EXPECT_EQ(Doubles().errorFlashes, 1);
  EXPECT_EQ(GetFocusedChooser(), centred);
  CloseChoosers(centred);
  CChoose2* menu = CChoose2MenuSelection::Create(desktop, &m.description, nullptr, 0, 0, nullptr, 0);
  menu->OnKey(&key);
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  EXPECT_EQ(viewKeys, std::vector<uint8_t>{6});
}

// With a temporary key set on the bar the key must not close the chooser; with an ordinary set it
// does.
TEST_F(Choosers, TheOnKeyClosesAChooserUnlessTheBarShowsATemporarySet) {
  Menu m(3);
  for (bool temporary : {true, false}) {
    SoftKeySet set;
    set.stateMask = temporary ? SOFT_KEYS_TEMPORARY : 0;
    bar->SetKeySet(&set, 0);
    CChoose2* c = CChoose2Auto::CreatePopup(desktop, &m.description, nullptr, 0, 0, nullptr, 0);
    WindowEvent on = Key(46);
    c->OnKey(&on);
    EXPECT_EQ(GetFocusedChooser() != nullptr, temporary);
    CloseFocusedChoosers();
  }
}

// A chooser cancelled with itself as the origin deletes itself; with nothing focused then, the
// step back to the view runs without it (it once read its own hook after its deletion).
// Sets saved before a view switch belong to the windows of the view before: their pops take the
// saved set away and leave the new view's keys shown; sets pushed after the switch pop as ever.
TEST_F(Choosers, PopsOfSetsSavedBeforeAViewSwitchLeaveTheNewViewsKeys) {
  SoftKey a{}, b{}, c{};
  SoftKeySet old, popup, fresh, over;
  old.keys[0] = &a;
  popup.keys[0] = &b;
  fresh.keys[0] = &c;
  over.keys[1] = &a;
  // The two pushes save `old` and `popup`, both from before the switch. BeginView marks that
  // boundary, and the later push saves `fresh` above it.
  bar->SetKeySet(&old, 0);
  bar->SetKeySet(&popup, 1);  // a pop-up over the old view
  bar->SetKeySet(&popup, 1);  // and a form over it
  // Has to come before the new view installs its keys, since the sets saved up to this call are
  // the ones whose pops no longer change what is shown.
  bar->BeginView();
  bar->SetKeySet(&fresh, 0);
  bar->SetKeySet(&over, 1);  // a menu of the new view
  bar->PopKeySet(1);
  EXPECT_EQ(bar->KeySet().keys[0], &c);
  // These two pops belong to the closing windows of the old view. They empty the stack, but
  // neither `popup` nor `old` may reappear.
  for (int closing = 0; closing < 2; ++closing) {
    bar->PopKeySet(1);
    EXPECT_EQ(bar->KeySet().keys[0], &c) << closing;
  }
  EXPECT_EQ(bar->SavedSetCount(), 0u);
}

TEST_F(Choosers, ACancelWhoseOriginIsTheChooserItselfUsesNothingOfItAfterwards) {
  Menu m(3);
  // Without a focused window the chooser has no view to step back to when it is cancelled.
  desktop->SetFocus(nullptr);
  CChoose2* c = CChoose2Auto::CreatePopup(desktop, &m.description, nullptr, 0, 0, nullptr, 0);
  ASSERT_EQ(GetFocusedChooser(), c);
  // The chooser is gone after this call, so `c` must not be used again, not even for
  // CloseChoosers.
  EXPECT_EQ(c->Cancel(c), 1);
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  desktop->SetFocus(view);
}

TEST_F(Choosers, BarStyleChoosersLendTheBarTheirKeySetWhileOpen) {
  SoftKeySet own;
  own.keys[0] = &RECORDING_KEY;
  bar->SetKeySet(&own, 0);
  static std::vector<int32_t> picks;
  picks.clear();
  auto owner = [](CChoose2*, int32_t code, intptr_t a) {
    if (code != CHOOSE_PICK) return int32_t(1);
    picks.push_back(int32_t(a));
    return int32_t(0);
  };
  Menu m(3);
  CChoose2* c = CChoose2Centered::CreatePopup(desktop, &m.description, owner, 2, nullptr, 0);
  // Key 0 is empty in the chooser's own set, so the recording key of the view can't be pressed
  // while the chooser is open.
  EXPECT_EQ(bar->KeySet().keys[0], nullptr);
  ASSERT_NE(bar->KeySet().keys[5], nullptr);
  // x 300 is on key 5, which starts at 265. The owner answers 0 to the pick, so the chooser is
  // still there to be closed below, and closing it brings the view's set back.
  TapScreen(300, 230);  // "OK" reaches the bar with the chooser open
  EXPECT_EQ(picks, std::vector<int32_t>{2});
  CloseChoosers(c);
  EXPECT_EQ(bar->KeySet().keys[0], &RECORDING_KEY);
}

// ---- The language list ----

TEST_F(Choosers, TheLanguageListReportsMovesChoicesAndClosing) {
  // The process id keeps test programs that run at the same time out of each other's folder.
  const auto flash = std::filesystem::temp_directory_path() / ("devicefw-u5-" + std::to_string(::getpid()));
  std::filesystem::remove_all(flash);
  ASSERT_TRUE(mirel::host::SetFlashFolder(flash.string()));
  InstallLanguageChooserLink();
  ArrangeLanguageChoice(core.get(), LanguageChooserPosition(1));  // English, as at a first start
  ASSERT_NE(core->perTurnHook, nullptr);
  // The test plays the part of the event loop: the list is opened by the hook at the next turn and
  // not by the call that arranges it.
  core->perTurnHook(core->hookArgument);
  CChoose2* c = GetFocusedChooser();
  ASSERT_NE(c, nullptr);
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < c->Count(); ++i) names.emplace_back(c->EntryText(i));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"German", u"English", u"Spanish", u"French", u"Dutch",
                                                u"Portuguese", u"Chinese"}));
  EXPECT_EQ(c->Selection(), 1);
  EXPECT_NE(dynamic_cast<CMessageWindow*>(c->previousFocus), nullptr) << "the list opens in a message window";
  // A move closes the list and arranges a new one at the position moved to. The hook argument
  // carries that position, here from 1 to 2.
  WindowEvent down = Key(12);
  c->OnKey(&down);
  EXPECT_EQ(GetFocusedChooser(), nullptr);  // rebuilt at the next turn in the language below
  ASSERT_NE(core->perTurnHook, nullptr);
  EXPECT_EQ(core->hookArgument, 2u);
  // Running the hook sets the language and opens the list again, so the old pointer is stale and
  // the focused chooser has to be fetched anew.
  core->perTurnHook(core->hookArgument);
  EXPECT_EQ(core->persistent.language, int32_t(LanguageAtChooserPosition(2)));
  c = GetFocusedChooser();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Selection(), 2);
  WindowEvent up = Key(2);
  c->OnKey(&up);
  EXPECT_EQ(core->hookArgument, 1u);
  core->perTurnHook(core->hookArgument);
  c = GetFocusedChooser();
  WindowEvent enter = Key(30);
  c->OnKey(&enter);
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  // After a choice no further turn is arranged, unlike after a move. The settings have been
  // written by then.
  EXPECT_EQ(core->perTurnHook, nullptr);
  EXPECT_TRUE(std::filesystem::exists(flash / "C" / "DATA" / "settings") || std::filesystem::exists(flash / "C" / "settings"));
  // A value other than 1, so that the check below shows the language was really set on closing.
  core->persistent.language = 3;
  OpenLanguageChooser(0);
  CloseFocusedChoosers();  // closed without a choice: English
  EXPECT_EQ(core->persistent.language, 1);
  std::filesystem::remove_all(flash);
}

// ---- Painting, on the synthetic box font ----

class ChooserPaint : public Choosers {
 protected:
  // The font file is made once for the whole suite; each test then only points the font engine at
  // it.
  static void SetUpTestSuite() {
    font_ = PicturePath("box8.bdf");
    MakeBoxFont(font_, "");
  }
  // The engine is restarted after the path is set, so that it takes the box font instead of
  // whatever it had loaded before.
  void SetUp() override {
    Choosers::SetUp();
    SetFontFilePath(FACE_BITMAP, font_.c_str());
    RestartFontEngine();
  }
  static uint16_t C(uint32_t id) { return DesktopThemeColour(id); }
  static std::string font_;
};
std::string ChooserPaint::font_;

TEST_F(ChooserPaint, RowsSeparatorsAndTheSpaceBelowTheLastRow) {
  // The alternative background changes the colour of unselected rows and of the space below them
  // from 308 to 307, but not the selection or the lines.
  for (uint32_t extra : {0u, uint32_t(CH_ALT_BACK)}) {
    Menu m(3);
    CChoose2* c = CChoose2Auto::CreatePopup(desktop, &m.description, nullptr, 10, 10, nullptr, extra);
    // Three rows take 63 pixels. The extra 30 leave a strip below them, which is probed at 73.
    c->SetGeometry(c->width, c->height + 30, c->x, c->y);  // taller than its rows
    c->SetSelection(2);
    c->Paint();
    const int32_t top = c->ContentTop(), probeX = c->width - 8;  // right of any text
    EXPECT_NE(c->GetPixel(probeX, top), C(312)) << "no separator above the first row";
    // A separator is the top line of the row below it, so the lines are at 21 and 42 and there is
    // none at 0. Row 2 runs from 42 to 62, which puts 50 inside the selection.
    EXPECT_EQ(c->GetPixel(probeX, top + 21), C(312));
    EXPECT_EQ(c->GetPixel(probeX, top + 42), C(312));
    EXPECT_EQ(c->GetPixel(probeX, top + 50), C(309)) << "the focused selection";
    EXPECT_EQ(c->GetPixel(probeX, top + 30), extra ? C(307) : C(308));
    EXPECT_EQ(c->GetPixel(probeX, top + 63 + 10), extra ? C(307) : C(308)) << "below the last row";
    EXPECT_EQ(c->GetPixel(0, 5), C(305)) << "the frame";
    CloseChoosers(c);
  }
}

TEST_F(ChooserPaint, AGridPaintsItsMissingCellsInTheBackground) {
  Menu grid(10, ITEM_GRID);
  grid.Grid(30, 20, 3, 4);
  CChoose2* c = CChoose2Grid::CreatePopup(desktop, &grid.description, nullptr, 0, nullptr, 0);
  c->SetSelection(0);
  c->Paint();
  // The third row holds cells 8 and 9 in columns 0 and 1; columns 2 and 3 have no cell.
  const int32_t rowTop = c->ContentTop() + 2 * 20;
  int32_t x = c->leftInset;
  for (int32_t col = 0; col < 4; ++col) {
    // The column's own width is used, not the requested 30, because the grid may widen its
    // columns.
    const int32_t w = c->columnWidths[size_t(col)];
    const uint16_t inside = c->GetPixel(x + w - 4, rowTop + 15);
    if (col < 2) EXPECT_EQ(inside, C(308)) << col;  // a cell (unselected)
    else EXPECT_EQ(inside, C(308)) << col;           // no cell: the background
    if (col < 2) EXPECT_EQ(c->GetPixel(x + w - 1, rowTop + 5), col < 3 ? C(311) : C(308)) << "the grid line";
    else EXPECT_NE(c->GetPixel(x + w - 1, rowTop + 5), C(311)) << "no line right of a missing cell";
    x += w;
  }
  CloseChoosers(c);
}

TEST_F(ChooserPaint, EntryMeasuresAndDisplayTexts) {
  TChooseItem sub;
  sub.item = ITEM_LIST;
  // The submenu's text lacks the arrow that the plain entry below spells out. Equal widths show
  // that the measure adds a space and the arrow to a submenu.
  sub.text = [](CChoose2*, int32_t, int32_t) -> const char16_t* { return u"ab"; };
  TChooseItem same;
  same.item = ITEM_TEXT;
  same.entryText = [](CChoose2*, int32_t, int32_t) -> const char16_t* { return u"ab \u203A"; };
  int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  TChooseItemMeasure(nullptr, nullptr, &sub, 0, &w1, &h1);
  TChooseItemMeasure(nullptr, nullptr, &same, 0, &w2, &h2);
  EXPECT_EQ(h1, 21);
  EXPECT_EQ(w1, w2);
  EXPECT_GT(w1, 0);
  // Tab, line feed, carriage return and a control character each turn into a visible sign. The
  // literal is split after \x01 because the "e" would otherwise be read as another hex digit.
  EXPECT_EQ(MakeDisplayText(u"a\tb\nc\rd\x01" u"e"), u"a\u21E5b\u21B2c\u21E4d\uFE56e");
  EXPECT_EQ(MakeDisplayText(nullptr), u"");
}

TEST_F(ChooserPaint, ShortcutLabelsOfListsAndGrids) {
  // Positions 0 to 8 are the digits 1 to 9 and letters follow from 9, so 23 is A + 14 = O.
  // Position 24 has no label.
  Menu list(24);
  CChoose2* c = CChoose2Auto::CreatePopup(desktop, &list.description, nullptr, 0, 0, nullptr, 0);
  const std::pair<int32_t, char16_t> listCases[] = {{0, u'1'}, {8, u'9'}, {9, u'A'}, {23, u'O'}, {24, 0}};
  for (auto [i, label] : listCases) EXPECT_EQ(ShortcutLabel(c, i), label) << i;
  CloseChoosers(c);
  Menu grid(25, ITEM_GRID);
  grid.Grid(20, 20, 3, 5);
  c = CChoose2Grid::CreatePopup(desktop, &grid.description, nullptr, 0, nullptr, 0);
  // The label depends on row and column, so with five columns the rows begin at 0, 5, 10, 15 and
  // 20. The fifth column and the fifth row lie outside the keypad block and have none, as cells 4
  // and 20 show.
  const std::pair<int32_t, char16_t> gridCases[] = {{0, u'7'}, {3, 0x00F7}, {4, 0}, {5, u'4'}, {8, 0x00D7},
                                                    {13, u'-'}, {15, u'0'}, {17, 0x2423}, {18, u'+'}, {20, 0}};
  for (auto [i, label] : gridCases) EXPECT_EQ(ShortcutLabel(c, i), label) << i;
  CloseChoosers(c);
}

// Key 2 carries the menu in the tab test and draws itself through DrawMenuKey, which can show it
// as an open tab.
const SoftKey MENU_KEYS[6] = {
    {nullptr, 0, {u'A', u'l', u'p', u'h', u'a'}, nullptr, DrawMenuKey},
    {nullptr, 0, {u'B', u'e', u't', u'a'}, nullptr, DrawMenuKey},
    {nullptr, 0, {u'M', u'e', u'n', u'u'}, nullptr, DrawMenuKey},
    {nullptr, 0, {u'D', u'e', u'l', u't', u'a'}, nullptr, DrawMenuKey},
    {nullptr, 0, {}, nullptr, nullptr},
    {nullptr, 0, {u'O', u'K'}, nullptr, nullptr},
};

TEST_F(ChooserPaint, TheTabJoinsASoftKeyMenuToItsKey) {
  InstallFixedKeys(MENU_KEYS);
  // The bar and the view are painted before the menu opens, so the menu's tab is drawn over a
  // finished screen.
  desktop->PaintTree();
  Menu outer(4), inner(3);
  // An entry that opens a submenu takes its row text from the submenu's own description.
  inner.description.text = [](CChoose2*, int32_t, int32_t) -> const char16_t* { return u"More"; };
  outer.pointers[1] = &inner.description;
  CChoose2* menu = CChoose2MenuSelection::Create(desktop, &outer.description, nullptr, 2, 0, nullptr, 0);
  menu->update();
  bar->update();
  const int32_t key = 53 * 2, bottom = menu->y + menu->height;  // the bar's top is 219
  // The menu ends at 214 and the bar starts at 219. The rows 212 to 218 cover the bottom edge of
  // the menu's frame and the gap, where the tab has to be open in the middle with a frame line on
  // both sides.
  for (int32_t y = bottom - 2; y < 219; ++y) {
    EXPECT_EQ(ReadPixel(desktop, key + 20, y), C(308)) << "the opened edge and the gap, row " << y;
    EXPECT_EQ(ReadPixel(desktop, key, y), C(305)) << y;
    EXPECT_EQ(ReadPixel(desktop, key + 51, y), C(305)) << y;
  }
  EXPECT_EQ(ReadPixel(desktop, menu->x + 3, bottom - 2), C(305)) << "the frame's bottom edge elsewhere";
  EXPECT_EQ(ReadPixel(desktop, key + 20, 219 + 5), C(308)) << "the key drawn as the open tab";
  menu->SetSelection(1);
  menu->update();
  menu->Notify(CHOOSE_PICK, 1);
  CChoose2* sub = GetFocusedChooser();
  ASSERT_NE(sub, menu);
  // The menu leaves room on its right, so the submenu starts exactly where it ends.
  EXPECT_EQ(sub->x, menu->x + menu->width);
  sub->update();
  EXPECT_EQ(DumpPng(desktop, "u5-menu.png"), "");
  CloseFocusedChoosers();
}

TEST_F(ChooserPaint, ATitledChooserDrawsItsTitleAsAViewTitleStripWithItsIcons) {
  static int32_t iconCalls;
  iconCalls = 0;
  Menu m(3);
  m.description.item |= ITEM_HAS_TITLE;
  m.description.text = [](CChoose2*, int32_t, int32_t) -> const char16_t* { return u"Title"; };
  CChoose2* c = CChoose2Centered::CreatePopup(desktop, &m.description, nullptr, 1, nullptr, 0);
  // Set before the first painting, so that the strip asks this function for its icons. The comma
  // counts the call and returns −1.
  c->titleCallback = [](const TBitmap**, int32_t, int32_t) -> int32_t { return ++iconCalls, -1; };
  c->update();
  desktop->PaintTree();
  EXPECT_GT(iconCalls, 0) << "the chooser's title callback gives the strip's icons";
  // The strip's two closing lines under its 18 rows, across the content width.
  const int32_t top = c->y + c->topInset, left = c->x + c->leftInset, width = c->width - c->leftInset - c->rightInset;
  for (int32_t x : {left, left + width / 2, left + width - 1}) {
    EXPECT_EQ(ReadPixel(desktop, x, top + 18), C(305)) << x;
    EXPECT_EQ(ReadPixel(desktop, x, top + 19), C(311)) << x;
  }
  // Each pixel is compared with the leftmost one of its own row, because the strip's background
  // changes from row to row and a single colour would count the bands as ink.
  int32_t titleInk = 0;
  for (int32_t y = top; y < top + 18; ++y)
    for (int32_t x = left; x < left + width; ++x) titleInk += ReadPixel(desktop, x, y) != ReadPixel(desktop, left, y);
  EXPECT_GT(titleInk, 30) << "the title over the strip's banded background";
  EXPECT_EQ(DumpPng(desktop, "u5-titled.png"), "");
  CloseChoosers(c);
}

TEST_F(ChooserPaint, GridPicture) {
  Menu grid(10, ITEM_GRID);
  // Ten cells in four columns need three rows and two are visible, hence the scroll bar.
  grid.Grid(40, 24, 2, 4);
  CChoose2* c = CChoose2Grid::CreatePopup(desktop, &grid.description, nullptr, 5, nullptr, 0);
  desktop->PaintTree();
  EXPECT_TRUE(c->flags & CH_SCROLLBAR);
  EXPECT_EQ(DumpPng(desktop, "u5-grid.png"), "");
  CloseChoosers(c);
}

// ---- List rows ----

std::vector<uint32_t> g_limits;
// Shows a value as a single digit, its count, so the dimension text tells which values were
// formatted. The limits are kept to check the width each call was allowed.
void FakeFormatter(const CalcValue* value, char16_t* out, uint32_t limit) {
  g_limits.push_back(limit);
  out[0] = char16_t(u'0' + value->count);
  out[1] = 0;
}

TEST_F(ChooserPaint, ListRowsShowTheDimensionsRightOfTheName) {
  SetListRowValueFormatter(FakeFormatter);
  TChooseItem named;
  named.item = ITEM_TEXT | (6u << ITEM_TEXT_ID_SHIFT);
  const TChooseItem* entries[2] = {&named, &named};
  TChooseItem list;
  list.item = ITEM_LIST;
  list.entries = entries;
  list.count = 2;
  // The last number is the count, which FakeFormatter prints. A count of 0 makes the value absent.
  CalcValue three{1, 0, 3}, four{1, 0, 4}, absent{1, 0, 0};
  const int32_t s = GetDefaultFontSize();
  // Measures without a practical limit on width or height, so the result is the full width of the
  // text.
  auto width = [&](const char16_t* t) {
    int32_t w = 0;
    MeasureText(nullptr, t, &w, nullptr, s, 1 << 30, 1 << 30, 0, 0, 0);
    return w;
  };
  // A null first value leaves the second to be shown alone. A value that is present but has a
  // count of 0 suppresses both, and the formatter isn't called at all.
  struct Case {
    const CalcValue *first, *second;
    std::u16string dims;  // first, second
    int32_t formats;
  } cases[] = {{&three, &four, u"34", 2}, {nullptr, &four, u"4", 1}, {&absent, &four, u"", 0}, {&three, &absent, u"", 0}};
  for (const Case& c : cases) {
    g_limits.clear();
    ListRow row;
    InitListRow(&row, view, &list, 1, c.first, c.second);
    EXPECT_EQ(std::u16string(row.firstDimension) + row.secondDimension, c.dims);
    ASSERT_EQ(int32_t(g_limits.size()), c.formats);
    const int32_t sep = width(u"\u00D7");
    EXPECT_EQ(row.labelRoom, width(row.mainText) + sep + 7);
    // What is left of 180 pixels after the name and a separator, shared between two values or
    // given to one. The limit carries this width in its low byte and the font size above it: 60
    // pixels at size s is 60 + 256 * s.
    const int32_t budget = (180 - row.labelRoom - sep) / (c.first ? 2 : 1);
    for (uint32_t limit : g_limits) EXPECT_EQ(limit, uint32_t(budget) + 256u * uint32_t(s));
  }
  // Drawn: the background by selection, "3×4" ending at the right edge, the line from the second row on.
  for (int32_t index : {0, 1}) {
    for (uint32_t flags : {0u, uint32_t(PAINT_SELECTED)}) {
      // Clears what the previous round drew, so old ink can't satisfy the checks.
      desktop->Clear(0x1234);
      ListRow row;
      InitListRow(&row, view, &list, index, &three, &four);
      DrawListRow(&row, 0, 40, 200, 21, flags);
      EXPECT_EQ(ReadPixel(desktop, 150, 41), C(flags ? 309 : 308));
      // The separator line is the top pixel row of a list row. The first row has none and shows
      // its background there.
      EXPECT_EQ(ReadPixel(desktop, 150, 40), index ? C(312) : C(flags ? 309 : 308));
      // Ink starts at the right column and not before it.
      const int32_t start = 200 - row.rightColumnWidth - 1, textTop = 40 + (21 - GetLineHeight(s)) / 2;
      const uint16_t back = C(flags ? 309 : 308);
      // True if any pixel in the columns x0 to x1, both included, differs from the background
      // within the height of the text line.
      auto inked = [&](int32_t x0, int32_t x1) {
        for (int32_t x = x0; x <= x1; ++x)
          for (int32_t y = textTop; y < textTop + GetLineHeight(s); ++y)
            if (ReadPixel(desktop, x, y) != back) return true;
        return false;
      };
      EXPECT_TRUE(inked(start, start + 3));
      EXPECT_FALSE(inked(start - 6, start - 1));
    }
  }
  desktop->Clear(0x1234);
  ListRow bare;
  InitListRow(&bare, view, &list, 1, nullptr, &absent);
  DrawListRow(&bare, 0, 40, 200, 21, 0);
  EXPECT_EQ(ReadPixel(desktop, 150, 40), C(308)) << "no right-hand text, no line";
  // The formatter is global, so it is taken out again before other tests run.
  SetListRowValueFormatter(nullptr);
}

}  // namespace
