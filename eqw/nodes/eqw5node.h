// The abstract node of the equation writer's two-dimensional tree: geometry, the child list and
// its parent links, the virtual operations every node class takes part in, and the tree
// operations shared by all classes. A parent owns its children.
#pragma once

#include <cstdint>

class Cwindow;
struct EqwTextBuffer;
struct TextMark;
struct EqwCursor;
struct EqwSelection;
struct EqwRange;
struct EqwEditContext;
struct LayoutContext;

// Kind codes of the node classes.
enum EqwNodeKind : int32_t {
  EQW_KIND_PARSER = 0,
  EQW_KIND_LINE = 1,
  EQW_KIND_TEXT = 2,
  EQW_KIND_STRING = 3,
  EQW_KIND_QUOTE = 4,
  EQW_KIND_BACK_QUOTE = 5,
  EQW_KIND_BRACKET = 6,
  EQW_KIND_POWER = 7,
  EQW_KIND_WHERE = 8,
  EQW_KIND_FRACTION = 9,
  EQW_KIND_ROOT = 10,
  EQW_KIND_INTEGRAL = 11,
  EQW_KIND_SIGMA = 12,
  EQW_KIND_DERIVATIVE = 13,
  EQW_KIND_ABS = 14,
  EQW_KIND_PIECEWISE = 15,
  EQW_KIND_MATRIX = 16,
  EQW_KIND_MATRIX_EDITING = 17,
  EQW_KIND_LOGB = 18,
  EQW_KIND_LIMIT = 19,
  EQW_KIND_BITMAP = 20,
  EQW_KIND_DOCUMENT = 21,
  EQW_KIND_PARAGRAPH = 22,
  EQW_KIND_PARAGRAPH_LINE = 23,
  EQW_KIND_FORMATTED_TEXT = 24,
  EQW_KIND_POWER_TEXT = 25,
  EQW_KIND_CONTAINER = 26,
  EQW_KIND_UNIT = 27,
};
inline constexpr int32_t EQW_KIND_COUNT = 28;

// The farthest distance: what a search starts from, and what an overflowing distance becomes.
inline constexpr int32_t EQW_FAR = 2147483647;

class CEqw5Node {
 public:
  CEqw5Node();
  CEqw5Node(const CEqw5Node&) = delete;
  CEqw5Node& operator=(const CEqw5Node&) = delete;
  // Unlinks the node from its parent, then destroys its children.
  virtual ~CEqw5Node();

