// A memory fault inside a guarded call ends that call and nothing else: a bad address, a stack
// overflow, guards inside guards, and the thread going on normally afterwards.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

#include "platform/mirel/faultguard.h"

namespace {

// A page no access is allowed to: a bad address that is not null, so that only the fault stops
// the write (the sanitizers let it through to the processor).
volatile int* ForbiddenPage() {
  static void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return static_cast<volatile int*>(page);
}

void WriteToForbiddenPage(void*) { *ForbiddenPage() = 1; }

// Deep enough to run out of any thread's stack.
int Recurse(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (depth < 0) return frame[0];  // never: the depth only grows
  return Recurse(depth + 1) + frame[0];
}
void OverflowTheStack(void*) { Recurse(0); }

void Count(void* counter) { ++*static_cast<int*>(counter); }

void FaultInsideAGuard(void* inner) { *static_cast<bool*>(inner) = mirel::RunFaultGuarded(WriteToForbiddenPage, nullptr); }

TEST(FaultGuard, AFaultEndsOnlyTheGuardedCall) {
  int counter = 0;
  struct Case {
    void (*body)(void*);
    void* context;
    bool returned;
  } cases[] = {{Count, &counter, true}, {WriteToForbiddenPage, nullptr, false}, {OverflowTheStack, nullptr, false},
               {WriteToForbiddenPage, nullptr, false}, {Count, &counter, true}};
  for (const Case& c : cases) EXPECT_EQ(mirel::RunFaultGuarded(c.body, c.context), c.returned);
  EXPECT_EQ(counter, 2);
  // The inner guard takes the fault; the outer call returns normally.
  bool inner = true;
  EXPECT_TRUE(mirel::RunFaultGuarded(FaultInsideAGuard, &inner));
  EXPECT_FALSE(inner);
}

// A library called inside a guard may put in fault handlers of its own (or the default), as the
// CAS library's number theory library does when first used: the next guarded call still takes
// its fault.
void ReplaceFaultHandlers(void*) {
  signal(SIGSEGV, SIG_DFL);
  signal(SIGBUS, SIG_DFL);
}

TEST(FaultGuard, HandlersALibraryPutsInDoNotDisarmTheGuard) {
  int counter = 0;
  ASSERT_TRUE(mirel::RunFaultGuarded(Count, &counter));
  ReplaceFaultHandlers(nullptr);
  EXPECT_FALSE(mirel::RunFaultGuarded(WriteToForbiddenPage, nullptr));
  EXPECT_TRUE(mirel::RunFaultGuarded(ReplaceFaultHandlers, nullptr));
  EXPECT_FALSE(mirel::RunFaultGuarded(WriteToForbiddenPage, nullptr));
}

// What a sanitizer or a fuzzer installs: it reports the fault and ends the process.
void ReportingHandler(int signal, siginfo_t*, void*) {
  std::fprintf(stderr, "reported signal %d\n", signal);
  std::fflush(stderr);
  ::_exit(42);
}

// A fault outside any guard, after guarded calls, still reaches the handler that was there before
// the guard's: the crash is reported, not a bare signal.
TEST(FaultGuardDeathTest, AFaultOutsideAGuardReachesTheHandlerFromBefore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the guard not yet installed
  EXPECT_EXIT(
      {
        struct sigaction reporter{};
        reporter.sa_sigaction = ReportingHandler;
        reporter.sa_flags = SA_SIGINFO;
        sigemptyset(&reporter.sa_mask);
        sigaction(SIGSEGV, &reporter, nullptr);
        sigaction(SIGBUS, &reporter, nullptr);
        mirel::RunFaultGuarded(WriteToForbiddenPage, nullptr);
        WriteToForbiddenPage(nullptr);
      },
      ::testing::ExitedWithCode(42), "reported signal (11|7)");
}

}  // namespace
