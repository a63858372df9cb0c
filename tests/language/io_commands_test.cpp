// The commands by which a program talks to its user: message box and chooser (through recording
// windows that answer at once), keys and pauses on the frozen clock, touch, the terminal, and
// what none of them does inside a plot's evaluation.
#include <atomic>
#include <string>
#include <vector>

#include "core/eventloop/corelinks.h"
#include "core/eventloop/messagequeue.h"
#include "core/keyboard/keystate.h"
#include "core/keyboard/touch.h"
#include "core/startup/startupservices.h"
#include "home_values_fixture.h"
#include "language/cmds/commandwindows.h"
#include "language/interpreter/evalcontext.h"
#include "platform/mirel/mirel_host.h"
#include "runner/langrunner.h"

namespace langtest {
namespace {

// What the recording windows and the terminal saw, and how the windows answer.
struct Recorder {
  std::vector<std::u16string> boxTexts;
  std::vector<int32_t> boxCancel;
  // Handed straight to the command as the user's answer: 1 makes MSGBOX give 1, 0 makes it give 0.
  int32_t boxAnswer = 1;
  // Messages still queued when the box opened. It stays −1 until a box has shown, so a count of 0
  // proves that the queue was really looked at.
  int32_t waitingAtShow = -1;
  std::u16string chooserTitle;
  std::vector<std::u16string> chooserItems;
  // Starts at −2 because −1 is a real value here: it is what an empty list passes.
  int32_t chooserInitial = -2;
  int32_t chooserAnswer = -1;  // an index, or −1 for cancel
  // Takes precedence over chooserAnswer and picks the item at count − 1.
  bool chooserAnswerLast = false;
  int32_t terminalHides = 0;
  bool terminalHiddenAtShow = false;
  std::u16string terminal;
  int32_t terminalClears = 0;
};
// The hooks are plain functions and lambdas without captures, so they reach the running test's
// recorder through this pointer. It must be set whenever a hook can fire.
Recorder* g_rec = nullptr;

// Answers by calling closed before it returns, so the command has its result without anyone
// running a message loop. The text is copied, so the recorder doesn't depend on the caller's
// buffer.
int32_t RecordBox(const char16_t* text, int32_t withCancel, CommandWindowClosed closed, void* data) {
  g_rec->boxTexts.emplace_back(text);
  g_rec->boxCancel.push_back(withCancel);
  g_rec->waitingAtShow = gMessageQueue ? MessageQueue::WaitingCount(gMessageQueue) : -1;
  closed(data, g_rec->boxAnswer);
  return 1;
}

int32_t RecordChooser(const char16_t* title, const char16_t* const* items, int32_t count, int32_t initial,
                      CommandWindowClosed closed, void* data) {
  g_rec->chooserTitle = title;
  g_rec->chooserItems.assign(items, items + count);
  g_rec->chooserInitial = initial;
  // The hide counter runs for the whole test, so this tells whether the terminal was hidden before
  // a chooser only for the first chooser a test opens.
  g_rec->terminalHiddenAtShow = g_rec->terminalHides > 0;
  closed(data, g_rec->chooserAnswerLast ? count - 1 : g_rec->chooserAnswer);
  return 1;
}

// The touch surface: a desktop and one window at (10, 20) on it.
Cwindow* const kDesktop = reinterpret_cast<Cwindow*>(uintptr_t(0x1000));
// Both addresses are made up. They serve as identities to return and compare, and must never be
// dereferenced.
Cwindow* const kView = reinterpret_cast<Cwindow*>(uintptr_t(0x2000));

class IoCommands : public HomeValuesTest {
 protected:
  void SetUp() override {
    HomeValuesTest::SetUp();
    // Set before any hook is installed, since each recording hook writes through it.
    g_rec = &rec_;
    MessageQueue::Init(&queue_);
    gMessageQueue = &queue_;
    CommandWindowServices windows;
    windows.showMessageBox = RecordBox;
    windows.showChooser = RecordChooser;
    // Offsets only kView; a point of another window passes through unchanged. The comma keeps both
    // additions under the if.
    windows.windowToScreen = [](Cwindow* w, int32_t* x, int32_t* y) {
      if (w == kView) *x += 10, *y += 20;
    };
    InstallCommandWindowServices(windows);
    CoreLinks links;
    links.hideTerminal = [] { ++g_rec->terminalHides; };
    links.desktop = [] { return kDesktop; };
    // Finds kView under every point, without a bounds check, and turns the screen point into the
    // window's own in place: (40, 60) becomes (30, 40).
    links.windowAt = [](Cwindow*, int32_t* x, int32_t* y) {
      *x -= 10, *y -= 20;
      return kView;
    };
    links.screenToWindow = [](Cwindow*, int32_t* x, int32_t* y) { *x -= 10, *y -= 20; };
    InstallCoreLinks(links);
    StartupServices* s = MutableStartupServices();
    s->terminalAppendChar = [](CTerminal*, char16_t c) { g_rec->terminal.push_back(c); };
    s->terminalClear = [](CTerminal*) {
      g_rec->terminal.clear();
      ++g_rec->terminalClears;
    };
    // Contact state lives outside the fixture, so it is cleared here and again in TearDown to keep
    // one test's touch out of the next.
    TouchReset();
  }
  // Undoes SetUp with the hooks going first, while g_rec still points at the recorder. The global
  // queue pointer is cleared before the queue is destroyed, so it never names a dead queue.
  void TearDown() override {
    TouchReset();
    ResetStartupServices();
    InstallCoreLinks(CoreLinks{});
    InstallCommandWindowServices(CommandWindowServices{});
    gMessageQueue = nullptr;
    MessageQueue::Destroy(&queue_);
    g_rec = nullptr;
    HomeValuesTest::TearDown();
  }
  // Gives the line's printed result as UTF-8. A failing line also comes back as text, such as
  // "error 24", so both outcomes are checked by one string comparison.
  std::string Line(const char16_t* line, uint32_t flags = 0) { return ToUtf8(RunLanguageLine(line, flags)); }
  void PostKey(uint32_t code) { MessageQueue::Post(&queue_, nullptr, EVENT_KEY, code); }
  void PostTap() { MessageQueue::Post(&queue_, nullptr, EVENT_TAP, 0); }
  int Waiting() { return MessageQueue::WaitingCount(&queue_); }

