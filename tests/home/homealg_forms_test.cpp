// Display forms and display flags of history entries, through the keys that change them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "home/historyaccess.h"
#include "home_fixture.h"
#include "numbers/containers.h"
#include "numbers/values.h"
#include "tests/support/oracle.h"

namespace {

using namespace HomeScreen;

class HomeForms : public HomeTest {
 protected:
  // The result's text in each form K_Abc gives it, starting from form 0.
  std::vector<std::pair<uint32_t, std::u16string>> Cycle(int32_t steps) {
    std::vector<std::pair<uint32_t, std::u16string>> seen;
    desktop->SetFocus(list);
    for (int32_t k = 0; k <= steps; ++k) {
      seen.emplace_back(HistoryForm(Id(0)), Text(0));
      PressKey(K_ABC);
    }
    return seen;
  }
};

TEST_F(HomeForms, AbcCyclesStandardFractionAndMixedForms) {
  struct Row {
    const char* entry;
    std::vector<uint32_t> forms;
  };
  const Row rows[] = {{"0.5", {0, 1, 0}}, {"2.5", {0, 1, 2, 0}}, {"13.125", {0, 1, 2, 0}}, {"1", {0, 1, 0}}};
  std::string file = testsupport::TempCaseFile("home-forms");
  std::vector<std::u16string> texts;
  {
    std::ofstream out(file);
    for (const Row& row : rows) {
      Enter(U16(row.entry));
      auto seen = Cycle(int32_t(row.forms.size()) - 1);
      for (size_t k = 0; k < row.forms.size(); ++k) {
        EXPECT_EQ(seen[k].first, row.forms[k]) << row.entry << " step " << k;
        out << row.entry << ' ' << seen[k].first << '\n';
        texts.push_back(seen[k].second);
      }
    }
  }
  testsupport::OracleResult r = testsupport::RunOracle("tests/home/oracles/display_forms.py", file);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::istringstream expected(r.output);
  for (const std::u16string& t : texts) {
    std::string want;
    ASSERT_TRUE(std::getline(expected, want));
    EXPECT_EQ(Narrow(t), want);
  }
  std::remove(file.c_str());
}

TEST_F(HomeForms, DisplayFlagsToggleOnEveryNumberInside) {
  Enter(u"{1.5,(2,3),[[4]],1}");
  desktop->SetFocus(list);
  list->Paint();
  ListValue* v = AsList(HistoryValue(core.get(), 0, 0));
  ASSERT_EQ(v->itemCount, 4);
  auto flags = [&](uint8_t f) {
    return std::vector<bool>{(v->items[0]->typeByte & f) != 0, (v->items[1]->typeByte & f) != 0,
                             (v->items[2]->typeByte & f) != 0};
  };
  PressKey(KS_ABC);  // 0x20 on the real, the complex and the matrix
  EXPECT_EQ(flags(0x20), (std::vector<bool>{true, true, true}));
  PressKey(KS_ABC);
  EXPECT_EQ(flags(0x20), (std::vector<bool>{false, false, false}));
  PressKey(KS_MUL);  // 0x40 on complex values and matrices only
  EXPECT_EQ(flags(0x40), (std::vector<bool>{false, true, true}));
  v->items[2]->typeByte &= uint8_t(~0x40);
  PressKey(KS_MUL);  // one still carries it: cleared on all
  EXPECT_EQ(flags(0x40), (std::vector<bool>{false, false, false}));
  // The shared constant 1 is never flagged.
  EXPECT_FALSE(ValueIsHeap(v->items[3]));
  EXPECT_EQ(v->items[3]->typeByte & 0xE0, 0);
}

TEST_F(HomeForms, ShiftMinusOpensTheIntegerEditorOnIntegersOnly) {
  Enter(u"#1Fh");
  Enter(u"7");
  desktop->SetFocus(list);
  EXPECT_EQ(PressKey(KS_MINUS), 0);  // nothing painted beyond entry 0 yet
  list->Paint();
  EXPECT_EQ(PressKey(KS_MINUS), 0);  // a real
  EXPECT_TRUE(Recorded().integerEditors.empty());
  list->Select(2, 1);
  ASSERT_EQ(ValueTypeOf(HistoryValue(core.get(), 0, 2)), VALUE_INTEGER);
  EXPECT_EQ(PressKey(KS_MINUS), 1);
  EXPECT_EQ(Recorded().integerEditors, std::vector<int32_t>{2});
}

}  // namespace
