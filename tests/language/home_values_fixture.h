// An interpreter fixture whose lines store into the home variables: what they hold goes before
// the leak check.
#pragma once

#include "interpreter_support.h"

namespace langtest {

class HomeValuesTest : public InterpreterTest {
 protected:
  void TearDown() override {
    for (CalcValue*& v : core_->valueTable) ValueSlotRelease(&v);
    for (CalcValue*& v : core_->lists) ValueSlotRelease(&v);
    for (CalcValue*& v : core_->matrices) ValueSlotRelease(&v);
    InterpreterTest::TearDown();
  }
};

}  // namespace langtest
