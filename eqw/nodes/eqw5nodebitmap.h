// A small picture inside a formula or a text: a leaf that moves with the text around it and writes
// its alternative text in the linear form. Stored as a two-colour pixel map.
#pragma once

#include <cstdint>

#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/eqw5node.h"

class Cbitmap;
struct EqwNodeStream;

// The largest picture a stream may hold: the screen.
inline constexpr int32_t EQW_PICTURE_MAX_WIDTH = 320;
inline constexpr int32_t EQW_PICTURE_MAX_HEIGHT = 240;

class CEqw5NodeBitmap : public CEqw5Node {
 public:
  // Takes the picture; copies the text.
  CEqw5NodeBitmap(Cbitmap* picture, const char16_t* text);
  ~CEqw5NodeBitmap() override;

  int32_t KindCode() const override;
  void AppendText(EqwTextBuffer* out, TextMark* mark) override;
  int LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) override;
  void Serialize(EqwTextBuffer* out) override;
  int EnterFromAbove(int32_t x, int32_t y, EqwCursor* cursor) override;
  int EnterFromBelow(int32_t x, int32_t y, EqwCursor* cursor) override;
  // A picture of its own with the same pixels.
  CEqw5Node* CloneShallow() const override;
  void Layout(Cwindow* window, LayoutContext* context) override;
  // The pixels as they are, whatever the paint colour.
  void PaintDecoration(Cwindow* window, int32_t x, int32_t y, uint32_t colour, uint32_t background,
                       LayoutContext* context) override;
  static CEqw5Node* Read(EqwNodeStream* stream);

  Cbitmap* picture;
  EqwTextBuffer text;
};
