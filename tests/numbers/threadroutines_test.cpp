// The worker-thread routines on the host OS layer's frozen clock: a thread is alive until it
// ends, and draining an event takes every pending signal and returns on the first quiet second.
#include <gtest/gtest.h>

#include <atomic>

#include "numbers/threadroutines.h"
#include "platform/mirel/mirel_host.h"

namespace {

namespace mh = mirel::host;

struct Drain {
  ThreadEventRecord record;
  std::atomic<bool> done{false};
};

TEST(ThreadRoutines, DrainWaitsOutOneQuietSecondAndAThreadEndsNotAlive) {
  mh::Reset();
  Drain d;
  d.record.event = mirel::EventCreate(0, 0);
  mirel::EventSignal(d.record.event);
  d.record.thread = mirel::ThreadCreate(
      [](void* p) {
        auto* drain = static_cast<Drain*>(p);
        DrainEvent(&drain->record);
        drain->done = true;
      },
      &d);
  ASSERT_TRUE(mh::WaitSettled());
  EXPECT_TRUE(ThreadIsAlive(&d.record)) << "waiting on the event after taking its signal";
  const uint32_t start = mirel::TickMs();
  mh::AdvanceClock(999);
  ASSERT_TRUE(mh::WaitSettled());
  EXPECT_FALSE(d.done);
  mh::AdvanceClock(1);
  ASSERT_TRUE(mh::WaitThreadsEnded(10000));
  EXPECT_TRUE(d.done);
  EXPECT_EQ(mirel::TickMs() - start, 1000u);
  EXPECT_FALSE(ThreadIsAlive(&d.record));
  EXPECT_EQ(mirel::EventWait(d.record.event, 0), mirel::WAIT_TIMED_OUT) << "no signal left";
  ThreadEventRecord none;
  EXPECT_FALSE(ThreadIsAlive(&none));
  DrainEvent(&none);  // no event: returns at once
  mirel::EventClose(d.record.event);
  mh::Reset();
}

}  // namespace
