// The window base: the hook protocol around the built-in handlers, bubbling to the parent, the
// help key, escape and on under a temporary key set, the escape behaviour (Cancel) and what the
// destructor leaves behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/eventloop/corelinks.h"
#include "core/exammode.h"
#include "core/keyboard/keystate.h"
#include "core/keyboard/touch.h"
#include "core/programs/appinstance.h"
#include "core/textwriter.h"
#include "window_fixture.h"

namespace {

// Every hook call of every window, as "name:phase".
std::vector<std::string> g_calls;
// Answers the hooks give: g_phase1 and g_phase0 for the child and paint hooks, g_parent for the
// parent's phase 1.
int32_t g_phase1 = 0, g_phase0 = 0, g_parent = 0;

int32_t ChildHook(Cwindow*, WindowEvent*, int32_t phase) {
  g_calls.push_back("child:" + std::to_string(phase));
  return phase ? g_phase1 : g_phase0;
}
int32_t ParentHook(Cwindow*, WindowEvent*, int32_t phase) {
  g_calls.push_back("parent:" + std::to_string(phase));
  // Phase 0 answers 0 whatever the case says, so a handled result after "parent:0" must come from
  // the child.
  return phase ? g_parent : 0;
}
int32_t PaintHook(Cwindow*, int32_t phase) {
  g_calls.push_back("paint:" + std::to_string(phase));
  return phase ? g_phase1 : g_phase0;
}

enum Kind { POINTER, KEY, TEXT };

struct HookCase {
  const char* what;
  int32_t phase1, parentAnswer, phase0;
  bool bubbles;        // the child has the kind's pass flag
  bool windowParent;   // the parent is a window (else a plain bitmap between)
  int32_t expected;
  std::vector<std::string> calls;
};

class HookProtocol : public WindowTest {
 protected:
  // Builds the case's windows, hands one event straight to the child's HandleEvent and returns its
  // answer; the path it took is left in g_calls until the next Send.
  int32_t Send(Kind kind, const HookCase& c) {
    g_calls.clear();
    g_phase1 = c.phase1;
    g_phase0 = c.phase0;
    g_parent = c.parentAnswer;
    std::unique_ptr<Cwindow> parent(NewWindow(desktop, 0, 0, 200, 200));
    // With a bitmap between them, the child's direct parent is no window, although a window with a
    // hook sits one level higher.
    std::unique_ptr<Cbitmap> bitmap(c.windowParent ? nullptr : new Cbitmap(parent.get(), 0, 0, 100, 100));
    std::unique_ptr<Cwindow> child(NewWindow(c.windowParent ? parent.get() : bitmap.get(), 10, 10, 50, 50));
    uint32_t flag = kind == POINTER ? WINDOW_PASS_POINTER : kind == KEY ? WINDOW_PASS_KEYS : WINDOW_PASS_TEXT;
    if (c.bubbles) child->SetFlags(flag, 1);
    WindowEventHook* childSlot = kind == POINTER ? &child->pointerHook : kind == KEY ? &child->keyHook : &child->textHook;
    WindowEventHook* parentSlot =
        kind == POINTER ? &parent->pointerHook : kind == KEY ? &parent->keyHook : &parent->textHook;
    *childSlot = ChildHook;
    *parentSlot = ParentHook;
    QueueMessage m;
    m.target = child.get();
    m.event.type = kind == POINTER ? EVENT_TAP : kind == KEY ? EVENT_KEY : EVENT_TEXT;
    m.event.words[0] = kind == KEY ? 20 : PackPoint(5, 5);
    int32_t r = child->HandleEvent(&m);
    child.reset();
    bitmap.reset();
    return r;
  }
};

TEST_F(HookProtocol, PhaseOneEndsPhaseZeroDecidesBubblingOnlyToWindows) {
  // Fields run phase1, parentAnswer, phase0, bubbles, windowParent, expected. In the third case 0,
  // 0, 1 the child's phase 1 refuses, the parent runs both its phases and refuses, then the
  // child's phase 0 answers 1, so HandleEvent returns 1.
  const HookCase cases[] = {
      {"phase 1 handles", 1, 1, 1, true, true, 1, {"child:1"}},
      {"parent handles", 0, 1, 0, true, true, 1, {"child:1", "parent:1"}},
      {"parent refuses, phase 0 handles", 0, 0, 1, true, true, 1, {"child:1", "parent:1", "parent:0", "child:0"}},
      {"nobody handles", 0, 0, 0, true, true, 0, {"child:1", "parent:1", "parent:0", "child:0"}},
      {"no pass flag", 0, 1, 0, false, true, 0, {"child:1", "child:0"}},
      {"parent only a bitmap", 0, 1, 1, true, false, 1, {"child:1", "child:0"}},
  };
  for (Kind kind : {POINTER, KEY, TEXT})
    for (const HookCase& c : cases) {
      EXPECT_EQ(Send(kind, c), c.expected) << c.what << " kind " << kind;
      EXPECT_EQ(g_calls, c.calls) << c.what << " kind " << kind;
    }
}

TEST_F(HookProtocol, PaintHookAroundTheThemeFill) {
  std::unique_ptr<Cwindow> w(NewWindow(desktop, 0, 0, 10, 10));
  w->paintHook = PaintHook;
  w->backgroundColour = 0x1234;  // not what the base fills with
  for (int32_t phase1 : {1, 0}) {
    g_calls.clear();
    g_phase1 = phase1;
    // A marker the fill would overwrite: phase 1 answering 1 leaves 0x0001 standing, answering 0
    // lets the theme colour through. Phase 0 runs either way.
    WritePixel(desktop, 5, 5, 0x0001);
    w->Paint();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"paint:1", "paint:0"}));
    EXPECT_EQ(ReadPixel(desktop, 5, 5), phase1 ? 0x0001 : GetThemeColor());
  }
}

