// The title strip and its status area, the status marks, the battery gauge and its warnings, the
// clock and date texts and the angle detail area, on the synthetic box font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/langtext.h"
#include "core/memory.h"
#include "core/persistentblock.h"
#include "core/programs/appinstance.h"
#include "core/power/power.h"
#include "platform/hw/devices.h"
#include "platform/mirel/mirel_host.h"
#include "ui/fonts/fonthost.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "ui/titlebar/titlebar.h"
#include "window_fixture.h"

namespace {

// Checks the title strip by drawing into the desktop window and reading its pixels back, mostly
// against the same text or background drawn directly. The fixture supplies a synthetic font, a
// menu bar and the title bar links. Battery warnings only enter the core's deferred queue, so a
// test must call RunDeferred before it can expect a message box. Tests share the core's flags,
// angle mode and battery state, and several put them back at their end.
class TitleStrip : public WindowTest {
 protected:
  // The font is made once for the whole suite and its path kept in a static; each SetUp then
  // points the bitmap face at it and restarts the font engine, in that order, so the engine starts
  // over with this path.
  static void SetUpTestSuite() {
    font_ = PicturePath("box8.bdf");
    MakeBoxFont(font_, "");
  }
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    SetFontFilePath(FACE_BITMAP, font_.c_str());
    RestartFontEngine();
    bar = new Cmenu(desktop);
    core->menuBar = bar;
    InstallTitleBarLinks();
  }
  // Open pop-ups are deleted from the top down first, while the queue and the menu bar still
  // exist. The loop ends only because deleting a window also takes it out of the modal list.
  void TearDown() override {
    while (Cwindow* top = MessageQueue::ModalTop(&queue_)) delete top;
    delete bar;
    core->menuBar = nullptr;
    MemFree(core->deferred);  // the queue of deferred actions the warnings grew
    // The pointer and both counters are cleared together; a capacity left behind would let the
    // next append write into freed memory.
    core->deferred = nullptr;
    core->deferredCount = core->deferredCapacity = 0;
    WindowTest::TearDown();
  }
  // Runs the deferred actions as the outermost loop does.
  void RunDeferred() {
    // The entry is copied out and the rest moved down before the callback runs, so a callback may
    // append to the queue or make it grow. The count is read again on each turn, so entries added
    // that way run in the same call.
    while (core->deferredCount) {
      DeferredEntry e = core->deferred[0];
      for (uint32_t i = 1; i < core->deferredCount; ++i) core->deferred[i - 1] = core->deferred[i];
      --core->deferredCount;
      if (e.callback) e.callback(&e);
    }
  }
  uint16_t At(int32_t x, int32_t y) const { return ReadPixel(desktop, x, y); }
  static uint16_t C(uint32_t id) { return DesktopThemeColour(id); }
  static WindowEvent Tap(int32_t x, int32_t y) {
    WindowEvent e;
    e.type = EVENT_TAP;
    e.words[0] = PackPoint(x, y);
    return e;
  }
  Cmenu* bar = nullptr;
  static std::string font_;
};
std::string TitleStrip::font_;

// The twelve-hour form drops the hour's leading zero, as in "9:03" against "09:03", and turns hour
// 0 into 12 AM and 23 into 11 PM. The suffix has no effect in the 24-hour form, which the last row
// shows with "00:00".
TEST(TitleTexts, ClockTextInBothFormsWithAndWithoutSecondsAndSuffix) {
  struct Case {
    int32_t h, m, s, twelve, seconds, suffix;
    std::u16string text;
  } cases[] = {
      {0, 5, 0, 1, 0, 1, u"12:05 AM"}, {13, 7, 9, 0, 1, 0, u"13:07:09"}, {9, 3, 0, 0, 0, 0, u"09:03"},
      {9, 3, 0, 1, 0, 0, u"9:03"},     {12, 30, 0, 1, 0, 1, u"12:30 PM"}, {23, 59, 5, 1, 1, 1, u"11:59:05 PM"},
      {11, 0, 0, 1, 0, 1, u"11:00 AM"}, {0, 0, 0, 0, 0, 1, u"00:00"},
  };
  for (const Case& c : cases) {
    char16_t out[16];
    FormatClockTextAt(c.h, c.m, c.s, c.twelve, c.seconds, c.suffix, out);
    EXPECT_EQ(std::u16string(out), c.text) << c.h << ":" << c.m;
  }
}

