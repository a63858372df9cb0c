// The small services of the windows: kilobytes, blanks, the operator test, integer masks, the
// fixed rows of the file menus and the entry line's temporary text hook.
#include <string>

#include "apps/framework/apprecord.h"
#include "numbers/values.h"
#include "ui/services/textservices.h"
#include "ui/services/uilinks.h"
#include "window_fixture.h"

namespace {

// The first tests feed plain text and number helpers from tables that pair an input with the
// wanted answer. The later ones run on a fixture that puts its own window behind the entryLine
// link, so the hook services act on that window. The menu row test sets two pointers in core and
// asks for the count after each change.
TEST(TextServices, KilobytesRoundToTheNearestAndSmallFilesShowLessThanOne) {
  // The rows fit (bytes + 512) / 1024: 1535 gives 1 and 1536 gives 2. From 129 to 511 that would
  // be 0, and "<1KB" stands instead. For the largest input a 32-bit sum would wrap to a tiny
  // number.
  struct Case {
    uint32_t bytes;
    const char16_t* want;
  } cases[] = {{0, u"0KB"},      {128, u"0KB"},      {129, u"<1KB"},          {511, u"<1KB"},
               {512, u"1KB"},    {1535, u"1KB"},     {1536, u"2KB"},          {262144, u"256KB"},
               {0xFFFFFFFFu, u"4194304KB"}};
  for (const Case& c : cases) {
    char16_t buffer[KILOBYTES_TEXT_UNITS];
    EXPECT_EQ(std::u16string(FormatKilobytes(c.bytes, buffer)), c.want) << c.bytes;
  }
}

TEST(TextServices, SkipBlanksStopsAboveCode32) {
  struct Case {
    const char16_t* in;
    const char16_t* rest;
  } cases[] = {{u"", u""}, {u"   ", u""}, {u" \t\n\x1F" u"x y", u"x y"}, {u"!", u"!"}, {u"\u00A0a", u"\u00A0a"}};
  for (const Case& c : cases) EXPECT_EQ(std::u16string(SkipBlanks(c.in)), c.rest);
}

TEST(TextServices, OperatorTextIsOneOperatorOrSquaring) {
  struct Case {
    char16_t a, b, c;
    int32_t want;
  } cases[] = {{u'^', u'2', 0, 1},     {u'^', u'3', 0, 0},     {u'+', 0, 0, 1},      {u'-', 0, 0, 1},
               {u'*', 0, 0, 1},        {u'/', 0, 0, 1},        {u'^', 0, 0, 1},      {u'\u25B6', 0, 0, 1},
               {u'\u00B2', 0, 0, 1},   {u'\uE004', 0, 0, 1},   {u'^', u'2', u'x', 0}, {u'+', u'+', 0, 0},
               {u'a', 0, 0, 0},        {0, 0, 0, 0}};
  for (const Case& c : cases) {
    // The record need not end in a zero: '^', '2', 'x' fills all three units and must still be
    // refused.
    const char16_t record[3] = {c.a, c.b, c.c};
    EXPECT_EQ(IsOperatorText(record), c.want) << int(c.a) << " " << int(c.b) << " " << int(c.c);
  }
  EXPECT_EQ(IsOperatorText(nullptr), 0);
}

// A negative width counts by its size: -8 is stored as the byte 0xF8 and gives 0xFF. Width 64
// needs its own row because shifting a 64-bit one by 64 is undefined.
TEST(TextServices, IntegerMaskHasTheWidthsLowBits) {
  struct Case {
    int8_t width;
    uint64_t mask;
  } cases[] = {{1, 0x1}, {63, 0x7FFFFFFFFFFFFFFFull}, {64, ~0ull}, {-8, 0xFF}, {-63, 0x7FFFFFFFFFFFFFFFull}, {32, 0xFFFFFFFFull}};
  for (const Case& c : cases) {
    IntegerValue v{};
    v.head.count = uint8_t(c.width);
    EXPECT_EQ(IntegerMask(&v.head), c.mask) << int(c.width);
  }
}

class EntryServices : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    line_ = NewWindow(desktop, 0, 200, 320, 20);
    UiLinks ui = GetUiLinks();
    ui.entryLine = [] { return line_; };
    InstallUiLinks(ui);
  }
  void TearDown() override {
    // Restoring writes to the window behind the link, so it has to come before the delete.
    RestoreEntryTimerHook();
    delete line_;
    line_ = nullptr;
    WindowTest::TearDown();
  }
  static Cwindow* line_;
};
Cwindow* EntryServices::line_ = nullptr;

int32_t HookA(Cwindow*, WindowEvent*, int32_t) { return 1; }
int32_t HookB(Cwindow*, WindowEvent*, int32_t) { return 2; }
int32_t HookC(Cwindow*, WindowEvent*, int32_t) { return 3; }

TEST_F(EntryServices, ASecondReplacementKeepsTheHookBeforeIt) {
  line_->textHook = HookA;
  RestoreEntryTimerHook();  // nothing replaced: nothing changes
  EXPECT_EQ(line_->textHook, HookA);
  SetEntryTimerHook(HookB);
  EXPECT_EQ(line_->textHook, HookB);
  // This second call must save HookB, the hook in place now, and not HookA; the restore below
  // shows which one was kept.
  SetEntryTimerHook(HookC);
  EXPECT_EQ(line_->textHook, HookC);
  RestoreEntryTimerHook();
  EXPECT_EQ(line_->textHook, HookB);
  line_->textHook = HookA;
  RestoreEntryTimerHook();  // the mark was cleared
  EXPECT_EQ(line_->textHook, HookA);
}

TEST_F(EntryServices, FileMenusShowThreeOrFourFixedRows) {
  AppViewEntry view14{nullptr, nullptr, nullptr, -1, 14, nullptr, 0, VIEW_HELP_NONE, nullptr, 0};
  AppViewEntry app14{nullptr, nullptr, nullptr, 2, 14, nullptr, 0, VIEW_HELP_NONE, nullptr, 0};
  AppViewEntry view13{nullptr, nullptr, nullptr, -1, 13, nullptr, 0, VIEW_HELP_NONE, nullptr, 0};
  int bindings = 0;
  struct Case {
    void* bindings;
    const AppViewEntry* view;
    int32_t want;
  } cases[] = {{nullptr, nullptr, 3}, {nullptr, &view13, 3}, {&bindings, nullptr, 4},
               {&bindings, &view13, 4}, {&bindings, &app14, 4}, {&bindings, &view14, 3}};
  // Bindings add the fourth row, except when the view entry holds both -1 and 14; changing either
  // number brings the row back.
  for (const Case& c : cases) {
    core->settingsBindings = c.bindings;
    core->viewAction = c.view;
    EXPECT_EQ(FileMenuFixedCount(), c.want);
  }
  // Both pointers refer to locals of this test, so they are cleared before those go away.
  core->settingsBindings = nullptr;
  core->viewAction = nullptr;
}

}  // namespace
