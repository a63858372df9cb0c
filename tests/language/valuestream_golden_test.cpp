// The value stream's byte images: fixed images of typical values, written byte for byte, read back
// equal, cut short, and the null marker.
#include <functional>

#include "language/cmds/commandtable.h"
#include "numbers/matrixvalues.h"
#include "valuestream_support.h"

using namespace streamtest;

namespace {

const CommandEntry* Builtin(const char16_t* name) { return FindCommandEntry(name, CommandTable()); }

// {1,{2,3}}: the outer head, then its items from the last down: the inner list (its head, then 3,
// then 2), then 1.
CalcValue* NestedList() {
  CalcValue* inner[2] = {Real(2), Real(3)};
  CalcValue* innerList = NewListFromItems(inner, 2);
  CalcValue* outer[2] = {Real(1), innerList};
  return NewListFromItems(outer, 2);
}
const Bytes kNestedList = {
    0x00, 0x00, 0x16, 0x00,  // count 0, list with heap flag, count byte 0
    0x02, 0x00, 0x00, 0x00,  // 2 items, reserved
    0x01, 0x00, 0x00, 0x00,  // item 0 present
    0x01, 0x00, 0x00, 0x00,  // item 1 present
    // item 1: {2,3}, held once
    0x01, 0x00, 0x16, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    // its item 1: 3 (count 1, real with heap flag, kind 1, exponent 0, digit 3 in the top nibble pair)
    0x01, 0x00, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03,
    // its item 0: 2
    0x01, 0x00, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
    // item 0: 1
    0x01, 0x00, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
};

// SIN(0.5): the node, then the entry's name, then the argument.
CalcValue* SineCall() {
  CalcValue* half = RealOf(1, -1, 0x0500000000000000ull);
  return MakeCallNode(Builtin(u"SIN"), &half, 1);
}
const Bytes kSineCall = {
    0x00, 0x00, 0x18, 0x01,  // call node, 1 argument
    0x00, 0x00, 0x00, 0x00,  // no name value
    0x01, 0x00, 0x00, 0x00,  // an entry
    0x01, 0x00, 0x00, 0x00,  // argument 0 present
    0x53, 0x00, 0x49, 0x00, 0x4E, 0x00, 0x00, 0x00,  // "SIN" and a zero unit
    // 0.5: exponent -1, digit 5
    0x01, 0x00, 0x10, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05,
};

// The string A"B.
CalcValue* QuoteString() { return NewStringFromTextN(u"A\"B", -1, false); }
const Bytes kQuoteString = {
    0x00, 0x00, 0x12, 0x00,              // string
    0x03, 0x00,                          // 3 units
    0x41, 0x00, 0x22, 0x00, 0x42, 0x00,  // A " B
    0x00, 0x00,                          // zero unit
};

// 5 with the units "m/s" typed, factors (no prefix, unit 5, exponent 1), (no prefix, unit 9, -1).
CalcValue* SpeedValue() {
  const int8_t factors[] = {-1, 5, 1, -1, 9, -1};
  return NewUnitValue(u"m/s", 3, factors, 6, Real(5));
}
const Bytes kSpeedValue = {
    0x00, 0x00, 0x19, 0x03,                          // value with units, 3 units of text
    0x01, 0x00, 0x00, 0x00,                          // the number is present
    0x06, 0x00,                                      // 6 factor bytes, reserved
    0x6D, 0x00, 0x2F, 0x00, 0x73, 0x00, 0x00, 0x00,  // "m/s" and a zero unit
    0xFF, 0x05, 0x01, 0xFF, 0x09, 0xFF,              // the factors
    0x00, 0x00,                                      // the record's last two bytes
    0x01, 0x00, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05,  // 5
};

// F(X) with the body block {X+1}.
CalcValue* FunctionF() {
  CalcValue* x = NewNameValue(u"X", -1);
  CalcValue* sumArgs[2] = {x, Real(1)};
  CalcValue* sum = MakeCallNode(Builtin(u"+"), sumArgs, 2);
  CalcValue* body = NewBlockFromItems(&sum, 1);
  CalcValue* f = NewNameValue(u"F", -1);
  CalcValue* param = NewNameValue(u"X", -1);
  CalcValue* items[3] = {f, param, body};
  CalcValue* def = NewFunctionDefinition(items, 1, nullptr);
  ValueDestroyIfUnused(f);
  ValueDestroyIfUnused(param);
  return def;
}
const Bytes kFunctionF = {
    0x00, 0x00, 0x1B, 0x01,                          // function definition, 1 parameter
    0x01, 0x00, 0x00, 0x00,                          // the body is present
    0x46, 0x00, 0x00, 0x00, 0x58, 0x00, 0x00, 0x00,  // "F", "X"
    // the body: a block of one statement
    0x01, 0x00, 0x1A, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    // X+1: a call of 2 arguments with an entry
    0x01, 0x00, 0x18, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00,
    0x00, 0x00,
    0x2B, 0x00, 0x00, 0x00,  // "+"
    // argument 1: 1
    0x01, 0x00, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    // argument 0: the name X (no qualifier, name length 1)
    0x01, 0x00, 0x17, 0x00, 0x01, 0x00, 0x00, 0x00, 0x58, 0x00, 0x00, 0x00,
};

// G(2) bound by name: the node, the name value, no entry text, the argument.
CalcValue* CallByName() {
  CalcValue* name = NewNameValue(u"G", -1);
  CalcValue* two = Real(2);
  return NewCallValue(name, &two, 1);
}
const Bytes kCallByName = {
    0x00, 0x00, 0x18, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x17, 0x00, 0x01, 0x00, 0x00, 0x00, 0x47, 0x00, 0x00, 0x00,  // the name G
    0x01, 0x00, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
};

// The 1 × 2 matrix [[1, -1.5]]: head, then packed reals (kind nibble, 12 digits, 12-bit exponent).
CalcValue* SmallMatrix() {
  CalcValue* m = NewMatrixValue(MATRIX_SHAPE_MATRIX, 1, 2, 1, false);
  reinterpret_cast<MatrixValue*>(m)->elements[0] = PackedReal{0x0100000000000000ull};
  reinterpret_cast<MatrixValue*>(m)->elements[1] = PackedReal{0x9150000000000000ull};
  return m;
}
const Bytes kSmallMatrix = {
    0x00, 0x00, 0x14, 0x00,                          // matrix
    0x02, 0x00, 0x00, 0x00,                          // shape 2
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // 1 row, 2 columns
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,  // 1
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x50, 0x91,  // -1.5
};

// #FFh:8 — an 8-bit integer shown in base code 4.
CalcValue* ByteInteger() { return NewInteger(0xFF, 0, 8, 4); }
const Bytes kByteInteger = {
    0x00, 0x00, 0x91, 0x08,  // integer, heap flag, base code 4; width 8
    0x00, 0x00, 0x00, 0x00,  // reserved
    0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// An interrupt error (65) that leaves two loops.
CalcValue* BreakError() {
  CalcValue* e = MakeError(ERROR_INTERRUPTED);
  AsError(e)->level = -2;
  return e;
}
const Bytes kBreakError = {0x00, 0x00, 0x15, 0x41, 0xFE, 0xFF, 0xFF, 0xFF};

struct Golden {
  const char* what;
  std::function<CalcValue*()> make;
  const Bytes* bytes;
};

const Golden kGoldens[] = {
    {"{1,{2,3}}", NestedList, &kNestedList},
    {"SIN(0.5)", SineCall, &kSineCall},
    {"A\"B", QuoteString, &kQuoteString},
    {"5_m/s", SpeedValue, &kSpeedValue},
    {"F(X) body {X+1}", FunctionF, &kFunctionF},
    {"G(2) by name", CallByName, &kCallByName},
    {"[[1,-1.5]]", SmallMatrix, &kSmallMatrix},
    {"#FFh:8", ByteInteger, &kByteInteger},
    {"interrupt level -2", BreakError, &kBreakError},
};

class ValueStreamGoldenTest : public StreamTest {};

}  // namespace

TEST_F(ValueStreamGoldenTest, WritesTheFixedBytes) {
  for (const Golden& g : kGoldens) {
    SCOPED_TRACE(g.what);
    CalcValue* v = g.make();
    ASSERT_TRUE(ValueIsHeap(v));
    EXPECT_EQ(ValueStorageSize(v), g.bytes->size());
    Bytes written = Write(v);
    EXPECT_EQ(written, *g.bytes) << "written:\n" << Hex(written) << "\nexpected:\n" << Hex(*g.bytes);
    ValueDestroyIfUnused(v);
  }
}

TEST_F(ValueStreamGoldenTest, SerialiseGivesTheSameBytes) {
  for (const Golden& g : kGoldens) {
    SCOPED_TRACE(g.what);
    CalcValue* v = g.make();
    uint32_t size = 0;
    uint8_t* buffer = nullptr;
    ASSERT_EQ(ValueSerialize(v, &size, &buffer), 2);
    EXPECT_EQ(Bytes(buffer, buffer + size), *g.bytes);
    MemFree(buffer);
    ValueDestroyIfUnused(v);
  }
}

TEST_F(ValueStreamGoldenTest, ReadsBackEqual) {
  for (const Golden& g : kGoldens) {
    SCOPED_TRACE(g.what);
    CalcValue* expected = g.make();
    uint32_t left = 99;
    CalcValue* v = Read(*g.bytes, &left);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(ValueIsHeap(v)) << "a failed read";
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(v->refCount, 0);
    std::string why;
    EXPECT_TRUE(SameValue(expected, v, &why)) << why;
    ValueDestroyIfUnused(v);
    ValueDestroyIfUnused(expected);
  }
}

TEST_F(ValueStreamGoldenTest, ReadHoldsEachChildOnceAndSetsTheHeapFlag) {
  CalcValue* v = Read(kNestedList);
  ASSERT_EQ(ValueTypeOf(v), VALUE_LIST);
  const ListValue* outer = AsList(v);
  EXPECT_EQ(outer->items[0]->refCount, 1);
  EXPECT_EQ(outer->items[1]->refCount, 1);
  EXPECT_TRUE(ValueIsHeap(outer->items[0]));
  EXPECT_EQ(AsList(outer->items[1])->items[1]->refCount, 1);
  EXPECT_EQ(AsReal(AsList(outer->items[1])->items[1])->mantissa, 0x0300000000000000ull);
  ValueDestroyIfUnused(v);
}

TEST_F(ValueStreamGoldenTest, StoredCountsAndMissingHeapFlagsAreIgnored) {
  Bytes b = kNestedList;
  b[0] = 0x34, b[1] = 0x12, b[2] = 0x06;                 // outer: count 0x1234, no heap flag
  b[16 + 16] = 0x07, b[16 + 16 + 2] = 0x00;              // 3: count 7, no heap flag
  CalcValue* v = Read(b);
  ASSERT_EQ(ValueTypeOf(v), VALUE_LIST);
  EXPECT_EQ(v->refCount, 0);
  EXPECT_EQ(v->typeByte, 0x16);
  CalcValue* three = AsList(AsList(v)->items[1])->items[1];
  EXPECT_EQ(three->refCount, 1);
  EXPECT_EQ(three->typeByte, 0x10);
  ValueDestroyIfUnused(v);
}

TEST_F(ValueStreamGoldenTest, AnyCutGivesInvalidObject) {
  for (const Golden& g : kGoldens) {
    SCOPED_TRACE(g.what);
    for (size_t n = 0; n < g.bytes->size(); ++n) {
      SCOPED_TRACE(n);
      Bytes cut(g.bytes->begin(), g.bytes->begin() + n);
      uint32_t left = static_cast<uint32_t>(cut.size());
      const uint8_t* at = cut.data();
      const uint8_t* start = at;
      CalcValue* v = ReadValueFromStream(&left, &at);
      ASSERT_NE(v, nullptr);
      EXPECT_TRUE(langtest::IsErrorCode(v, ERROR_INVALID_OBJECT));
      EXPECT_FALSE(ValueIsHeap(v));
      EXPECT_EQ(at, start) << "a failed read moved the position";
      EXPECT_EQ(left, n);
    }
  }
}

TEST_F(ValueStreamGoldenTest, OneByteShortIsInvalidObject) {
  Bytes cut(kNestedList.begin(), kNestedList.end() - 1);
  EXPECT_TRUE(langtest::IsErrorCode(Read(cut), ERROR_INVALID_OBJECT));
}

TEST_F(ValueStreamGoldenTest, ValuesFollowEachOtherInOneStream) {
  Bytes both = kSineCall;
  both.insert(both.end(), kQuoteString.begin(), kQuoteString.end());
  uint32_t left = static_cast<uint32_t>(both.size());
  const uint8_t* at = both.data();
  CalcValue* a = ReadValueFromStream(&left, &at);
  ASSERT_EQ(ValueTypeOf(a), VALUE_CALL);
  EXPECT_EQ(left, kQuoteString.size());
  EXPECT_EQ(at, both.data() + kSineCall.size());
  CalcValue* b = ReadValueFromStream(&left, &at);
  ASSERT_EQ(ValueTypeOf(b), VALUE_STRING);
  EXPECT_EQ(left, 0u);
  ValueDestroyIfUnused(a);
  ValueDestroyIfUnused(b);
}

TEST_F(ValueStreamGoldenTest, ReadsFromAnyAlignment) {
  for (size_t offset = 1; offset < 8; ++offset) {
    Bytes shifted(offset, 0x5A);
    shifted.insert(shifted.end(), kFunctionF.begin(), kFunctionF.end());
    uint32_t left = static_cast<uint32_t>(kFunctionF.size());
    const uint8_t* at = shifted.data() + offset;
    CalcValue* v = ReadValueFromStream(&left, &at);
    CalcValue* expected = FunctionF();
    std::string why;
    EXPECT_TRUE(SameValue(expected, v, &why)) << offset << ": " << why;
    ValueDestroyIfUnused(v);
    ValueDestroyIfUnused(expected);
  }
}

// ---- The null marker ----

TEST_F(ValueStreamGoldenTest, TheNullMarkerReadsAsNoValue) {
  Bytes marker = {0xFF, 0xFF, 0xFF, 0xFF};
  uint32_t left = 4;
  EXPECT_EQ(Read(marker, &left), nullptr);
  EXPECT_EQ(left, 0u);
}

TEST_F(ValueStreamGoldenTest, FourFfBytesWithMoreAfterThemAreNoMarker) {
  // Only the last four bytes of the input can be the marker; elsewhere 0xFF is type 15.
  struct Case {
    Bytes bytes;
  } cases[] = {
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {{0xFF, 0xFF, 0xFF}},
      {{0xFF, 0xFF, 0xFF, 0xFE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    EXPECT_TRUE(langtest::IsErrorCode(Read(c.bytes), ERROR_INVALID_OBJECT));
  }
}

TEST_F(ValueStreamGoldenTest, AMarkerInAChildPlaceLeavesTheEmptySlot) {
  // {x} whose one item is the null marker at the very end of the input.
  Bytes b = {0x00, 0x00, 0x16, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  CalcValue* v = Read(b);
  ASSERT_EQ(ValueTypeOf(v), VALUE_LIST);
  EXPECT_EQ(AsList(v)->items[0], EmptyValue());
  ValueDestroyIfUnused(v);
}

TEST_F(ValueStreamGoldenTest, TheStartUpReaderGivesNullForNothingOrGarbage) {
  uint8_t marker[] = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(ValueFromImage(marker, 4), nullptr);
  EXPECT_EQ(ValueFromImage(kNestedList.data(), 10), nullptr);
  CalcValue* v = ValueFromImage(kNestedList.data(), static_cast<uint32_t>(kNestedList.size()));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(ValueTypeOf(v), VALUE_LIST);
  ValueDestroyIfUnused(v);
  // A stored error value is a value, not a failure.
  CalcValue* e = ValueFromImage(kBreakError.data(), static_cast<uint32_t>(kBreakError.size()));
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(ValueIsHeap(e));
  EXPECT_EQ(ErrorCodeOf(e), ERROR_INTERRUPTED);
  ValueDestroyIfUnused(e);
}

TEST_F(ValueStreamGoldenTest, TheParsedStringHasTheSameImage) {
  // The text "A""B" is the string A"B.
  CalcValue* s = NewStringFromTextN(u"A\"\"B", -1, true);
  EXPECT_EQ(Write(s), kQuoteString);
  ValueDestroyIfUnused(s);
}
