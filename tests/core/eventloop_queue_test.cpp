// The input message queue: ring limits, posting, peeking, key waits, voiding and dispatch.
#include <set>
#include <thread>

#include "core/keyboard/inputpump.h"
#include "eventloop_fixture.h"

namespace looptest {
namespace {

// Drives the input queue through its static functions and checks what fake windows recorded. Most
// tests post messages to the fixture's queue and then call Dispatch once on the same thread, which
// empties the queue and passes each message through the hook, the modal stack, the target window
// and the filter as far as each applies. Return values matter as much as deliveries, since 0 and 1
// mean different things for posting, waiting and dispatching. The last tests add threads: posters
// racing a running loop, and a key wait that blocks on a thread of its own while the test moves
// the frozen clock.
class QueueTest : public LoopTest {};

TEST_F(QueueTest, SevenPostsSucceedAndTheEighthFails) {
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(1, MessageQueue::Post(&queue, nullptr, EVENT_KEY, i)) << i;
  // Both ways of posting must refuse once seven messages wait. A refusal leaves the queue as it
  // was, so the count stays at 7 and the first Pop still yields word 0.
  EXPECT_EQ(0, MessageQueue::Post(&queue, nullptr, EVENT_KEY, 7));
  EXPECT_EQ(0, MessageQueue::PostEvent(&queue, nullptr, WindowEvent{}));
  EXPECT_EQ(7, MessageQueue::WaitingCount(&queue));
  QueueMessage m;
  ASSERT_NE(nullptr, MessageQueue::Pop(&queue, &m));
  EXPECT_EQ(0u, m.event.words[0]);
  EXPECT_EQ(1, MessageQueue::Post(&queue, nullptr, EVENT_KEY, 8));  // room again after one left
}

TEST_F(QueueTest, PostLeavesNoStalePayloadInAReusedSlot) {
  WindowEvent full;
  full.type = EVENT_TEXT;
  full.words[0] = 1;
  full.words[1] = 0xDEADBEEF;
  full.words[2] = 0xCAFE;
  full.words[3] = 0x1234;
  QueueMessage m;
  for (int round = 0; round < QUEUE_SLOTS; ++round) {  // every slot has held a full payload once
    ASSERT_EQ(1, MessageQueue::PostEvent(&queue, nullptr, full));
    ASSERT_NE(nullptr, MessageQueue::Pop(&queue, &m));
  }
  // Each round moves on by one slot, so QUEUE_SLOTS rounds reuse every slot wherever the ring
  // stood at the start. Post takes one word only and has to zero the other three, or 0xDEADBEEF
  // and its neighbours from the first pass would show up here.
  for (int round = 0; round < QUEUE_SLOTS; ++round) {
    ASSERT_EQ(1, MessageQueue::Post(&queue, nullptr, EVENT_KEY, 9));
    ASSERT_NE(nullptr, MessageQueue::Pop(&queue, &m));
    EXPECT_EQ(EVENT_KEY, m.event.type);
    EXPECT_EQ(9u, m.event.words[0]);
    EXPECT_EQ(0u, m.event.words[1]);
    EXPECT_EQ(0u, m.event.words[2]);
    EXPECT_EQ(0u, m.event.words[3]);
  }
}

TEST_F(QueueTest, PeekPeekAtPopAndFlush) {
  FakeWindow a("a");
  EXPECT_EQ(nullptr, MessageQueue::Peek(&queue));
  QueueMessage m;
  EXPECT_EQ(nullptr, MessageQueue::Pop(&queue, &m));
  Post(&a, EVENT_KEY, 1);
  Post(nullptr, EVENT_TAP, 2);
  ASSERT_NE(nullptr, MessageQueue::Peek(&queue));
  EXPECT_EQ(a.W(), MessageQueue::Peek(&queue)->target);
  // The index counts from the oldest message, so with two waiting 0 and 1 are valid, while 2 and
  // -1 give null instead of wrapping round the ring.
  ASSERT_NE(nullptr, MessageQueue::PeekAt(&queue, 1));
  EXPECT_EQ(EVENT_TAP, MessageQueue::PeekAt(&queue, 1)->event.type);
  EXPECT_EQ(nullptr, MessageQueue::PeekAt(&queue, 2));
  EXPECT_EQ(nullptr, MessageQueue::PeekAt(&queue, -1));
  MessageQueue::Flush(&queue);
  EXPECT_EQ(0, MessageQueue::WaitingCount(&queue));
  EXPECT_EQ(0, queue.head.load());
  EXPECT_EQ(0, queue.tail.load());
  // Equal indices alone would make the queue look empty with old messages still in its slots, so
  // the type in each slot is checked as well.
  for (const QueueMessage& s : queue.slots) EXPECT_EQ(EVENT_NONE, s.event.type);
}

TEST_F(QueueTest, WaitForKeyLeavesThePointerAndTheKeyQueued) {
  Post(nullptr, EVENT_POINTER_DOWN, 0);
  Post(nullptr, EVENT_KEY, 33);
  // The key is found behind the pointer message, and a limit of 0 is enough because it is already
  // there. The wait takes nothing out: both messages still count afterwards, so a caller has to
  // remove the key itself.
  QueueMessage* m = MessageQueue::WaitForType1(&queue, 0);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(33u, m->event.words[0]);
  EXPECT_EQ(2, MessageQueue::WaitingCount(&queue));
}

TEST_F(QueueTest, WaitForKeyWithoutKeyAndNoTimeGivesNull) {
  EXPECT_EQ(nullptr, MessageQueue::WaitForType1(&queue, 0));
  Post(nullptr, EVENT_TAP, 0);
  EXPECT_EQ(nullptr, MessageQueue::WaitForType1(&queue, 0));
}

TEST_F(QueueTest, WaitReportsTimeOutForZeroAndInputWhenWaiting) {
  // The result reads opposite to a success flag: 1 means the time ran out and 0 means input is
  // waiting.
  EXPECT_EQ(1, MessageQueue::Wait(&queue, 0));
  Post(nullptr, EVENT_KEY, 1);
  EXPECT_EQ(0, MessageQueue::Wait(&queue, 0));
  EXPECT_EQ(0, MessageQueue::Wait(&queue, 100));
}

TEST_F(QueueTest, DiscardedKeysAreNotDelivered) {
  FakeWindow w("w");
  Post(&w, EVENT_KEY, 46);
  Post(&w, EVENT_KEY, 7);
  Post(&w, EVENT_TAP, 46);  // not a key: stays
  Post(&w, EVENT_KEY, 46);
  // A message is dropped only if both its type and its code match. Of the four posted, the first
  // and last go, while key 7 and the tap that carries 46 stay in their order.
  MessageQueue::DiscardKey(&queue, 46);
  EXPECT_EQ(1, MessageQueue::Dispatch(&queue, nullptr));
  EXPECT_EQ((std::vector<uint32_t>{EVENT_KEY, EVENT_TAP}), w.Types());
  EXPECT_EQ(7u, w.Events()[0].words[0]);
}

TEST_F(QueueTest, NullTargetGoesToTheFocusElseTheDesktop) {
  FakeWindow focused("focused");
  Post(nullptr, EVENT_KEY, 1);
  EXPECT_EQ(1, MessageQueue::Dispatch(&queue, nullptr));
  EXPECT_EQ(1u, Fake().desktop.Events().size());
  Fake().focus = &focused;
  Post(nullptr, EVENT_KEY, 2);
  EXPECT_EQ(1, MessageQueue::Dispatch(&queue, nullptr));
  EXPECT_EQ(1u, Fake().desktop.Events().size());
  EXPECT_EQ((std::vector<uint32_t>{2}), focused.KeyCodes());
}

TEST_F(QueueTest, DispatchWithNothingWaitingAnswersZero) { EXPECT_EQ(0, MessageQueue::Dispatch(&queue, nullptr)); }

TEST_F(QueueTest, UnhandledMessageAnswersZero) {
  FakeWindow w("w");
  w.onEvent = [](FakeWindow*, QueueMessage*) { return 0; };
  Post(&w, EVENT_KEY, 1);
  EXPECT_EQ(0, MessageQueue::Dispatch(&queue, nullptr));
  // An unhandled message is still used up; leaving it queued would offer it again on the next
  // Dispatch.
  EXPECT_EQ(0, MessageQueue::WaitingCount(&queue));
}

int32_t g_hookCalls = 0;
int32_t ConsumeKeyFive(QueueMessage* m) {
  ++g_hookCalls;
  // A nonzero answer consumes the message, so its target does not get it; 0 lets it pass on.
  return m->event.type == EVENT_KEY && m->event.words[0] == 5;
}

TEST_F(QueueTest, HookRunsFirstAndIsSkippedForFlag0x20) {
  FakeWindow plain("plain"), skips("skips");
  skips.flags = WINDOW_SKIP_HOOK;
  queue.hook = ConsumeKeyFive;
  g_hookCalls = 0;
  Post(&plain, EVENT_KEY, 5);  // consumed by the hook
  Post(&plain, EVENT_KEY, 6);  // passed on
  Post(&skips, EVENT_KEY, 5);  // the hook never sees it
  EXPECT_EQ(1, MessageQueue::Dispatch(&queue, nullptr));
  // Three messages but two calls: keys 5 and 6 for the plain window. The 5 for the other window
  // bypasses the hook and so arrives although the hook would have consumed it.
  EXPECT_EQ(2, g_hookCalls);
  EXPECT_EQ((std::vector<uint32_t>{6}), plain.KeyCodes());
  EXPECT_EQ((std::vector<uint32_t>{5}), skips.KeyCodes());
}

TEST_F(QueueTest, ModalWindowSeesPointerEventsFirst) {
  FakeWindow target("target"), modal("modal");
  modal.onPointer = [](FakeWindow*, WindowEvent* e, int32_t) { return e->type == EVENT_TAP ? 1 : 0; };
  MessageQueue::PushModal(&queue, modal.W());
  Post(&target, EVENT_TAP, 0);          // taken by the modal window
  Post(&target, EVENT_POINTER_DOWN, 0);  // refused by it: goes on to the target
  Post(&target, EVENT_KEY, 1);          // keys do not go to the modal window
  EXPECT_EQ(1, MessageQueue::Dispatch(&queue, nullptr));
  EXPECT_EQ((std::vector<int32_t>{EVENT_TAP * 10 + 1, EVENT_POINTER_DOWN * 10 + 1}), modal.grabbed);
  EXPECT_EQ((std::vector<uint32_t>{EVENT_POINTER_DOWN, EVENT_KEY}), target.Types());
  EXPECT_EQ(modal.W(), MessageQueue::ModalTop(&queue));
}

TEST_F(QueueTest, ModalWindowThatClosesOnATapHasItDeliveredAgain) {
  FakeWindow target("target"), lower("lower"), upper("upper");
  // Returning 1 would normally end the matter, but the redeliver flag makes Dispatch offer the
  // same tap again. The handler lowers modalCount first, so that the next offer finds the lower
  // window on top.
  upper.onPointer = [this](FakeWindow*, WindowEvent*, int32_t) {
    --queue.modalCount;  // closes on the tap elsewhere
    queue.redeliver = 1;
    return 1;
  };
  MessageQueue::PushModal(&queue, lower.W());
  MessageQueue::PushModal(&queue, upper.W());
  Post(&target, EVENT_TAP, 0);
  EXPECT_EQ(1, MessageQueue::Dispatch(&queue, nullptr));
  EXPECT_EQ(1u, upper.grabbed.size());
  EXPECT_EQ(1u, lower.grabbed.size());  // the next modal window is offered it, then the target
  EXPECT_EQ((std::vector<uint32_t>{EVENT_TAP}), target.Types());
  // Dispatch has to clear the flag after acting on it, or a later message would be delivered
  // twice.
  EXPECT_EQ(0, queue.redeliver);
}

TEST_F(QueueTest, AWindowLeavesTheModalStackWhereverItLies) {
  FakeWindow a("a"), b("b"), c("c"), stranger("stranger");
  for (FakeWindow* w : {&a, &b, &c}) MessageQueue::PushModal(&queue, w->W());
  MessageQueue::RemoveModal(&queue, stranger.W());  // not on the stack: nothing changes
  EXPECT_EQ(3, queue.modalCount);
  MessageQueue::RemoveModal(&queue, b.W());  // below the top: the others keep their order
  EXPECT_EQ(2, queue.modalCount);
  EXPECT_EQ(a.W(), queue.modalStack[0]);
  EXPECT_EQ(c.W(), MessageQueue::ModalTop(&queue));
  Post(&a, EVENT_TAP, 0);  // the removed window is never offered a pointer event
  MessageQueue::Dispatch(&queue, nullptr);
  EXPECT_TRUE(b.grabbed.empty());
  EXPECT_EQ(1u, c.grabbed.size());
  MessageQueue::RemoveModal(&queue, c.W());
  MessageQueue::RemoveModal(&queue, a.W());
  EXPECT_EQ(0, queue.modalCount);
  EXPECT_EQ(nullptr, MessageQueue::ModalTop(&queue));
}

int32_t g_filterCalls = 0;
int32_t RewriteToKeyNine(QueueMessage* m, uint8_t*) {
  ++g_filterCalls;
  // Returning 1 asks for the message to be offered again, so a filter needs a case that returns 0.
  // Here key 3 is delivered, rewritten to 9 and delivered again; the second call sees 9 and stops,
  // which gives two filter calls and the key codes 3 and 9.
  if (m->event.words[0] == 9) return 0;
  m->event.words[0] = 9;
  return 1;
}

TEST_F(QueueTest, FilterRewritesAnUnhandledMessageAndOffersItAgain) {
  FakeWindow w("w");
  // The handler logs the event itself and answers 0, because the filter is meant for messages the
  // window did not handle.
  w.onEvent = [](FakeWindow* f, QueueMessage* m) {
    f->Log(m->event);
    return 0;
  };
  g_filterCalls = 0;
  Post(&w, EVENT_KEY, 3);
  EXPECT_EQ(0, MessageQueue::Dispatch(&queue, RewriteToKeyNine));
  EXPECT_EQ(2, g_filterCalls);
  EXPECT_EQ((std::vector<uint32_t>{3, 9}), w.KeyCodes());
}

TEST_F(QueueTest, QueuedMessagesOfAVoidedWindowAreSkipped) {
  FakeWindow dying("dying"), other("other");
  Post(&dying, EVENT_KEY, 1);
  Post(&other, EVENT_KEY, 2);
  Post(&dying, EVENT_TAP, 3);
  // The voided window's messages lie on both sides of the other window's, so the whole queue has
  // to be covered without losing the message between them.
  MessageQueue::VoidTarget(&queue, dying.W());
  MessageQueue::Dispatch(&queue, nullptr);
  EXPECT_TRUE(dying.Events().empty());
  EXPECT_EQ((std::vector<uint32_t>{2}), other.KeyCodes());
}

TEST_F(QueueTest, AWindowDestroyedByTheHookGetsNoMoreOfItsMessage) {
  FakeWindow dying("dying");
  static MessageQueue* q;
  static FakeWindow* d;
  q = &queue;
  d = &dying;
  // By now Dispatch is already working on the message, so voiding must reach that one too and not
  // just those still waiting. The hook answers 0, which would otherwise let delivery go on to the
  // dying window. The lambda captures nothing and finds the queue and window through the statics.
  queue.hook = [](QueueMessage*) -> int32_t {
    MessageQueue::VoidTarget(q, d->W());  // what the window's destructor does
    return 0;
  };
  Post(&dying, EVENT_KEY, 1);
  EXPECT_EQ(0, MessageQueue::Dispatch(&queue, nullptr));
  EXPECT_TRUE(dying.Events().empty());
}

TEST_F(QueueTest, DesktopIsMarkedUnchangedOnlyWhenEveryHandlerLeftItSo) {
  FakeWindow quiet("quiet"), busy("busy");
  quiet.onEvent = [](FakeWindow*, QueueMessage*) {
    Fake().desktop.flags.fetch_or(DESKTOP_UNCHANGED);
    return 1;
  };
  Post(&quiet, EVENT_KEY, 1);
  MessageQueue::Dispatch(&queue, nullptr);
  EXPECT_TRUE(Fake().desktop.flags.load() & DESKTOP_UNCHANGED);
  // The quiet window goes first and sets the flag, then the busy one leaves it alone. The flag
  // must end up clear, so what one handler set may not outlast the turn of another that did not.
  Post(&quiet, EVENT_KEY, 1);
  Post(&busy, EVENT_KEY, 2);
  MessageQueue::Dispatch(&queue, nullptr);
  EXPECT_FALSE(Fake().desktop.flags.load() & DESKTOP_UNCHANGED);
}

TEST_F(QueueTest, FourPostersAgainstTheLoopEachAcceptedMessageDispatchedOnce) {
  constexpr uint32_t PER_THREAD = 400;
  FakeWindow sink("sink");
  std::mutex seenMutex;
  std::multiset<uint32_t> seen;
  sink.onEvent = [&](FakeWindow*, QueueMessage* m) {
    std::lock_guard<std::mutex> g(seenMutex);
    seen.insert(m->event.words[0]);
    return 1;
  };
  StartLoop();
  std::atomic<uint32_t> accepted{0};
  std::vector<std::thread> posters;
  // Each poster appends to its own vector, so no lock is needed. The outer vector gets its full
  // size before the threads start and is not resized while they hold references into it.
  std::vector<std::vector<uint32_t>> sent(4);
  for (uint32_t t = 0; t < 4; ++t) {
    posters.emplace_back([&, t] {
      for (uint32_t i = 0; i < PER_THREAD; ++i) {
        // The thread number sits above the low 16 bits and i stays below 400, so no two words are
        // equal: thread 3 with i = 5 gives 0x30005. A message dispatched twice therefore shows as
        // a duplicate in the multiset.
        uint32_t word = t << 16 | i;
        if (MessageQueue::Post(&queue, sink.W(), EVENT_KEY, word)) {
          sent[t].push_back(word);
          ++accepted;
        } else {
          std::this_thread::yield();  // a full queue loses the message; the poster goes on
        }
      }
    });
  }
  // The posters must finish before the loop is stopped, or messages could be accepted with no loop
  // left to dispatch them. After both steps the test thread can read the sets without the lock.
  for (std::thread& p : posters) p.join();
  StopLoop();
  std::multiset<uint32_t> expected;
  for (const auto& s : sent) expected.insert(s.begin(), s.end());
  // Without this check the comparison would also pass if every post had been refused, as two empty
  // sets are equal.
  EXPECT_GT(accepted.load(), 0u);
  EXPECT_EQ(expected, seen);
}

}  // namespace
}  // namespace looptest

