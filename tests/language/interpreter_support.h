// Shared pieces of the interpreter tests: a core object for the exam blocks and the user-abort
// flag, test-only entries that exercise the run-handler protocol, and tree builders.
#pragma once

#include <memory>

#include "core/calcstate.h"
#include "core/keyboard/keystate.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/interpreter/interpreter.h"
#include "language_test_util.h"
#include "numbers/containers.h"
#include "numbers/valueconversions.h"

namespace langtest {

class InterpreterTest : public LanguageTest {
 protected:
  void SetUp() override {
    core_ = std::make_unique<CalcState>();
    gCalcState = core_.get();
    ClearKeyMask();
    ClearBreakFlag();
    LanguageTest::SetUp();
  }
  void TearDown() override {
    LanguageTest::TearDown();
    ClearKeyMask();
    ClearBreakFlag();
    gCalcState = nullptr;
    core_.reset();
  }
  // Locks exam feature n in the active block.
  void DisableFeature(uint32_t n) {
    core_->examBlock[0] = 1;
    core_->examBlock[88 + n / 8] |= static_cast<uint8_t>(1u << (n % 8));
  }
  std::unique_ptr<CalcState> core_;
};

inline const CommandEntry* Op(const char16_t* name) {
  const CommandEntry* e = FindCommandEntry(name, CommandTable());
  EXPECT_NE(e, nullptr) << ToUtf8(name);
  return e;
}

inline CalcValue* Real(int32_t n) { return IntToObject(n, 1); }

// A call of entry on the given arguments; arguments nobody else holds are handed to the call.
inline CalcValue* Call(const CommandEntry* entry, std::initializer_list<CalcValue*> args) {
  std::vector<CalcValue*> a(args);
  CalcValue* call = MakeCallNode(entry, a.data(), static_cast<int32_t>(a.size()));
  for (CalcValue* v : a) ValueDestroyIfUnused(v);
  return call;
}

inline CalcValue* List(std::initializer_list<CalcValue*> items) {
  std::vector<CalcValue*> a(items);
  CalcValue* list = NewListFromItems(a.data(), static_cast<int32_t>(a.size()));
  for (CalcValue* v : a) ValueDestroyIfUnused(v);
  return list;
}

// Evaluates tree in a fresh context; the caller gets the result held once (release with Drop).
inline CalcValue* EvalTree(CalcValue* tree) {
  CEvalContext context;
  CEvalContext::Init(&context);
  CalcValue* result = Evaluate(tree, &context);
  CEvalContext::Destroy(&context);
  ValueAddRef(result);
  return result;
}
inline void Drop(CalcValue* v) { ValueRelease(v); }

inline int32_t AsInt(const CalcValue* v) {
  int32_t n = -999999;
  EXPECT_TRUE(ObjectToInt(v, &n, false));
  return n;
}

}  // namespace langtest