TEST_F(HookProtocol, UnknownEventTypeCallsNothing) {
  std::unique_ptr<Cwindow> w(NewWindow(desktop, 0, 0, 10, 10));
  w->pointerHook = w->keyHook = w->textHook = ChildHook;
  // With both phases set to handle, an answer of 0 and an empty g_calls show that the type is
  // rejected before the hooks.
  g_phase1 = g_phase0 = 1;
  g_calls.clear();
  for (uint32_t type : {EVENT_NONE, 11u, 200u}) {
    QueueMessage m;
    m.event.type = type;
    EXPECT_EQ(w->HandleEvent(&m), 0) << type;
  }
  EXPECT_TRUE(g_calls.empty());
}

// ---- Keys and help ----

int32_t g_helpAnswer = 0;
int32_t HelpFunction(Cwindow*) { return g_helpAnswer; }

class WindowKeys : public WindowTest {
 protected:
  int32_t Key(Cwindow* w, uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    return w->OnKey(&e);
  }
};

TEST_F(WindowKeys, HelpKeyOpensTheFocusedWindowsTopic) {
  std::unique_ptr<Cwindow> w(NewWindow(desktop, 0, 0, 10, 10));
  std::unique_ptr<Cwindow> other(NewWindow(desktop, 0, 0, 10, 10));
  desktop->SetFocus(w.get());
  EXPECT_EQ(Key(other.get(), KEY_HELP), 1);  // whoever gets the key, the focused window's help opens
  // An odd value holds a topic as 2 * topic + 1: 91 opens topic 45. An untouched help field gives
  // 1257, the topic seen for the first key.
  w->help = 2 * 45 + 1;
  EXPECT_EQ(Key(w.get(), KEY_HELP), 1);
  w->help = reinterpret_cast<uintptr_t>(&HelpFunction);
  // A function that answers 1 opens no topic, which is why four keys leave three entries in
  // helpTopics.
  g_helpAnswer = 1;
  EXPECT_EQ(Key(w.get(), KEY_HELP), 1);
  g_helpAnswer = 0;
  EXPECT_EQ(Key(w.get(), KEY_HELP), 1);  // the function showed nothing: the window's topic
  EXPECT_EQ(Doubles().helpTopics, (std::vector<int32_t>{1257, 45, 1257}));
  EXPECT_EQ(Doubles().errorFlashes, 0);
}

TEST_F(WindowKeys, HelpRefusedFlashesTheErrorIcon) {
  UseCore();
  std::unique_ptr<Cwindow> w(NewWindow(desktop, 0, 0, 10, 10));
  Doubles().viewerOpen = 1;
  Key(w.get(), KEY_HELP);
  Doubles().viewerOpen = 0;
  for (uint8_t* block : {core->examBlock, core->pendingExamBlock}) {
    // The bit in either block is enough to refuse help; this test does not set the in-force byte.
    // The shift reaches the first bitmap byte alone, so it suits features numbered below 8.
    block[EXAM_BLOCK_BITMAP] = 1 << EXAM_FEATURE_HELP;
    Key(w.get(), KEY_HELP);
    block[EXAM_BLOCK_BITMAP] = 1 << EXAM_FEATURE_PHYSICS;  // another feature leaves help alone
    Key(w.get(), KEY_HELP);
    block[EXAM_BLOCK_BITMAP] = 0;
  }
  EXPECT_EQ(Doubles().errorFlashes, 3);
  EXPECT_EQ(Doubles().helpTopics, (std::vector<int32_t>{1257, 1257}));
}

