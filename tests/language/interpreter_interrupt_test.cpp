// The ON key stops an evaluation between two steps with "Program interrupted"; a press held
// since the evaluation began counts only once the key has been released and pressed again.
#include <atomic>
#include <chrono>
#include <thread>

#include "interpreter_support.h"
#include "language/errors.h"
#include "runner/langrunner.h"

namespace langtest {
namespace {

// A control statement that evaluates its argument for ever (the shape of WHILE 1 DO END) and
// passes an error from it on.
std::atomic<int32_t> g_turns{0};
CalcValue* RunForever(const CommandEntry*, CalcValue** args, int32_t count) {
  if (count < 0) return MakeError(HandlerContext(args, count)->caughtError.head.count);
  g_turns.fetch_add(1, std::memory_order_relaxed);
  return RequestPart(args, count, args[0]);
}
// The same for a fixed number of turns, then 1.
CalcValue* RunTurns(const CommandEntry* entry, CalcValue** args, int32_t count) {
  if (count < 0) return MakeError(HandlerContext(args, count)->caughtError.head.count);
  if (g_turns.fetch_add(1, std::memory_order_relaxed) >= entry->parameter) return IntToObject(1, 1);
  return RequestPart(args, count, args[0]);
}

const CommandEntry kForever{u"FOREVER", RunForever, nullptr, 1, 1, 0, 0, CMD_CONTROL, nullptr, 0, 0, 0, 0,
                            0, 0, nullptr, nullptr, 0, 0, 0};
const CommandEntry kTurns{u"TURNS", RunTurns, nullptr, 1, 1, 0, 200000, CMD_CONTROL, nullptr, 0, 0, 0, 0,
                          0, 0, nullptr, nullptr, 0, 0, 0};

class Interrupt : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    g_turns = 0;
  }
  // Waits (without a time limit that a slow machine could miss) until the loop has turned.
  static void WaitForTurns(int32_t n) {
    while (g_turns.load(std::memory_order_relaxed) < n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

TEST_F(Interrupt, OnKeyFromAnotherThreadStopsAnEndlessLoop) {
  CalcValue* loop = Call(&kForever, {Real(1)});
  std::thread presser([] {
    WaitForTurns(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    MarkKeyHeld(KEY_ON);
  });
  CalcValue* r = EvalTree(loop);
  presser.join();
  ASSERT_TRUE(ValueIsError(r));
  EXPECT_EQ(ErrorCodeOf(r), ERROR_INTERRUPTED);
  EXPECT_EQ(U16(ErrorMessage(ErrorCodeOf(r))), u"Program interrupted");
  EXPECT_EQ(core_->userAbort, 1);
  Drop(r);
  ValueDestroyIfUnused(loop);
}

TEST_F(Interrupt, KeyHeldAtTheStartDoesNotInterrupt) {
  MarkKeyHeld(KEY_ON);
  CalcValue* loop = Call(&kTurns, {Real(1)});
  CalcValue* r = EvalTree(loop);
  EXPECT_FALSE(ValueIsError(r));
  EXPECT_GT(g_turns.load(), kTurns.parameter);
  Drop(r);
  ValueDestroyIfUnused(loop);
}

TEST_F(Interrupt, KeyHeldAtTheStartInterruptsOnceReleasedAndPressedAgain) {
  MarkKeyHeld(KEY_ON);
  CalcValue* loop = Call(&kForever, {Real(1)});
  std::thread presser([] {
    WaitForTurns(10);
    MarkKeyReleased(KEY_ON);
    int32_t released = g_turns.load();
    WaitForTurns(released + 10);  // the loop has seen the key up
    MarkKeyHeld(KEY_ON);
  });
  CalcValue* r = EvalTree(loop);
  presser.join();
  ASSERT_TRUE(ValueIsError(r));
  EXPECT_EQ(ErrorCodeOf(r), ERROR_INTERRUPTED);
  Drop(r);
  ValueDestroyIfUnused(loop);
}

// The statement itself, typed as a line: presses keep coming until the loop has stopped, so
// whichever lands after the start interrupts it.
TEST_F(Interrupt, OnKeyStopsWhileOneDoEnd) {
  std::atomic<bool> done{false};
  std::thread presser([&done] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    while (!done.load()) {
      MarkKeyHeld(KEY_ON);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      MarkKeyReleased(KEY_ON);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  std::u16string result = RunLanguageLine(u"WHILE 1 DO END");
  done = true;
  presser.join();
  EXPECT_EQ(ToUtf8(result), "error 65");
}

TEST_F(Interrupt, ContextRemembersAKeyHeldAtInit) {
  CEvalContext context;
  MarkKeyHeld(KEY_ON);
  CEvalContext::Init(&context);
  EXPECT_NE(context.flags & EVAL_FLAG_ON_HELD, 0u);
  CEvalContext::Destroy(&context);
  MarkKeyReleased(KEY_ON);
  CEvalContext::Init(&context);
  EXPECT_EQ(context.flags & EVAL_FLAG_ON_HELD, 0u);
  CEvalContext::Destroy(&context);
}

}  // namespace
}  // namespace langtest
