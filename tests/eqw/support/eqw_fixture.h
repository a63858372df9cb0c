// Shared set-up of the equation-writer tests: a core object for the settings the formulas read, a
// heap that does not fail, every node of a test gone when it ends, and small tree builders.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/calcstate.h"
#include "eqw/formula/eqwcursor.h"
#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5node.h"
#include "platform/mirel/mirel_host.h"

namespace eqwtest {

// Layout reads no window yet; formulas lay out only for a window, so the tests hand them this one.
Cwindow* LayoutWindow();

// A row from a compact spelling: "(", ")", "{", "}" are brackets, "^[...]" a power with that
// exponent row, everything else characters; text nodes (empty ones too) stand between structures.
CEqw5Node* BuildRow(const std::u16string& spelling);
std::u16string TextForm(CEqw5Node* node);
// The n-th text node of the tree in depth-first order.
CEqw5Node* NthText(CEqw5Node* root, int n);

// Layout contexts at a size index, edited and displayed, and a layout of a whole tree.
inline LayoutContext Editing(int32_t size = 3) { return LayoutContext{1, 1, 1, 0, 0, 0, size}; }
inline LayoutContext Display(int32_t size = 3) { return LayoutContext{0, 0, 0, 0, 0, 0, size}; }
void Lay(CEqw5Node* root, LayoutContext context);
EqwCursor CursorAt(CEqw5Node* node, int32_t offset);

// A node's serialized units, and a whole stream read back (the position after it in consumed).
using Units = std::vector<char16_t>;
Units Serialized(CEqw5Node* node);
CEqw5Node* Read(const Units& units, size_t* consumed = nullptr);

// One step of the caret in its text node, from its own x and the middle of its line.
enum Move { LEFT, RIGHT, UP, DOWN };
int Step(EqwCursor* cursor, Move move);

class EqwTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mirel::host::FailHeapAfter(-1);
    core_ = std::make_unique<CalcState>();
    gCalcState = core_.get();
    liveAtStart_ = CEqw5Node::LiveNodeCount();
  }
  void TearDown() override {
    mirel::host::FailHeapAfter(-1);
    EXPECT_EQ(CEqw5Node::LiveNodeCount(), liveAtStart_) << "nodes left behind";
    gCalcState = nullptr;
    core_.reset();
  }
  std::unique_ptr<CalcState> core_;
  int64_t liveAtStart_ = 0;
};

}  // namespace eqwtest