// Bit 0 changes nothing. With neither higher bit the three numbers keep their argument order, bit
// 1 reverses them, and bit 2 moves the year to the end. Bit 2 wins when both are set: 6 gives the
// same text as 4.
TEST(TitleTexts, DateOrderFollowsBitsOneAndTwo) {
  struct Case {
    uint32_t format;
    std::u16string text;
  } cases[] = {{0, u"2026/12/6"}, {1, u"2026/12/6"}, {2, u"6/12/2026"}, {4, u"12/6/2026"}, {6, u"12/6/2026"}, {7, u"12/6/2026"}};
  for (const Case& c : cases) {
    char16_t out[24];
    FormatDateText(2026, 12, 6, c.format, out);
    EXPECT_EQ(std::u16string(out), c.text) << c.format;
  }
}

// The arrow form needs shift to be off and lock or toggle to be on. Without shift the toggle alone
// selects small letters; with shift they are small unless lock and toggle are both on. CAS swaps
// the case in every row and leaves the arrow as it is.
TEST(TitleTexts, AlphaMarkByShiftLockToggleAndCas) {
  const std::u16string UP = u"A\u2026Z", LOW = u"a\u2026z", LOCK_UP = u"\u2B06AZ", LOCK_LOW = u"\u2B06az";
  struct Case {
    int32_t shift, lock, toggle;
    std::u16string casOff, casOn;
  } cases[] = {
      {0, 0, 0, UP, LOW},  {0, 1, 0, LOCK_UP, LOCK_LOW}, {0, 0, 1, LOCK_LOW, LOCK_UP}, {0, 1, 1, LOCK_LOW, LOCK_UP},
      {1, 1, 1, UP, LOW},  {1, 0, 0, LOW, UP},           {1, 1, 0, LOW, UP},           {1, 0, 1, LOW, UP},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::u16string(AlphaIndicatorText(c.shift, c.lock, c.toggle, 0)), c.casOff) << c.shift << c.lock << c.toggle;
    EXPECT_EQ(std::u16string(AlphaIndicatorText(c.shift, c.lock, c.toggle, 1)), c.casOn) << c.shift << c.lock << c.toggle;
  }
}

// The rows fit the level divided by 9 and rounded to the nearest: 22 gives 2 bars and 23 gives 3,
// while 95 already gives the full 11. External power shows 11 bars even at level 0. The colour
// follows the bar count, not the level, and changes between 2 and 3 bars and again somewhere above
// 4.
TEST(TitleTexts, GaugeBarsAndColours) {
  struct Case {
    uint32_t level;
    uint8_t external;
    int32_t bars;
    uint16_t colour;
  } cases[] = {{40, 0, 4, 0x7725}, {10, 0, 1, 0x7C00}, {95, 0, 11, 0x0200}, {100, 0, 11, 0x0200},
               {0, 1, 11, 0x0200},  {50, 0, 6, 0x0200}, {22, 0, 2, 0x7C00}, {23, 0, 3, 0x7725}};
  for (const Case& c : cases) {
    BatteryReading r;
    r.level = c.level;
    r.external = c.external;
    EXPECT_EQ(BatteryBars(r), c.bars) << c.level;
    EXPECT_EQ(BatteryBarColour(BatteryBars(r)), c.colour) << c.level;
  }
}

// The first text has 25 characters and is cut after the 19th, with 0 as the answer. The second is
// exactly those 19 and answers 1, so the limit itself still fits.
TEST_F(TitleStrip, SetTitleKeepsNineteenCharacters) {
  CTitle title(desktop, 0, 0, 320, 20);
  EXPECT_EQ(title.SetTitle(u"abcdefghijklmnopqrstuvwxy"), 0);
  EXPECT_EQ(std::u16string(title.Title()), u"abcdefghijklmnopqrs");
  EXPECT_EQ(title.SetTitle(u"abcdefghijklmnopqrs"), 1);
  EXPECT_EQ(std::u16string(title.Title()), u"abcdefghijklmnopqrs");
}