  MessageQueue queue_;
  Recorder rec_;
};

// Inside a plot's, table's or numeric view's evaluation nothing waits for the user.
TEST_F(IoCommands, NothingInteractsInAPlotEvaluation) {
  EXPECT_EQ(Line(u"A:=0"), "0");
  // This key must survive the whole table: GETKEY gives −1 and WAIT() gives 0 although a key is
  // waiting, and the count is still 1 afterwards.
  PostKey(12);
  uint32_t tick = mirel::TickMs();
  struct {
    const char16_t* line;
    // Negative results print with U+2212, not the ASCII hyphen. The literal is split because a 1
    // right after \x92 would be read as part of the hex escape.
    const char* expected;
  } cases[] = {
      {u"MSGBOX(\"a\")", "error 54"},  {u"CHOOSE(A,\"t\",\"a\")", "error 54"},
      {u"STARTAPP(\"Function\")", "error 54"}, {u"STARTVIEW(1)", "error 54"},
      {u"GETKEY", "\xE2\x88\x92" "1"},              {u"WAIT(5)", "0"},
      {u"WAIT()", "0"},               {u"PRINT(\"x\")", "\"x\""},
      {u"PRINT()", "1"},
      {u"MOUSE(1)", "\xE2\x88\x92" "1"},            {u"EVAL(QUOTE(1+2))", "3"},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.line, EVAL_FLAG_NO_INTERACTION), c.expected) << ToUtf8(c.line);
  EXPECT_EQ(mirel::TickMs(), tick);
  EXPECT_TRUE(rec_.boxTexts.empty());
  EXPECT_TRUE(rec_.chooserItems.empty());
  EXPECT_EQ(rec_.terminal, u"");
  EXPECT_EQ(rec_.terminalClears, 0);
  EXPECT_EQ(Waiting(), 1);
  // ISKEYDOWN flushes, as outside.
  EXPECT_EQ(Line(u"ISKEYDOWN(12)", EVAL_FLAG_NO_INTERACTION), "0");
  EXPECT_EQ(Waiting(), 0);
}

TEST_F(IoCommands, MessageBoxShowsTheTextAndAnswersOkOrCancel) {
  EXPECT_EQ(Line(u"MSGBOX(2+3)"), "1");
  EXPECT_EQ(rec_.boxTexts.back(), u"5");
  EXPECT_EQ(rec_.boxCancel.back(), 0);
  rec_.boxAnswer = 0;
  PostKey(30);  // a key typed before the box never closes it
  EXPECT_EQ(Line(u"MSGBOX(\"a\", 1)"), "0");
  // The queue was already empty when the box opened, so MSGBOX had dropped key 30 by then.
  EXPECT_EQ(rec_.waitingAtShow, 0);
  EXPECT_EQ(rec_.boxTexts.back(), u"a");
  EXPECT_EQ(rec_.boxCancel.back(), 1);
  rec_.boxAnswer = 1;
  EXPECT_EQ(Line(u"MSGBOX(\"a\", 1)"), "1");
  EXPECT_EQ(Line(u"MSGBOX(\"a\", \"b\")"), "error 47");
  // Three boxes for four calls: the one refused with error 47 never reached the window.
  EXPECT_EQ(rec_.boxTexts.size(), 3u);
}

TEST_F(IoCommands, ChooseStoresThePickedNumber) {
  rec_.chooserAnswer = 1;  // Down, Enter from item 1
  EXPECT_EQ(Line(u"A:=0"), "0");
  // The window answers with an index from 0, while CHOOSE returns and stores a number from 1:
  // index 1 becomes 2.
  EXPECT_EQ(Line(u"CHOOSE(A, \"T\", \"a\", \"b\", \"c\")"), "2");
  EXPECT_EQ(rec_.chooserInitial, 0);
  EXPECT_EQ(rec_.chooserTitle, u"T");
  EXPECT_EQ(rec_.chooserItems, (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_TRUE(rec_.terminalHiddenAtShow);
  EXPECT_EQ(Line(u"A"), "2");
  // 9 lies beyond the three items, so the next chooser starts on the last one, index 2.
  EXPECT_EQ(Line(u"A:=9"), "9");
  rec_.chooserAnswer = -1;
  // Cancel is stored too: A loses its 9 and becomes 0.
  EXPECT_EQ(Line(u"CHOOSE(A, \"T\", \"a\", \"b\", \"c\")"), "0");
  EXPECT_EQ(rec_.chooserInitial, 2);
  EXPECT_EQ(Line(u"A"), "0");
  // One list argument gives its items; texts are the printer's, cut at 31 units.
  rec_.chooserAnswer = 0;
  EXPECT_EQ(Line(u"B:=0"), "0");
  // The second text has 36 characters; the 26 letters and the digits 0 to 4 make up the 31 that
  // remain. The first item is evaluated before it is printed, giving 5.
  EXPECT_EQ(Line(u"CHOOSE(B, \"T\", {2+3, \"abcdefghijklmnopqrstuvwxyz0123456789\"})"), "1");
  EXPECT_EQ(rec_.chooserItems, (std::vector<std::u16string>{u"5", u"abcdefghijklmnopqrstuvwxyz01234"}));
  EXPECT_EQ(Line(u"B"), "1");
  // An empty list opens an empty chooser that only cancel leaves.
  rec_.chooserAnswer = -1;
  EXPECT_EQ(Line(u"CHOOSE(B, \"T\", {})"), "0");
  EXPECT_TRUE(rec_.chooserItems.empty());
  EXPECT_EQ(rec_.chooserInitial, -1);
  EXPECT_EQ(Line(u"B"), "0");
}

TEST_F(IoCommands, ChooseKeepsPicksBeyondAByte) {
  EXPECT_EQ(Line(u"A:=0"), "0");
  rec_.chooserAnswerLast = true;
  // The last index, 299, is stored as 300. Held in one byte it would come back as 44.
  EXPECT_EQ(Line(u"CHOOSE(A, \"T\", MAKELIST(X, X, 1, 300))"), "300");
  EXPECT_EQ(rec_.chooserItems.size(), 300u);
  EXPECT_EQ(Line(u"A"), "300");
  rec_.chooserAnswerLast = false;
  // Index 255 is the edge case: its number, 256, would wrap to 0 in a byte and look like a cancel.
  rec_.chooserAnswer = 255;
  EXPECT_EQ(Line(u"CHOOSE(A, \"T\", MAKELIST(X, X, 1, 300))"), "256");
  EXPECT_EQ(rec_.chooserInitial, 299);
}

TEST_F(IoCommands, ChooseRefusesBadArgumentsBeforeShowing) {
  EXPECT_EQ(Line(u"A:=0"), "0");
  struct {
    const char16_t* line;
    const char* expected;
  } cases[] = {
      {u"CHOOSE(A, 5, \"a\")", "error 47"},
      {u"CHOOSE(L1, \"T\", \"a\")", "error 24"},  // the variable holds no number
      {u"CHOOSE(\"s\", \"T\", \"a\")", "error 24"},  // no variable to store into
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.line), c.expected) << ToUtf8(c.line);
  // Each case passes the item "a", so an empty record means that no chooser was opened.
  EXPECT_TRUE(rec_.chooserItems.empty());
}

TEST_F(IoCommands, GetKeyTakesTheFirstKeyAndWhatCameBefore) {
  EXPECT_EQ(Line(u"GETKEY"), "\xE2\x88\x92" "1");
  PostTap();
  PostKey(12);
  PostKey(13);
  // The tap ahead of the key is thrown away and key 12 is taken, while key 13 behind it stays for
  // the next read.
  EXPECT_EQ(Line(u"GETKEY"), "12");
  ASSERT_EQ(Waiting(), 1);
  EXPECT_EQ(MessageQueue::Peek(&queue_)->event.words[0], 13u);
}

TEST_F(IoCommands, IsKeyDownFollowsTheKeyMask) {
  PostKey(5);
  // The answer comes from the held-key mask, not from the queue, yet the call still empties the
  // queue: key 5 is gone afterwards.
  EXPECT_EQ(Line(u"ISKEYDOWN(12)"), "0");
  EXPECT_EQ(Waiting(), 0);
  MarkKeyHeld(12);
  EXPECT_EQ(Line(u"ISKEYDOWN(12)"), "1");
  MarkKeyReleased(12);
  EXPECT_EQ(Line(u"ISKEYDOWN(12)"), "0");
  EXPECT_EQ(Line(u"ISKEYDOWN(51)"), "error 24");
  EXPECT_EQ(Line(u"ISKEYDOWN(-1)"), "error 24");
}

TEST_F(IoCommands, WaitRefusesBadTimesAtOnce) {
  uint32_t tick = mirel::TickMs();
  // One line for each kind of refusal: negative, too large, not a number, and complex.
  for (const char16_t* line : {u"WAIT(-1)", u"WAIT(100000)", u"WAIT(\"a\")", u"WAIT(1+2*i)"})
    EXPECT_EQ(Line(line), "error 24") << ToUtf8(line);
  EXPECT_EQ(mirel::TickMs(), tick);
}

// A line run on an OS thread of its own, so that the frozen clock sees it block.
struct LineThread {
  std::u16string line;
  std::u16string result;
  // Set only after result is written. A test that reads true here may therefore read result from
  // its own thread.
  std::atomic<bool> done{false};
  // Copies the text before the thread starts, then hands over this object's address, so the object
  // must outlive the thread. The test's own thread stays free to advance the clock.
  void Start(const char16_t* text) {
    line = text;
    mirel::ThreadCreate(
        [](void* arg) {
          auto* self = static_cast<LineThread*>(arg);
          self->result = RunLanguageLine(self->line);
          self->done = true;
        },
        this);
  }
};

// Needed after each start, clock step or posted key and before done is read; otherwise the line's
// thread may not have reacted yet.
void Settle() { ASSERT_TRUE(mirel::host::WaitSettled()); }

TEST_F(IoCommands, WaitSleepsInSlicesOfTwoHundredMilliseconds) {
  uint32_t tick = mirel::TickMs();
  LineThread t;
  t.Start(u"WAIT(0.25)");
  Settle();
  // 249 ms passes the first slice of 200 but falls one short of the full 250, so the line must
  // still be waiting.
  mirel::host::AdvanceClock(249);
  Settle();
  EXPECT_FALSE(t.done);
  mirel::host::AdvanceClock(1);
  Settle();
  ASSERT_TRUE(t.done);
  EXPECT_EQ(ToUtf8(t.result), ".25");
  EXPECT_EQ(mirel::TickMs() - tick, 250u);
}

TEST_F(IoCommands, OnKeyStopsAWaitAfterTheSlice) {
  LineThread t;
  t.Start(u"WAIT(1)");
  Settle();
  mirel::host::AdvanceClock(250);  // into the second slice
  Settle();
  EXPECT_FALSE(t.done);
  // Pressed at 250 ms, in the middle of a slice. The wait notices it only when that slice ends, at
  // 250 + 150 = 400 ms, well before the full second is over.
  MarkKeyHeld(KEY_ON);
  mirel::host::AdvanceClock(150);  // the second slice ends at 400
  Settle();
  ASSERT_TRUE(t.done);
  EXPECT_EQ(ToUtf8(t.result), "error 30");
  // The mask keeps a key held until it is released, so the test lets go of it itself.
  MarkKeyReleased(KEY_ON);
}

TEST_F(IoCommands, WaitWithoutATimeWaitsForAKey) {
  LineThread t;
  t.Start(u"WAIT()");
  Settle();
  mirel::host::AdvanceClock(1000);
  Settle();
  EXPECT_FALSE(t.done);
  // Posted from the test's thread while the line is blocked. The key ends the wait without a clock
  // step, becomes the result and is taken off the queue.
  PostKey(30);
  Settle();
  ASSERT_TRUE(t.done);
  EXPECT_EQ(ToUtf8(t.result), "30");
  EXPECT_EQ(Waiting(), 0);

  LineThread none;
  uint32_t tick = mirel::TickMs();
  // A time of 0 also waits for a key, but gives up after a minute: still waiting at 59999 ms, −1
  // at 60000.
  none.Start(u"WAIT(0)");
  Settle();
  mirel::host::AdvanceClock(59999);
  Settle();
  EXPECT_FALSE(none.done);
  mirel::host::AdvanceClock(1);
  Settle();
  ASSERT_TRUE(none.done);
  EXPECT_EQ(ToUtf8(none.result), "\xE2\x88\x92" "1");
  EXPECT_EQ(mirel::TickMs() - tick, 60000u);
}

TEST_F(IoCommands, MouseGivesScreenPointsOfEachContact) {
  EXPECT_EQ(Line(u"MOUSE"), "{{},{}}");
  EXPECT_EQ(Line(u"MOUSE(1)"), "\xE2\x88\x92" "1");
  mirel::host::AdvanceClock(1000);
  // Down at (30, 40) of the window at (10, 20), then moved to (50, 40): a drag.
  TrackTouchContact(40, 60, 0, mirel::TickMs());
  mirel::host::AdvanceClock(50);
  TrackTouchContact(60, 60, 0, mirel::TickMs());
  // Makes the later check for 0 meaningful: tracking the contact queued messages, and MOUSE is
  // what removes them.
  ASSERT_GT(Waiting(), 0);
  // Integers of width 16 in the Home base (hexadecimal): 60, 60, 40, 60 and the drag state 2.
  EXPECT_EQ(Line(u"MOUSE"), "{{#3C:16h,#3C:16h,#28:16h,#3C:16h,#2:16h},{}}");
  EXPECT_EQ(Waiting(), 0);
  // Indexes 0 to 4 read the first contact's five values in list order. 7 falls to the second
  // contact, which isn't there, and gives −1, while 10 and −1 are out of range and fail.
  struct {
    const char16_t* line;
    const char* expected;
  } cases[] = {
      {u"MOUSE(0)", "#3C:16h"}, {u"MOUSE(1)", "#3C:16h"}, {u"MOUSE(2)", "#28:16h"},
      {u"MOUSE(3)", "#3C:16h"}, {u"MOUSE(4)", "#2:16h"},  {u"MOUSE(7)", "\xE2\x88\x92" "1"},
      {u"MOUSE(10)", "error 24"}, {u"MOUSE(-1)", "error 24"},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.line), c.expected) << ToUtf8(c.line);
  TrackTouchContact(TOUCH_NONE, 0, 0, mirel::TickMs());
}

TEST_F(IoCommands, PrintWritesLinesAndClears) {
  EXPECT_EQ(Line(u"PRINT(\"A\")"), "\"A\"");
  EXPECT_EQ(Line(u"PRINT(2+3)"), "5");
  // The terminal gets the bare text and a line end after each value; the quotes appear only in the
  // command's result.
  EXPECT_EQ(rec_.terminal, u"A\n5\n");
  EXPECT_EQ(Line(u"PRINT()"), "1");
  EXPECT_EQ(rec_.terminalClears, 1);
  EXPECT_EQ(rec_.terminal, u"");
}

}  // namespace
}  // namespace langtest

