// Store and recall of the letter and complex variables, resetting the home matrices, and the user
// variable table.
#include <cstring>
#include <string>

#include "vars_support.h"

namespace varstest {
namespace {

using valuetest::IsErrorCode;

// Checks how numbers enter and leave the variable slots of a core object. A store keeps the given
// object when its type fits the family, converts it when it can, or returns an error and leaves
// the slot as it was. Reference counts decide whether a converted number may be written into the
// old object or needs a new one. The other tests cover the reset of home matrices, the growing and
// shrinking table of user variables, the memory charged for variables and their byte records.
// Several tests use FailHeapAfter to see that a failed allocation changes nothing.
enum Family { LETTER, COMPLEX };

struct StoreCase {
  const char* what;
  Family family;
  int32_t index;
  // A function rather than a value, so that each object is made inside the test, after the fixture
  // has taken its pool counts.
  CalcValue* (*make)();
  // When this is not 0 the fields below are not looked at, as the slot must still hold its earlier
  // value.
  uint8_t error;          // 0: stored
  uint8_t storedType;     // type of the slot's value afterwards
  int32_t re, im;         // its number
  bool sameObject;        // the stored value is the given object itself
};

// The same object is expected only where the type already fits: a real in a letter, a complex
// number in a Z variable. A letter takes 3+0i as the real 3, since nothing is lost, but refuses
// 3+2i.
const StoreCase kStoreCases[] = {
    {"A := real 5", LETTER, 0, [] { return Real(5); }, 0, VALUE_REAL, 5, 0, true},
    {"B := integer 7", LETTER, 1, [] { return valuetest::Int(7); }, 0, VALUE_REAL, 7, 0, false},
    {"D := 3+0i", LETTER, 3, [] { return Complex(3, 0); }, 0, VALUE_REAL, 3, 0, false},
    {"D := 3+2i", LETTER, 3, [] { return Complex(3, 2); }, ERROR_BAD_ARGUMENT_TYPE, 0, 0, 0, false},
    {"θ := -12", LETTER, 26, [] { return Real(-12); }, 0, VALUE_REAL, -12, 0, true},
    {"A := \"1\"", LETTER, 0, [] { return Text(u"1"); }, ERROR_BAD_ARGUMENT_TYPE, 0, 0, 0, false},
    {"A := {1}", LETTER, 0, [] { CalcValue* l = NewList(1); return l; }, ERROR_BAD_ARGUMENT_TYPE, 0, 0, 0, false},
    {"A := [[0]]", LETTER, 0, [] { return NewMatrixValue(MATRIX_SHAPE_MATRIX, 1, 1, 1, false); },
     ERROR_BAD_ARGUMENT_TYPE, 0, 0, 0, false},
    {"Z1 := 2", COMPLEX, 1, [] { return Real(2); }, 0, VALUE_COMPLEX, 2, 0, false},
    {"Z0 := integer 7", COMPLEX, 0, [] { return valuetest::Int(7); }, 0, VALUE_COMPLEX, 7, 0, false},
    {"Z9 := 3+2i", COMPLEX, 9, [] { return Complex(3, 2); }, 0, VALUE_COMPLEX, 3, 2, true},
    {"Z2 := \"x\"", COMPLEX, 2, [] { return Text(u"x"); }, ERROR_BAD_ARGUMENT_TYPE, 0, 0, 0, false},
    {"Z2 := {}", COMPLEX, 2, [] { return NewList(0); }, ERROR_BAD_ARGUMENT_TYPE, 0, 0, 0, false},
};

class VarsStore : public VarsTest {};

TEST_F(VarsStore, StoreAndRecallTable) {
  for (const StoreCase& c : kStoreCases) {
    SCOPED_TRACE(c.what);
    // Every variable holds the real 1 (or 1+0i) before, so that a refused store shows it kept it.
    CalcValue* before = c.family == LETTER ? Real(1) : Complex(1, 0);
    // The object is stored as it is, so the pointer can later prove that a refused store left the
    // slot alone.
    CalcValue* slotBefore = c.family == LETTER ? StoreLetterValue(core_.get(), c.index, before)
                                               : StoreComplexValue(core_.get(), c.index, before);
    ASSERT_EQ(slotBefore, before);
    CalcValue* v = c.make();
    ASSERT_FALSE(ValueIsError(v));
    CalcValue* result = c.family == LETTER ? StoreLetterValue(core_.get(), c.index, v)
                                           : StoreComplexValue(core_.get(), c.index, v);
    // The recalled pointer is borrowed from the slot; the test adds no reference and must not
    // release it.
    CalcValue* now = c.family == LETTER ? RecallLetterValue(core_.get(), c.index)
                                        : RecallComplexValue(core_.get(), c.index);
    int32_t re = 0, im = 0;
    if (c.error) {
      EXPECT_TRUE(IsErrorCode(result, c.error));
      EXPECT_EQ(now, before) << "a refused store keeps the variable";
      ASSERT_TRUE(NumberParts(now, &re, &im));
      EXPECT_EQ(re, 1);
    } else {
      EXPECT_EQ(result, now);
      EXPECT_EQ(ValueTypeOf(now), c.storedType);
      ASSERT_TRUE(NumberParts(now, &re, &im));
      EXPECT_EQ(re, c.re);
      EXPECT_EQ(im, c.im);
      EXPECT_EQ(now == v, c.sameObject);
    }
    // Frees the source of a converted or refused store, which nobody holds. A value stored as the
    // object itself is held by its slot and survives.
    ValueDestroyIfUnused(v);
  }
}

TEST_F(VarsStore, RealStoredIsTheVeryObjectAndHeldOnce) {
  CalcValue* five = Real(5);
  // A new value has count 0 and the slot takes the first reference, so the test has nothing to
  // release; teardown empties the slot.
  EXPECT_EQ(StoreLetterValue(core_.get(), 0, five), five);
  EXPECT_EQ(core_->valueTable[0], five);
  EXPECT_EQ(five->refCount, 1);
}

TEST_F(VarsStore, ConvertedStoreReusesAValueOnlyTheSlotHolds) {
  CalcValue* five = Real(5);
  StoreLetterValue(core_.get(), 0, five);
  CalcValue* seven = valuetest::Int(7);
  // The slot holds the only reference, so the converted 7 is written into the old object. A
  // pointer kept from before the store now reads 7.
  EXPECT_EQ(StoreLetterValue(core_.get(), 0, seven), five) << "the same object, now 7";
  int32_t re, im;
  ASSERT_TRUE(NumberParts(core_->valueTable[0], &re, &im));
  EXPECT_EQ(re, 7);
  EXPECT_EQ(five->refCount, 1);
  EXPECT_TRUE(ValueIsHeap(five));
  ValueDestroyIfUnused(seven);
}

TEST_F(VarsStore, ConvertedStoreLeavesASharedValueToItsOtherHolder) {
  CalcValue* five = Real(5);
  StoreLetterValue(core_.get(), 0, five);
  // With a count of 2 the object may not be overwritten. The store makes a new one and gives up
  // the slot's reference, which brings the count back to 1.
  ValueAddRef(five);  // someone else holds A's value too
  CalcValue* seven = valuetest::Int(7);
  CalcValue* now = StoreLetterValue(core_.get(), 0, seven);
  EXPECT_NE(now, five);
  int32_t re, im;
  ASSERT_TRUE(NumberParts(five, &re, &im));
  EXPECT_EQ(re, 5) << "the other holder keeps 5";
  ASSERT_TRUE(NumberParts(now, &re, &im));
  EXPECT_EQ(re, 7);
  EXPECT_EQ(five->refCount, 1);
  ValueRelease(five);
  ValueDestroyIfUnused(seven);
}

TEST_F(VarsStore, SharedConstantInASlotIsNeverOverwritten) {
  CalcValue* three = SharedSmallInteger(3);
  ASSERT_NE(three, nullptr);
  // The slot may point at the shared object, but the next conversion must not write into it, or 3
  // would change for everyone who uses it.
  StoreLetterValue(core_.get(), 2, three);
  CalcValue* big = valuetest::Int(1234);
  CalcValue* now = StoreLetterValue(core_.get(), 2, big);
  EXPECT_NE(now, three);
  int32_t re, im;
  ASSERT_TRUE(NumberParts(three, &re, &im));
  EXPECT_EQ(re, 3) << "the shared 3 is still 3";
  ValueDestroyIfUnused(big);
}

TEST_F(VarsStore, ComplexStoreInPlaceWhenOnlyTheSlotHoldsIt) {
  CalcValue* z = Complex(1, 1);
  StoreComplexValue(core_.get(), 4, z);
  CalcValue* two = Real(2);
  // The real 2 becomes 2+0i in the existing object, so the old imaginary part 1 has to be cleared
  // too.
  EXPECT_EQ(StoreComplexValue(core_.get(), 4, two), z);
  int32_t re, im;
  ASSERT_TRUE(NumberParts(z, &re, &im));
  EXPECT_EQ(re, 2);
  EXPECT_EQ(im, 0);
  EXPECT_EQ(z->refCount, 1);
  EXPECT_EQ(ValueTypeOf(z), VALUE_COMPLEX);
  EXPECT_TRUE(ValueIsHeap(z));
  ValueDestroyIfUnused(two);
}

TEST_F(VarsStore, IndicesOutsideAFamilyAreRefused) {
  CalcValue* v = Real(1);
  // Letters run from 0 to 26 and complex variables from 0 to 9, so 27 and 10 are each one too
  // high.
  EXPECT_TRUE(IsErrorCode(StoreLetterValue(core_.get(), 27, v), ERROR_BAD_ARGUMENT_TYPE));
  EXPECT_TRUE(IsErrorCode(StoreComplexValue(core_.get(), 10, v), ERROR_BAD_ARGUMENT_TYPE));
  EXPECT_TRUE(IsErrorCode(StoreLetterValue(core_.get(), -1, v), ERROR_BAD_ARGUMENT_TYPE));
  EXPECT_EQ(RecallLetterValue(core_.get(), 27), nullptr);
  EXPECT_EQ(RecallComplexValue(core_.get(), -1), nullptr);
  // This is the first slot past those that ReleaseVariables empties; an index that is too high
  // must not spill into it.
  EXPECT_EQ(core_->valueTable[VALUE_SLOT_HOME_HISTORY], nullptr);
  // This frees v only if the refused stores took no reference; otherwise the leak check reports
  // it.
  ValueDestroyIfUnused(v);
}

TEST_F(VarsStore, ResetMatrixVariables) {
  struct Case {
    int32_t argument;
    int reset[HOME_MATRIX_COUNT];  // 1: the slot holds a new zero matrix afterwards
  };
  // The argument -1 resets all ten matrices, 0 to 9 only that one, and other values none.
  const Case cases[] = {
      {-1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {3, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
      {0, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {9, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {-2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    // The matrices of the case before are let go first, since the next loop overwrites the
    // pointers without releasing them.
    for (auto& m : core_->matrices) ReleaseSlot(&m);
    for (auto& m : core_->matrices) {
      m = NewMatrixValue(MATRIX_SHAPE_MATRIX, 2, 2, 2, false);  // an identity: not a 1 × 1 zero
      // The pointer is written straight into the slot, so the reference a store would take is
      // added by hand.
      ValueAddRef(m);
    }
    ResetMatrixVariables(core_.get(), c.argument);
    for (int i = 0; i < HOME_MATRIX_COUNT; ++i) {
      EXPECT_EQ(IsZeroMatrix1x1(core_->matrices[i]), c.reset[i] == 1) << "M" << i;
      // A new matrix is held once by its slot, and one that was not reset keeps the reference it
      // had.
      EXPECT_EQ(core_->matrices[i]->refCount, 1);
    }
  }
}

TEST_F(VarsStore, ResetKeepsTheOldMatrixWhenNoNewOneCanBeHad) {
  CalcValue* m = NewMatrixValue(MATRIX_SHAPE_MATRIX, 2, 2, 2, false);
  ValueAddRef(m);
  core_->matrices[5] = m;
  // With 0 the very next heap allocation fails, and -1 ends this. The old matrix survives only if
  // the new one is obtained before the old one is released.
  mirel::host::FailHeapAfter(0);
  ResetMatrixVariables(core_.get(), 5);
  mirel::host::FailHeapAfter(-1);
  EXPECT_EQ(core_->matrices[5], m);
}

// ---- User variables ----

class UserVariables : public VarsTest {};

TEST_F(UserVariables, CreatedFoundReplacedDeleted) {
  CalcValue* a = Real(10);
  CalcValue* b = Real(20);
  CalcValue* c = Real(30);
  EXPECT_EQ(StoreUserVariable(core_.get(), u"abc", a), 1);
  EXPECT_EQ(StoreUserVariable(core_.get(), u"def", b), 1);
  EXPECT_EQ(StoreUserVariable(core_.get(), u"ghi", c), 1);
  EXPECT_EQ(core_->userVariableCount, 3);
  // Records keep the order in which they were created, and a lookup returns the position, or -1
  // when no name matches.
  EXPECT_EQ(FindUserVariable(core_.get(), u"abc"), 0);
  EXPECT_EQ(FindUserVariable(core_.get(), u"ghi"), 2);
  EXPECT_EQ(FindUserVariable(core_.get(), u"ABC"), -1) << "exact comparison";
  EXPECT_EQ(FindUserVariable(core_.get(), u"ab"), -1);
  EXPECT_EQ(FindUserVariable(core_.get(), u"abcd"), -1);
  EXPECT_EQ(a->refCount, 1);

  // Replacing releases the old value and keeps the place.
  CalcValue* d = Real(40);
  // The extra reference keeps b alive after the table drops it, so its count can still be read.
  ValueAddRef(b);
  EXPECT_EQ(StoreUserVariable(core_.get(), u"def", d), 1);
  EXPECT_EQ(core_->userVariableCount, 3);
  EXPECT_EQ(core_->userVariables[1].value, d);
  EXPECT_EQ(b->refCount, 1) << "the table let go of the old value";
  ValueRelease(b);

  // Deleting the middle one moves the last down.
  DeleteUserVariable(core_.get(), 1);
  EXPECT_EQ(core_->userVariableCount, 2);
  EXPECT_EQ(FindUserVariable(core_.get(), u"def"), -1);
  EXPECT_EQ(FindUserVariable(core_.get(), u"ghi"), 1);
  EXPECT_EQ(core_->userVariables[1].value, c);

  // Indices outside the table change nothing.
  DeleteUserVariable(core_.get(), 2);
  // After the deletion two records remain, so 2 is the first index past the end, and -1 lies
  // before the start.
  DeleteUserVariable(core_.get(), -1);
  EXPECT_EQ(core_->userVariableCount, 2);

  DeleteUserVariable(core_.get(), 0);
  // The remaining record has moved down to place 0, so the same index deletes it.
  DeleteUserVariable(core_.get(), 0);
  EXPECT_EQ(core_->userVariableCount, 0);
  // An empty table gives up its memory and leaves a null pointer, which a lookup has to cope with.
  EXPECT_EQ(core_->userVariables, nullptr);
  EXPECT_EQ(FindUserVariable(core_.get(), u"abc"), -1);
}

TEST_F(UserVariables, ALongNameIsCutTo31UnitsAndTheFieldEnds) {
  std::u16string longName(40, u'q');
  // The z lies in the part that is cut off, so it must show neither in the stored name nor in a
  // later lookup.
  longName[35] = u'z';
  CalcValue* v = Real(1);
  ASSERT_EQ(StoreUserVariable(core_.get(), longName.c_str(), v), 1);
  const UserVariable& e = core_->userVariables[0];
  EXPECT_EQ(std::u16string(e.name), std::u16string(31, u'q'));
  // The name field has 32 units, and the last one stays free for the terminator.
  EXPECT_EQ(e.name[31], 0);
  EXPECT_EQ(e.value, v);
  // The same long name finds its record again instead of making a second one.
  CalcValue* w = Real(2);
  ASSERT_EQ(StoreUserVariable(core_.get(), longName.c_str(), w), 1);
  EXPECT_EQ(core_->userVariableCount, 1);
  EXPECT_EQ(core_->userVariables[0].value, w);
  EXPECT_EQ(FindUserVariable(core_.get(), longName.c_str()), 0);
}

TEST_F(UserVariables, ARecordWithoutTerminatorIsReadTo32Units) {
  CalcValue* v = Real(1);
  ASSERT_EQ(StoreUserVariable(core_.get(), u"x", v), 1);
  // A forged record: all 32 units used.
  for (auto& u : core_->userVariables[0].name) u = u'k';
  // The name searched for is cut to 31 units, while the record runs on to a 32nd k, so the two
  // differ.
  EXPECT_EQ(FindUserVariable(core_.get(), std::u16string(32, u'k').c_str()), -1)
      << "a name as stored has at most 31 units";
  EXPECT_EQ(FindUserVariable(core_.get(), u"k"), -1);
  CalcValue* w = Real(2);
  // Storing a new name compares it with the forged record first; that comparison has to stop at
  // the end of the field.
  EXPECT_EQ(StoreUserVariable(core_.get(), u"y", w), 1);
  EXPECT_EQ(core_->userVariableCount, 2);
}

TEST_F(UserVariables, ATableThatCannotGrowChangesNothing) {
  CalcValue* a = Real(1);
  ASSERT_EQ(StoreUserVariable(core_.get(), u"one", a), 1);
  UserVariable* table = core_->userVariables;
  CalcValue* b = Real(2);
  mirel::host::FailHeapAfter(0);
  // A second record needs a larger table. When that cannot be had the store returns 0 and the old
  // table, its pointer and its count stay valid.
  EXPECT_EQ(StoreUserVariable(core_.get(), u"two", b), 0);
  mirel::host::FailHeapAfter(-1);
  EXPECT_EQ(core_->userVariableCount, 1);
  EXPECT_EQ(core_->userVariables, table);
  // Since the failed store left b unheld, the test may pass it to the next store as if it were
  // new.
  EXPECT_EQ(b->refCount, 0) << "no reference was taken";
  EXPECT_EQ(FindUserVariable(core_.get(), u"one"), 0);
  // Replacing an existing variable needs no memory.
  mirel::host::FailHeapAfter(0);
  EXPECT_EQ(StoreUserVariable(core_.get(), u"one", b), 1);
  mirel::host::FailHeapAfter(-1);
  EXPECT_EQ(core_->userVariables[0].value, b);
}

TEST_F(UserVariables, NullArgumentsAreRefused) {
  CalcValue* v = Real(1);
  EXPECT_EQ(StoreUserVariable(core_.get(), nullptr, v), 0);
  EXPECT_EQ(StoreUserVariable(core_.get(), u"a", nullptr), 0);
  EXPECT_EQ(StoreUserVariable(nullptr, u"a", v), 0);
  EXPECT_EQ(FindUserVariable(core_.get(), nullptr), -1);
  // Refused calls leave no half-made record behind, and v is still unheld and can be destroyed.
  EXPECT_EQ(core_->userVariableCount, 0);
  ValueDestroyIfUnused(v);
}

TEST(RealValueAssign, CopiesTheNumberWithCountOneAndTopFlagsKept) {
  BcdReal src{};
  IntToBcd(42, &src);
  src.refCount = 7;
  src.typeByte = 0x3F;
  BcdReal dst{};
  RealValueAssign(&dst, &src);
  // The source's count of 7 belongs to its own holders; the copy starts with a single one.
  EXPECT_EQ(dst.refCount, 1);
  // Of the source's 0x3F only bit 0x20 comes through; the low five bits end up 0.
  EXPECT_EQ(dst.typeByte, 0x20);
  EXPECT_EQ(BcdToInt(&dst), 42);
}

}  // namespace
}  // namespace varstest

namespace varstest {
namespace {

TEST_F(UserVariables, VariablesCountAgainstUserMemory) {
  EXPECT_EQ(HomeVariableBytes(core_.get()), 0u);
  ResetMatrixVariables(core_.get(), 2);  // a 1 × 1 real matrix: 16-byte head and one element
  EXPECT_EQ(HomeVariableBytes(core_.get()), 24u);
  CalcValue* v = Real(3);
  ASSERT_EQ(StoreUserVariable(core_.get(), u"k", v), 1);
  // The matrix costs 16 + 8 = 24 bytes. A user variable costs 68 bytes plus the stored size of its
  // value.
  EXPECT_EQ(HomeVariableBytes(core_.get()), 24u + 68u + ValueStorageSize(v));
  AddVariableMemorySource();
  // If the source were entered twice, the bytes would be subtracted twice and the last check would
  // fail.
  AddVariableMemorySource();  // once only (start-up code may have added it already)
  // Without a core object the source has nothing to count, which gives the free memory to compare
  // with. The pointer is put back before the second measurement.
  gCalcState = nullptr;
  uint32_t empty = FreeUserMemory();  // no core object, nothing stored
  gCalcState = core_.get();
  EXPECT_EQ(FreeUserMemory(), empty - (24u + 68u + ValueStorageSize(v)));
}

}  // namespace
}  // namespace varstest

namespace varstest {
namespace {

TEST_F(VarsStore, StoredVariableRecords) {
  CalcValue* a = Real(-25);
  StoreLetterValue(core_.get(), 26, a);
  uint8_t out[32] = {};
  ASSERT_EQ(StoredVariableRecord(core_.get(), OBJECT_TYPE_REAL_VARIABLE, 26, out), 16u);
  const BcdReal* x = AsReal(a);
  // The record is laid out byte by byte, lowest byte first: count 2, type 1, kind 1, exponent 4
  // and mantissa 8, which makes 16. The count is written as 1.
  const uint8_t expected[16] = {
      1, 0, x->typeByte, uint8_t(x->kind),
      uint8_t(x->exponent), uint8_t(x->exponent >> 8), uint8_t(x->exponent >> 16), uint8_t(x->exponent >> 24),
      uint8_t(x->mantissa), uint8_t(x->mantissa >> 8), uint8_t(x->mantissa >> 16), uint8_t(x->mantissa >> 24),
      uint8_t(x->mantissa >> 32), uint8_t(x->mantissa >> 40), uint8_t(x->mantissa >> 48), uint8_t(x->mantissa >> 56)};
  EXPECT_EQ(std::memcmp(out, expected, 16), 0);
  EXPECT_EQ(out[3], uint8_t(BCD_KIND_NEGATIVE));
  EXPECT_EQ(out[2] & VALUE_TYPE_MASK, VALUE_REAL);

  CalcValue* z = Complex(3, -4);
  StoreComplexValue(core_.get(), 0, z);
  uint8_t zout[32] = {};
  ASSERT_EQ(StoredVariableRecord(core_.get(), OBJECT_TYPE_COMPLEX_VARIABLE, 0, zout), 32u);
  EXPECT_EQ(zout[2] & VALUE_TYPE_MASK, VALUE_COMPLEX);
  // A complex record is two 16-byte numbers, so the kind of the imaginary part is at 16 + 3 = 19.
  EXPECT_EQ(zout[16 + 3], uint8_t(BCD_KIND_NEGATIVE)) << "the imaginary part follows the real part";

  // A length of 0 means there is no record: the index is outside its family, the slot is empty or
  // the object type is not a variable's.
  EXPECT_EQ(StoredVariableRecord(core_.get(), OBJECT_TYPE_REAL_VARIABLE, 27, out), 0u);
  EXPECT_EQ(StoredVariableRecord(core_.get(), OBJECT_TYPE_REAL_VARIABLE, 0, out), 0u) << "A holds nothing";
  EXPECT_EQ(StoredVariableRecord(core_.get(), OBJECT_TYPE_COMPLEX_VARIABLE, 10, out), 0u);
  EXPECT_EQ(StoredVariableRecord(core_.get(), 3, 0, out), 0u);
}

}  // namespace
}  // namespace varstest
