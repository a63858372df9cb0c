// A chain of 5,000 references is read on the interpreter's frames: CTest also runs this suite
// with a 256 KiB processor stack.
#include "spreadsheet_fixture.h"

namespace sheettest {
namespace {

using namespace spreadsheet;

class SheetDeep : public SheetTest {
 protected:
  // A1 = A2+1, …, A4999 = A5000+1, then A5000's own content.
  void BuildChain(const char16_t* last) {
    CSpreadsheetCells* cells = Cells();
    for (int32_t r = 1; r < 5000; ++r) {
      std::u16string text = u"A" + ToText(r + 1) + u"+1";
      CalcValue* formula = Parse(text);
      ASSERT_TRUE(GetRecord(cells, r, 1, true)->SetContent(formula));
    }
    ASSERT_TRUE(GetRecord(cells, 5000, 1, true)->SetContent(Parse(last)));
  }
  static std::u16string ToText(int32_t n) {
    std::u16string s;
    for (std::string d = std::to_string(n); char c : d) s.push_back(static_cast<char16_t>(c));
    return s;
  }
};

TEST_F(SheetDeep, FiveThousandReferencesReadOnTheInterpretersFrames) {
  BuildChain(u"1");
  EXPECT_EQ(Run(u"A1"), "5000");
  EXPECT_EQ(EvaluatingCount(Cells()), 0);
  EXPECT_EQ(EvaluatingCapacity(Cells()), int32_t(EVAL_STACK_STEP));
}

TEST_F(SheetDeep, AChainThatClosesOnItselfReads63AndCachesNoError) {
  BuildChain(u"A1");
  EXPECT_EQ(Run(u"A1"), "error 63");
  EXPECT_EQ(EvaluatingCount(Cells()), 0);
  EXPECT_EQ(CacheCount(Cells()), 0);
  EXPECT_EQ(Run(u"A1"), "error 63");
}

}  // namespace
}  // namespace sheettest
