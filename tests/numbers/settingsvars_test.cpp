// The settings variables: reads, stores with their ranges and conversions, the Bits and Signed
// interplay, Ans in both entry modes and the app mode words.
#include "numbers/settingsvars.h"

#include <cstring>

#include "vars_support.h"
#include "tests/support/viewrows.h"

namespace varstest {
namespace {

using valuetest::IsErrorCode;

class SettingsVars : public VarsTest {
 protected:
  int32_t Read(HomeSetting s) {
    CalcValue* v = RunHomeSettingVariable(core_.get(), s);
    // A value outside the settings' ranges, so a failed conversion cannot pass for a real setting.
    int32_t n = -9999;
    EXPECT_TRUE(ObjectToInt(v, &n, false));
    EXPECT_EQ(ValueTypeOf(v), VALUE_REAL);
    ValueDestroyIfUnused(v);
    return n;
  }
  // The error code of the store (0 when accepted); the value is disposed of afterwards.
  uint8_t Store(HomeSetting s, CalcValue* v) {
    CalcValue* r = StoreHomeSettingVariable(core_.get(), s, v);
    // Error code 0 stands for an accepted store, which matches the error column of the tables.
    uint8_t code = ValueIsError(r) ? ErrorCodeOf(r) : 0;
    if (!code) {
      EXPECT_EQ(r, v) << "a store answers the value it stored";
    }
    // Has to come after r was examined, because on success r is v itself. A value that something
    // still refers to is left alone.
    ValueDestroyIfUnused(v);
    return code;
  }
};

// Builds a real by dividing by ten, so 5 gives 0.5 and 10 gives a 1 that came out of a division,
// not straight from an integer.
CalcValue* Decimal(int32_t tenths) {
  BcdReal x{}, ten{};
  IntToBcd(tenths, &x);
  IntToBcd(10, &ten);
  BcdReal q{};
  BcdDiv(&x, &ten, &q);
  return BcdToObject(&q, 0, 1);
}

// make is a function and not a finished value, so the object is created while the test runs, after
// the fixture is set up, and not during static initialisation.
struct StoreCase {
  const char* what;
  HomeSetting setting;
  CalcValue* (*make)();
  uint8_t error;     // 0 accepted
  int32_t readBack;  // the variable afterwards (when accepted)
};

// Two kinds of refusal are kept apart. A value that is no integer (0.5, a text, a list, 1+1i) is a
// bad argument type; an integer outside the range is invalid input. A complex number with zero
// imaginary part counts as its real part. HComplex has no range: 5 and -3 are both stored as 1.
const StoreCase kStoreCases[] = {
    {"HDigits := 11", HomeSetting::Digits, [] { return Real(11); }, 0, 11},
    {"HDigits := 12", HomeSetting::Digits, [] { return Real(12); }, ERROR_INVALID_INPUT, 0},
    {"HDigits := 0", HomeSetting::Digits, [] { return Real(0); }, 0, 0},
    {"HDigits := -1", HomeSetting::Digits, [] { return Real(-1); }, ERROR_INVALID_INPUT, 0},
    {"Language := 0", HomeSetting::Language, [] { return Real(0); }, ERROR_INVALID_INPUT, 0},
    {"Language := 8", HomeSetting::Language, [] { return Real(8); }, ERROR_INVALID_INPUT, 0},
    {"Language := 7", HomeSetting::Language, [] { return Real(7); }, 0, 7},
    {"Language := 1", HomeSetting::Language, [] { return Real(1); }, 0, 1},
    {"HAngle := 0.5", HomeSetting::Angle, [] { return Decimal(5); }, ERROR_BAD_ARGUMENT_TYPE, 0},
    {"HAngle := \"1\"", HomeSetting::Angle, [] { return Text(u"1"); }, ERROR_BAD_ARGUMENT_TYPE, 0},
    {"HAngle := 1", HomeSetting::Angle, [] { return Real(1); }, 0, 1},
    {"HAngle := 2", HomeSetting::Angle, [] { return Real(2); }, ERROR_INVALID_INPUT, 0},
    {"HAngle := 1.0 (integer-valued real)", HomeSetting::Angle, [] { return Decimal(10); }, 0, 1},
    {"HAngle := integer 1", HomeSetting::Angle, [] { return valuetest::Int(1); }, 0, 1},
    {"HAngle := 1+0i", HomeSetting::Angle, [] { return Complex(1, 0); }, 0, 1},
    {"HAngle := 1+1i", HomeSetting::Angle, [] { return Complex(1, 1); }, ERROR_BAD_ARGUMENT_TYPE, 0},
    {"HAngle := {1}", HomeSetting::Angle, [] { return NewList(1); }, ERROR_BAD_ARGUMENT_TYPE, 0},
    {"HFormat := 3", HomeSetting::Format, [] { return Real(3); }, 0, 3},
    {"HFormat := 4", HomeSetting::Format, [] { return Real(4); }, ERROR_INVALID_INPUT, 0},
    {"HComplex := 5", HomeSetting::Complex, [] { return Real(5); }, 0, 1},
    {"HComplex := 0", HomeSetting::Complex, [] { return Real(0); }, 0, 0},
    {"HComplex := -3", HomeSetting::Complex, [] { return Real(-3); }, 0, 1},
    {"Entry := 2", HomeSetting::Entry, [] { return Real(2); }, 0, 2},
    {"Entry := 3", HomeSetting::Entry, [] { return Real(3); }, ERROR_INVALID_INPUT, 0},
    {"Base := 0", HomeSetting::Base, [] { return Real(0); }, 0, 0},
    {"Base := 4", HomeSetting::Base, [] { return Real(4); }, ERROR_INVALID_INPUT, 0},
    {"Bits := 0", HomeSetting::Bits, [] { return Real(0); }, ERROR_INVALID_INPUT, 0},
    {"Bits := 65", HomeSetting::Bits, [] { return Real(65); }, ERROR_INVALID_INPUT, 0},
    {"Bits := -16", HomeSetting::Bits, [] { return Real(-16); }, ERROR_INVALID_INPUT, 0},
    {"Bits := 1", HomeSetting::Bits, [] { return Real(1); }, 0, 1},
    {"Bits := 64", HomeSetting::Bits, [] { return Real(64); }, 0, 64},
    {"Signed := \"x\"", HomeSetting::Signed, [] { return Text(u"x"); }, ERROR_BAD_ARGUMENT_TYPE, 0},
};

TEST_F(SettingsVars, StoreTable) {
  for (const StoreCase& c : kStoreCases) {
    SCOPED_TRACE(c.what);
    // The block is reset for every row, so no row depends on the one before it, and the snapshot
    // on the next line is what a refused store must leave untouched.
    core_->persistent = DefaultPersistentBlock();
    PersistentBlock before = core_->persistent;
    uint8_t code = Store(c.setting, c.make());
    EXPECT_EQ(code, c.error);
    if (code) {
      EXPECT_EQ(std::memcmp(&before, &core_->persistent, sizeof before), 0) << "a refused store changes nothing";
    } else {
      EXPECT_EQ(Read(c.setting), c.readBack);
    }
  }
}

TEST_F(SettingsVars, FieldsWritten) {
  // A reference to the live block, so the checks below see what a store wrote without going
  // through Read, which could hide a matching mistake on both sides.
  PersistentBlock& b = core_->persistent;
  EXPECT_EQ(Store(HomeSetting::Digits, Real(7)), 0);
  EXPECT_EQ(b.homeDigits, 7);
  EXPECT_EQ(Store(HomeSetting::Format, Real(2)), 0);
  EXPECT_EQ(b.homeFormat, 2);
  EXPECT_EQ(Store(HomeSetting::Language, Real(3)), 0);
  EXPECT_EQ(b.language, 3);
  EXPECT_EQ(Store(HomeSetting::Base, Real(1)), 0);
  EXPECT_EQ(b.base, 1);
  // HComplex is bit 0 of its word: the other bits stay.
  b.homeComplex = 0x10;
  EXPECT_EQ(Store(HomeSetting::Complex, Real(5)), 0);
  EXPECT_EQ(b.homeComplex, 0x11);
  EXPECT_EQ(Store(HomeSetting::Complex, Real(0)), 0);
  EXPECT_EQ(b.homeComplex, 0x10);
  // Entry lives in bits 7-8 of the flag word; the other bits stay.
  b.flags = 0x1C | 0x180;
  // 0x180 sets both bits of the field, which is 3. The read answers 2, the highest value a store
  // accepts.
  EXPECT_EQ(Read(HomeSetting::Entry), 2);
  EXPECT_EQ(Store(HomeSetting::Entry, Real(1)), 0);
  // Entry 1 is 1 << 7 = 0x80; the lower bits 0x1C must come through the change.
  EXPECT_EQ(b.flags, 0x1Cu | 0x80u);
  EXPECT_EQ(Read(HomeSetting::Entry), 1);
  EXPECT_EQ(Store(HomeSetting::Entry, Real(0)), 0);
  EXPECT_EQ(b.flags, 0x1Cu);
}

// The expected values are taken from the block and not written out, so a change of the defaults
// does not break this test.
TEST_F(SettingsVars, DefaultsRead) {
  core_->persistent = DefaultPersistentBlock();
  EXPECT_EQ(Read(HomeSetting::Bits), core_->persistent.bits);
  EXPECT_EQ(Read(HomeSetting::Base), core_->persistent.base);
  EXPECT_EQ(Read(HomeSetting::Digits), core_->persistent.homeDigits);
  EXPECT_EQ(Read(HomeSetting::Language), core_->persistent.language);
}

TEST_F(SettingsVars, SignedAndBits) {
  struct Step {
    HomeSetting setting;
    int32_t value;
    int32_t bitsAfter;
    int32_t signedAfter;
  };
  // The steps build on one another and must stay in this order. Going signed at 64 bits gives -63,
  // and going back to unsigned gives 63: the lost bit does not return until Bits is stored again.
  const Step steps[] = {
      {HomeSetting::Bits, 16, 16, 0},
      {HomeSetting::Signed, 1, -16, 1},
      {HomeSetting::Signed, 7, -16, 1},   // any nonzero keeps it signed
      {HomeSetting::Bits, 16, 16, 0},     // storing Bits makes integers unsigned
      {HomeSetting::Signed, 0, 16, 0},
      {HomeSetting::Bits, 64, 64, 0},
      {HomeSetting::Signed, 1, -63, 1},   // a signed width keeps at most 63 bits
      {HomeSetting::Signed, 0, 63, 0},
      {HomeSetting::Bits, 1, 1, 0},
      {HomeSetting::Signed, -1, -1, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << int(s.setting) << " := " << s.value);
    EXPECT_EQ(Store(s.setting, Real(s.value)), 0);
    EXPECT_EQ(Read(HomeSetting::Bits), s.bitsAfter);
    EXPECT_EQ(Read(HomeSetting::Signed), s.signedAfter);
    // One word holds both settings: its size is the width and a negative sign means signed.
    // Reading Bits can therefore give -16, a value that kStoreCases shows a store refuses.
    EXPECT_EQ(core_->persistent.bits, s.bitsAfter);
  }
}

TEST_F(SettingsVars, AnsInBothEntryModes) {
  CalcValue* home = Real(42);
  EXPECT_EQ(StoreAnsVariable(core_.get(), home), home);
  EXPECT_EQ(core_->ans, home);
  // The stored result holds the one reference to the value, which keeps it alive without a copy.
  EXPECT_EQ(home->refCount, 1);
  EXPECT_EQ(RunAnsVariable(core_.get()), home) << "the stored reference itself";

  // RPN entry: a new one-item list replaces the RPN-mode result.
  core_->persistent.flags = (core_->persistent.flags & ~FLAGS_ENTRY_MASK) | (2u << FLAGS_ENTRY_SHIFT);
  CalcValue* seven = Real(7);
  CalcValue* list = StoreAnsVariable(core_.get(), seven);
  ASSERT_EQ(ValueTypeOf(list), VALUE_LIST);
  EXPECT_EQ(AsList(list)->itemCount, 1);
  // The list takes the value itself, not a copy, so seven is now reachable through it.
  EXPECT_EQ(AsList(list)->items[0], seven);
  EXPECT_EQ(core_->rpnAnsList, list);
  EXPECT_EQ(RunAnsVariable(core_.get()), list);
  EXPECT_EQ(core_->ans, home) << "the home result stays";

  CalcValue* eight = Real(8);
  CalcValue* second = StoreAnsVariable(core_.get(), eight);
  // From here on list is just an address to compare with; it has been replaced as the RPN-mode
  // result and may no longer exist.
  EXPECT_NE(second, list);
  EXPECT_EQ(core_->rpnAnsList, second);

  // Clearing the entry bits is enough to bring the home result back, since the two results are
  // kept in separate members.
  core_->persistent.flags &= ~FLAGS_ENTRY_MASK;
  EXPECT_EQ(RunAnsVariable(core_.get()), home);
}

// The RPN-mode result stands for Ans only while the home view is idle: in the program or note
// editor, or while busy, Ans is the home result again (and a store goes there too).
TEST_F(SettingsVars, AnsFollowsRpnEntryOnlyWhileHomeIsIdle) {
  CalcValue* home = Real(42);
  StoreAnsVariable(core_.get(), home);
  core_->persistent.flags = (core_->persistent.flags & ~FLAGS_ENTRY_MASK) | (ENTRY_MODE_RPN << FLAGS_ENTRY_SHIFT);
  CalcValue* list = StoreAnsVariable(core_.get(), Real(7));
  ASSERT_EQ(ValueTypeOf(list), VALUE_LIST);

  AppViewEntry view = testviews::Row(0, VIEW_CODE_PROGRAM_EDITOR, false);
  // The core now points at a local variable, so the pointer must be cleared before this test
  // returns.
  core_->viewAction = &view;
  EXPECT_EQ(RunAnsVariable(core_.get()), home);
  view.viewIndex = VIEW_CODE_NOTE_EDITOR;
  EXPECT_EQ(RunAnsVariable(core_.get()), home);
  CalcValue* nine = Real(9);
  // The entry bits still say RPN, yet the value comes back bare and not in a list, because the
  // note editor is the current view.
  EXPECT_EQ(StoreAnsVariable(core_.get(), nine), nine);
  EXPECT_EQ(core_->ans, nine);
  EXPECT_EQ(core_->rpnAnsList, list) << "the RPN-mode result stays";
  // An index that belongs to neither editor makes the RPN-mode result visible again, still the
  // list from before the editors.
  view.viewIndex = 1;
  EXPECT_EQ(RunAnsVariable(core_.get()), list);
  // Nonzero byte19 is enough by itself to switch Ans to the home result, even though the view has
  // not changed. That result is now nine, stored from the note editor.
  core_->byte19 = 1;
  EXPECT_EQ(RunAnsVariable(core_.get()), nine);
  core_->byte19 = 0;
  // Without this the core would keep pointing at view after it has gone out of scope, while the
  // fixture is still to be torn down.
  core_->viewAction = nullptr;
}

// Nothing has been stored yet, so the answer is an empty string and not an error or null. It has
// to be disposed of here, unlike the stored result that other reads hand back.
TEST_F(SettingsVars, MissingAnsReadsAsEmptyText) {
  CalcValue* v = RunAnsVariable(core_.get());
  ASSERT_EQ(ValueTypeOf(v), VALUE_STRING);
  EXPECT_EQ(AsString(v)->length, 0);
  ValueDestroyIfUnused(v);
}

TEST_F(SettingsVars, AnsInRpnWithoutMemoryKeepsTheOldResult) {
  core_->persistent.flags |= 2u << FLAGS_ENTRY_SHIFT;
  CalcValue* seven = Real(7);
  CalcValue* first = StoreAnsVariable(core_.get(), seven);
  // Made before the heap is set to fail, so the failure can strike only inside the store.
  CalcValue* eight = Real(8);
  mirel::host::FailHeapAfter(0);
  CalcValue* r = StoreAnsVariable(core_.get(), eight);
  // Turned off before any check runs, so that the checks and the clean-up can allocate again.
  mirel::host::FailHeapAfter(-1);
  // Both outcomes are allowed, since the small list may still fit in a pool block without touching
  // the heap. What must not happen is an error that has already dropped the earlier list.
  if (ValueIsError(r)) {
    EXPECT_TRUE(IsErrorCode(r, ERROR_INSUFFICIENT_MEMORY));
    EXPECT_EQ(core_->rpnAnsList, first);
  } else {
    EXPECT_EQ(core_->rpnAnsList, r) << "a pool block was still free";
  }
  // After a refused store nothing owns eight, so it is freed here; after a successful one the list
  // refers to it and the call leaves it alone.
  ValueDestroyIfUnused(eight);
}

// ---- App mode words ----

int g_casCopies = 0;
// The copier takes no arguments, so the count has to live at namespace scope, and the test sets it
// back to 0 for every row.
void CountCasCopy() { ++g_casCopies; }

// selector is the index into the four mode words, in the order angle, format, digits, complex.
// word is what that slot must hold after an accepted store.
struct AppModeCase {
  const char* what;
  int32_t selector;
  CalcValue* (*make)();
  uint8_t error;
  int32_t word;
};

// The rules differ from those of the home variables: a fraction or a text is invalid input here,
// not a bad type; the format goes up to 4; and the complex word keeps 2 instead of turning it into
// 1. Selector 4 is one past the last word and is refused even though its value, 0, would suit the
// other four.
const AppModeCase kAppModeCases[] = {
    {"AAngle := 2", 0, [] { return Real(2); }, 0, 2},
    {"AAngle := 3", 0, [] { return Real(3); }, ERROR_INVALID_INPUT, 0},
    {"AAngle := -1", 0, [] { return Real(-1); }, ERROR_INVALID_INPUT, 0},
    {"AAngle := 1.5", 0, [] { return Decimal(15); }, ERROR_INVALID_INPUT, 0},
    {"AAngle := \"1\"", 0, [] { return Text(u"1"); }, ERROR_INVALID_INPUT, 0},
    {"AAngle := integer 1", 0, [] { return valuetest::Int(1); }, 0, 1},
    {"AFormat := 4", 1, [] { return Real(4); }, 0, 4},
    {"AFormat := 5", 1, [] { return Real(5); }, ERROR_INVALID_INPUT, 0},
    {"ADigits := 11", 2, [] { return Real(11); }, 0, 11},
    {"ADigits := 12", 2, [] { return Real(12); }, ERROR_INVALID_INPUT, 0},
    {"AComplex := 2", 3, [] { return Real(2); }, 0, 2},
    {"AComplex := 3", 3, [] { return Real(3); }, ERROR_INVALID_INPUT, 0},
    {"selector 4", 4, [] { return Real(0); }, ERROR_INVALID_INPUT, 0},
};

TEST_F(SettingsVars, AppModeTable) {
  SetCasSettingsCopier(CountCasCopy);
  for (const AppModeCase& c : kAppModeCases) {
    SCOPED_TRACE(c.what);
    int32_t words[APP_MODE_WORD_COUNT] = {0, 0, 0, 0};
    g_casCopies = 0;
    CalcValue* v = c.make();
    CalcValue* r = StoreAppModeVariable(words, c.selector, v);
    if (c.error) {
      EXPECT_TRUE(IsErrorCode(r, c.error));
      EXPECT_EQ(g_casCopies, 0);
      // All four words are checked, so a refused store that wrote to a neighbouring slot is
      // noticed too.
      for (int32_t w : words) EXPECT_EQ(w, 0);
    } else {
      EXPECT_EQ(r, v);
      EXPECT_EQ(words[c.selector], c.word);
      EXPECT_EQ(g_casCopies, 1) << "the settings reach the CAS";
      // Reading through the same selector must give back the stored number, which ties the two
      // functions to one slot.
      CalcValue* read = RunAppModeVariable(words, c.selector);
      int32_t n = -1;
      EXPECT_TRUE(ObjectToInt(read, &n, false));
      EXPECT_EQ(n, c.word);
      ValueDestroyIfUnused(read);
    }
    // On success r is v, so the value must outlive the comparisons above and is released last.
    ValueDestroyIfUnused(v);
  }
  // The copier is set globally; taking it out keeps stores in later tests from calling into this
  // counter.
  SetCasSettingsCopier(nullptr);
  // HFormat := 4 is refused where AFormat := 4 was accepted.
  EXPECT_EQ(Store(HomeSetting::Format, Real(4)), ERROR_INVALID_INPUT);
  // Without a word array the read answers an error value instead of following the null pointer.
  EXPECT_TRUE(IsErrorCode(RunAppModeVariable(nullptr, 0), ERROR_INVALID_INPUT));
}

}  // namespace
}  // namespace varstest
