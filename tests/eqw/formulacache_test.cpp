// The formula cache: the oldest formula goes when a 65th comes, serials never 0 and never found
// once their formula went, a reset empties it, texts are found by their CRC and their whole text.
#include <gtest/gtest.h>

#include <string>

#include "core/persistance.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/formulacache.h"
#include "eqw/nodes/eqw5node.h"
#include "tests/eqw/support/eqw_fixture.h"

namespace eqwtest {
namespace {

class FormulaCacheTest : public EqwTest {
 protected:
  void TearDown() override {
    cache_.Reset();
    EqwTest::TearDown();
  }
  static CFormula* Made(const char16_t* text) { return CFormula::NewDisplayFormula(text, nullptr); }
  FormulaCache cache_;
};

TEST_F(FormulaCacheTest, InsertShiftsTheOldestOutAndFindsOnlyLiveSerials) {
  CFormula* first = Made(u"1");
  FormulaCacheSlot* slot = cache_.Insert(first);
  ASSERT_EQ(slot, &cache_.Slot(FORMULA_CACHE_SLOTS - 1));
  EXPECT_EQ(slot->formula, first);
  EXPECT_EQ(slot->serial, 1u);  // the first formula is found: serial 0 is "none"
  EXPECT_EQ(slot->textCrc, FORMULA_CACHE_HISTORY_CRC);
  EXPECT_EQ(cache_.Find(1), slot);
  EXPECT_EQ(cache_.Find(0), nullptr);  // the empty slots carry serial 0
  for (int n = 2; n <= 65; ++n) {
    std::u16string text = std::u16string(u"x+") + char16_t(u'0' + n % 10);
    cache_.Insert(Made(text.c_str()));
  }
  EXPECT_EQ(cache_.Find(1), nullptr);  // its formula was destroyed by the 65th
  ASSERT_NE(cache_.Find(2), nullptr);
  EXPECT_EQ(cache_.Find(2), &cache_.Slot(0));
  EXPECT_EQ(cache_.Find(65), &cache_.Slot(FORMULA_CACHE_SLOTS - 1));
  EXPECT_EQ(cache_.NextSerial(), 66u);
  // Each insert destroys the formula it pushes out: 64 more leave as many nodes alive.
  const int64_t live = CEqw5Node::LiveNodeCount();
  for (int n = 0; n < 64; ++n) cache_.Insert(Made((std::u16string(u"x+") + char16_t(u'0' + n % 10)).c_str()));
  EXPECT_EQ(CEqw5Node::LiveNodeCount(), live);
  cache_.Reset();
  EXPECT_EQ(CEqw5Node::LiveNodeCount(), liveAtStart_);
  for (int32_t i = 0; i < FORMULA_CACHE_SLOTS; ++i) {
    EXPECT_EQ(cache_.Slot(i).formula, nullptr);
    EXPECT_EQ(cache_.Slot(i).serial, 0u);
  }
  EXPECT_EQ(cache_.Find(129), nullptr);
  // The serials go on: a line record's old serial cannot name a new formula.
  EXPECT_EQ(cache_.Insert(Made(u"2"))->serial, 130u);
}

TEST_F(FormulaCacheTest, SerialsSkipZeroWhenTheyWrap) {
  cache_.SetNextSerial(0xFFFFFFFFu);
  EXPECT_EQ(cache_.Insert(Made(u"1"))->serial, 0xFFFFFFFFu);
  FormulaCacheSlot* next = cache_.Insert(Made(u"2"));
  EXPECT_EQ(next->serial, 1u);
  EXPECT_EQ(cache_.Find(1), next);
}

TEST_F(FormulaCacheTest, TextsAreFoundByTheirWholeTextNeverAsAHistoryFormula) {
  // Two units forced onto "AA" give a text whose CRC is that of the history formulas.
  const char16_t collides[] = u"AA\uFD88\u2006";
  ASSERT_EQ(Crc32(collides, 8), FORMULA_CACHE_HISTORY_CRC);
  FormulaCacheSlot* history = cache_.Insert(Made(u"7"));
  const uint32_t historySerial = history->serial;
  FormulaCacheSlot* made = cache_.FindOrAddText(collides);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made->serial, historySerial);
  EXPECT_EQ(made->textCrc, FORMULA_CACHE_HISTORY_CRC);
  ASSERT_NE(cache_.Find(historySerial), nullptr);  // the history formula stays
  EXPECT_NE(cache_.Find(historySerial)->formula, made->formula);
  // A hit answers the same formula without making another.
  CFormula* formula = made->formula;
  const uint32_t serial = made->serial;
  FormulaCacheSlot* again = cache_.FindOrAddText(collides);
  EXPECT_EQ(again->formula, formula);
  EXPECT_EQ(again->serial, serial);
  EXPECT_EQ(cache_.NextSerial(), serial + 1);
  EXPECT_EQ(cache_.FindOrAddText(u"x^2")->textCrc, Crc32(u"x^2", 6));
  EXPECT_EQ(cache_.FindOrAddText(nullptr), nullptr);
}

}  // namespace
}  // namespace eqwtest