TEST_F(TitleStrip, GaugeDrawsItsBarsAndWarnsOncePerEpisode) {
  BatteryReading r;
  r.level = 40;
  DrawBatteryGauge(desktop, 300, 0, r);
  // Level 40 makes four bars, one pixel row each, so column 295 holds the gauge colour in rows 11
  // to 14 and in no other row.
  for (int32_t row = 0; row < 20; ++row) {
    bool bar = row >= 11 && row <= 14;
    EXPECT_EQ(At(295, row) == 0x7725, bar) << row;
  }
  r.low = 1;
  // Three draws may queue only one box. A second one would take the focus once the first is
  // closed, and the "latched" check below would find it.
  for (int i = 0; i < 3; ++i) DrawBatteryGauge(desktop, 300, 0, r);
  EXPECT_EQ(desktop->GetFocus(0), nullptr) << "the box waits for the next turn";
  RunDeferred();
  auto* box = FocusedAs<CMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(std::u16string(box->Text()), GetLangString(TEXT_LOW_BATTERY));
  CMessageBox::Close(box, 1);
  DrawBatteryGauge(desktop, 300, 0, r);
  RunDeferred();
  EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr) << "latched";

  // The critical state has a latch of its own: it warns although the low warning has already been
  // shown, and again only once for two draws. It also sets the core's criticalBattery byte.
  r.low = 0;
  r.criticallyLow = 1;
  DrawBatteryGauge(desktop, 300, 0, r);
  DrawBatteryGauge(desktop, 300, 0, r);
  RunDeferred();
  box = FocusedAs<CMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(std::u16string(box->Text()), GetLangString(TEXT_CRITICAL_BATTERY));
  EXPECT_EQ(core->criticalBattery, 1);
  CMessageBox::Close(box, 1);

  // A draw with neither flag set ends the episode. It clears the critical byte and releases the
  // latch, so the next low reading warns again.
  r.criticallyLow = 0;
  r.level = 80;
  DrawBatteryGauge(desktop, 300, 0, r);
  EXPECT_EQ(core->criticalBattery, 0);
  r.low = 1;
  DrawBatteryGauge(desktop, 300, 0, r);
  RunDeferred();
  ASSERT_NE(FocusedAs<CMessageBox>(), nullptr) << "a new episode warns again";
  CMessageBox::Close(FocusedAs<CMessageBox>(), 1);
}

TEST_F(TitleStrip, BackgroundLinesAndTheWideAndNarrowStrip) {
  // The strip covers columns 10 to 59 and rows 30 to 49. Its last two rows are lines in colours
  // 305 and 311, and column 60 must keep the window's 0x7FFF.
  DrawTitleBackground(desktop, 10, 30, 50, 0);
  EXPECT_EQ(At(10, 48), C(305));
  EXPECT_EQ(At(59, 48), C(305));
  EXPECT_EQ(At(60, 48), 0x7FFF);
  EXPECT_EQ(At(10, 49), C(311));

  core->persistent.flags |= FLAGS_CLOCK_IN_TITLE;
  auto firstColumn = [&](int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint16_t colour) {
    for (int32_t x = x0; x < x1; ++x)
      for (int32_t y = y0; y < y1; ++y)
        if (At(x, y) == colour) return x;
    return -1;
  };
  int32_t textWidth = 0;
  // Measured in size 3, the size the strip's title is expected in; the wanted positions below are
  // all worked out from this width.
  MeasureText(desktop, u"CCCC", &textWidth, nullptr, 3, 400, 127, 0, 0, 0);
  // The first glyph's ink starts at its left bearing.
  FillRect(desktop, 0, 0, 320, 40, 0x7FFF);
  DrawText(desktop, u"CCCC", 0, 1, (3u << TEXT_SIZE_SHIFT) | 300u | (127u << TEXT_LIMIT_SHIFT), 0x0000 | 0x7FFFu << 16);
  int32_t bearing = -1;  // the first column with any ink, its faint edge included
  for (int32_t x = 0; x < 320 && bearing < 0; ++x)
    for (int32_t y = 0; y < 18; ++y)
      if (At(x, y) != 0x7FFF) {
        bearing = x;
        break;
      }
  // The title is centred with 2 pixels spare on each side. When the status area shows, 71 pixels
  // are taken off as well and the title starts from 34. For a text 40 wide this gives 80 at width
  // 200, 136 at width 320, and 76 at width 200 with full set. Width 320 shows the status area even
  // without full.
  struct Case {
    int32_t width, full, titleX;
    bool status;
  } cases[] = {{200, 0, (200 - textWidth - 4) / 2 + 2, false}, {320, 0, (320 - textWidth - 71 - 4) / 2 + 34, true},
               {200, 1, (200 - textWidth - 71 - 4) / 2 + 34, true}};
  for (const Case& c : cases) {
    FillRect(desktop, 0, 0, 320, 40, 0x7FFF);
    // The strip is drawn once without and once with the title. The first column that differs is
    // then the title's own ink, whatever the marks and the status area paint around it.
    DrawViewTitleBar(desktop, 0, 0, c.width, u"", nullptr, c.full);
    std::vector<uint16_t> plain = RootPixels(desktop);
    DrawViewTitleBar(desktop, 0, 0, c.width, u"CCCC", nullptr, c.full);
    std::vector<uint16_t> titled = RootPixels(desktop);
    int32_t first = -1;
    for (int32_t x = 0; x < 320 && first < 0; ++x)
      for (int32_t y = 0; y < 18; ++y)
        if (plain[size_t(y * 320 + x)] != titled[size_t(y * 320 + x)]) {
          first = x;
          break;
        }
    EXPECT_EQ(first, c.titleX + bearing) << c.width;
    // The angle mark's colour serves as the sign that the status area was drawn; the search stays
    // inside its 39 columns.
    int32_t status = c.width - TITLE_STATUS_WIDTH;
    EXPECT_EQ(firstColumn(status, status + 39, 0, 18, TITLE_ANGLE_COLOUR) >= 0, c.status) << c.width;
  }
}