namespace langtest {
namespace {

// The same fixture under its own name, so the time tests form a group of their own.
class TimeCommands : public IoCommands {};

TEST_F(TimeCommands, TimeOfDayInHoursShownAsHoursMinutesSeconds) {
  ASSERT_TRUE(mirel::host::SetClockLocal(2026, 3, 1, 13, 30, 0));
  EXPECT_EQ(Line(u"TIME()"), "13°30");
  // Checks the number behind the display: 13:30 is 13.5 hours.
  EXPECT_EQ(Line(u"TIME()==13.5"), "1");
}

TEST_F(TimeCommands, TicksAreTheMillisecondTick) {
  mirel::host::SetTickStart(123456);
  EXPECT_EQ(Line(u"TICKS"), "123456");
  // Above the largest signed 32-bit value, so a tick treated as signed would print as a negative
  // number.
  mirel::host::SetTickStart(0xFFFFFFF0u);
  EXPECT_EQ(Line(u"TICKS"), "4294967280");
}

TEST_F(TimeCommands, TimeOfAnExpressionInSeconds) {
  // From 0xFFFFFF00 the tick wraps after 256 ms and ends at 1244; the elapsed time must still come
  // out as 1500 ms.
  for (uint32_t start : {1000u, 0xFFFFFF00u}) {  // the second run passes the tick's wrap
    mirel::host::SetTickStart(start);
    // A new object for each run, because done has to start as false.
    LineThread t;
    t.Start(u"TIME(WAIT(1.5))");
    Settle();
    mirel::host::AdvanceClock(1500);
    Settle();
    ASSERT_TRUE(t.done) << start;
    EXPECT_EQ(ToUtf8(t.result), "1.5_s") << start;
  }
}

TEST_F(TimeCommands, EvalEvaluatesOnceMore) {
  // The rows run in order and build on each other: X:=2 gives X+1 its value 3, and the list stored
  // in L1 is read by the row after it.
  struct {
    const char16_t* line;
    const char* expected;
  } cases[] = {
      {u"EVAL(QUOTE(1+2))", "3"},
      {u"QUOTE(1+2)", "1+2"},
      {u"X:=2", "2"},
      // A name whose value is an expression: the expression's value.
      {u"LOCAL c:=QUOTE(X+1); EVAL(c)", "3"},
      {u"L1:={QUOTE(X+1)}", "{X+1}"},
      {u"EVAL(L1(1))", "3"},
      {u"EVAL(5)", "5"},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.line), c.expected) << ToUtf8(c.line);
}

}  // namespace
}  // namespace langtest
