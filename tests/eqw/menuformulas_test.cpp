// Unit cells and menu rows drawn as formulas of the shared cache: the measure and draw the menus
// borrow, and a picture of a units grid in a desktop.
#include <filesystem>
#include <string>
#include <vector>

#include "core/eventloop/messagequeue.h"
#include "core/persistance.h"
#include "eqw/formula/formulacache.h"
#include "eqw/views/menuformulas.h"
#include "host/frame.h"
#include "tests/eqw/support/eqw_fixture.h"
#include "tests/eqw/support/golden_image.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/gfx/bitmap.h"
#include "ui/menus/commandmenu.h"
#include "ui/menus/unitsmenu.h"

namespace eqwtest {
namespace {

class MenuFormulas : public EqwTest {
 protected:
  void SetUp() override {
    EqwTest::SetUp();
    MessageQueue::Init(&queue_);
    gMessageQueue = &queue_;
    desktop_ = std::make_unique<CDesktop>(320, 240);
    gDesktop = desktop_.get();
    InstallMenuFormulas();
  }
  void TearDown() override {
    CloseFocusedChoosers();
    gDesktop = nullptr;
    desktop_.reset();
    gMessageQueue = nullptr;
    MessageQueue::Destroy(&queue_);
    InstallMenuFormulaLinks({});
    TheFormulaCache().Reset();
    EqwTest::TearDown();
  }
  MessageQueue queue_;
  std::unique_ptr<CDesktop> desktop_;
};

TEST_F(MenuFormulas, TheCacheGivesOneFormulaPerTextAtTheAskedSize) {
  int32_t w2 = 0, h2 = 0, w4 = 0, h4 = 0;
  ASSERT_EQ(MeasureMenuFormula(u"kg/(m*s\u00B2)", 2, &w2, &h2), 1);
  const FormulaCacheSlot* slot = TheFormulaCache().FindOrAddText(u"kg/(m*s\u00B2)");
  ASSERT_NE(slot, nullptr);
  const CFormula* first = slot->formula;
  EXPECT_EQ(first->context.fontSize, 2);
  ASSERT_EQ(MeasureMenuFormula(u"kg/(m*s\u00B2)", 4, &w4, &h4), 1);
  EXPECT_EQ(TheFormulaCache().FindOrAddText(u"kg/(m*s\u00B2)")->formula, first) << "no second formula";
  EXPECT_EQ(first->context.fontSize, 4);
  EXPECT_GE(w4, w2);
  // A fraction stands taller than the one-line m².
  int32_t w = 0, h = 0;
  ASSERT_EQ(MeasureMenuFormula(u"m\u00B2", 2, &w, &h), 1);
  EXPECT_GT(h2, h);
  EXPECT_EQ(MeasureMenuFormula(u"", 2, &w, &h), 0);
}

TEST_F(MenuFormulas, FormulaRowsMeasureWithTheirMargins) {
  int32_t fw = 0, fh = 0;
  ASSERT_EQ(MeasureMenuFormula(u"x/2", 3, &fw, &fh), 1);
  TChooseItem row;
  row.item = ITEM_TEXT;
  row.entryText = [](CChoose2*, int32_t, int32_t) -> const char16_t* { return u"x/2"; };
  int32_t w = 0, h = 0;
  ASSERT_EQ(FORMULA_ROW_OPS.measure(nullptr, &row, &w, &h, 0, 0), 1);
  EXPECT_EQ(w, fw + 4 + 7);
  EXPECT_EQ(h, fh + 8);
  // A chooser without shortcut labels (CH_MANY) leaves their column out.
  CChoose2* many = OpenUnitsMenu(1, [](CalcState*, const char16_t*) { return int32_t(1); });
  ASSERT_NE(many, nullptr);
  many->flags |= CH_MANY;
  ASSERT_EQ(FORMULA_ROW_OPS.measure(many, &row, &w, &h, 0, 0), 1);
  EXPECT_EQ(w, fw + 4);
  EXPECT_EQ(h, fh + 8);
  many->flags &= ~CH_MANY;
}

// prefix and two more units whose checksum (the units' bytes) is target: the checksum is affine in
// the appended 32 bits, so they are solved over GF(2). False when no pair of plain units does it.
bool ForceChecksum(const std::u16string& prefix, uint32_t target, std::u16string* out) {
  auto crcWith = [&](uint32_t x) {
    std::u16string t = prefix + char16_t(x & 0xFFFF) + char16_t(x >> 16);
    return Crc32(t.data(), t.size() * 2);
  };
  const uint32_t base = crcWith(0);
  // Row j: which appended bits flip checksum bit j (low 32 bits), and the bit wanted (bit 32).
  uint64_t rows[32];
  for (int j = 0; j < 32; ++j) {
    rows[j] = uint64_t(((target ^ base) >> j) & 1) << 32;
    for (int i = 0; i < 32; ++i)
      if (((crcWith(1u << i) ^ base) >> j) & 1) rows[j] |= uint64_t(1) << i;
  }
  for (int col = 0, r = 0; col < 32; ++col, ++r) {
    int pivot = r;
    while (pivot < 32 && !((rows[pivot] >> col) & 1)) ++pivot;
    if (pivot == 32) return false;
    std::swap(rows[r], rows[pivot]);
    for (int k = 0; k < 32; ++k)
      if (k != r && ((rows[k] >> col) & 1)) rows[k] ^= rows[r];
  }
  uint32_t x = 0;
  for (int i = 0; i < 32; ++i) x |= uint32_t((rows[i] >> 32) & 1) << i;
  const char16_t a = char16_t(x & 0xFFFF), b = char16_t(x >> 16);
  auto plain = [](char16_t u) { return u >= 0x100 && (u < 0xD800 || u > 0xDFFF) && u < 0xFFF0; };
  if (!plain(a) || !plain(b)) return false;
  *out = prefix + a + b;
  return true;
}

TEST_F(MenuFormulas, TextCacheLookupKeepsOneFormulaPerTextAndCollidingTextsApart) {
  FormulaCache& cache = TheFormulaCache();
  cache.Reset();
  const std::u16string first = u"x+1";
  const uint32_t crc = Crc32(first.data(), first.size() * 2);
  std::u16string second;
  for (char16_t c = u'a'; c <= u'z' && second.empty(); ++c) ForceChecksum(std::u16string(1, c), crc, &second);
  ASSERT_FALSE(second.empty());
  ASSERT_EQ(Crc32(second.data(), second.size() * 2), crc);

  FormulaCacheSlot* a = TextCacheLookup(cache, first.c_str());
  ASSERT_TRUE(a && a->formula);
  CFormula* formula = a->formula;
  EXPECT_GT(formula->RootWidth(), 0) << "laid out for the desktop";
  FormulaCacheSlot* b = TextCacheLookup(cache, second.c_str());
  ASSERT_TRUE(b && b->formula);
  EXPECT_EQ(b->textCrc, crc);
  EXPECT_NE(b->formula, formula) << "a colliding text gets its own formula";
  // A hit answers the same formula and makes none.
  const uint32_t next = cache.NextSerial();
  EXPECT_EQ(TextCacheLookup(cache, first.c_str())->formula, formula);
  EXPECT_EQ(cache.NextSerial(), next);
  // 64 slots, the oldest pushed out first: with 62 more texts the first is still there; one more
  // pushes it out, and asking for it makes it again.
  for (int i = 0; i < 62; ++i) {
    std::u16string t = u"y+";
    for (char c : std::to_string(i)) t += char16_t(c);
    ASSERT_NE(TextCacheLookup(cache, t.c_str()), nullptr) << i;
  }
  EXPECT_EQ(TextCacheLookup(cache, first.c_str())->formula, formula);
  EXPECT_EQ(cache.NextSerial(), next + 62);
  ASSERT_NE(TextCacheLookup(cache, u"z+9"), nullptr);
  ASSERT_NE(TextCacheLookup(cache, first.c_str()), nullptr);
  EXPECT_EQ(cache.NextSerial(), next + 64);
  EXPECT_EQ(TextCacheLookup(cache, nullptr), nullptr);
}

int32_t IgnoreUnit(CalcState*, const char16_t*) { return 1; }

TEST_F(MenuFormulas, AUnitsGridShowsItsUnitsAsFormulas) {
  CChoose2* list = OpenUnitsMenu(1, IgnoreUnit);
  ASSERT_NE(list, nullptr);
  list->SetSelection(11);  // Pressure
  list->Notify(CHOOSE_PICK, 11);
  CChoose2* grid = GetFocusedChooser();
  ASSERT_NE(grid, list);
  ASSERT_TRUE(grid->IsGrid());
  grid->SetSelection(4);
  desktop_->PaintTree();
  // The first cell holds kg/(m*s²) without its outer brackets: ink of colour 305 in two rows
  // (numerator and denominator) around the fraction bar.
  const uint16_t ink = DesktopThemeColour(305);
  int32_t inkRows = 0;
  for (int32_t y = 0; y < grid->cellHeight; ++y) {
    bool any = false;
    for (int32_t x = 0; x < grid->cellWidth; ++x)
      if (grid->GetPixel(x + grid->leftInset, y + grid->ContentTop()) == ink) any = true;
    inkRows += any ? 1 : 0;
  }
  EXPECT_GT(inkRows, 12) << "a two-storey formula, not one line of text";
  const std::filesystem::path dir = std::filesystem::path(DEVICEFW_BINARY_DIR) / "pictures";
  std::filesystem::create_directories(dir);
  EXPECT_EQ(devicefw_host::WritePng((dir / "u8-units.png").string(), RootPixels(desktop_.get())), "");
}

}  // namespace
}  // namespace eqwtest
