/*
 * Holds a picture with its substitute text as a childless node, and lays out, paints, copies and
 * stores it. The node owns both and frees them. Serialize and Read must agree unit for unit: size,
 * a unit 10, rows each closed by 10, then the text with its length. Pixels are stored only as
 * theme colour or not, so other colours are lost in a round trip.
 */
#include "eqw/nodes/eqw5nodebitmap.h"

#include "eqw/nodes/eqw5nodebracket.h"
#include "ui/display/desktop.h"
#include "ui/gfx/blits.h"
#include "ui/windows/window.h"

namespace {

// What a stored "@" comes back as, in any theme.
constexpr uint32_t PICTURE_INK_COLOUR_ID = 305;

// A missing picture counts as 0 by 0, which lets layout, copying and storing run without their own
// null tests.
int32_t PictureWidth(const Cbitmap* p) { return p ? p->width : 0; }
int32_t PictureHeight(const Cbitmap* p) { return p ? p->height : 0; }

}  // namespace

CEqw5NodeBitmap::CEqw5NodeBitmap(Cbitmap* picture, const char16_t* chars) : picture(picture) {
  text.InitFromString(chars ? chars : u"");
}

CEqw5NodeBitmap::~CEqw5NodeBitmap() {
  delete picture;
  text.Free();
}

int32_t CEqw5NodeBitmap::KindCode() const { return EQW_KIND_BITMAP; }

void CEqw5NodeBitmap::AppendText(EqwTextBuffer* out, TextMark*) { out->AppendBuffer(text); }

// The text counts in full towards the offset, but the caret can't be placed inside it, hence the
// 0.
int CEqw5NodeBitmap::LocateTextOffset(uint32_t, int32_t* count, EqwCursor*) {
  *count += static_cast<int32_t>(text.length);
  return 0;
}

void CEqw5NodeBitmap::Serialize(EqwTextBuffer* out) {
  int32_t w = PictureWidth(picture), h = PictureHeight(picture);
  out->AppendUnit(static_cast<char16_t>(EQW_KIND_BITMAP));
  out->AppendU32(static_cast<uint32_t>(w));
  out->AppendU32(static_cast<uint32_t>(h));
  out->AppendUnit(10);
  uint16_t theme = GetThemeColor();
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) out->AppendUnit(picture->GetPixel(x, y) == theme ? u'.' : u'@');
    out->AppendUnit(10);
  }
  out->AppendU32(text.length);
  out->AppendBuffer(text);
}

CEqw5Node* CEqw5NodeBitmap::Read(EqwNodeStream* stream) {
  // Two units for each of the two sizes and one for the 10 that follows.
  if (stream->Left() < 5) return nullptr;
  uint32_t w = ReadU32(&stream->position);
  uint32_t h = ReadU32(&stream->position);
  if (*stream->position++ != 10) return nullptr;
  // The rows must all be there before a picture is made for them.
  if (w > uint32_t(EQW_PICTURE_MAX_WIDTH) || h > uint32_t(EQW_PICTURE_MAX_HEIGHT)) return nullptr;
  // Each row takes w + 1 units, and 2 more hold the text length: 8 by 2 needs 20. This one test
  // covers all the unchecked reads down to the length.
  if ((uint64_t(w) + 1) * h + 2 > stream->Left()) return nullptr;
  auto* picture = new Cbitmap(int32_t(w), int32_t(h));
  // An empty picture may have no pixels; for any other size that means the allocation failed.
  if (w * h != 0 && !picture->pixels) {
    delete picture;
    return nullptr;
  }
  // Only the "@" units need drawing after this.
  picture->Clear(GetThemeColor());
  uint16_t ink = DesktopThemeColour(PICTURE_INK_COLOUR_ID);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x)
      if (*stream->position++ == u'@') picture->SetPixel(int32_t(x), int32_t(y), ink);
    if (*stream->position++ != 10) {
      // No node owns the picture yet, so each failing exit has to delete it.
      delete picture;
      return nullptr;
    }
  }
  uint32_t length = ReadU32(&stream->position);
  if (length > stream->Left()) {
    delete picture;
    return nullptr;
  }
  auto* node = new CEqw5NodeBitmap(picture, u"");
  // The constructor has already set up an empty text, which is released before the stored one
  // replaces it.
  node->text.Free();
  node->text.InitFromChars(stream->position, length);
  stream->position += length;
  return node;
}

// The picture has no caret position of its own, so the move goes on to a neighbour.
int CEqw5NodeBitmap::EnterFromAbove(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterSibling(this, px, py, cursor, &CEqw5Node::EnterFromAbove, &CEqw5Node::LeaveDown);
}

int CEqw5NodeBitmap::EnterFromBelow(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterSibling(this, px, py, cursor, &CEqw5Node::EnterFromBelow, &CEqw5Node::LeaveUp);
}

CEqw5Node* CEqw5NodeBitmap::CloneShallow() const {
  int32_t w = PictureWidth(picture), h = PictureHeight(picture);
  auto* copy = new Cbitmap(w, h);
  if (picture && copy->pixels) CopyBitmapRect(copy, 0, 0, w, h, picture, 0, 0);
  auto* node = new CEqw5NodeBitmap(copy, u"");
  node->text.Free();
  node->text.InitCopy(text);
  return node;
}

void CEqw5NodeBitmap::Layout(Cwindow*, LayoutContext*) {
  width = PictureWidth(picture);
  height = PictureHeight(picture);
  // Centres the picture on the line: a height of 9 gives a baseline of 4.
  baseline = height / 2;
}

void CEqw5NodeBitmap::PaintDecoration(Cwindow* window, int32_t px, int32_t py, uint32_t, uint32_t, LayoutContext*) {
  if (window && picture) DrawBitmap(window, px, py, picture, COLOUR_NONE, BLIT_COPY);
}
