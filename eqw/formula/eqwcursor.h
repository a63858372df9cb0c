// Positions in a formula's tree and the records that keep them valid while nodes edit the tree:
// the caret position, the layout context every node reads, the edit context handed to the nodes,
// the selection and the interface of its range objects.
#pragma once

#include <cstdint>

class CEqw5Node;
class Cwindow;
struct EqwSelection;
struct FormatState;
struct ParagraphFormat;
struct TextFormat;

struct LayoutContext {
  uint8_t caretShown;        // edited: the caret is placed and shown
  uint8_t selectionAllowed;  // a long press and a drag select
  uint8_t editing;           // typing allowed; empty slots show their placeholders
  int32_t documentMode;      // 0 an expression row, else a text document
  int32_t textFormMode;      // 0 two-dimensional, 1 linear, 2 linear with nodes, 3+ the settings
  int32_t alignment;         // bits 0-1 horizontal, 2-3 vertical: 0/1 start, 2 end, 3 centre
  int32_t fontSize;          // size index, -1 the font-size setting
};

// A caret position: a text node and an index in its characters.
struct EqwCursor {
  CEqw5Node* node;
  uint32_t offset;
  int32_t hold;  // while above 0 the position is not normalised

  // -1 is the end of the node; normalises.
  void Set(CEqw5Node* node, int32_t offset);
  // Hold count 0; a negative offset counts from the end as SetOffset does.
  void Init(CEqw5Node* node, int32_t offset);
  // n >= 0 is stored; -1 the end, -2 one before the end, never below 0.
  void SetOffset(int32_t n);
  void Advance(uint32_t n);
  // Stops at 0.
  void Retreat(uint32_t n);
  void Copy(const EqwCursor& other);  // hold count 0
  bool Equals(const EqwCursor& other) const { return node == other.node && offset == other.offset; }
  bool Differs(const EqwCursor& other) const { return !Equals(other); }
  bool IsNull() const { return node == nullptr; }
  // -1, 0, 1 by document order; 0 when one lies inside the other's node; 2 across trees.
  static int Compare(const EqwCursor& a, const EqwCursor& b);
  // Swaps the two when a is after b.
  static void Order(EqwCursor* a, EqwCursor* b);
  bool IsInSubtree(const CEqw5Node* subtree) const;
  // Between a and b (a first).
  bool IsWithin(const EqwCursor& a, const EqwCursor& b, bool strict) const;
  void Release();
  void Normalise();
  // The empty text inside a pair of parentheses just before this position, or null.
  CEqw5Node* EmptyParenthesesText() const;
};

// Where a caret position falls in the linear text form; offset -1 until a text node sets it.
struct TextMark {
  EqwCursor cursor;
  int32_t offset;
};

// The positions and selections an edit keeps valid: the first cursor is the formula's caret.
struct EqwEditContext {
  static constexpr uint32_t MAX_CURSORS = 2;
  static constexpr uint32_t MAX_SELECTIONS = 1;
  uint32_t cursorCount;
  EqwCursor* cursors[MAX_CURSORS];
  uint32_t selectionCount;
  EqwSelection* selections[MAX_SELECTIONS];

  void Init(EqwCursor* cursor, EqwSelection* selection);
  void AddCursor(EqwCursor* cursor);
  void AddSelection(EqwSelection* selection);
  void Hold();
  void Release();
  void RecomputeSelections();
  // Positions in node after (strict) or at position move by delta, and to newNode when given.
  void TextChanged(CEqw5Node* node, uint32_t position, bool strict, int32_t delta, CEqw5Node* newNode);
  // Positions in node's subtree take the replacement.
  void SubtreeRemoved(CEqw5Node* node, const EqwCursor& replacement);
  // Positions within a..b take the replacement.
  void RangeRemoved(const EqwCursor& a, const EqwCursor& b, bool strict, const EqwCursor& replacement);
};

// The range object of a selection, made by the node that holds both ends.
class EqwRange {
 public:
  virtual ~EqwRange() = default;
  virtual EqwRange* Clone(EqwSelection* selection) const = 0;
  virtual int IsEmpty() const = 0;
  // Relative to the root's origin.
  virtual void Extent(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const = 0;
  // The highlight of a formula drawn at (x, y).
  virtual void Paint(Cwindow* window, int32_t x, int32_t y) const = 0;
  virtual void Delete(EqwEditContext* edit) = 0;
  virtual CEqw5Node* Copy() const = 0;
  virtual void GetFormat(FormatState* out) const = 0;
  virtual void ApplyParagraphFormat(const ParagraphFormat* format, uint32_t mask) = 0;
  virtual void ApplyTextFormat(const TextFormat* format, uint32_t mask, EqwEditContext* edit) = 0;
};

struct EqwSelection {
  int32_t lock;
  EqwCursor anchor;
  EqwCursor end;
  EqwRange* range;  // owned; null when the ends are equal or no node made one

  EqwSelection(const EqwCursor& anchor, const EqwCursor& end);
  ~EqwSelection();
  EqwSelection(const EqwSelection&) = delete;
  EqwSelection& operator=(const EqwSelection&) = delete;

  void Recompute();
  // Also holds both ends, so that an edit in progress neither normalises nor recomputes them.
  void Lock();
  void Release();
  void SetEnds(const EqwCursor& anchor, const EqwCursor& end);
  void SetAnchor(const EqwCursor& anchor);
  void SetEnd(const EqwCursor& end);
  bool IsEmpty() const;
  void Extent(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const;
  // Nothing when empty.
  void Paint(Cwindow* window, int32_t x, int32_t y) const;
  void DeleteContent(EqwEditContext* edit);
  CEqw5Node* CopyTree() const;
  EqwSelection* Clone() const;
  void TextChanged(CEqw5Node* node, uint32_t position, bool strict, int32_t delta, CEqw5Node* newNode);
  void SubtreeRemoved(CEqw5Node* node, const EqwCursor& replacement);
  void RangeRemoved(const EqwCursor& a, const EqwCursor& b, bool strict, const EqwCursor& replacement);
};

// The notifications applied to one position.
void CursorTextChanged(EqwCursor* cursor, CEqw5Node* node, uint32_t position, bool strict, int32_t delta,
                       CEqw5Node* newNode);
void CursorSubtreeRemoved(EqwCursor* cursor, CEqw5Node* node, const EqwCursor& replacement);
void CursorRangeRemoved(EqwCursor* cursor, const EqwCursor& a, const EqwCursor& b, bool strict,
                        const EqwCursor& replacement);
