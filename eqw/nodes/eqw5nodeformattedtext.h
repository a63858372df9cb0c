// The word run of a document: a text node with a text format and a flag for the space that
// follows it. Typing a space ends the run and starts the next one, a line break starts a new
// paragraph; runs joined without a space form one word.
#pragma once

#include <cstdint>

#include "eqw/nodes/eqw5nodetext.h"
#include "eqw/nodes/paintitems.h"
#include "eqw/nodes/textformat.h"

class CEqw5NodeFormattedText : public CEqw5NodeText {
 public:
  CEqw5NodeFormattedText(const TextFormat& format, int32_t spaceAfter);
  CEqw5NodeFormattedText(const TextFormat& format, int32_t spaceAfter, const char16_t* text, uint32_t maxCount);
  CEqw5NodeFormattedText(const TextFormat& format, int32_t spaceAfter, const char16_t* text);
  CEqw5NodeFormattedText(const TextFormat& format, int32_t spaceAfter, const EqwTextBuffer& text);

  int32_t KindCode() const override;
  void AppendText(EqwTextBuffer* out, TextMark* mark) override;
  int LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) override;
  void Serialize(EqwTextBuffer* out) override;
  int EnterFromLeft(int32_t x, int32_t y, EqwCursor* cursor) override;
  int InsertText(const char16_t* text, EqwEditContext* edit) override;
  int DeleteBackward(CEqw5Node* from, EqwEditContext* edit) override;
  int DeleteForward(CEqw5Node* from, EqwEditContext* edit) override;
  CEqw5Node* CloneShallow() const override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  void PaintDecoration(Cwindow* window, int32_t x, int32_t y, uint32_t colour, uint32_t background,
                       LayoutContext* context) override;
  void MergeAdjacentText(EqwEditContext* edit) override;

  // What PaintDecoration draws with the run's box at (x, y).
  void PaintItems(int32_t x, int32_t y, EqwPaintList* out) const;
  void ApplyFormat(const TextFormat& source, uint32_t mask);
  bool HasSpaceAfter() const { return spaceAfter > 0; }
  static CEqw5Node* Read(EqwNodeStream* stream);

  TextFormat format;
  // 0 no space follows; positive one does, and after layout it is the space's width.
  int32_t spaceAfter;
};

CEqw5NodeFormattedText* AsRun(CEqw5Node* node);

// The neighbouring runs of one paragraph (a node that is not a run ends the search) and of the
// whole document (nodes that are not runs are passed over).
CEqw5NodeFormattedText* PreviousRunInParagraph(CEqw5Node* node);
CEqw5NodeFormattedText* NextRunInParagraph(CEqw5Node* node);
CEqw5NodeFormattedText* PreviousRunInDocument(CEqw5Node* node);
CEqw5NodeFormattedText* NextRunInDocument(CEqw5Node* node);
// The paragraph line before (after) line in document order, across paragraphs.
CEqw5Node* PreviousLineInDocument(CEqw5Node* line);
CEqw5Node* NextLineInDocument(CEqw5Node* line);
// The child of a paragraph line before (after) node in document order, across lines and paragraphs.
CEqw5Node* PreviousLineChild(CEqw5Node* node);
CEqw5Node* NextLineChild(CEqw5Node* node);

// The word of run: from position 0 of its first run to the end of its last.
void SelectWord(CEqw5NodeFormattedText* run, EqwCursor* start, EqwCursor* end);
