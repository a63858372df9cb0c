// A memory fault inside a guarded call ends that call and nothing else: a bad address, a stack
// overflow, guards inside guards, and the thread going on normally afterwards.
#include <gtest/gtest.h>

#include "platform/mirel/faultguard.h"

namespace {

void WriteToNull(void*) {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

// Deep enough to run out of any thread's stack.
int Recurse(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (depth < 0) return frame[0];  // never: the depth only grows
  return Recurse(depth + 1) + frame[0];
}
void OverflowTheStack(void*) { Recurse(0); }

void Count(void* counter) { ++*static_cast<int*>(counter); }

void FaultInsideAGuard(void* inner) { *static_cast<bool*>(inner) = mirel::RunFaultGuarded(WriteToNull, nullptr); }

TEST(FaultGuard, AFaultEndsOnlyTheGuardedCall) {
  int counter = 0;
  struct Case {
    void (*body)(void*);
    void* context;
    bool returned;
  } cases[] = {{Count, &counter, true}, {WriteToNull, nullptr, false}, {OverflowTheStack, nullptr, false},
               {WriteToNull, nullptr, false}, {Count, &counter, true}};
  for (const Case& c : cases) EXPECT_EQ(mirel::RunFaultGuarded(c.body, c.context), c.returned);
  EXPECT_EQ(counter, 2);
  // The inner guard takes the fault; the outer call returns normally.
  bool inner = true;
  EXPECT_TRUE(mirel::RunFaultGuarded(FaultInsideAGuard, &inner));
  EXPECT_FALSE(inner);
}

}  // namespace
