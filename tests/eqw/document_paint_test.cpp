// What a note draws: the paint lists of its runs (background, text with its styles and size, the
// offset of each line spacing) and paragraphs (bullets), drawn into a bitmap on the synthetic font
// and compared with one reference hash; the picture goes to build/pictures for a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/persistance.h"
#include "eqw/nodes/eqw5nodedocument.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "tests/eqw/support/document_support.h"
#include "ui/display/desktop.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/bitmap.h"

namespace eqwtest {
namespace {

// The paint lists in the order the painting pass visits the nodes: children first.
void CollectItems(CEqw5Node* n, int32_t px, int32_t py, const LayoutContext* context, EqwPaintList* out) {
  int32_t ax = px + n->x, ay = py + n->y;
  for (CEqw5Node* c = n->firstChild; c; c = c->next) CollectItems(c, ax, ay, context, out);
  if (auto* run = AsRun(n)) run->PaintItems(ax, ay, out);
  if (n->KindCode() == EQW_KIND_PARAGRAPH) static_cast<CEqw5NodeParagraph*>(n)->PaintItems(ax, ay, 0, context, out);
}

std::vector<uint8_t> PixelBytes(Cbitmap* b) {
  std::vector<uint8_t> bytes;
  for (int32_t y = 0; y < b->height; ++y)
    for (int32_t x = 0; x < b->width; ++x) {
      uint16_t p = b->GetPixel(x, y);
      bytes.push_back(uint8_t(p));
      bytes.push_back(uint8_t(p >> 8));
    }
  return bytes;
}

class DocumentPaintTest : public NoteTest {};

TEST_F(DocumentPaintTest, ShortNote) {
  auto f = Note(u"Bold italic under strike back mono\nsmall big\none\ntwo\nthree\ncentred\nright\nsingle\nhalf\nthird",
                300);
  const uint32_t styles[] = {TEXT_BOLD, TEXT_ITALIC, TEXT_UNDERLINE, TEXT_STRIKE, 0, TEXT_MONO};
  for (int i = 0; i < 6; ++i) Run(*f, i)->format.attributes |= styles[i];
  CEqw5NodeFormattedText* back = Run(*f, 4);
  back->format.followBackground = 0;
  back->format.colours = 0x7C00u << 16;
  for (int i : {6, 7}) {
    Run(*f, i)->format.followSize = 0;
    Run(*f, i)->format.attributes |= uint32_t(i == 6 ? 2 : 5) << TEXT_SIZE_SHIFT;
  }
  CEqw5Node::AddChild(BuildRow(u"x+1"), Run(*f, 7)->parent, -1);
  for (int level = 1; level <= 3; ++level)
    static_cast<CEqw5NodeParagraph*>(f->root->ChildAt(1 + level))->format.listLevel = level;
  static_cast<CEqw5NodeParagraph*>(f->root->ChildAt(5))->format.alignment = 1;
  static_cast<CEqw5NodeParagraph*>(f->root->ChildAt(6))->format.alignment = 2;
  for (int spacing = 0; spacing < 3; ++spacing) Run(*f, 13 + spacing)->format.lineSpacing = spacing;
  Relayout(*f);

  EqwPaintList items;
  CollectItems(f->root, 1, 0, &f->context, &items);
  // The background run fills its box first; bullets at 16 pixels a level less 16.
  int fills = 0, bullets = 0;
  for (const EqwPaintItem& i : items) {
    if (i.kind == EqwPaintItem::FILL) {
      ++fills;
      EXPECT_EQ(i.colours, 0x7C00u);
      EXPECT_EQ(i.x, 1 + back->x);
    }
    if (i.kind == EqwPaintItem::TEXT && bullets < 3 && std::u16string(i.text) == LIST_BULLETS[bullets + 1]) {
      EXPECT_EQ(i.x, 1 + 16 * bullets);
      ++bullets;
    }
  }
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(bullets, 3);

  Cbitmap bitmap(320, 240);
  bitmap.Clear(DesktopThemeColour(307));
  DrawPaintItems(&bitmap, items);
  // The filled box shows its colour where no glyph stands: the row under the text.
  int32_t bx = 1 + back->parent->parent->x + back->parent->x + back->x;
  int32_t by = back->parent->parent->y + back->parent->y + back->y;
  EXPECT_EQ(bitmap.GetPixel(bx, by + back->height - 1), 0x7C00);
  EXPECT_NE(bitmap.GetPixel(bx - 2, by + back->height - 1), 0x7C00);

  std::vector<uint8_t> bytes = PixelBytes(&bitmap);
  std::filesystem::path dir = std::filesystem::path(DEVICEFW_BINARY_DIR) / "pictures";
  std::filesystem::create_directories(dir);
  std::ofstream((dir / "eqw_short_note.rgb555").string(), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  EXPECT_EQ(Crc32(bytes.data(), bytes.size()), 2598777435u) << "the picture is build/pictures/eqw_short_note.rgb555";
}

}  // namespace
}  // namespace eqwtest