TEST_F(WindowKeys, EscapeAndOnCloseATemporaryKeySet) {
  std::unique_ptr<Cwindow> w(NewWindow(desktop, 0, 0, 10, 10));
  EXPECT_EQ(Key(w.get(), KEY_ESCAPE), 0);
  // popSoftKeySet's double leaves this flag at 1, so the ON key finds a temporary set as well. Key
  // 20 then closes nothing, hence two pops, not three.
  Doubles().softKeysTemporary = 1;
  EXPECT_EQ(Key(w.get(), KEY_ESCAPE), 1);
  EXPECT_EQ(Key(w.get(), KEY_ON), 1);
  EXPECT_EQ(Key(w.get(), 20), 0);
  EXPECT_EQ(Doubles().entryResets, 2);
  EXPECT_EQ(Doubles().keySetPops, (std::vector<int32_t>{1, 1}));
}

int32_t g_parentKeys = 0;
int32_t CountKeys(Cwindow*, WindowEvent*, int32_t phase) {
  // Adding the phase counts a key once, in phase 1, even if phase 0 also ran.
  g_parentKeys += phase;
  return 1;
}

TEST_F(WindowKeys, OtherKeysAreRefusedUnlessPassedOn) {
  std::unique_ptr<Cwindow> parent(NewWindow(desktop, 0, 0, 100, 100));
  std::unique_ptr<Cwindow> w(NewWindow(parent.get(), 0, 0, 10, 10));
  parent->keyHook = CountKeys;
  for (uint8_t code : {0, 1, 5, 45, 47, 50, 51, 210}) EXPECT_EQ(Key(w.get(), code), 0) << int(code);
  EXPECT_EQ(g_parentKeys, 0);
  w->SetFlags(WINDOW_PASS_KEYS, 1);
  EXPECT_EQ(Key(w.get(), 20), 1);
  EXPECT_EQ(g_parentKeys, 1);
}

// ---- Cancel ----

int32_t OpenView(const AppViewEntry*) { return 1; }
int32_t g_cancelAnswer = 0;
int32_t CancelHook(Cwindow*) { return g_cancelAnswer; }

class WindowCancel : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    for (int i = 0; i < 6; ++i) {
      views[i] = AppViewEntry{};
      views[i].appIndex = 0;
      views[i].viewIndex = i;
      // The switch link is a double that records the request, so OpenView is not run by it; a
      // non-null hook marks the view as one the app has.
      views[i].openHook = i < 3 ? &OpenView : nullptr;
    }
    record = AppRecord{};
    record.viewCount = 6;
    record.views = views;
    app.header.record = &record;
    core->currentApp = &app;
  }
  void TearDown() override {
    core->currentApp = nullptr;
    WindowTest::TearDown();
  }
  AppViewEntry views[6];
  AppRecord record;
  CAppInstance app;
};