TEST_F(TitleStrip, StatusAreaHidesBatteryAndClockUnderBit20ButKeepsTheAngleMark) {
  core->persistent.flags |= FLAGS_CLOCK_IN_TITLE;
  auto count = [&](uint16_t colour) {
    int32_t n = 0;
    for (int32_t y = 0; y < 18; ++y)
      for (int32_t x = 281; x < 320; ++x) n += At(x, y) == colour;
    return n;
  };
  for (uint32_t hidden : {0u, uint32_t(FLAGS_NO_BUSY_INDICATOR)}) {
    // The flag is cleared before the wanted value is put in, so each turn sets exactly its own
    // state and leaves the other flags alone.
    core->persistent.flags = (core->persistent.flags & ~FLAGS_NO_BUSY_INDICATOR) | hidden;
    FillRect(desktop, 0, 0, 320, 40, 0x7FFF);
    DrawStatusArea(desktop, 281, 0, 39);
    EXPECT_EQ(count(TITLE_TEXT_COLOUR) > 0, hidden == 0) << "clock";
    EXPECT_GT(count(TITLE_ANGLE_COLOUR), 0);
  }
}

// The clock's ink in the status area, column by column, equals the same text drawn on its own.
TEST_F(TitleStrip, ClockShowsTheWholeTimeInTheStatusArea) {
  core->persistent.flags |= FLAGS_CLOCK_IN_TITLE;
  const int32_t rows = GetLineHeight(0);
  // The columns that hold the colour in rows 1 to the line height, as strings of row bits.
  auto ink = [&](int32_t x0, int32_t x1) {
    std::vector<uint32_t> columns;
    for (int32_t x = x0; x < x1; ++x) {
      uint32_t bits = 0;
      // Each column becomes one number with bit y set for row y; the limit of 32 keeps the shift
      // inside the type. Empty columns are then trimmed at both ends, so two drawings compare
      // equal wherever they stand, while gaps between digits still count.
      for (int32_t y = 1; y <= rows && y < 32; ++y) bits |= uint32_t(At(x, y) == TITLE_TEXT_COLOUR) << y;
      columns.push_back(bits);
    }
    while (!columns.empty() && !columns.front()) columns.erase(columns.begin());
    while (!columns.empty() && !columns.back()) columns.pop_back();
    return columns;
  };
  struct Case {
    int hour, minute;
    uint8_t twentyFour;
    const char16_t* text;
  } cases[] = {{0, 0, 1, u"00:00"},  {9, 26, 1, u"09:26"},  {14, 41, 1, u"14:41"}, {23, 59, 1, u"23:59"},
               {0, 0, 0, u"12:00"},  {9, 26, 0, u"9:26"},   {14, 41, 0, u"2:41"},  {23, 59, 0, u"11:59"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << " 24h " << int(c.twentyFour));
    ASSERT_TRUE(mirel::host::SetClockLocal(2026, 12, 16, c.hour, c.minute, 0));
    // Bit 0 selects the 24-hour clock and the other bits are kept. The twelve-hour rows expect no
    // AM or PM here, so 14:41 shows as "2:41".
    core->persistent.homeSettingsBits = uint8_t((core->persistent.homeSettingsBits & ~1u) | c.twentyFour);
    FillRect(desktop, 0, 0, 320, 40, 0x7FFF);
    DrawStatusArea(desktop, 281, 0, 39);
    std::vector<uint32_t> shown = ink(281, 312);
    EXPECT_TRUE(ink(312, 320).empty()) << "the clock ends at x 311";
    FillRect(desktop, 0, 0, 320, 40, 0x7FFF);
    DrawText(desktop, c.text, 0, 1, TEXT_WIDTH_TO_EDGE | (127u << TEXT_LIMIT_SHIFT), TITLE_TEXT_COLOUR | 0x7FFFu << 16);
    std::vector<uint32_t> alone = ink(0, 200);
    // Two empty lists would compare equal, so the reference must be shown to hold ink first.
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(shown, alone);
  }
}

