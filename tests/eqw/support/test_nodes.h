// A power node of the tests' own (kind 7, one exponent row) until the math node classes exist: the
// row places it against its base; it lays its exponent at its own origin.
#pragma once

#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/eqw5node.h"

namespace eqwtest {

class TestPower : public CEqw5Node {
 public:
  explicit TestPower(CEqw5Node* exponent) { AddChild(exponent, this, -1); }
  int32_t KindCode() const override { return EQW_KIND_POWER; }
  void AppendText(EqwTextBuffer* out, TextMark* mark) override {
    out->AppendString(u"^(");
    if (firstChild) firstChild->AppendText(out, mark);
    out->AppendUnit(u')');
  }
  int LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) override {
    *count += 2;
    if (firstChild && firstChild->LocateTextOffset(target, count, cursor)) return 1;
    *count += 1;
    return 0;
  }
  void Serialize(EqwTextBuffer* out) override {
    out->AppendUnit(EQW_KIND_POWER);
    SerializeChildren(this, out);
  }
  CEqw5Node* CloneShallow() const override { return new TestPower(); }
  void Layout(Cwindow*, LayoutContext*) override {
    width = firstChild ? firstChild->width : 0;
    if (firstChild) firstChild->x = firstChild->y = 0;
  }
  void PaintDecoration(Cwindow*, int32_t, int32_t, uint32_t, uint32_t, LayoutContext*) override {}

 private:
  TestPower() = default;
};

}  // namespace eqwtest
