// The holder of rows while the text parser reads a matrix literal: a node that takes part in
// nothing, so that rows parked in it are never written, laid out, painted or entered.
#pragma once

#include <cstdint>

#include "eqw/nodes/eqw5node.h"

namespace CEqw5Parser {

class CEqw5NodeParser : public CEqw5Node {
 public:
  int32_t KindCode() const override;
  void AppendText(EqwTextBuffer* out, TextMark* mark) override;
  int LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) override;
  void Serialize(EqwTextBuffer* out) override;
  int32_t PlaceholderKind(CEqw5Node* child) override;
  void FindNearestPosition(int32_t x, int32_t y, EqwCursor* cursor, int32_t* best) override;
  int LeaveLeft(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromRight(int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveRight(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromLeft(int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveDown(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromAbove(int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveUp(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromBelow(int32_t x, int32_t y, EqwCursor* cursor) override;
  EqwRange* CreateRange(EqwSelection* selection) override;
  int InsertText(const char16_t* text, EqwEditContext* edit) override;
  int DeleteBackward(CEqw5Node* from, EqwEditContext* edit) override;
  int DeleteForward(CEqw5Node* from, EqwEditContext* edit) override;
  CEqw5Node* CloneShallow() const override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void PaintDecoration(Cwindow* window, int32_t x, int32_t y, uint32_t colour, uint32_t background,
                       LayoutContext* context) override;
  void MergeAdjacentText(EqwEditContext* edit) override;
};

}  // namespace CEqw5Parser
