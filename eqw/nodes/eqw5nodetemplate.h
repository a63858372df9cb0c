// What the templates with fixed rows share: the text form written and located through one
// description, the serialized form (kind, rows, 0), the strokes they draw as data, and the
// walk of their slots in a fixed order for deletion.
#pragma once

#include <cstdint>

#include "eqw/nodes/eqw5node.h"
#include "eqw/nodes/templatestrokes.h"

class TextFormSink;
struct EqwNodeStream;

class CEqw5NodeTemplate : public CEqw5Node {
 public:
  void AppendText(EqwTextBuffer* out, TextMark* mark) override;
  int LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) override;
  void Serialize(EqwTextBuffer* out) override;
  // Drawn from Strokes once the window's stroke layer exists.
  void PaintDecoration(Cwindow* window, int32_t x, int32_t y, uint32_t colour, uint32_t background,
                       LayoutContext* context) override;

  // The strokes and strings of the node drawn with its top-left corner at (x, y).
  virtual void Strokes(int32_t x, int32_t y, const LayoutContext* context, EqwStrokeList* out) const;

 protected:
  // Adds the given rows (null ones skipped) in order.
  explicit CEqw5NodeTemplate(CEqw5Node* a = nullptr, CEqw5Node* b = nullptr, CEqw5Node* c = nullptr,
                             CEqw5Node* d = nullptr);
  virtual void WriteTextForm(TextFormSink* sink) = 0;

  // Passes a deletion on through the slots in the given order (child indexes); after the last or
  // before the first it goes to the parent with the template.
  int DeleteInSlotOrder(CEqw5Node* from, EqwEditContext* edit, const int32_t* order, int32_t n, bool forward);

  // Moves the caret into child by the given entry, the point made relative to the child.
  using EnterOp = int (CEqw5Node::*)(int32_t, int32_t, EqwCursor*);
  static int EnterChild(CEqw5Node* child, EnterOp enter, int32_t x, int32_t y, EqwCursor* cursor);
  // The parent's leave operation with this node, the point in the parent's coordinates.
  using LeaveOp = int (CEqw5Node::*)(CEqw5Node*, int32_t, int32_t, EqwCursor*);
  int LeaveToParent(LeaveOp leave, int32_t x, int32_t y, EqwCursor* cursor);
  // The child whose vertical span is nearest to y (ties to the earlier) takes the entry.
  int EnterNearestY(EnterOp enter, int32_t x, int32_t y, EqwCursor* cursor);
  // Out of this node up or down: into the nearer of its two neighbours in the row, ties to the
  // next; without neighbours the parent's leave.
  int EnterNearerNeighbour(int32_t x, int32_t y, EqwCursor* cursor, bool down);
};

// A first row over an optional second one (a fraction, a derivative): the entries choose the
// row by y, moving sideways leaves the node, up and down go between the rows.
class CEqw5NodeStacked : public CEqw5NodeTemplate {
 public:
  int EnterFromRight(int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromLeft(int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromAbove(int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromBelow(int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveLeft(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveRight(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveDown(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveUp(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;

 protected:
  using CEqw5NodeTemplate::CEqw5NodeTemplate;
};

// Reads the rows of a template: a count outside minimum..maximum, or a child that is not a row,
// destroys the node and answers null.
CEqw5Node* ReadTemplateRows(CEqw5Node* node, EqwNodeStream* stream, int32_t minimum, int32_t maximum);

// A new row holding one empty text: an empty slot.
CEqw5Node* NewEmptySlot();

// The squared distance from a point to a box: per axis 0 inside the span, else to the nearer
// edge; each square and the sum saturate at EQW_FAR.
int32_t PointBoxDistance(int32_t px, int32_t py, int32_t x, int32_t y, int32_t w, int32_t h);

// Of node's previous and next siblings, the one whose box is nearer to (x, y) in the parent's
// coordinates; ties to the next. Null without siblings.
CEqw5Node* NearerNeighbour(CEqw5Node* node, int32_t x, int32_t y);
