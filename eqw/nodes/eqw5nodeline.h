// The row: children side by side on a common baseline. It sizes the brackets, powers and "where"
// nodes among its children, writes their text with the brackets balanced, removes a structure
// when a deletion runs out of it, and makes the range of a selection inside it.
#pragma once

#include <cstdint>

#include "eqw/formula/eqwcursor.h"
#include "eqw/nodes/eqw5node.h"

class CEqw5NodeLine : public CEqw5Node {
 public:
  // The given children (null ones skipped) in order.
  explicit CEqw5NodeLine(CEqw5Node* a = nullptr, CEqw5Node* b = nullptr, CEqw5Node* c = nullptr,
                         CEqw5Node* d = nullptr);

  int32_t KindCode() const override;
  void AppendText(EqwTextBuffer* out, TextMark* mark) override;
  int LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) override;
  void Serialize(EqwTextBuffer* out) override;
  int LeaveDown(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveUp(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  EqwRange* CreateRange(EqwSelection* selection) override;
  int DeleteBackward(CEqw5Node* from, EqwEditContext* edit) override;
  int DeleteForward(CEqw5Node* from, EqwEditContext* edit) override;
  CEqw5Node* CloneShallow() const override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void PaintDecoration(Cwindow* window, int32_t x, int32_t y, uint32_t colour, uint32_t background,
                       LayoutContext* context) override;
  static CEqw5Node* Read(EqwNodeStream* stream);
};

// The range of a selection whose ends lie in one row, both ends on children of the row.
class LineRange : public EqwRange {
 public:
  LineRange(EqwSelection* selection, const EqwCursor& start, const EqwCursor& end, CEqw5Node* row);

  EqwRange* Clone(EqwSelection* selection) const override;
  int IsEmpty() const override;
  void Extent(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const override;
  void Paint(Cwindow* window, int32_t x, int32_t y) const override;
  // Collapses the selection to the start and joins what is left on both sides.
  void Delete(EqwEditContext* edit) override;
  CEqw5Node* Copy() const override;
  void GetFormat(FormatState* out) const override;
  void ApplyParagraphFormat(const ParagraphFormat* format, uint32_t mask) override;
  void ApplyTextFormat(const TextFormat* format, uint32_t mask, EqwEditContext* edit) override;

  EqwSelection* selection;
  EqwCursor start;
  EqwCursor end;
  CEqw5Node* row;
};

// Non-empty, text first and last, a text on each side of every other child.
bool RowIsWellFormed(const CEqw5Node* row);

// The node's clone with every child deep-copied in order.
CEqw5Node* DeepCopy(const CEqw5Node* node);
