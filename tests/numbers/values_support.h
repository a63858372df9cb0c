// Shared helpers of the value-object tests: a fixture that checks that every value and pool block
// a test took is back when it ends, and small builders.
#pragma once

#include <gtest/gtest.h>

#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"
#include "platform/mirel/mirel_host.h"

namespace valuetest {

class ValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mirel::host::Reset();
    start_ = GetValuePoolCounts();
  }
  void TearDown() override {
    mirel::host::FailHeapAfter(-1);
    ValuePoolCounts end = GetValuePoolCounts();
    EXPECT_EQ(end.pool16InUse, start_.pool16InUse) << "16-byte blocks left behind";
    EXPECT_EQ(end.pool64InUse, start_.pool64InUse) << "64-byte blocks left behind";
    EXPECT_EQ(end.heapValues, start_.heapValues) << "heap values left behind";
    EXPECT_EQ(end.heap64, start_.heap64) << "heap 64-byte blocks left behind";
  }
  ValuePoolCounts start_{};
};

// An unsigned 64-bit integer value holding n.
inline CalcValue* Int(uint64_t n) {
  return NewInteger(static_cast<uint32_t>(n), static_cast<uint32_t>(n >> 32), 64, 0);
}

inline uint64_t Bits(const CalcValue* v) { return AsInteger(v)->bits; }

inline bool IsErrorCode(const CalcValue* v, uint8_t code) { return ValueIsError(v) && ErrorCodeOf(v) == code; }

}  // namespace valuetest