TEST_F(WindowCancel, SetupViewsGoBackToTheirViewOthersGoHome) {
  std::unique_ptr<Cwindow> w(NewWindow(desktop, 0, 0, 10, 10));
  struct Case {
    int32_t appIndex, viewIndex;
    int32_t answer;
    const void* switched;  // the record the switch got
  };
  // A null record asks for home. The answers differ by set-up view: symbolic gives 1, plot and
  // numeric give 0, even though the switch double answers 1 each time.
  const Case cases[] = {
      {0, APP_VIEW_SYMBOLIC_SETUP, 1, &views[APP_VIEW_SYMBOLIC]},
      {0, APP_VIEW_PLOT_SETUP, 0, &views[APP_VIEW_PLOT]},
      {0, APP_VIEW_NUM_SETUP, 0, &views[APP_VIEW_NUMERIC]},
      {0, APP_VIEW_PLOT, 1, nullptr},   // not a set-up view: home
      {-1, APP_VIEW_SYMBOLIC_SETUP, 1, nullptr},  // a system view: home
  };
  for (const Case& c : cases) {
    // A separate record outside views, so Cancel has to find the way back from appIndex and
    // viewIndex, not from the record's address.
    AppViewEntry current{};
    current.appIndex = c.appIndex;
    current.viewIndex = c.viewIndex;
    core->viewAction = &current;
    Doubles().viewSwitches.clear();
    EXPECT_EQ(w->Cancel(w.get()), c.answer) << c.viewIndex;
    EXPECT_EQ(Doubles().viewSwitches, std::vector<const void*>{c.switched}) << c.viewIndex;
  }
  core->viewAction = nullptr;
  views[APP_VIEW_PLOT].openHook = nullptr;  // the app has no Plot view: its set-up escapes home
  AppViewEntry current{};
  current.viewIndex = APP_VIEW_PLOT_SETUP;
  core->viewAction = &current;
  Doubles().viewSwitches.clear();
  // With Plot's hook in place this answered 0 and switched to Plot; now it is a home switch
  // answering 1.
  EXPECT_EQ(w->Cancel(w.get()), 1);
  EXPECT_EQ(Doubles().viewSwitches, std::vector<const void*>{nullptr});
  core->viewAction = nullptr;
}

TEST_F(WindowCancel, CasHomeUnlessTheExamForbidsIt) {
  std::unique_ptr<Cwindow> w(NewWindow(desktop, 0, 0, 10, 10));
  core->persistent.casFlag = 1;
  EXPECT_EQ(w->Cancel(w.get()), 1);
  EXPECT_EQ(core->persistent.casFlag, 1);
  EXPECT_EQ(Doubles().viewSwitches.size(), 1u);
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 1;
  core->examBlock[EXAM_BLOCK_BITMAP] = 1 << EXAM_FEATURE_CAS_GROUP;
  // The answer is 1 even when home is refused, with the error icon in place of a switch.
  // viewSwitches is not cleared between steps, so its size runs 1, 1, 2.
  EXPECT_EQ(w->Cancel(w.get()), 1);
  EXPECT_EQ(Doubles().errorFlashes, 1);
  EXPECT_EQ(Doubles().viewSwitches.size(), 1u);  // nothing changed
  core->persistent.casFlag = 0;  // the algebraic home is never refused
  EXPECT_EQ(w->Cancel(w.get()), 1);
  EXPECT_EQ(Doubles().viewSwitches.size(), 2u);
  EXPECT_EQ(core->persistent.casFlag, 0);
}

TEST_F(WindowCancel, ACancelHookDecidesAlone) {
  std::unique_ptr<Cwindow> w(NewWindow(desktop, 0, 0, 10, 10));
  w->cancelHook = CancelHook;
  // 2 shows that a nonzero hook answer comes back as 1 and skips the built-in escape; 0 falls
  // through to it, which switches home.
  g_cancelAnswer = 2;
  EXPECT_EQ(w->Cancel(w.get()), 1);
  EXPECT_TRUE(Doubles().viewSwitches.empty());
  g_cancelAnswer = 0;
  EXPECT_EQ(w->Cancel(w.get()), 1);
  EXPECT_EQ(Doubles().viewSwitches.size(), 1u);
}

// ---- Destructor ----

class WindowDestructor : public WindowTest {};

TEST_F(WindowDestructor, FocusAndPreviousFocusLinksAreMended) {
  Cwindow* a = NewWindow(desktop, 0, 0, 50, 50);
  Cwindow* b = NewWindow(desktop, 0, 0, 50, 50);
  Cwindow* c = NewWindow(a, 0, 0, 10, 10);  // deeper in the tree
  // The links run c to b to a. Deleting b must hand its own link to c, so c ends at a, while the
  // desktop's focus becomes null and does not pass to a.
  b->previousFocus = a;
  c->previousFocus = b;
  desktop->SetFocus(b);
  delete b;  // focused, and c's previous focus
  EXPECT_EQ(desktop->GetFocus(0), nullptr);
  EXPECT_EQ(c->previousFocus, a);
  delete c;
  delete a;
}

int32_t Refuse(Cwindow*, int32_t) { return 0; }

TEST_F(WindowDestructor, ARefusingFocusHookCannotKeepADeadWindowFocused) {
  Cwindow* w = NewWindow(desktop, 0, 0, 50, 50);
  desktop->SetFocus(w);
  // Installed after SetFocus, so that it can object to losing the focus and not to gaining it.
  w->focusHook = Refuse;
  delete w;
  EXPECT_EQ(desktop->GetFocus(0), nullptr);
}