  virtual int32_t KindCode() const = 0;
  // Appends the node's linear text form; a text node under the mark's cursor sets its offset.
  virtual void AppendText(EqwTextBuffer* out, TextMark* mark) = 0;
  // The inverse of the text form: 1 when the cursor was placed at target.
  virtual int LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) = 0;
  virtual void Serialize(EqwTextBuffer* out) = 0;
  // Which placeholder an empty text node shows as the first item of child (1 must be filled).
  virtual int32_t PlaceholderKind(CEqw5Node* child);
  // Hit test: the children are asked only when this box is strictly nearer than *best.
  virtual void FindNearestPosition(int32_t x, int32_t y, EqwCursor* cursor, int32_t* best);
  // The navigation protocol: each answers 1 when the caret was placed.
  virtual int LeaveLeft(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor);
  virtual int EnterFromRight(int32_t x, int32_t y, EqwCursor* cursor);
  virtual int LeaveRight(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor);
  virtual int EnterFromLeft(int32_t x, int32_t y, EqwCursor* cursor);
  virtual int LeaveDown(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor);
  virtual int EnterFromAbove(int32_t x, int32_t y, EqwCursor* cursor);
  virtual int LeaveUp(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor);
  virtual int EnterFromBelow(int32_t x, int32_t y, EqwCursor* cursor);
  virtual EqwRange* CreateRange(EqwSelection* selection);
  // Typed text is taken by the text family only; other nodes answer 0.
  virtual int InsertText(const char16_t* text, EqwEditContext* edit);
  // Deletion passes to the nearest text node before (or after) the starting point.
  virtual int DeleteBackward(CEqw5Node* from, EqwEditContext* edit);
  virtual int DeleteForward(CEqw5Node* from, EqwEditContext* edit);
  virtual CEqw5Node* CloneShallow() const = 0;
  virtual void Layout(Cwindow* window, LayoutContext* context) = 0;
  virtual void PaintDecoration(Cwindow* window, int32_t x, int32_t y, uint32_t colour, uint32_t background,
                               LayoutContext* context) = 0;
  virtual void MergeAdjacentText(EqwEditContext* edit);

  // ---- Tree links (none of these lays out) ----
  // 0 prepends, -1 appends; a position beyond the list appends (>= 0) or prepends (< 0).
  static void AddChild(CEqw5Node* child, CEqw5Node* parent, int32_t position);
  static void InsertAfter(CEqw5Node* node, CEqw5Node* after);
  static void InsertBefore(CEqw5Node* node, CEqw5Node* before);
  // The run of siblings first .. end (end excluded, null = to the last child).
  static void MoveRunBefore(CEqw5Node* first, CEqw5Node* end, CEqw5Node* before);
  static void MoveRunAfter(CEqw5Node* first, CEqw5Node* end, CEqw5Node* after);
  static void MoveRunInto(CEqw5Node* first, CEqw5Node* end, CEqw5Node* parent, int32_t position);
  static void Unlink(CEqw5Node* node);
  // Answers the last detached node; the run stays linked as a chain of its own.
  static CEqw5Node* DetachRange(CEqw5Node* first, CEqw5Node* end);

  // Index >= 0 counts from the first child, < 0 from the last (-1 = last).
  CEqw5Node* ChildAt(int32_t index) const;
  int32_t ChildCount() const;
  int32_t IndexInParent() const;
  CEqw5Node* LastChild() const;
  CEqw5Node* FindAncestorOfKind(int32_t kind) const;
  static CEqw5Node* AncestorBelow(CEqw5Node* node, const CEqw5Node* ancestor);
  static CEqw5Node* RootOf(CEqw5Node* node);
  // Text nodes: the text class and the classes derived from it.
  bool IsTextNode() const;
  static CEqw5Node* FindFirstText(CEqw5Node* node);
  static CEqw5Node* FindLastText(CEqw5Node* node);

  // ---- Geometry ----
  // Sums over the node and its ancestors, the root excluded (InRoot) or included (InFormula).
  static void PositionInRoot(const CEqw5Node* node, int32_t* x, int32_t* y);
  static int32_t XInRoot(const CEqw5Node* node);
  static int32_t YInRoot(const CEqw5Node* node);
  static int32_t XInFormula(const CEqw5Node* node);
  static int32_t YInFormula(const CEqw5Node* node);
  static int MoveCursorDown(CEqw5Node* node, int32_t x, int32_t y, EqwCursor* cursor);
  static int MoveCursorUp(CEqw5Node* node, int32_t x, int32_t y, EqwCursor* cursor);
  // The child nearest to column x; bit i of skipMask skips child i (first 32 children only).
  CEqw5Node* ChildNearestX(int32_t x, bool preferLast, uint32_t skipMask) const;
  // The child whose box (or vertical span) is nearest to the point; ties to the earlier child.
  CEqw5Node* ChildNearestBox(int32_t x, int32_t y, uint32_t skipMask) const;
  CEqw5Node* ChildNearestY(int32_t y, uint32_t skipMask) const;
  // Squared distance from (x, y) to this box, right and bottom edges included; saturates.
  int32_t BoxDistance(int32_t x, int32_t y) const;
  static int32_t IntervalGap(int32_t v, int32_t start, int32_t length);
  static int32_t SaturatedSquare(int32_t a);

  // Nodes alive now, of every class: what a leak check compares.
  static int64_t LiveNodeCount();

  // The two passes: children first, then the node's own Layout or PaintDecoration.
  static void LayoutTree(CEqw5Node* node, Cwindow* window, LayoutContext* context);
  static void PaintTree(CEqw5Node* node, Cwindow* window, int32_t x, int32_t y, uint32_t colour,
                        uint32_t background, LayoutContext* context);

  // Each child's serialized form in order, then the unit 0.
  static void SerializeChildren(CEqw5Node* node, EqwTextBuffer* out);

  CEqw5Node* parent = nullptr;
  CEqw5Node* firstChild = nullptr;
  CEqw5Node* previous = nullptr;
  CEqw5Node* next = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t baseline = 0;
};

// A serialized tree being read. The streams come from stored notes, the saved entry line, the
// clipboard and the links, so every reader stays before end, and a failed read leaves nothing.
struct EqwNodeStream {
  const char16_t* position;
  const char16_t* end;
  int32_t depth;  // nodes open above the one being read

  // Units left before end.
  uint64_t Left() const { return position < end ? static_cast<uint64_t>(end - position) : 0; }
};

// Deeper trees are refused rather than read with unbounded recursion.
inline constexpr int32_t EQW_READ_DEPTH_LIMIT = 64;

// Reads the units of one node's class after its kind unit; null when they are invalid.
using EqwNodeReader = CEqw5Node* (*)(EqwNodeStream* stream);
extern const EqwNodeReader NODE_READERS[EQW_KIND_COUNT];

// One node with its subtree. At the end of the stream or at a unit 0 nothing is consumed; a kind
// without a reader consumes its unit. Null when anything below fails; what was built is destroyed.
CEqw5Node* ReadNode(EqwNodeStream* stream);
CEqw5Node* ReadNode(const char16_t** position, const char16_t* end);
// Appends nodes to node up to and over the closing unit 0: 1 when read whole, 0 when a child failed
// or the stream ended first (the children read so far stay with node for its owner to destroy).
int ReadChildren(CEqw5Node* node, EqwNodeStream* stream);
