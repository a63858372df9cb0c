// Text documents: the document holds paragraphs, a paragraph holds its visual lines, a line holds
// word runs and embedded expression rows. The paragraph re-wraps its children into lines at every
// layout, so the lines are a product of layout, not of editing.
#pragma once

#include <cstdint>

#include "eqw/formula/eqwcursor.h"
#include "eqw/nodes/eqw5node.h"
#include "eqw/nodes/paintitems.h"
#include "eqw/nodes/textformat.h"

class CEqw5NodeFormattedText;

// The bullet of each list level; level 0 has one that is never drawn.
inline constexpr int32_t LIST_LEVEL_COUNT = 4;
extern const char16_t* const LIST_BULLETS[LIST_LEVEL_COUNT];
inline constexpr int32_t LIST_INDENT = 16;

class CEqw5NodeDocument : public CEqw5Node {
 public:
  explicit CEqw5NodeDocument(int32_t wrapWidth);

  int32_t KindCode() const override;
  void AppendText(EqwTextBuffer* out, TextMark* mark) override;
  int LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) override;
  void Serialize(EqwTextBuffer* out) override;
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
  int DeleteBackward(CEqw5Node* from, EqwEditContext* edit) override;
  int DeleteForward(CEqw5Node* from, EqwEditContext* edit) override;
  CEqw5Node* CloneShallow() const override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void PaintDecoration(Cwindow* window, int32_t x, int32_t y, uint32_t colour, uint32_t background,
                       LayoutContext* context) override;
  static CEqw5Node* Read(EqwNodeStream* stream);

  int32_t wrapWidth;  // pixels; 0 leaves every paragraph on one line
};

class CEqw5NodeParagraph : public CEqw5Node {
 public:
  explicit CEqw5NodeParagraph(const ParagraphFormat& format);

  int32_t KindCode() const override;
  void AppendText(EqwTextBuffer* out, TextMark* mark) override;
  int LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) override;
  void Serialize(EqwTextBuffer* out) override;
  int LeaveLeft(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromRight(int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveRight(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromLeft(int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveDown(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromAbove(int32_t x, int32_t y, EqwCursor* cursor) override;
  int LeaveUp(CEqw5Node* from, int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromBelow(int32_t x, int32_t y, EqwCursor* cursor) override;
  CEqw5Node* CloneShallow() const override;
  // Word wrap: see the layout rules in the source.
  void Layout(Cwindow* window, LayoutContext* context) override;
  void PaintDecoration(Cwindow* window, int32_t x, int32_t y, uint32_t colour, uint32_t background,
                       LayoutContext* context) override;
  // The bullet drawn with the paragraph's box at (x, y), if any.
  void PaintItems(int32_t x, int32_t y, uint32_t colour, const LayoutContext* context, EqwPaintList* out) const;
  void ApplyParagraphFormat(const ParagraphFormat& source, uint32_t mask);
  static CEqw5Node* Read(EqwNodeStream* stream);

  ParagraphFormat format;
};

class CEqw5NodeParagraphLine : public CEqw5Node {
 public:
  CEqw5NodeParagraphLine() = default;

  int32_t KindCode() const override;
  void AppendText(EqwTextBuffer* out, TextMark* mark) override;
  int LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) override;
  void Serialize(EqwTextBuffer* out) override;
  CEqw5Node* CloneShallow() const override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void PaintDecoration(Cwindow* window, int32_t x, int32_t y, uint32_t colour, uint32_t background,
                       LayoutContext* context) override;
  static CEqw5Node* Read(EqwNodeStream* stream);
};

// A new document of one paragraph, one line and one empty run, the run answered in *run.
CEqw5NodeDocument* NewDocument(int32_t wrapWidth, const ParagraphFormat& paragraph, const TextFormat& text,
                               CEqw5NodeFormattedText** run);
// The paragraph at or above node, or null.
CEqw5NodeParagraph* ParagraphOf(CEqw5Node* node);

// The range of a selection in a document: both ends on runs, start before end.
class DocumentRange : public EqwRange {
 public:
  DocumentRange(EqwSelection* selection, const EqwCursor& start, const EqwCursor& end);

  EqwRange* Clone(EqwSelection* selection) const override;
  int IsEmpty() const override;
  void Extent(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const override;
  void Delete(EqwEditContext* edit) override;
  CEqw5Node* Copy() const override;
  void GetFormat(FormatState* out) const override;
  void ApplyParagraphFormat(const ParagraphFormat* format, uint32_t mask) override;
  void ApplyTextFormat(const TextFormat* format, uint32_t mask, EqwEditContext* edit) override;
  // The highlight of a formula drawn at (x, y): one inverted rectangle a line.
  void HighlightItems(int32_t x, int32_t y, EqwPaintList* out) const;
  void Paint(Cbitmap* window, int32_t x, int32_t y) const;

  EqwSelection* selection;
  EqwCursor start;
  EqwCursor end;

 private:
  bool Valid() const;
};