TEST_F(TitleStrip, DetailAreaTapsKeysTimerAndFocus) {
  Cwindow* view = NewWindow(desktop, 0, 0, 320, 219);
  desktop->SetFocus(view);
  core->persistent.homeAngle = 1;
  // Points are relative to the area. The labels' boxes span x 21 to 44 and 51 to 74, so 48 falls
  // in the gap: that tap closes the area but leaves the mode unchanged.
  struct Case {
    int32_t x, y, mode;
  } cases[] = {{32, 50, 0}, {48, 50, 1}, {62, 50, 1}};
  for (const Case& c : cases) {
    // Starts from the opposite mode, so that a tap on a label has to change something.
    core->persistent.homeAngle = c.mode == 0 ? 1 : 0;
    int32_t before = core->persistent.homeAngle;
    auto* area = OpenTitleDetailArea(desktop, 320, 0);
    EXPECT_EQ(area->x, 195);
    EXPECT_EQ(MessageQueue::ModalTop(&queue_), area);
    WindowEvent tap = Tap(c.x, c.y);
    // A tap that is taken closes the area, so the pointer must not be used after this. What can
    // still be checked is the modal list, the focus going back to the view, and the timer being
    // gone.
    EXPECT_EQ(area->OnPointer(&tap, 0), 1);
    EXPECT_EQ(core->persistent.homeAngle, c.x == 48 ? before : c.mode) << c.x;
    EXPECT_EQ(MessageQueue::ModalTop(&queue_), nullptr);
    EXPECT_EQ(desktop->GetFocus(0), view);
    EXPECT_EQ(ArmedTimers(), 0);
  }

  auto* area = OpenTitleDetailArea(desktop, 320, 0);
  // Both flags are cleared before each wait, so finding them set proves that the timer fired in
  // that half second. The second turn shows that it repeats.
  desktop->SetFlags(DESKTOP_UNCHANGED | DESKTOP_CLOCK_REFRESH, 0);
  for (int i = 0; i < 2; ++i) {
    Advance(500);
    EXPECT_TRUE(desktop->HasFlag(DESKTOP_UNCHANGED) && desktop->HasFlag(DESKTOP_CLOCK_REFRESH)) << i;
    desktop->SetFlags(DESKTOP_UNCHANGED | DESKTOP_CLOCK_REFRESH, 0);
  }
  area->Paint();
  EXPECT_EQ(DumpPng(desktop, "u6-detail.png"), "");
  WindowEvent key;
  key.type = EVENT_KEY;
  key.words[0] = 30;
  area->OnKey(&key);
  EXPECT_EQ(MessageQueue::ModalTop(&queue_), nullptr);
  EXPECT_EQ(ArmedTimers(), 0);

  // Another pop-up above it: the freed area must still leave the list.
  area = OpenTitleDetailArea(desktop, 320, 0);
  Cwindow* above = NewWindow(desktop, 0, 0, 10, 10);
  MessageQueue::PushModal(&queue_, above);
  // The area is deleted while it is not the top of the modal list, so its removal has to find its
  // own entry and not just drop the last one.
  delete area;
  EXPECT_EQ(queue_.modalCount, 1);
  EXPECT_EQ(MessageQueue::ModalTop(&queue_), above);
  MessageQueue::RemoveModal(&queue_, above);
  delete above;
  delete view;
}