namespace looptest {
namespace {

// A modal wait for a key on an OS thread of its own, so the frozen clock sees it block.
struct KeyWaiter {
  MessageQueue* queue = nullptr;
  uint32_t ms = 0;
  std::atomic<bool> done{false};
  QueueMessage result;
  bool found = false;
  // The thread works on this object through a raw pointer, so the object must outlive it; a test
  // should see done before it returns. The queue and limit are stored before the thread is created
  // because it reads them at once.
  void Start(MessageQueue* q, uint32_t limit) {
    queue = q;
    ms = limit;
    mirel::ThreadCreate(
        [](void* arg) {
          auto* self = static_cast<KeyWaiter*>(arg);
          QueueMessage* m = MessageQueue::WaitForType1(self->queue, self->ms);
          if (m) {
            self->result = *m;
            self->found = true;
          }
          // Set last, after the result and found, so that a test which sees done as true can read
          // both without a lock.
          self->done = true;
        },
        this);
  }
};

class KeyWaitTest : public LoopTest {};

TEST_F(KeyWaitTest, PointerMessagesDoNotEndTheWaitAKeyDoes) {
  KeyWaiter w;
  w.Start(&queue, 500);
  // Lets the waiter block before the tap arrives. Otherwise the tap might already be queued when
  // the wait begins, and waking for a pointer message and waiting again would go untested.
  Settle();
  Post(nullptr, EVENT_TAP, 0);
  Settle();
  EXPECT_FALSE(w.done);
  mirel::host::AdvanceClock(100);
  Post(nullptr, EVENT_KEY, 12);
  Settle();
  ASSERT_TRUE(w.done);
  ASSERT_TRUE(w.found);
  EXPECT_EQ(12u, w.result.event.words[0]);
  EXPECT_EQ(2, MessageQueue::WaitingCount(&queue));
}

TEST_F(KeyWaitTest, NoKeyWithinTheTimeGivesNull) {
  KeyWaiter w;
  w.Start(&queue, 500);
  Settle();
  // The limit is tested to the millisecond: still waiting at 499, finished at 500. The Settle
  // before it makes the wait begin before the clock moves, so the whole advance counts.
  mirel::host::AdvanceClock(499);
  Settle();
  EXPECT_FALSE(w.done);
  mirel::host::AdvanceClock(1);
  Settle();
  EXPECT_TRUE(w.done);
  EXPECT_FALSE(w.found);
}

TEST_F(KeyWaitTest, FullQueueOfPointerMessagesMakesRoomForTheKey) {
  // Seven messages fill the queue, so a key could not be posted at all. Here the wait has to throw
  // the pointer messages away, while with room to spare it leaves them queued.
  for (int i = 0; i < 7; ++i) Post(nullptr, EVENT_POINTER_MOVE, static_cast<uint32_t>(i));
  KeyWaiter w;
  w.Start(&queue, 500);
  Settle();
  EXPECT_EQ(0, MessageQueue::WaitingCount(&queue));
  Post(nullptr, EVENT_KEY, 4);
  Settle();
  ASSERT_TRUE(w.found);
  EXPECT_EQ(4u, w.result.event.words[0]);
}

}  // namespace
}  // namespace looptest
