// The "Time Value of Money" form with its events sent directly: the load, the changes that carry
// over into C/YR and the group size, the reset, "Solve" on each quantity and the checks of "Amort".
#include <algorithm>
#include <cmath>
#include <cstring>

#include "finance_fixture.h"

namespace financetest {
namespace {

using namespace financeapp;

class TvmFormTest : public FinanceTest {
 protected:
  void SetUp() override {
    FinanceTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(OpenTvmForm(nullptr), 1);
    form_ = TvmForm();
    ASSERT_NE(form_, nullptr);
  }
  // Types a value into field i as the entry line's commit does.
  void Type(uint32_t i, const char* text) {
    form_->SelectItem(FORM_ITEM_EDIT, i);
    EXPECT_EQ(form_->StoreReal(Value(text)), 1);
  }
  std::string Field(uint32_t i) const {
    const char16_t* t = form_->GetTextField(i);
    return Narrow(t ? t : u"");
  }
  void Loan() {
    Type(0, "360");
    Type(1, "6");
    Type(2, "100000");
    Type(4, "0");
  }

  Cdialog* form_ = nullptr;
};

TEST_F(TvmFormTest, TheLoadFillsTheFieldsFromTheState) {
  LeaveTvmForm(nullptr);
  const char* values[] = {"360", "6.5", "-2500", "12.25", "-1", "4", "2", "24"};
  const uint32_t slots[] = {SLOT_N, SLOT_IYR, SLOT_PV, SLOT_PMT, SLOT_FV, SLOT_PPYR, SLOT_CPYR, SLOT_GROUP};
  for (int k = 0; k < 8; ++k) Set(slots[k], values[k]);
  Set(SLOT_TIMING, "0");
  ASSERT_EQ(OpenTvmForm(nullptr), 1);
  form_ = TvmForm();
  // The app's Fixed 2.
  const char* shown[] = {"360.00", "6.50", "-2,500.00", "12.25", "-1.00", "4.00", "2.00", "24.00"};
  for (uint32_t i = 0; i < TVM_FIELD_COUNT; ++i) {
    EXPECT_EQ(Text(form_->state->editReals[i]), values[i]) << i;
    // The group separator may be a comma or nothing, as the settings say.
    std::string field = Field(i), want = shown[i];
    field.erase(std::remove(field.begin(), field.end(), ','), field.end());
    want.erase(std::remove(want.begin(), want.end(), ','), want.end());
    EXPECT_EQ(field, want) << i;
  }
  EXPECT_EQ(form_->IsChecked(0), 0);
  Set(SLOT_TIMING, "1");
  form_->Event(FORM_EVENT_BUILT, 0, 0);
  EXPECT_EQ(form_->IsChecked(0), 1);
}

TEST_F(TvmFormTest, ANewPaymentFrequencyIsAlsoTheCompoundingOne) {
  Type(5, "4");
  EXPECT_EQ(Slot(SLOT_PPYR), "4");
  EXPECT_EQ(Slot(SLOT_CPYR), "4");
  EXPECT_EQ(Text(form_->state->editReals[6]), "4");
  EXPECT_EQ(Field(6), "4.00");
  // C/YR typed on its own stays its own.
  Type(6, "2");
  EXPECT_EQ(Slot(SLOT_PPYR), "4");
  EXPECT_EQ(Slot(SLOT_CPYR), "2");
}

TEST_F(TvmFormTest, TheGroupSizeIsKeptWithinN) {
  const struct {
    const char* group;  // before the change
    const char* oldN;
    const char* newN;
    const char* ppyr;
    const char* expected;
  } cases[] = {
      {"12", "0", "5", "12", "5"},     // N below the group: its integer part
      {"12", "0", "0.5", "12", "1"},   // at least 1
      {"12", "12", "36", "12", "12"},  // grew past N: P/YR, as N's integer part is not below it
      {"5", "5", "8", "12", "8"},      // grew past N: N's integer part, below P/YR
      {"5", "5", "8.7", "12", "8"},
      {"3", "12", "36", "12", "3"},    // the group was below the old N: kept
      {"12", "24", "36", "12", "12"},
  };
  for (const auto& c : cases) {
    Set(SLOT_PPYR, c.ppyr);
    Set(SLOT_N, c.oldN);
    Set(SLOT_GROUP, c.group);
    Type(0, c.newN);
    EXPECT_EQ(Slot(SLOT_GROUP), c.expected) << c.group << " " << c.oldN << " -> " << c.newN;
    EXPECT_EQ(Text(form_->state->editReals[TVM_FIELD_GROUP]), c.expected);
  }
}

TEST_F(TvmFormTest, TheCheckBoxIsThePaymentTiming) {
  form_->SelectItem(FORM_ITEM_CHECK_BOX, 0);
  form_->SetCheckBox(0);
  EXPECT_EQ(Slot(SLOT_TIMING), "0");
  form_->SetCheckBox(1);
  EXPECT_EQ(Slot(SLOT_TIMING), "1");
}

TEST_F(TvmFormTest, TheResetRestoresTheDefaultsAndReloads) {
  Loan();
  Type(5, "4");
  Set(SLOT_PRINCIPAL, "7");
  Set(SLOT_INTEREST, "8");
  Set(SLOT_PLACES, "5");
  Set(SLOT_RESERVED, "9");
  Set(SLOT_TIMING, "0");
  form_->Event(FORM_EVENT_CLEARED, 0, 0);
  const struct {
    uint32_t slot;
    const char* value;
  } expected[] = {{SLOT_N, "0"},         {SLOT_IYR, "0"},      {SLOT_PV, "0"},     {SLOT_PMT, "0"},
                  {SLOT_FV, "0"},        {SLOT_PPYR, "12"},    {SLOT_CPYR, "12"},  {SLOT_TIMING, "1"},
                  {SLOT_PRINCIPAL, "0"}, {SLOT_INTEREST, "0"}, {SLOT_PLACES, "2"}, {SLOT_RESERVED, "0"},
                  {SLOT_GROUP, "12"}};
  for (const auto& e : expected) EXPECT_EQ(Slot(e.slot), e.value) << e.slot;
  EXPECT_EQ(Field(0), "0.00");
  EXPECT_EQ(Field(5), "12.00");
  EXPECT_EQ(form_->IsChecked(0), 1);
}

TEST_F(TvmFormTest, SolveWritesEachQuantityIntoItsSlotAndField) {
  Loan();
  Type(3, "0");
  const struct {
    uint32_t field;
    const char* value;  // as the state keeps it
    const char* shown;
  } cases[] = {
      {3, "-599.550525153", "-599.55"},
      {2, "100000", "100,000.00"},
      {0, "360", "360.00"},
      {1, "6", "6.00"},
      {4, "0", nullptr},  // a few millionths of a cent left: the format shows them
  };
  for (const auto& c : cases) {
    form_->SelectItem(FORM_ITEM_EDIT, c.field);
    EXPECT_EQ(DoTvmCommand(c.field), 1) << c.field;
    const double got = std::stod(Slot(c.field)), want = std::stod(c.value);
    EXPECT_LE(std::fabs(got - want), 1e-6) << c.field << " " << Slot(c.field);
    EXPECT_EQ(Text(form_->state->editReals[c.field]), Slot(c.field));
    EXPECT_EQ(TakeMessage(), "");
    if (!c.shown) continue;
    std::string field = Field(c.field), shown = c.shown;
    field.erase(std::remove(field.begin(), field.end(), ','), field.end());
    shown.erase(std::remove(shown.begin(), shown.end(), ','), shown.end());
    EXPECT_EQ(field, shown) << c.field;
  }
}

TEST_F(TvmFormTest, AFailedSolveShowsItsMessageAndChangesNothing) {
  // Money paid in both ways with nothing growing it: no rate solves it.
  Type(0, "10");
  Type(2, "100");
  Type(3, "100");
  Type(4, "100");
  uint8_t before[FINANCE_STATE_BYTES];
  std::memcpy(before, State(), sizeof before);
  const std::string field = Field(1);
  EXPECT_EQ(DoTvmCommand(1), 0);
  const std::string message = TakeMessage();
  EXPECT_EQ(message.rfind("Error: ", 0), 0u) << message;
  EXPECT_EQ(std::memcmp(before, State(), sizeof before), 0);
  EXPECT_EQ(Field(1), field);
  // A zero payment and equal balances of one sign: "No solution".
  Type(0, "10");
  Type(2, "100");
  Type(3, "0");
  Type(4, "100");
  EXPECT_EQ(DoTvmCommand(1), 0);
  EXPECT_EQ(TakeMessage(), "Error: No solution");
}

TEST_F(TvmFormTest, AmortRefusesInOrder) {
  const struct {
    const char* ppyr;
    const char* cpyr;
    const char* n;
    const char* iyr;
    const char* message;
  } cases[] = {
      {"0", "0", "0", "-100", "Error: Invalid P/YR"},   // P/YR first
      {"2.5", "12", "360", "6", "Error: Invalid P/YR"},
      {"12", "0.5", "0", "-100", "Error: Invalid P/YR"},  // then C/YR
      {"12", "12", "0", "-100", "Error: Invalid N"},      // then N
      {"12", "12", "-3", "6", "Error: Invalid N"},
      {"12", "12", "360", "-100", "Error: Invalid I%"},   // then the rate
      {"12", "12", "360", "-250", "Error: Invalid I%"},
  };
  for (const auto& c : cases) {
    Set(SLOT_PPYR, c.ppyr);
    Set(SLOT_CPYR, c.cpyr);
    Set(SLOT_N, c.n);
    Set(SLOT_IYR, c.iyr);
    EXPECT_EQ(OpenAmortisation(), 0);
    EXPECT_EQ(TakeMessage(), c.message);
    EXPECT_EQ(OpenedAmortView(), nullptr);
  }
  Set(SLOT_IYR, "-99.9");
  EXPECT_EQ(OpenAmortisation(), 1);
  EXPECT_NE(OpenedAmortView(), nullptr);
  EXPECT_EQ(TakeMessage(), "");
}

}  // namespace
}  // namespace financetest
