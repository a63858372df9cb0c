// The text node: an editable run of characters, the only place the caret can stand. An empty text
// shows a placeholder box while its formula is edited.
#pragma once

#include <cstdint>

#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/eqw5node.h"

struct EqwNodeStream;

// Shown instead of the characters, by placeholder kind; 5-7 stand for a limit's direction.
inline constexpr int32_t PLACEHOLDER_KIND_COUNT = 8;
extern const char16_t* const PLACEHOLDER_TEXTS[PLACEHOLDER_KIND_COUNT];

class CEqw5NodeText : public CEqw5Node {
 public:
  CEqw5NodeText();
  CEqw5NodeText(const char16_t* text, uint32_t maxCount);
  explicit CEqw5NodeText(const char16_t* text);
  explicit CEqw5NodeText(const EqwTextBuffer& text);
  ~CEqw5NodeText() override;

  int32_t KindCode() const override;
  void AppendText(EqwTextBuffer* out, TextMark* mark) override;
  int LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) override;
  void Serialize(EqwTextBuffer* out) override;
  void FindNearestPosition(int32_t x, int32_t y, EqwCursor* cursor, int32_t* best) override;
  int LeaveLeft(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromRight(int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveRight(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromLeft(int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromAbove(int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromBelow(int32_t x, int32_t y, EqwCursor* cursor) override;
  // A plain text does not take typed strings itself: the typing path inserts them.
  int InsertText(const char16_t* text, EqwEditContext* edit) override;
  int DeleteBackward(CEqw5Node* from, EqwEditContext* edit) override;
  int DeleteForward(CEqw5Node* from, EqwEditContext* edit) override;
  CEqw5Node* CloneShallow() const override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void PaintDecoration(Cwindow* window, int32_t x, int32_t y, uint32_t colour, uint32_t background,
                       LayoutContext* context) override;
  // Joins the plain text siblings on both sides into this node.
  void MergeAdjacentText(EqwEditContext* edit) override;

  uint32_t Count() const { return text.length; }
  // The first position whose character's middle (rounded up) is at or past x; the count if none.
  uint32_t CharIndexAtX(int32_t x) const;
  // Left edge of position i; half the width in a shown placeholder.
  int32_t CharX(uint32_t i) const;
  // Stores each character's advance (8 bits) into widths and answers the sum.
  static int32_t MeasureCharWidths(const char16_t* text, uint8_t* widths, int32_t size);
  // Room for one width a character (none for an empty text, or when the heap has none).
  void ResizeWidths();
  // Reads the count and the characters after the kind unit.
  static CEqw5Node* Read(EqwNodeStream* stream);

  EqwTextBuffer text;
  uint8_t* widths = nullptr;     // one advance per character, from the last layout
  int32_t placeholderKind = 0;   // 0 the characters are shown, else a PLACEHOLDER_TEXTS entry
  uint32_t widthCount = 0;       // entries measured by the last layout: reads never go past them

 private:
  // A limit-direction substitute stands for the whole text: one position at either end.
  bool ShowsSubstitute() const { return placeholderKind >= 5 && text.length > 0; }
  // Positions that no character width backs.
  uint32_t WidthAt(uint32_t i) const { return widths && i < widthCount ? widths[i] : 0; }
};

// The text node of a position, or null when the node is not of the text family.
CEqw5NodeText* AsText(CEqw5Node* node);
const CEqw5NodeText* AsText(const CEqw5Node* node);
// Character count of a text-family node (0 for any other node or null).
uint32_t TextCount(const CEqw5Node* node);
