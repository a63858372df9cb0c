// Integers of every width and base, the conversions of values to numbers and the shared small
// integers.
#include <cstring>

#include "numbers/conversions.h"
#include "numbers/valueconversions.h"
#include "values_support.h"

namespace {

using valuetest::Bits;
using valuetest::IsErrorCode;
using valuetest::ValuesTest;

using ValueIntegerTest = ValuesTest;

// A positive width means an unsigned integer and a negative one a signed integer. Width 0 and
// widths above 64 are stored as 64, and widths below -63 as -63.
TEST_F(ValueIntegerTest, NewIntegerMasksAndSignExtendsByWidth) {
  // Holds the two input halves and the requested width, then the width and 64-bit pattern expected
  // in the object.
  struct Case {
    uint32_t low, high;
    int32_t width;
    int8_t storedWidth;
    uint64_t value;
  };
  // The value is first masked to the width and then, for a signed width, extended from its top
  // bit. At -8, 0x80 has bit 7 set and fills the upper bits, while 0x17F loses bit 8 and stays
  // 0x7F. At -64, stored as -63, bit 62 is the sign, so 0x40000000 in the high word becomes
  // 0xC0000000.
  const Case cases[] = {
      {0xFF, 0, -8, -8, 0xFFFFFFFFFFFFFFFFull},
      {0x1FF, 0, 8, 8, 0xFF},
      {0x7F, 0, -8, -8, 0x7F},
      {0x80, 0, -8, -8, 0xFFFFFFFFFFFFFF80ull},
      {0x17F, 0, -8, -8, 0x7F},
      {0x89ABCDEF, 0x01234567, 0, 64, 0x0123456789ABCDEFull},
      {0x89ABCDEF, 0x81234567, 65, 64, 0x8123456789ABCDEFull},
      {0x89ABCDEF, 0x81234567, 200, 64, 0x8123456789ABCDEFull},
      {0, 0x40000000, -64, -63, 0xC000000000000000ull},
      {0, 0x40000000, -100, -63, 0xC000000000000000ull},
      {0xFFFFFFFF, 0x3FFFFFFF, -63, -63, 0x3FFFFFFFFFFFFFFFull},
      {0xFFFFFFFF, 0xFFFFFFFF, 1, 1, 1},
      {0xFFFFFFFF, 0xFFFFFFFF, -1, -1, 0xFFFFFFFFFFFFFFFFull},
      {2, 0, -1, -1, 0},
      {0x12345678, 0x9ABCDEF0, 32, 32, 0x12345678},
      {0x80000000, 0, -32, -32, 0xFFFFFFFF80000000ull},
      {0xFFFFFFFF, 0xFFFFFFFF, 63, 63, 0x7FFFFFFFFFFFFFFFull},
      {5, 0, -63, -63, 5},
  };
  for (const Case& c : cases) {
    // The low word is passed before the high word; the base code 2 is the same for each row.
    CalcValue* v = NewInteger(c.low, c.high, c.width, 2);
    EXPECT_EQ(Bits(v), c.value) << std::hex << c.high << ":" << c.low << " width " << std::dec << c.width;
    EXPECT_EQ(IntegerWidth(v), c.storedWidth) << c.width;
    // The base code sits above the type and heap bits: 0x11 with 2 shifted left by 5 is 0x51.
    EXPECT_EQ(v->typeByte, 0x11 | 2 << 5);
    EXPECT_EQ(ValueStorageSize(v), 16u);
    ValueDestroyIfUnused(v);
  }
}

// Checks that the base can be changed without disturbing the type and heap bits that share its
// byte.
TEST_F(ValueIntegerTest, BaseCodesLiveInTheTypeFlags) {
  for (uint8_t base = 0; base <= 4; ++base) {
    CalcValue* v = NewInteger(10, 0, 32, base);
    // For base code 3 this is 0x11 | 0x60 = 0x71.
    EXPECT_EQ(v->typeByte, static_cast<uint8_t>(VALUE_INTEGER | VALUE_HEAP_FLAG | base << 5));
    EXPECT_EQ(IntegerBaseOf(v), base);
    // Each code is replaced by its mirror, 0 by 4 and 1 by 3, so bits must be cleared as well as
    // set. Code 2 is written over itself.
    IntegerSetBase(v, static_cast<uint8_t>(4 - base));
    EXPECT_EQ(IntegerBaseOf(v), 4 - base);
    EXPECT_EQ(ValueTypeOf(v), VALUE_INTEGER);
    EXPECT_TRUE(ValueIsHeap(v));
    ValueDestroyIfUnused(v);
  }
}

// Setting a value takes no width: the one given at creation goes on deciding both the mask and the
// sign.
TEST_F(ValueIntegerTest, SetValueMasksAtTheIntegersOwnWidth) {
  CalcValue* v = NewInteger(0, 0, -16, 0);
  // 0x18000 is cut to 0x8000, and bit 15 is the sign bit of a 16-bit signed integer, so the upper
  // 48 bits fill with ones.
  IntegerSetValue(v, 0x18000, 0);
  EXPECT_EQ(Bits(v), 0xFFFFFFFFFFFF8000ull);
  EXPECT_TRUE(IntegerIsNegative(v));
  // 0x17FFF is cut to 0x7FFF with bit 15 clear. The sign extension left by the previous value must
  // be gone.
  IntegerSetValue(v, 0x17FFF, 0);
  EXPECT_EQ(Bits(v), 0x7FFFu);
  EXPECT_FALSE(IntegerIsNegative(v));
  ValueDestroyIfUnused(v);
  CalcValue* u = NewInteger(0, 0, 16, 0);
  IntegerSetValue(u, 0xFFFFFFFF, 0xFFFFFFFF);
  EXPECT_EQ(Bits(u), 0xFFFFu);
  EXPECT_FALSE(IntegerIsNegative(u)) << "an unsigned integer is never negative";
  ValueDestroyIfUnused(u);
}

// The extreme values are refused, and the limits differ by type: a real may be -2147483647 but not
// 2147483647, while an integer object is refused at both and passes at 2147483646 on either side.
TEST_F(ValueIntegerTest, ObjectToIntSentinelsAndFractions) {
  // Pairs a value with the acceptFraction argument, the expected return and the expected number.
  struct Case {
    const char* what;
    CalcValue* value;
    bool acceptFraction;
    bool ok;
    int32_t result;
  };
  BcdReal big = {}, minusBig = {}, minusMost = {}, twoAndHalf, minusTwoAndHalf, tooBig = {};
  IntToBcd(2147483647, &big);
  IntToBcd(-2147483647, &minusBig);
  IntToBcd(INT32_MIN, &minusMost);
  IntToBcd(2000000000, &tooBig);
  // Raising the exponent from 9 to 12 turns 2E9 into 2E12, which is a whole number too large for
  // 32 bits.
  tooBig.exponent = 12;  // 2E12
  twoAndHalf = MakeBcdReal(1, 0, 0x0250000000000000ull, 0x10);
  minusTwoAndHalf = MakeBcdReal(-1, 0, 0x0250000000000000ull, 0x10);
  BcdComplex threeReal = {}, threeImag = {};
  IntToBcd(3, &threeReal.re);
  IntToBcd(0, &threeReal.im);
  IntToBcd(3, &threeImag.re);
  IntToBcd(1, &threeImag.im);
  // Fractions are cut toward zero, so 2.5 gives 2 and -2.5 gives -2. A complex value converts only
  // when its imaginary part is zero, and accepting fractions does not relax that. A string is
  // refused even if it holds a digit.
  Case cases[] = {
      {"real 2147483647", BcdToObject(&big, 0, 0), false, false, 0},
      {"real -2147483647", BcdToObject(&minusBig, 0, 0), false, true, -2147483647},
      {"real -2147483648", BcdToObject(&minusMost, 0, 0), false, false, 0},
      {"real 2E12", BcdToObject(&tooBig, 0, 0), true, false, 0},
      {"real 2.5", BcdToObject(&twoAndHalf, 0, 0), false, false, 0},
      {"real 2.5 fraction", BcdToObject(&twoAndHalf, 0, 0), true, true, 2},
      {"real -2.5 fraction", BcdToObject(&minusTwoAndHalf, 0, 0), true, true, -2},
      {"shared 7", SharedSmallInteger(7), false, true, 7},
      {"plus infinity", BcdToObject(&kBcdPlusInfinity, 0, 0), true, false, 0},
      {"complex 3+0i", NewComplex(&threeReal, 0), false, true, 3},
      {"complex 3+1i", NewComplex(&threeImag, 0), true, false, 0},
      {"integer 2147483646", NewInteger(2147483646, 0, 64, 0), false, true, 2147483646},
      {"integer 2147483647", NewInteger(2147483647, 0, 64, 0), false, false, 2147483647},
      {"integer -2147483646", NewInteger(0x80000002, 0xFFFFFFFF, -63, 0), false, true, -2147483646},
      {"integer -2147483647", NewInteger(0x80000001, 0xFFFFFFFF, -63, 0), false, false, -2147483647},
      {"unsigned all ones", NewInteger(0xFFFFFFFF, 0xFFFFFFFF, 64, 0), false, false, -1},
      {"string", NewStringFromTextN(u"1", -1, false), true, false, 0},
  };
  for (Case& c : cases) {
    // A marker that is no row's expected result, so an unwanted write to out shows up.
    int32_t out = 12345;
    bool ok = ObjectToInt(c.value, &out, c.acceptFraction);
    EXPECT_EQ(ok, c.ok) << c.what;
    // An integer stores its low 32 bits even when it fails.
    if (ok || ValueTypeOf(c.value) == VALUE_INTEGER) {
      EXPECT_EQ(out, c.result) << c.what;
    } else {
      EXPECT_EQ(out, 12345) << c.what << ": out changed";
    }
    ValueDestroyIfUnused(c.value);
  }
  // An undefined value has no integer even when fractions are accepted.
  BcdReal undefined = kBcdUndefined;
  // Built by hand, because BcdToObject would return the shared error object for an undefined
  // number and not a real.
  auto* u = static_cast<CalcValue*>(ValueAlloc(16));
  RealValueFromBcd(u, &undefined);
  EXPECT_FALSE(ObjectToInt(u, nullptr, true));
  ValueDestroyIfUnused(u);
  // With no out, any integer passes.
  CalcValue* huge = NewInteger(0xFFFFFFFF, 0xFFFFFFFF, 64, 0);
  // Without an out pointer the range is not tested: the same all-ones integer is refused in the
  // table above, where out is given.
  EXPECT_TRUE(ObjectToInt(huge, nullptr, false));
  ValueDestroyIfUnused(huge);
}

// Follows signed, unsigned and real values through the 64-bit and decimal conversions, including
// the loss of digits.
TEST_F(ValueIntegerTest, ObjectToInt64AndBcd) {
  CalcValue* n = NewInteger(0xFFFFFFFE, 0xFFFFFFFF, -63, 0);  // -2
  int64_t out = 0;
  EXPECT_TRUE(ObjectToInt64(n, &out, false));
  // The two words form ...FFFE, which the signed width -63 makes -2 and not a large positive
  // number.
  EXPECT_EQ(out, -2);
  BcdReal x = {};
  EXPECT_TRUE(ObjectToBcd(n, &x));
  EXPECT_EQ(BcdToInt(&x), -2);
  ValueDestroyIfUnused(n);
  // Unsigned integers convert as unsigned, 12 digits: 2^64 − 1 = 1.84467440737E19.
  CalcValue* u = NewInteger(0xFFFFFFFF, 0xFFFFFFFF, 64, 0);
  EXPECT_TRUE(ObjectToBcd(u, &x));
  EXPECT_EQ(x.kind, BCD_KIND_POSITIVE);
  EXPECT_EQ(x.exponent, 19);
  // 18446744073709551615 has 20 digits. The first 12, 184467440737, are kept and the last three of
  // the 15 mantissa digits are zero.
  EXPECT_EQ(x.mantissa, 0x0184467440737000ull);
  BcdComplex z = {};
  EXPECT_TRUE(ValueToBcdComplex(u, &z));
  EXPECT_EQ(z.re.kind, BCD_KIND_POSITIVE) << "an unsigned integer stays positive as a complex number";
  EXPECT_TRUE(BcdIsZero(&z.im));
  ValueDestroyIfUnused(u);
  BcdReal big = {};
  Int64ToBcd(int64_t{1} << 62, &big);
  CalcValue* r = BcdToObject(&big, 0, 0);
  EXPECT_TRUE(ObjectToInt64(r, &out, false));
  // 2^62 is 4611686018427387904; rounded to 15 digits it is 4.61168601842739E18, so the trip
  // through a real does not return the same integer.
  EXPECT_EQ(out, 4611686018427390000);  // 15 digits kept
  ValueDestroyIfUnused(r);
  BcdReal over = big;
  // Ten times the previous value is about 4.6E19, beyond the largest signed 64-bit integer of
  // about 9.2E18.
  over.exponent = 19;
  CalcValue* o = BcdToObject(&over, 0, 0);
  EXPECT_FALSE(ObjectToInt64(o, &out, false)) << "saturation is a failure";
  ValueDestroyIfUnused(o);
  CalcValue* s = NewString(0);
  // A string is refused by type, so these calls can pass a null output.
  EXPECT_FALSE(ObjectToBcd(s, nullptr));
  EXPECT_FALSE(ValueToBcdComplex(s, nullptr));
  EXPECT_FALSE(ObjectToInt64(s, nullptr, true));
  ValueDestroyIfUnused(s);
}

TEST_F(ValueIntegerTest, ValueToBcdComplexOfRealIntegerAndComplex) {
  BcdComplex z = {};
  EXPECT_TRUE(ValueToBcdComplex(SharedSmallInteger(4), &z));
  EXPECT_EQ(BcdToInt(&z.re), 4);
  EXPECT_TRUE(BcdIsZero(&z.im));
  // The imaginary part supplied for a real is zero with a positive kind, not merely some zero.
  EXPECT_EQ(z.im.kind, BCD_KIND_POSITIVE);
  BcdComplex w = {};
  IntToBcd(1, &w.re);
  IntToBcd(-2, &w.im);
  CalcValue* c = NewComplex(&w, 0);
  EXPECT_TRUE(ValueToBcdComplex(c, &z));
  EXPECT_EQ(BcdToInt(&z.im), -2);
  // A null output turns the call into a plain test of whether the value converts.
  EXPECT_TRUE(ValueToBcdComplex(c, nullptr));
  BcdReal re = {};
  EXPECT_FALSE(ObjectToBcd(c, &re)) << "a nonzero imaginary part is not a real";
  ValueDestroyIfUnused(c);
}

// Objects from the shared table are compared by address, so callers may receive the same object
// many times and must not change it.
TEST_F(ValueIntegerTest, SmallIntegersAreSharedConstants) {
  BcdReal three = {}, threeAndHalf, ten = {}, minusNine = {}, zero = {};
  IntToBcd(3, &three);
  IntToBcd(10, &ten);
  IntToBcd(-9, &minusNine);
  IntToBcd(0, &zero);
  threeAndHalf = MakeBcdReal(1, 0, 0x0350000000000000ull, 0x10);
  CalcValue* a = BcdToObject(&three, 0, 0);
  CalcValue* b = BcdToObject(&three, 0, 0);
  // Two conversions of 3 return one object, and the next lines show that it is the table's entry
  // and carries no heap flag.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, SharedSmallInteger(3));
  EXPECT_FALSE(ValueIsHeap(a));
  EXPECT_EQ(BcdToObject(&minusNine, 0, 0), SharedSmallInteger(-9));
  EXPECT_EQ(BcdToObject(&zero, 0, 0), SharedSmallInteger(0));
  EXPECT_EQ(IntToObject(-9, 0), SharedSmallInteger(-9));
  // These come back as new heap objects: 3.5 is not whole, 10 and -10 are not taken from the table
  // by the conversions although it holds them, and a last argument of 1 asks for a fresh object
  // even for 3 or 5.
  for (CalcValue* v : {BcdToObject(&threeAndHalf, 0, 0), BcdToObject(&ten, 0, 0), BcdToObject(&three, 0, 1),
                       IntToObject(-10, 0), IntToObject(5, 1)}) {
    EXPECT_TRUE(ValueIsHeap(v));
    // A new object starts with no references; the caller has to take one or destroy it.
    EXPECT_EQ(v->refCount, 0);
    ValueDestroyIfUnused(v);
  }
  // A real in degree-minute-second form never comes from the shared table.
  BcdReal dms = three;
  // The number is still 3, but the flag in its type byte must survive, and a shared entry could
  // not carry it.
  dms.typeByte = 0x30;
  CalcValue* d = BcdToObject(&dms, 0, 0);
  EXPECT_TRUE(ValueIsHeap(d));
  EXPECT_EQ(d->typeByte, 0x30);
  ValueDestroyIfUnused(d);
  // The same form can also be requested by option for a number that does not have the flag itself.
  CalcValue* asked = BcdToObject(&three, TO_OBJECT_DMS, 0);
  EXPECT_TRUE(ValueIsHeap(asked));
  EXPECT_EQ(asked->typeByte, VALUE_HEAP_FLAG | REAL_FLAG_DMS);
  ValueDestroyIfUnused(asked);
  // The table covers −10 … 10 with the right values.
  for (int n = -10; n <= 10; ++n) EXPECT_EQ(BcdToInt(AsReal(SharedSmallInteger(n))), n);
}

TEST_F(ValueIntegerTest, UndefinedBecomesTheSharedUndefinedResultError) {
  // The last argument asks for a fresh object, but an undefined number still gives the shared
  // error constant.
  CalcValue* e = BcdToObject(&kBcdUndefined, 0, 1);
  EXPECT_EQ(e, ErrorConstant(ERROR_UNDEFINED_RESULT));
  EXPECT_EQ(ErrorCodeOf(e), 56);
  // The packed form has its own undefined pattern, which must lead to the same object.
  EXPECT_EQ(PackedToObject(0, 0x40000000), e);
}

TEST_F(ValueIntegerTest, ConversionsOfPackedDoubleAndRounded) {
  CalcValue* p = PackedToObject(0, 0x05000000);  // 5
  EXPECT_EQ(p, SharedSmallInteger(5));
  double d = 0.25;
  uint64_t bits;
  // Copies the bit pattern of the double, since DoubleToObject takes its 64 bits as an integer. A
  // pointer cast would break the aliasing rules.
  std::memcpy(&bits, &d, 8);
  CalcValue* q = DoubleToObject(bits);
  // 0.25 is 2.5E-1, hence exponent -1 and the digits 25 at the top of the mantissa.
  EXPECT_EQ(AsReal(q)->exponent, -1);
  EXPECT_EQ(AsReal(q)->mantissa, 0x0250000000000000ull);
  ValueDestroyIfUnused(q);
  // 2.9999999999996 rounds to 3 and is then the shared 3.
  BcdReal x = MakeBcdReal(1, 0, 0x0299999999999960ull, 0x10);
  // The rounding has to come before the table lookup. The 12 digits 2.99999999999 are followed by
  // 960, so the carry runs through to 3, which is then recognized as a small whole number.
  EXPECT_EQ(BcdToObjectRounded(&x, 0), SharedSmallInteger(3));
}

// Both parts hold the digits 123456789012 followed by 500, an exact tie at the 12th digit.
TEST_F(ValueIntegerTest, NewComplexRoundsTiesUpAndSetsTheForm) {
  BcdComplex z = {};
  z.re = MakeBcdReal(1, 0, 0x0123456789012500ull, 0x10);
  z.im = MakeBcdReal(-1, 0, 0x0123456789012500ull, 0x10);
  CalcValue* c = NewComplex(&z, 2);
  EXPECT_EQ(AsComplex(c)->re.mantissa, 0x0123456789013000ull);
  // The tie is decided on the magnitude, so the negative part also ends in 013 and moves away from
  // zero.
  EXPECT_EQ(AsComplex(c)->im.mantissa, 0x0123456789013000ull);
  EXPECT_EQ(AsComplex(c)->im.kind, BCD_KIND_NEGATIVE);
  // The form argument 2 appears as bit 5 of the type byte: 0x13 | 0x20 = 0x33.
  EXPECT_EQ(c->typeByte, 0x13 | 1 << 5);
  EXPECT_EQ(c->refCount, 0);
  EXPECT_EQ(ValueStorageSize(c), 32u);
  ValueDestroyIfUnused(c);
}

// Compares a call that builds the object header from the number with one that replaces only the
// number.
TEST_F(ValueIntegerTest, RealValueFromBcdKeepsTypeFlagsAndSetsHeap) {
  auto* v = static_cast<CalcValue*>(ValueAlloc(16));
  BcdReal x = MakeBcdReal(-1, 3, 0x0120000000000000ull, 0x23);
  x.refCount = 7;
  RealValueFromBcd(v, &x);
  EXPECT_EQ(v->refCount, 0);
  // From 0x23 the flag 0x20 is kept, the low type bits are cleared to those of a real and the heap
  // flag 0x10 is added. The reference count 7 of the source is not taken over either.
  EXPECT_EQ(v->typeByte, 0x30);
  EXPECT_EQ(AsReal(v)->kind, -1);
  BcdReal y = MakeBcdReal(1, -2, 0x0500000000000000ull, 0);
  RealValueSetNumber(v, &y);
  // y has type byte 0, so copying it whole would have lost both the form flag and the heap flag.
  EXPECT_EQ(v->typeByte, 0x30) << "the header stays";
  EXPECT_EQ(AsReal(v)->exponent, -2);
  EXPECT_EQ(AsReal(v)->kind, 1);
  ValueDestroyIfUnused(v);
}

TEST_F(ValueIntegerTest, SmallTypeTests) {
  // Pairs of a type and a second byte; the types are 0, 3 and 6.
  const uint8_t table[] = {0, 'a', 3, 'b', 6, 'c'};
  // The third argument inverts the answer: with 0 a listed type gives 1, with 1 an unlisted type
  // does.
  EXPECT_EQ(TypeInSet(3, 3, 0, table), 1);
  EXPECT_EQ(TypeInSet(4, 3, 0, table), 0);
  EXPECT_EQ(TypeInSet(3, 3, 1, table), 0);
  EXPECT_EQ(TypeInSet(4, 3, 1, table), 1);
  // The count is in pairs: with 2 the search ends after type 3, so the entry for 6 is not reached.
  EXPECT_EQ(TypeInSet(6, 2, 0, table), 0) << "only n entries are read";
  EXPECT_TRUE(IsNumberOrCall(SharedSmallInteger(-7)));
  CalcValue* s = NewString(1);
  EXPECT_FALSE(IsNumberOrCall(s));
  EXPECT_FALSE(HasCount(s));
  ValueDestroyIfUnused(s);
  CalcValue* n = NewInteger(1, 0, -8, 0);
  EXPECT_FALSE(HasCount(n)) << "width −8 as a signed byte is not above 0";
  ValueDestroyIfUnused(n);
  CalcValue* list = NewList(0);
  list->count = 3;
  EXPECT_TRUE(HasCount(list));
  ValueDestroyIfUnused(list);
  // One infinite part is enough to make the number not finite, even though the real part is an
  // ordinary 1.
  BcdComplex z = {kBcdOne, kBcdPlusInfinity};
  EXPECT_FALSE(BcdComplexIsFinite(&z));
  z.im = kBcdZero;
  EXPECT_TRUE(BcdComplexIsFinite(&z));
}

}  // namespace