// Every row of the indicator tables from the keyboard state: the strip's first 32 pixels are the
// background with exactly the expected marks drawn over it (size 0, field width 127, clipped), each
// mark's ink in its colour inside its own cell.
TEST_F(TitleStrip, IndicatorMarksInTheirColoursAndPlaces) {
  struct Mark {
    const char16_t* text;
    int32_t x, y;
    uint16_t colour;
  };
  const Mark CAS = {u"CAS", 15, 10, 0x7FFF}, USER1 = {u"1U", 1, 10, 0x7F40}, USER = {u"\u2B06U", 1, 10, 0x7F40},
             SHIFT = {u"\u2B06S", 1, 1, 0x03FF};
  auto alpha = [](const char16_t* text) { return Mark{text, 15, 1, 0x7E80}; };
  const char16_t *UP = u"A\u2026Z", *LOW = u"a\u2026z", *LOCK_UP = u"\u2B06AZ", *LOCK_LOW = u"\u2B06az";
  // The alpha mark appears when either alpha or lock is set, and its text follows the same shift,
  // lock, toggle and CAS rules as AlphaIndicatorText. CAS therefore adds its own mark and also
  // changes the letters' case.
  struct Case {
    uint8_t cas, user, shift, alpha, lock, toggle;
    std::vector<Mark> marks;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, {}},
      {1, 0, 0, 0, 0, 0, {CAS}},
      {0, 1, 0, 0, 0, 0, {USER1}},
      {0, 2, 0, 0, 0, 0, {USER}},
      {0, 0, 1, 0, 0, 0, {SHIFT}},
      {0, 0, 0, 1, 0, 0, {alpha(UP)}},
      {1, 0, 0, 1, 0, 0, {CAS, alpha(LOW)}},
      {0, 0, 0, 0, 1, 0, {alpha(LOCK_UP)}},
      {1, 0, 0, 0, 1, 0, {CAS, alpha(LOCK_LOW)}},
      {0, 0, 0, 1, 0, 1, {alpha(LOCK_LOW)}},
      {1, 0, 0, 0, 1, 1, {CAS, alpha(LOCK_UP)}},
      {0, 0, 1, 0, 1, 1, {SHIFT, alpha(UP)}},
      {1, 0, 1, 0, 1, 1, {CAS, SHIFT, alpha(LOW)}},
      {0, 0, 1, 1, 0, 0, {SHIFT, alpha(LOW)}},
      {1, 1, 1, 0, 1, 0, {CAS, USER1, SHIFT, alpha(UP)}},
  };
  const int32_t tall = GetLineHeight(0);
  // The background colour goes in the upper 16 bits of the colour word, above the ink colour.
  const uint32_t theme = uint32_t(GetThemeColor()) << 16;
  auto area = [&] {
    std::vector<uint16_t> px;
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < TITLE_INDICATOR_WIDTH; ++x) px.push_back(At(x, y));
    return px;
  };
  for (const Case& c : cases) {
    core->persistent.casFlag = c.cas;
    core->persistent.userKeyboard = c.user;
    core->alpha = c.alpha;
    core->alphaLock = c.lock;
    core->lowerCase = c.toggle;
    desktop->indicators = c.shift ? INDICATOR_SHIFT : 0;
    // Both pictures start from the same black fill, so a pixel that neither drawing touches
    // compares equal.
    FillRect(desktop, 0, 0, 320, 40, 0x0000);
    DrawTitleIndicators(desktop, 0, 0);
    const std::vector<uint16_t> drawn = area();
    FillRect(desktop, 0, 0, 320, 40, 0x0000);
    DrawTitleBackground(desktop, 0, 0, TITLE_INDICATOR_WIDTH, 0);
    const std::vector<uint16_t> background = area();
    for (const Mark& m : c.marks) {
      // Alone over the background, the mark changes only pixels of its cell, to its colour.
      DrawTitleBackground(desktop, 0, 0, TITLE_INDICATOR_WIDTH, 0);
      DrawText(desktop, m.text, m.x, m.y, TEXT_CLIP | 127u | (TEXT_NO_LIMIT << TEXT_LIMIT_SHIFT), m.colour | theme);
      int32_t ink = 0, stray = 0;
      for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < TITLE_INDICATOR_WIDTH; ++x) {
          // A changed pixel counts as ink only inside the mark's cell and in its exact colour.
          // Anything else is stray, including a blended edge. The cell has no right-hand limit
          // here.
          if (At(x, y) == background[size_t(y * TITLE_INDICATOR_WIDTH + x)]) continue;
          (x >= m.x && y >= m.y && y < m.y + tall && At(x, y) == m.colour ? ink : stray)++;
        }
      EXPECT_GT(ink, 0) << m.x << "," << m.y << " colour " << m.colour;
      EXPECT_EQ(stray, 0) << m.x << "," << m.y << " colour " << m.colour;
    }
    // The single-mark checks have painted over the strip, so the background and all the marks are
    // drawn afresh before the whole area is compared.
    DrawTitleBackground(desktop, 0, 0, TITLE_INDICATOR_WIDTH, 0);
    for (const Mark& m : c.marks)
      DrawText(desktop, m.text, m.x, m.y, TEXT_CLIP | 127u | (TEXT_NO_LIMIT << TEXT_LIMIT_SHIFT), m.colour | theme);
    EXPECT_EQ(drawn, area()) << "cas " << int(c.cas) << " user " << int(c.user) << " shift " << int(c.shift) << " alpha "
                             << int(c.alpha) << " lock " << int(c.lock) << " toggle " << int(c.toggle);
  }
  core->persistent.casFlag = core->persistent.userKeyboard = 0;
  core->alpha = core->alphaLock = core->lowerCase = 0;
  desktop->indicators = 0;
}

