// A function defined by cases: rows in pairs, a value then its condition, after a left brace.
#pragma once

#include <cstdint>

#include "eqw/nodes/eqw5nodetemplate.h"

struct EqwNodeStream;

class CEqw5NodePiecewise : public CEqw5NodeTemplate {
 public:
  CEqw5NodePiecewise() = default;
  // Rows in order: value, condition, value, condition.
  CEqw5NodePiecewise(CEqw5Node* v1, CEqw5Node* k1, CEqw5Node* v2 = nullptr, CEqw5Node* k2 = nullptr)
      : CEqw5NodeTemplate(v1, k1, v2, k2) {}
  int32_t KindCode() const override;
  CEqw5Node* CloneShallow() const override;
  // The final condition is optional.
  int32_t PlaceholderKind(CEqw5Node* child) override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void Strokes(int32_t x, int32_t y, const LayoutContext* context, EqwStrokeList* out) const override;
  int EnterFromRight(int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromLeft(int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromAbove(int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromBelow(int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveLeft(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveRight(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveDown(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveUp(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  // Backspace at the start of a value after the first removes its pair; at the first value the
  // caret goes to the end of the text before the template and nothing is removed.
  int DeleteBackward(CEqw5Node* from, EqwEditContext* edit) override;
  // Delete at the end of a condition followed by another pair removes the condition's pair.
  int DeleteForward(CEqw5Node* from, EqwEditContext* edit) override;
  static CEqw5Node* Read(EqwNodeStream* stream);

 protected:
  void WriteTextForm(TextFormSink* sink) override;

 private:
  // Removes value and its condition (adjacent rows), every position in them going to text's end.
  static int RemovePair(CEqw5Node* first, CEqw5Node* text, EqwEditContext* edit);
};
