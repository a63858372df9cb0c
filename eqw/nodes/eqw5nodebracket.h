// One bracket of a row: "(", ")", "{" or "}". The row pairs the brackets and gives each pair the
// height of what it encloses.
#pragma once

#include <cstdint>

#include "eqw/nodes/eqw5node.h"

struct EqwNodeStream;

// A leaf that holds no caret passes a vertical entry on to the neighbour on the side of the point
// (the next when x is past half its width), or, without neighbours, to its parent's leave.
int EnterSibling(CEqw5Node* node, int32_t x, int32_t y, EqwCursor* cursor,
                 int (CEqw5Node::*enter)(int32_t, int32_t, EqwCursor*),
                 int (CEqw5Node::*leave)(CEqw5Node*, int32_t, int32_t, EqwCursor*));

enum EqwBracketType : int32_t {
  BRACKET_OPEN_PAREN = 0,
  BRACKET_CLOSE_PAREN = 1,
  BRACKET_OPEN_BRACE = 2,
  BRACKET_CLOSE_BRACE = 3,
};

class CEqw5NodeBracket : public CEqw5Node {
 public:
  explicit CEqw5NodeBracket(int32_t type) : type(type) {}

  int32_t KindCode() const override;
  void AppendText(EqwTextBuffer* out, TextMark* mark) override;
  int LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) override;
  // The kind unit and the bracket character; no children follow.
  void Serialize(EqwTextBuffer* out) override;
  CEqw5Node* CloneShallow() const override;
  // Width 5; the row sets height and baseline.
  void Layout(Cwindow* window, LayoutContext* context) override;
  void PaintDecoration(Cwindow* window, int32_t x, int32_t y, uint32_t colour, uint32_t background,
                       LayoutContext* context) override;
  // A bracket holds no caret: the move enters the sibling on the side of x, else the other one.
  int EnterFromAbove(int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromBelow(int32_t x, int32_t y, EqwCursor* cursor) override;
  // A character other than the four brackets gives no node.
  static CEqw5Node* Read(EqwNodeStream* stream);

  int32_t type;
};

char16_t BracketChar(int32_t type);
// The bracket type of a character, or -1.
int32_t BracketTypeOf(char16_t character);
// The bracket of a node, or null when it is no bracket.
CEqw5NodeBracket* AsBracket(CEqw5Node* node);
bool IsOpeningBracket(const CEqw5NodeBracket* bracket);
// The bracket that closes (or opens) this one among its siblings, brackets of the other family
// skipped; null without one.
CEqw5NodeBracket* MatchingBracket(CEqw5NodeBracket* bracket);