// The detail area's battery level: the number and "%" whole, centred on (width - 20, 20) in size
// 1; nothing there once a critically low battery has set the core's critical-battery byte. The
// clock in its longest form is whole as well.
TEST_F(TitleStrip, DetailAreaShowsTheBatteryPercentUnlessCritical) {
  core->persistent.homeSettingsBits = 0;  // twelve-hour clock with its suffix
  ReadBatteryLevelReset();
  GetBatteryLevel(nullptr);  // the first reading opens the device
  // The exact level matters because the reference picture below is drawn with the text "100%".
  ASSERT_EQ(GetBatteryLevel(nullptr), 100u);
  auto* area = OpenTitleDetailArea(desktop, 320, 0);
  const uint16_t back = area->backgroundColour, ink = C(305);
  auto pixels = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::vector<uint16_t> px;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) px.push_back(At(area->x + x, area->y + y));
    return px;
  };
  // Rows 19-34 of the right-hand field, below the gauge.
  auto percentArea = [&] { return pixels(89, 19, 121, 35); };
  // A text whole, centred on (x, y): its field is the area's width.
  auto centred = [&](const char16_t* text, int32_t x, int32_t y, int32_t size) {
    DrawText(area, text, x, y,
             (uint32_t(size) << TEXT_SIZE_SHIFT) | TEXT_ANCHOR | TEXT_CENTRE | uint32_t(area->width) | (20u << TEXT_LIMIT_SHIFT),
             uint32_t(ink) | uint32_t(back) << 16);
  };
  // Clears the right-hand field and draws the reference text into the area itself. These pictures
  // are on the screen only until Paint, which has to replace them with its own drawing.
  auto percentDrawn = [&](const char16_t* text) {
    FillRect(area, 89, 2, 32, 33, back);
    if (text) centred(text, area->width - 20, 20, 1);
    return percentArea();
  };
  const std::vector<uint16_t> withPercent = percentDrawn(u"100%"), number = percentDrawn(u"100"),
                              empty = percentDrawn(nullptr);
  // If the percent sign were cut off, both pictures would be the same and the later comparison
  // could not notice its absence.
  ASSERT_NE(withPercent, number);
  int32_t first = 0;
  // Called without a window, this is used only for the row it stores in first, where the clock
  // line is then drawn and compared.
  DrawTitleDetails(nullptr, &first, nullptr);
  const int32_t tall = GetLineHeight(2);
  FillRect(area, 2, 2, 86, 20, back);
  centred(FormatClockText(1, 1, 1), 47, first, 2);
  // The clock must have a two-digit hour for this length; "1:00:00 AM" has only 10 units and would
  // stop the test. The reading also has to stay the same until Paint, or the pictures would
  // differ.
  ASSERT_EQ(std::u16string(FormatClockText(1, 1, 1)).size(), 11u);  // the longest form, such as "12:00:00 AM"
  const std::vector<uint16_t> clock = pixels(2, first, 88, first + tall);
  area->Paint();
  EXPECT_EQ(percentArea(), withPercent);
  EXPECT_EQ(pixels(2, first, 88, first + tall), clock);
  EXPECT_EQ(core->criticalBattery, 0);
  // The gauge that Paint draws sets the critical byte, and the percent is then left out in the
  // same call, so the field must equal the cleared one.
  mirel::host::SetBatteryState(mirel::BATTERY_CRITICAL);
  area->Paint();
  EXPECT_EQ(core->criticalBattery, 1);
  EXPECT_EQ(percentArea(), empty);
  // Back to normal: the gauge clears the byte and the percent shows again.
  mirel::host::SetBatteryState(0);
  area->Paint();
  EXPECT_EQ(core->criticalBattery, 0);
  EXPECT_EQ(percentArea(), withPercent);
  delete area;
  // The critical paint queued a warning. It is run and closed here so that no box or queued action
  // remains.
  RunDeferred();
  while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 1);
  ReadBatteryLevelReset();
  core->persistent.homeSettingsBits = 1;
}

