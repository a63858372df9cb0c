// The short operations of other classes that the plot and view routines list: the matrix editor's
// two size getters, the unscrolled drawing layer's table entry and level pair, the iteration
// frame's step and the app records' three default hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "apps/framework/apprecord.h"
#include "home/matedit/matrixedit.h"
#include "home_fixture.h"
#include "language/interpreter/loopframe.h"
#include "numbers/values.h"
#include "ui/plotviews/drawunscrolled.h"

namespace {

class ShortOperations : public HomeTest {};

// The rows run from top to bottom and share the editor, the layer and the counter, so their order
// matters. Both "no size record" rows must come before the row that sets sizePair, and the 8160
// row relies on that assignment still being in place.
TEST_F(ShortOperations, AnswerAsTheirTableSays) {
  auto* editor = new matedit::CMatrixEdit(0, nullptr, matedit::MATRIX_EDIT_HELP_TOPIC);
  // Each byte counts in steps of 32: 3 gives 96, and 255 gives 8160, a result too large for a
  // byte.
  const uint8_t sizes[2] = {3, 255};
  const uint16_t table[4] = {0x0001, 0xBEEF, 0x7FFF, 0x8000};
  Implicit::DrawUnscrolledValues layer{table, 0};
  LoopFrame fresh{&kBaseLoopFrame, 1, LOOP_FLAG_RESULT_TAKEN, nullptr, nullptr};
  LoopFrame again{&kBaseLoopFrame, 1, LOOP_FLAG_CALLED_BEFORE, nullptr, nullptr};
  LoopFrame failed{&kBaseLoopFrame, 1, LOOP_FLAG_ERROR | LOOP_FLAG_RESULT_TAKEN, nullptr, nullptr};
  int32_t counter = 7;
  int64_t stepAnswer = 0;
  // Sets the counter back to 7 on each call, so no row inherits an earlier step: a fresh frame
  // ends at 9, one called before stays at 7. The function's own answer goes to stepAnswer for the
  // row that checks it.
  auto step = [&](const LoopFrame& frame) {
    counter = 7;
    stepAnswer = LoopFrameStep(&frame, &counter);
    return static_cast<int64_t>(counter);
  };
  // Multiplying by 65537 repeats a level in both 16-bit halves, so 17 * 65537 is 0x00110011. In
  // these rows the odd levels come back 16 higher (3 gives 19) and the even ones unchanged.
  auto level = [&](uint16_t field) {
    layer.levelField = field;
    return static_cast<int64_t>(Implicit::DrawUnscrolledLevelPair(layer));
  };
  struct Case {
    const char* what;
    std::function<int64_t()> run;
    int64_t expected;
  } cases[] = {
      {"no size record, first", [&] { return int64_t{editor->FirstSize()}; }, 0},
      {"no size record, second", [&] { return int64_t{editor->SecondSize()}; }, 0},
      {"first size 32 x 3", [&] { editor->sizePair = sizes; return int64_t{editor->FirstSize()}; }, 96},
      {"second size 32 x 255", [&] { return int64_t{editor->SecondSize()}; }, 8160},
      {"table entry 1", [&] { return int64_t{Implicit::DrawUnscrolledTableEntry(layer, 1)}; }, 0xBEEF},
      {"table entry 3", [&] { return int64_t{Implicit::DrawUnscrolledTableEntry(layer, 3)}; }, 0x8000},
      {"level 0", [&] { return level(0); }, 0},
      {"level 1 is 17", [&] { return level(1); }, 17 * 65537},
      {"level 6", [&] { return level(6); }, 6 * 65537},
      {"level 15 is 31", [&] { return level(15); }, 31 * 65537},
      {"level from the low 4 bits only", [&] { return level(0xFFF4); }, 4 * 65537},
      {"level 0x13 reads 3, is 19", [&] { return level(0x13); }, 19 * 65537},
      {"step of a fresh frame", [&] { return step(fresh); }, 9},
      {"step of a frame called before", [&] { return step(again); }, 7},
      {"step of a frame with an error", [&] { return step(failed); }, 9},
      {"step answers 1", [&] { step(again); return stepAnswer; }, 1},
      {"hook: the first argument", [&] { return int64_t{AppHookPassFirst(-42, 5)}; }, -42},
      {"hook: zero", [&] { return int64_t{AppHookZero(-42, 5)}; }, 0},
      {"hook: the empty text",
       [&] {
         // The hook answers with an address held in an integer. A null one yields -1, so it fails
         // the row instead of passing as an empty text.
         auto* text = reinterpret_cast<const char16_t*>(AppHookEmptyText(-42, 5));
         return text ? int64_t{text[0]} : -1;
       },
       0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
  editor->Close(false);
  // The editor's variable list loaded the home matrices.
  for (CalcValue*& m : core->matrices) {
    if (m) ValueRelease(m);
    // m is a reference, so this clears the core's own slot, which would otherwise still point at
    // the released value.
    m = nullptr;
  }
}

}  // namespace
