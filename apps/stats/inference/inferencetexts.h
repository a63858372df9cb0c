// The language texts of the Inference app's result rows: each label's short text, its long
// description at the next id, and, after a first critical value's label, the "Lower" its row takes
// for an interval or a two-sided test (the results view's row 0 takes the text two before the
// header's).
#pragma once

#include <cstdint>

#include "eqw/views/inferencerows.h"

namespace inference {

constexpr uint32_t TEXT_INTERVAL_NAME = 150;    // "C", row 0 of an interval (151 its description)
constexpr uint32_t TEXT_INTERVAL_HEADER = 152;  // "µ="
constexpr uint32_t TEXT_TEST_PHAT = 153;
constexpr uint32_t TEXT_TEST_DELTA = 155;
constexpr uint32_t TEXT_TEST_T = 157;
constexpr uint32_t TEXT_CRIT_PHAT = 160;  // 162 "Lower"
constexpr uint32_t TEXT_CRIT_T = 163;
constexpr uint32_t TEXT_DF = 165;
constexpr uint32_t TEXT_TEST_NAME = 167;  // "Result"
constexpr uint32_t TEXT_REJECT = INFERENCE_TEXT_REJECT;
constexpr uint32_t TEXT_NO_REJECT = INFERENCE_TEXT_NO_REJECT;
constexpr uint32_t TEXT_P = 171;
constexpr uint32_t TEXT_CRIT_Z = 173;
constexpr uint32_t TEXT_CRIT_XBAR = 175;  // 177 "Lower"
constexpr uint32_t TEXT_UPPER = 179;
constexpr uint32_t TEXT_CRIT_DELTA = 184;  // 186 "Lower"
constexpr uint32_t TEXT_TEST_XBAR = 339;
constexpr uint32_t TEXT_TEST_Z = 342;

}  // namespace inference