// An app with an angle mode of its own: it is the mode in force, the detail area highlights its
// label, and the labels cannot change it (a tap leaves the area open).
TEST_F(TitleStrip, AnAppsOwnAngleModeIsShownAndFixed) {
  core->persistent.homeAngle = 1;  // degrees
  CAppInstance app;
  // The app's value 1 stands for mode 0, since 0 is taken for following Home. Home is set to mode
  // 1, so an answer of 0 can only come from the app.
  app.header.angleMode = 1;  // its own: radians
  core->currentApp = &app;
  EXPECT_EQ(GetAngleMode(), 0);
  EXPECT_EQ(AppFixesAngleMode(), 1);
  auto* area = OpenTitleDetailArea(desktop, 320, 0);
  area->Paint();
  // The highlighted label: colour 309 inside the radians label's tap box, none in the degrees one.
  auto highlighted = [&](int32_t x0, int32_t x1) {
    int32_t n = 0;
    for (int32_t y = 46; y <= 68; ++y)
      for (int32_t x = x0; x <= x1; ++x) n += At(area->x + x, area->y + y) == C(309);
    return n;
  };
  EXPECT_GT(highlighted(21, 44), 0);
  EXPECT_EQ(highlighted(51, 74), 0);
  WindowEvent tap = Tap(62, 50);  // the degrees label
  // The answer 0 and the area still on top of the modal list show that the tap was refused. The
  // area did not close itself, so the test deletes it.
  EXPECT_EQ(area->OnPointer(&tap, 0), 0);
  EXPECT_EQ(core->persistent.homeAngle, 1);
  EXPECT_EQ(MessageQueue::ModalTop(&queue_), area);
  delete area;
  app.header.angleMode = 0;  // Home's
  EXPECT_EQ(GetAngleMode(), 1);
  EXPECT_EQ(AppFixesAngleMode(), 0);
  // The app is a local of this test, so the core must not keep pointing at it.
  core->currentApp = nullptr;
}

TEST_F(TitleStrip, PictureOfTheFullStrip) {
  core->persistent.flags |= FLAGS_CLOCK_IN_TITLE;
  core->persistent.casFlag = 1;
  core->alpha = 1;
  desktop->indicators |= INDICATOR_SHIFT;
  DrawViewTitleBar(desktop, 0, 0, 320, u"Function Symbolic View", nullptr, 1);
  // An empty string is the answer wanted from DumpPng; the picture's content is not compared here.
  EXPECT_EQ(DumpPng(desktop, "u6-title.png"), "");
  desktop->indicators = 0;
}

}  // namespace