int32_t g_delivered = 0;
int32_t CountDelivered(Cwindow*, WindowEvent*, int32_t phase) {
  g_delivered += phase;
  return 1;
}

TEST_F(WindowDestructor, QueuedAndInFlightEventsAreNeverDelivered) {
  Cwindow* doomed = NewWindow(desktop, 0, 0, 50, 50);
  std::unique_ptr<Cwindow> other(NewWindow(desktop, 0, 0, 50, 50));
  other->keyHook = CountDelivered;
  // The doomed window's three events sit ahead of the other's one, so a delivery from the single
  // Dispatch below means they were dropped or passed over.
  for (int i = 0; i < 3; ++i) MessageQueue::Post(&queue_, doomed, EVENT_KEY, 20);
  MessageQueue::Post(&queue_, other.get(), EVENT_KEY, 20);
  delete doomed;
  CoreLinks links = Links();
  // The fixture's links set no handleEvent, so the test supplies the route from the queue to a
  // window.
  links.handleEvent = [](Cwindow* w, QueueMessage* m) { return w->HandleEvent(m); };
  InstallCoreLinks(links);
  g_delivered = 0;
  MessageQueue::Dispatch(&queue_, nullptr);
  EXPECT_EQ(g_delivered, 1);  // only the other window's

  // The message in flight: what runs before the target (here the queue's hook, as a nested loop's
  // handler would) destroys it; the dispatch then neither delivers it nor offers it on.
  static Cwindow* victim;
  // Static, so that the hook lambda can reach it without a capture, as with filtered below.
  victim = NewWindow(desktop, 0, 0, 50, 50);
  victim->keyHook = CountDelivered;
  queue_.hook = [](QueueMessage*) {
    delete victim;
    return int32_t(0);
  };
  MessageQueue::Post(&queue_, victim, EVENT_KEY, 20);
  static int32_t filtered;
  filtered = 0;
  EXPECT_EQ(MessageQueue::Dispatch(&queue_, [](QueueMessage*, uint8_t*) { return ++filtered, int32_t(0); }), 0);
  EXPECT_EQ(g_delivered, 1);
  EXPECT_EQ(filtered, 0);
  // The hook deletes victim on each run, so it must not stay on the queue.
  queue_.hook = nullptr;
}

TEST_F(WindowDestructor, TouchRecordAndModalStackForgetTheWindow) {
  Cwindow* w = NewWindow(desktop, 0, 0, 50, 50);
  Cwindow* top = NewWindow(desktop, 0, 0, 50, 50);
  TouchPressedContact(5, 5, w, 0);
  MessageQueue::PushModal(&queue_, w);
  MessageQueue::PushModal(&queue_, top);
  // The stack closes the gap: the count drops from 2 to 1 and the other window keeps its place as
  // the modal one.
  delete w;  // below the top of the stack
  TouchContact c;
  ASSERT_TRUE(TouchContactCopy(0, &c));
  EXPECT_EQ(c.window, nullptr);
  EXPECT_EQ(queue_.modalCount, 1);
  EXPECT_EQ(MessageQueue::ModalTop(&queue_), top);
  delete top;
  EXPECT_EQ(queue_.modalCount, 0);
  // The contact record is reached through free functions and belongs to no fixture member, so the
  // test clears it.
  TouchReset();
}

TEST_F(WindowDestructor, OwnedBufferAndTitleWriter) {
  Cwindow* w = NewWindow(desktop, 0, 0, 50, 50);
  Utf16TextWriter writer;
  w->TextWriter(&writer)->AppendString(u"Title");
  EXPECT_TRUE(w->HasFlag(WINDOW_OWNS_BUFFER));
  EXPECT_EQ(std::u16string(static_cast<char16_t*>(w->ownedBuffer)), u"Title");
  // One unit is held back for the terminator and "Title" takes five.
  EXPECT_EQ(writer.remaining, TITLE_WRITER_UNITS - 1 - 5);
  void* buffer = w->ownedBuffer;
  w->TextWriter(&writer);  // the same buffer, emptied
  EXPECT_EQ(w->ownedBuffer, buffer);
  EXPECT_EQ(static_cast<char16_t*>(buffer)[0], 0);
  delete w;  // LSan: the buffer goes with the window
}

}  // namespace
