// Shared pieces of the variable tests: a core object whose variable slots are released before the
// leak check, and small value builders.
#pragma once

#include <memory>

#include "core/calcstate.h"
#include "core/memory.h"
#include "numbers/containers.h"
#include "numbers/matrixvalues.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"
#include "values_support.h"

namespace varstest {

// Gives the variable tests a fresh core object, published as gCalcState, with helpers to build
// values and read numbers back. In teardown the slots are released while the core object still
// exists, and ValuesTest compares the pool counts last; otherwise values held by variables would
// be reported as leaks. What a builder returns has to be stored or destroyed by the test.
class VarsTest : public valuetest::ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    core_ = std::make_unique<CalcState>();
    gCalcState = core_.get();
  }
  void TearDown() override {
    // A test that stopped early may have left allocation failure switched on, so it ends before
    // the cleanup.
    mirel::host::FailHeapAfter(-1);
    ReleaseVariables(core_.get());
    gCalcState = nullptr;
    core_.reset();
    ValuesTest::TearDown();
  }

  static void ReleaseSlot(CalcValue** slot) {
    if (*slot) ValueRelease(*slot);
    *slot = nullptr;
  }
  static void ReleaseVariables(CalcState* core) {
    for (int i = 0; i < VALUE_SLOT_HOME_HISTORY; ++i) ReleaseSlot(&core->valueTable[i]);
    for (auto& m : core->matrices) ReleaseSlot(&m);
    for (auto& l : core->lists) ReleaseSlot(&l);
    while (core->userVariableCount > 0) DeleteUserVariable(core, core->userVariableCount - 1);
    ReleaseSlot(&core->ans);
    ReleaseSlot(&core->rpnAnsList);
  }

  std::unique_ptr<CalcState> core_;
};

inline CalcValue* Real(int32_t n) { return IntToObject(n, 1); }

inline CalcValue* Complex(int32_t re, int32_t im) {
  BcdComplex z{};
  IntToBcd(re, &z.re);
  IntToBcd(im, &z.im);
  return NewComplex(&z, 0);
}

inline CalcValue* Text(const char16_t* s) { return NewStringFromTextN(s, -1, false); }

// The real part and imaginary part of a number value as integers (imaginary 0 for a real).
inline bool NumberParts(const CalcValue* v, int32_t* re, int32_t* im) {
  BcdComplex z;
  // On failure neither output is written, so callers check the result first.
  if (!ValueToBcdComplex(v, &z)) return false;
  *re = BcdToInt(&z.re);
  *im = BcdToInt(&z.im);
  return true;
}

inline bool IsZeroMatrix1x1(const CalcValue* m) {
  if (!m || ValueTypeOf(m) != VALUE_MATRIX) return false;
  const MatrixValue* mv = AsMatrix(m);
  if (mv->shape != MATRIX_SHAPE_MATRIX || mv->rows != 1 || mv->columns != 1 || MatrixIsComplex(m)) return false;
  BcdReal x;
  Matrix::GetRealAt(m, 0, 0, &x);
  // A fraction such as 0.25 can also give the integer 0, so the number itself is tested as well.
  return BcdToInt(&x) == 0 && BcdIsZero(&x);
}

}  // namespace varstest
