// Streams from files, the computer link and the clipboard: what cannot be read gives error 55 and
// leaves nothing allocated; sizes are checked before anything is allocated; the CAS archive goes
// to the bridge bounded and protected.
#include "language/cmds/commandtable.h"
#include "platform/mirel/mirel_host.h"
#include "valuestream_support.h"

using namespace streamtest;
using langtest::IsErrorCode;

namespace {

class ValueStreamFaultTest : public StreamTest {
 protected:
  // The test for a refused stream: error 55 held outside the heap, so refused results need no
  // release and the tests drop them. A null result does not count as a refusal.
  static bool IsInvalid(const CalcValue* v) { return v && IsErrorCode(v, ERROR_INVALID_OBJECT) && !ValueIsHeap(v); }
};

void Put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void PutText(Bytes& b, const char16_t* t) {
  for (; *t; ++t) Put16(b, *t);
  Put16(b, 0);
}
// The 16 bytes of the real 1, held once.
void PutOne(Bytes& b) {
  // Byte 2 is 0x10 for a real, byte 3 the kind, then the exponent in four bytes and the mantissa
  // in eight, low byte first. The last byte is therefore the top of 0x0100000000000000, whose
  // leading digit is 1.
  const uint8_t one[16] = {0x01, 0, 0x10, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
  b.insert(b.end(), one, one + 16);
}
// A call node of the entry named name with argc arguments, each the real 1.
Bytes CallOf(const char16_t* name, uint8_t argc, uint8_t flags = 0) {
  // After the head come the name slot (0, no name value), the entry slot (1) and one mark per
  // argument; the entry's text follows the marks, then the arguments. SIN with one argument takes
  // 4 + 8 + 4 + 8 + 16 = 40 bytes.
  Bytes b = {0x00, 0x00, uint8_t(0x18 | flags), argc};
  Put32(b, 0);
  Put32(b, 1);
  for (int i = 0; i < argc; ++i) Put32(b, 1);
  PutText(b, name);
  for (int i = 0; i < argc; ++i) PutOne(b);
  return b;
}
// A list head of count items, all marked present (no items follow).
Bytes ListHead(uint16_t count, uint8_t type = 0x16) {
  // The count is at bytes 4 and 5 and the marks start at byte 8, four bytes each, so three items
  // make a head of 20 bytes. The default type 0x16 is a list; 0x1A is a block.
  Bytes b = {0x00, 0x00, type, 0x00};
  Put16(b, count);
  Put16(b, 0);
  for (int i = 0; i < count; ++i) Put32(b, 1);
  return b;
}
Bytes MatrixHead(uint32_t shape, uint32_t rows, uint32_t columns, bool complex) {
  Bytes b = {0x00, 0x00, uint8_t(complex ? 0x94 : 0x14), 0x00};
  Put32(b, shape);
  Put32(b, rows);
  Put32(b, columns);
  return b;
}

}  // namespace

// ---- Call nodes ----

TEST_F(ValueStreamFaultTest, EntryNamesAreFoundAgainOrRefused) {
  struct Case {
    // A name is accepted together with its argument count: IF takes 2 or 3 arguments, so 1 and 4
    // are refused although the name is known.
    const char16_t* name;
    uint8_t argc;
    bool readable;
  } cases[] = {
      {u"SIN", 1, true},
      {u"sin", 1, true},      // name lookup folds a-z for entries without exact case
      {u"SINE", 1, false},    // no such entry
      {u"", 1, false},        // an empty name names nothing
      {u"SIN", 0, false},     // below SIN's minimum
      {u"SIN", 2, false},     // above its maximum
      {u"IF", 1, false},
      {u"IF", 2, true},
      {u"IF", 3, true},
      {u"IF", 4, false},
      {u"→", 2, true},        // entries reached only by reference are built-in names too
      {u" .. ", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(langtest::ToUtf8(c.name));
    SCOPED_TRACE(c.argc);
    CalcValue* v = Read(CallOf(c.name, c.argc));
    if (c.readable) {
      ASSERT_EQ(ValueTypeOf(v), VALUE_CALL);
      // The folding lookup answers for spellings such as "sin"; a built-in entry whose name
      // matches exactly then replaces its result, which covers entries this lookup may not reach.
      const CommandEntry* expected = FindCommandEntry(c.name, CommandTable());
      for (const CommandEntry& e : BuiltinEntries())
        if (e.name && std::u16string(e.name) == c.name) {
          expected = &e;
          break;
        }
      ASSERT_NE(expected, nullptr);
      EXPECT_EQ(AsCall(v)->entry, expected);
      ValueDestroyIfUnused(v);
    } else {
      EXPECT_TRUE(IsInvalid(v));
    }
  }
}

TEST_F(ValueStreamFaultTest, AnEntryNameLongerThanAnyBuiltInIsRefused) {
  // The limit must not be below the length of a built-in name, or the reader would refuse a valid
  // call.
  for (const CommandEntry& e : BuiltinEntries()) {
    if (e.name) {
      EXPECT_LE(WideLength(e.name), VALUE_STREAM_ENTRY_NAME_MAX) << langtest::ToUtf8(e.name);
    }
  }
  std::u16string longName(VALUE_STREAM_ENTRY_NAME_MAX + 1, u'A');
  EXPECT_TRUE(IsInvalid(Read(CallOf(longName.c_str(), 0))));
  // A name that runs to the end of the input without its zero unit.
  Bytes b = CallOf(u"SIN", 0);
  b.resize(b.size() - 2);
  EXPECT_TRUE(IsInvalid(Read(b)));
}

TEST_F(ValueStreamFaultTest, TheStoreFormKeepsItsSpareSlot) {
  Bytes b = CallOf(u"SIN", 1, CALL_FLAG_STORE);
  CalcValue* v = Read(b);
  ASSERT_EQ(ValueTypeOf(v), VALUE_CALL);
  // The spare slot is not counted as an argument, and writing the call back gives no mark for it,
  // so the bytes come out as they were read.
  EXPECT_EQ(v->count, 1);
  EXPECT_EQ(AsCall(v)->args[1], nullptr);  // filled at run time, never from the stream
  EXPECT_EQ(Write(v), b);
  ValueDestroyIfUnused(v);
}

TEST_F(ValueStreamFaultTest, ANameSlotMustHoldAName) {
  // A call whose name slot holds the real 1 instead of a name value.
  Bytes b = {0x00, 0x00, 0x18, 0x00};
  Put32(b, 1);
  Put32(b, 0);
  PutOne(b);
  EXPECT_TRUE(IsInvalid(Read(b)));
}

TEST_F(ValueStreamFaultTest, ReferencesAreOnlyMarks) {
  // A device wrote addresses: any non-zero word marks a child, zero marks none.
  Bytes b = {0x00, 0x00, 0x16, 0x00, 0x02, 0x00, 0x00, 0x00};
  Put32(b, 0x2001F3C8);
  Put32(b, 0);
  PutOne(b);  // only item 0 follows
  CalcValue* v = Read(b);
  ASSERT_EQ(ValueTypeOf(v), VALUE_LIST);
  EXPECT_EQ(ValueTypeOf(AsList(v)->items[0]), VALUE_REAL);
  EXPECT_TRUE(ValueIsHeap(AsList(v)->items[0]));
  EXPECT_EQ(AsList(v)->items[1], EmptyValue());  // unmarked: the empty value
  // Written back, references are 1 for a child and never an address.
  Bytes again = Write(v);
  // Bytes 8 to 15 are the two marks. The second was 0 on reading and is 1 now, because the slot
  // holds the empty value, which is written as a child.
  EXPECT_EQ(Bytes(again.begin() + 8, again.begin() + 16), (Bytes{1, 0, 0, 0, 1, 0, 0, 0}));
  ValueDestroyIfUnused(v);
}

TEST_F(ValueStreamFaultTest, NullReferencesAreWrittenAsZero) {
  CalcValue* name = NewNameValue(u"G", -1);
  CalcValue* call = NewCallValue(name, nullptr, 2);  // two empty argument slots
  Bytes b = Write(call);
  ASSERT_GE(b.size(), 20u);
  // Four words from byte 4: the name is marked, while the entry and both argument slots are null
  // and stay 0.
  EXPECT_EQ(Bytes(b.begin() + 4, b.begin() + 20), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  ValueDestroyIfUnused(call);
}

// ---- Types and records ----

TEST_F(ValueStreamFaultTest, TypesWithoutAReadingAreRefused) {
  for (uint8_t type : {uint8_t(12), uint8_t(13), uint8_t(15)}) {
    SCOPED_TRACE(int(type));
    Bytes b = {0x00, 0x00, uint8_t(0x10 | type), 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(IsInvalid(Read(b)));
  }
}

TEST_F(ValueStreamFaultTest, ACasRecordWithoutTheBridgeIsRefused) {
  // A record of the same layout as those read once a bridge is installed: archive length 2 at byte
  // 8, archive from byte 16. This test installs none.
  Bytes b = {0x00, 0x00, 0x1E, 0x00, 0, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0xBB};
  EXPECT_TRUE(IsInvalid(Read(b)));
}

TEST_F(ValueStreamFaultTest, MatrixSizesAreCheckedBeforeAllocating) {
  struct Case {
    const char* what;
    uint32_t shape, rows, columns;
    bool complex;
    // A real element takes 8 bytes and a complex one 16, so 2x2 needs 32 or 64. The oversized rows
    // would pass in 32-bit arithmetic: 0x4000 x 0x8000 x 8 is 2^32, which wraps to 0, and
    // 0xFFFFFFFF squared wraps to 1, which times 16 is just the 16 bytes given.
    uint32_t elementBytes;  // bytes of elements that follow the head
    bool readable;
  } cases[] = {
      {"2x2 whole", 2, 2, 2, false, 32, true},
      {"2x2 complex whole", 2, 2, 2, true, 64, true},
      {"2x2 one byte short", 2, 2, 2, false, 31, false},
      {"2x2 complex with real elements", 2, 2, 2, true, 32, false},
      {"vector of 3", 1, 1, 3, false, 24, true},
      {"vector of two rows", 1, 2, 3, false, 48, false},
      {"no rows", 2, 0, 3, false, 0, false},
      {"no columns", 2, 3, 0, false, 0, false},
      {"shape 0", 0, 1, 1, false, 8, false},
      {"shape 3", 3, 1, 1, false, 8, false},
      {"rows x columns overflows 32 bits", 2, 0x10000, 0x10000, false, 8, false},
      {"x 8 overflows 32 bits", 2, 0x4000, 0x8000, false, 8, false},
      {"largest dimensions", 2, 0xFFFFFFFF, 0xFFFFFFFF, true, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = MatrixHead(c.shape, c.rows, c.columns, c.complex);
    b.resize(b.size() + c.elementBytes, 0);
    uint64_t heapBefore = GetValuePoolCounts().heapRequests;
    CalcValue* v = Read(b);
    if (c.readable) {
      ASSERT_EQ(ValueTypeOf(v), VALUE_MATRIX);
      EXPECT_EQ(Write(v), b);
      ValueDestroyIfUnused(v);
    } else {
      EXPECT_TRUE(IsInvalid(v));
      EXPECT_EQ(GetValuePoolCounts().heapRequests, heapBefore) << "allocated before the size was checked";
    }
  }
}

TEST_F(ValueStreamFaultTest, ListCountsAreCheckedBeforeAllocating) {
  struct Case {
    const char* what;
    uint16_t count;
    uint8_t type;
    bool withItems;
    bool readable;
    // Matters for the refused rows. With 3 items and no bodies the count and marks are in order,
    // so the list may be allocated before the first item is missed; counts above 999 have to be
    // refused before any heap request.
    bool headAllocated;  // the head itself is sound, its items are not
  } cases[] = {
      {"empty list", 0, 0x16, false, true, true},
      {"999 items", 999, 0x16, true, true, true},
      {"1000 items", 1000, 0x16, true, false, false},
      {"65535 items", 0xFFFF, 0x16, false, false, false},
      {"block of 999", 999, 0x1A, true, true, true},
      {"block of 1000", 1000, 0x1A, true, false, false},
      {"3 items, none there", 3, 0x16, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = ListHead(c.count, c.type);
    if (c.withItems) {
      for (int i = 0; i < c.count; ++i) PutOne(b);
    }
    uint64_t heapBefore = GetValuePoolCounts().heapRequests;
    CalcValue* v = Read(b);
    if (c.readable) {
      ASSERT_EQ(ValueTypeOf(v), c.type & 0xF);
      EXPECT_EQ(AsList(v)->itemCount, c.count);
      ValueDestroyIfUnused(v);
    } else {
      EXPECT_TRUE(IsInvalid(v));
      if (!c.headAllocated) {
        EXPECT_EQ(GetValuePoolCounts().heapRequests, heapBefore);
      }
    }
  }
}

TEST_F(ValueStreamFaultTest, TextsMustEndWhereTheirLengthsSay) {
  struct Case {
    const char* what;
    // A string has its length at byte 4 and its text from byte 6. A name has the qualifier's
    // length at byte 3 and its own at byte 4, then both texts, each with a zero unit: A.B is 1, 1,
    // "A", 0, "B", 0. An empty qualifier still has its zero unit.
    Bytes bytes;
    bool readable;
  } cases[] = {
      {"string", {0, 0, 0x12, 0, 0x01, 0x00, 0x41, 0x00, 0x00, 0x00}, true},
      {"string without its zero unit", {0, 0, 0x12, 0, 0x01, 0x00, 0x41, 0x00, 0x42, 0x00}, false},
      {"string of 65535 units, 8 bytes given", {0, 0, 0x12, 0, 0xFF, 0xFF, 0x41, 0x00}, false},
      {"name A.B", {0, 0, 0x17, 0x01, 0x01, 0x00, 0x41, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00, 0x00}, true},
      {"name, qualifier not ended", {0, 0, 0x17, 0x01, 0x01, 0x00, 0x41, 0x00, 0x43, 0x00, 0x42, 0x00, 0x00, 0x00},
       false},
      {"name, name not ended", {0, 0, 0x17, 0x00, 0x01, 0x00, 0x00, 0x00, 0x42, 0x00, 0x43, 0x00}, false},
      {"name longer than the input", {0, 0, 0x17, 0xFF, 0xFF, 0x00, 0x00, 0x00}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CalcValue* v = Read(c.bytes);
    if (c.readable) {
      ASSERT_TRUE(ValueIsHeap(v));
      EXPECT_EQ(Write(v), c.bytes);
      ValueDestroyIfUnused(v);
    } else {
      EXPECT_TRUE(IsInvalid(v));
    }
  }
}

TEST_F(ValueStreamFaultTest, UnitRecordsAreChecked) {
  // Byte 3 is the length of the text, bytes 4 to 7 mark the number, byte 8 counts the factor
  // bytes; then come text, zero unit, factors, two zero bytes and the number. With ended false an
  // x stands where the zero unit belongs.
  auto units = [](uint8_t textUnits, uint8_t factorBytes, bool ended, Bytes child) {
    Bytes b = {0x00, 0x00, 0x19, textUnits};
    Put32(b, child.empty() ? 0 : 1);
    b.push_back(factorBytes);
    b.push_back(0);
    for (int i = 0; i < textUnits; ++i) Put16(b, u'm');
    Put16(b, ended ? 0 : u'x');
    // A full triple is prefix -1, unit 255, power 1. The readable rows thus show that the reader
    // lets a unit number past the table through.
    for (int i = 0; i < factorBytes; ++i) b.push_back(uint8_t(i % 3 == 2 ? 1 : 0xFF));
    b.push_back(0);
    b.push_back(0);
    b.insert(b.end(), child.begin(), child.end());
    return b;
  };
  Bytes one;
  PutOne(one);
  Bytes marked = units(1, 3, true, Bytes{});
  marked[4] = 1;  // the number is marked, but nothing follows
  struct Case {
    const char* what;
    Bytes bytes;
    bool readable;
  } cases[] = {
      {"1 factor", units(1, 3, true, one), true},
      {"no text", units(0, 3, true, one), true},
      {"factor bytes not a multiple of 3", units(1, 4, true, one), false},
      {"text not ended", units(1, 3, false, one), false},
      {"units carrying units", units(1, 3, true, units(1, 3, true, one)), false},
      {"number missing", marked, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CalcValue* v = Read(c.bytes);
    if (c.readable) {
      ASSERT_EQ(ValueTypeOf(v), VALUE_UNITS);
      EXPECT_EQ(Write(v), c.bytes);
      ValueDestroyIfUnused(v);
    } else {
      EXPECT_TRUE(IsInvalid(v));
    }
  }
}

TEST_F(ValueStreamFaultTest, FunctionNamesMustEndInsideTheInput) {
  // F(X, Y): 3 names; then a view text when flag 0x80 is set.
  Bytes head = {0x00, 0x00, 0x1B, 0x02, 0x00, 0x00, 0x00, 0x00};
  Bytes whole = head;
  PutText(whole, u"F");
  PutText(whole, u"X");
  PutText(whole, u"Y");
  CalcValue* v = Read(whole);
  ASSERT_EQ(ValueTypeOf(v), VALUE_FUNCTION);
  EXPECT_EQ(std::u16string(FunctionDefinitionName(v, 2)), u"Y");
  EXPECT_EQ(AsFunction(v)->body, EmptyValue());  // no body marked
  ValueDestroyIfUnused(v);
  Bytes withView = whole;
  // The flag alone, without a fourth text, makes the reader look for a name beyond the input,
  // which must be refused. Once given, the view text has index 3, after the function's name at 0
  // and the parameters at 1 and 2.
  withView[2] |= 0x80;  // now four names are needed
  EXPECT_TRUE(IsInvalid(Read(withView)));
  PutText(withView, u"V");
  v = Read(withView);
  ASSERT_EQ(ValueTypeOf(v), VALUE_FUNCTION);
  EXPECT_EQ(std::u16string(FunctionDefinitionName(v, 3)), u"V");
  EXPECT_EQ(AsFunction(v)->body, EmptyValue());
  ValueDestroyIfUnused(v);
  Bytes manyNames = head;
  manyNames[3] = 0xFF;  // 256 names, 3 given
  PutText(manyNames, u"F");
  PutText(manyNames, u"X");
  PutText(manyNames, u"Y");
  EXPECT_TRUE(IsInvalid(Read(manyNames)));
}

TEST_F(ValueStreamFaultTest, ErrorCodesOutsideTheTableAreRefused) {
  struct Case {
    uint8_t code;
    bool readable;
  } cases[] = {{0, true}, {55, true}, {66, true}, {67, false}, {0xFF, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.code));
    Bytes b = {0x00, 0x00, 0x15, c.code, 0, 0, 0, 0};
    CalcValue* v = Read(b);
    if (c.readable) {
      // The heap check tells the two meanings of 55 apart: a stored error 55 is read as a value of
      // its own, while a refusal is error 55 outside the heap.
      ASSERT_TRUE(ValueIsHeap(v));
      EXPECT_EQ(ErrorCodeOf(v), c.code);
      ValueDestroyIfUnused(v);
    } else {
      EXPECT_TRUE(IsInvalid(v));
    }
  }
}

TEST_F(ValueStreamFaultTest, RealsOutsideTheEngineAreRefused) {
  struct Case {
    int8_t kind;
    // An exponent of 49999 passes and 50000 does not. The mantissa is fifteen decimal digits under
    // a top nibble that must be 0: 0x1100000000000000 has 1 there, and 0x01A0000000000000 has A as
    // its second digit.
    uint32_t exponent;
    uint64_t mantissa;
    bool readable;
  } cases[] = {
      {1, 0, 0x0150000000000000ull, true},            // 1.5
      {-2, 49999, 0x0999999999999999ull, true},       // minus infinity
      {0, 0, 0, true},                                // undefined
      {77, 0, 0x0150000000000000ull, false},          // no such kind
      {1, 0x80000000u, 0x0150000000000000ull, false}, // exponent far outside the working range
      {1, 50000, 0x0150000000000000ull, false},
      {1, 0, 0x01A0000000000000ull, false},           // a nibble above 9
      {1, 0, 0x0100000000000F00ull, false},
      {1, 0, 0x1100000000000000ull, false},           // a carry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.exponent << " " << std::hex << c.mantissa);
    Bytes real = {0x00, 0x00, 0x10, uint8_t(c.kind)};
    Put32(real, c.exponent);
    Put32(real, uint32_t(c.mantissa));
    Put32(real, uint32_t(c.mantissa >> 32));
    // The same part as the real or the imaginary part of a complex number.
    Bytes one;
    PutOne(one);
    one[2] = 0x13;
    // A complex number is two 16-byte parts, real first, with type 3 in the first head. The tested
    // part is first in complexRe and second in complexIm, where it keeps the type byte 0x10 of a
    // real, and the readable rows pass all the same.
    Bytes complexRe = real, complexIm = one;
    complexRe[2] = 0x13;
    complexRe.insert(complexRe.end(), one.begin(), one.end());
    complexIm.insert(complexIm.end(), real.begin(), real.end());
    for (const Bytes* b : {&real, &complexRe, &complexIm}) {
      CalcValue* v = Read(*b);
      if (c.readable) {
        ASSERT_TRUE(ValueIsHeap(v));
        ValueDestroyIfUnused(v);
      } else {
        EXPECT_TRUE(IsInvalid(v));
      }
    }
  }
}

// ---- Nesting ----

TEST_F(ValueStreamFaultTest, NestingIsLimited) {
  // depth lists {{…{1}…}}: each level a list of one item.
  auto nested = [](uint32_t depth) {
    // Counting from 1 makes the innermost real a level of its own: depth 3 gives {{1}}, two list
    // heads of 12 bytes and the real.
    Bytes b;
    for (uint32_t i = 1; i < depth; ++i) {
      Bytes head = ListHead(1);
      b.insert(b.end(), head.begin(), head.end());
    }
    PutOne(b);
    return b;
  };
  CalcValue* v = Read(nested(VALUE_STREAM_MAX_DEPTH));
  ASSERT_EQ(ValueTypeOf(v), VALUE_LIST);
  ValueDestroyIfUnused(v);
  EXPECT_TRUE(IsInvalid(Read(nested(VALUE_STREAM_MAX_DEPTH + 1))));
  // About 1.2 MB of list heads. The limit has to stop the reader on the way down, not after the
  // nesting has been followed to its end.
  EXPECT_TRUE(IsInvalid(Read(nested(100000))));
}

TEST_F(ValueStreamFaultTest, AFailureHalfWayLeavesNothingBehind) {
  // {1, 1, <bad>}: items are read from the last down, so the bad one comes first; and
  // {<bad>, 1, 1}: the bad one comes after two were built.
  for (int badIndex : {0, 2}) {
    SCOPED_TRACE(badIndex);
    Bytes b = ListHead(3);
    for (int i = 2; i >= 0; --i) {
      if (i == badIndex) {
        Bytes bad = {0x00, 0x00, 0x1D, 0x00, 0, 0, 0, 0};  // type 13
        b.insert(b.end(), bad.begin(), bad.end());
      } else {
        PutOne(b);
      }
    }
    EXPECT_TRUE(IsInvalid(Read(b)));
  }
}

TEST_F(ValueStreamFaultTest, RunningOutOfMemoryGivesInsufficientMemory) {
  // A list of two strings too long for the pools: the list, then each string from the heap.
  Bytes b = ListHead(2);
  for (int s = 0; s < 2; ++s) {
    Bytes str = {0x00, 0x00, 0x12, 0x00, 0x0A, 0x00};
    for (int i = 0; i < 10; ++i) Put16(str, u'a' + i);
    Put16(str, 0);
    b.insert(b.end(), str.begin(), str.end());
  }
  for (int allowed = 0; allowed < 3; ++allowed) {
    SCOPED_TRACE(allowed);
    // Lets that many heap requests succeed and fails the next: 0 hits the list, 1 the first string
    // read and 2 the second, with the earlier ones to be given back.
    mirel::host::FailHeapAfter(allowed);
    CalcValue* v = Read(b);
    mirel::host::FailHeapAfter(-1);
    EXPECT_TRUE(IsErrorCode(v, ERROR_INSUFFICIENT_MEMORY));
    EXPECT_FALSE(ValueIsHeap(v));
  }
  CalcValue* v = Read(b);
  ASSERT_EQ(ValueTypeOf(v), VALUE_LIST);
  ValueDestroyIfUnused(v);
}

// ---- CAS expressions ----

TEST_F(ValueStreamFaultTest, CasArchivesTravelThroughTheBridge) {
  FakeCas::Install();
  // The word 7 at byte 4 is kept as reserved, the length 3 is at byte 8 and the archive starts at
  // byte 16, which makes the storage size 16 + 3 = 19.
  Bytes b = {0x00, 0x00, 0x1E, 0x00, 0x07, 0, 0, 0, 0x03, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0xBB, 0xCC};
  CalcValue* v = Read(b);
  ASSERT_EQ(ValueTypeOf(v), VALUE_CAS);
  EXPECT_EQ(FakeCas::restoreCalls, 1);
  EXPECT_EQ(FakeCas::lastRestoreLength, 3u);
  auto* c = reinterpret_cast<CasValue*>(v);
  EXPECT_EQ(c->reserved, 7u);
  EXPECT_EQ(FakeCas::Length(c), 3u);
  EXPECT_EQ(ValueStorageSize(v), 19u);
  EXPECT_EQ(Write(v), b);
  ValueDestroyIfUnused(v);  // the bridge releases its expression
}

TEST_F(ValueStreamFaultTest, CasArchiveLengthsAreBoundedAndTheRestorerProtected) {
  FakeCas::Install();
  struct Case {
    const char* what;
    uint32_t length;
    size_t given;
    FakeCas::Mode mode;
    // 0 means the length was refused before the bridge was called; 1 means the bridge was asked
    // and its refusal or exception became error 55.
    int restoreCalls;
  } cases[] = {
      {"longer than the input", 4, 3, FakeCas::Works, 0},
      {"huge", 0xFFFFFFFF, 3, FakeCas::Works, 0},
      {"refused", 3, 3, FakeCas::Refuses, 1},
      {"the CAS library throws", 3, 3, FakeCas::Throws, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeCas::restoreCalls = 0;
    FakeCas::restoreMode = c.mode;
    Bytes b = {0x00, 0x00, 0x1E, 0x00, 0, 0, 0, 0};
    Put32(b, c.length);
    Put32(b, 0);
    b.resize(b.size() + c.given, 0x11);
    EXPECT_TRUE(IsInvalid(Read(b)));
    EXPECT_EQ(FakeCas::restoreCalls, c.restoreCalls);
  }
}

TEST_F(ValueStreamFaultTest, SaveGenToBufferFailsCleanly) {
  FakeCas::Install();
  Bytes b = {0x00, 0x00, 0x1E, 0x00, 0, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0x61, 0x62};
  CalcValue* v = Read(b);
  ASSERT_EQ(ValueTypeOf(v), VALUE_CAS);
  auto* c = reinterpret_cast<CasValue*>(v);
  uint32_t size = 99;
  // Both outputs start with values that are neither 0 nor null, so the checks after a failure
  // prove that they were written.
  uint8_t* buffer = reinterpret_cast<uint8_t*>(&size);
  ASSERT_EQ(SaveGenToBuffer(c, &size, &buffer), 2);
  EXPECT_EQ(Bytes(buffer, buffer + size), (Bytes{0x61, 0x62}));
  MemFree(buffer);
  for (FakeCas::Mode mode : {FakeCas::Refuses, FakeCas::Throws}) {
    FakeCas::saveMode = mode;
    size = 99;
    buffer = reinterpret_cast<uint8_t*>(&size);
    EXPECT_EQ(SaveGenToBuffer(c, &size, &buffer), 0);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(buffer, nullptr);
  }
  FakeCas::Remove();
  size = 99;
  EXPECT_EQ(SaveGenToBuffer(c, &size, &buffer), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(buffer, nullptr);
  // The bridge releases the expression, so it has to be in place again before the value is
  // destroyed.
  FakeCas::Install();
  ValueDestroyIfUnused(v);
}

TEST_F(ValueStreamFaultTest, AnArchiveThatFailsWhileWritingIsWrittenAsZeros) {
  FakeCas::Install();
  Bytes b = {0x00, 0x00, 0x1E, 0x00, 0, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0x61, 0x62};
  CalcValue* v = Read(b);
  ASSERT_EQ(ValueTypeOf(v), VALUE_CAS);
  Bytes zeros = b;
  // Just the two archive bytes turn to zero; the head keeps its length 2, so whatever follows in a
  // stream would stay in its place.
  zeros[16] = zeros[17] = 0;
  for (int32_t skew : {-1, 1}) {  // the archive came out at another size than was counted
    FakeCas::sizeSkew = skew;
    EXPECT_EQ(Write(v), zeros);
  }
  FakeCas::sizeSkew = 0;
  FakeCas::saveMode = FakeCas::Throws;
  EXPECT_EQ(Write(v), zeros);
  FakeCas::saveMode = FakeCas::Works;
  ValueDestroyIfUnused(v);
}

TEST_F(ValueStreamFaultTest, ValueSerializeFailsCleanlyWithoutMemory) {
  CalcValue* s = NewStringFromTextN(u"twenty units of text", -1, false);
  uint32_t size = 99;
  uint8_t* buffer = reinterpret_cast<uint8_t*>(&size);
  // Set after the string is made, so the request that fails is one made by ValueSerialize.
  mirel::host::FailHeapAfter(0);
  EXPECT_EQ(ValueSerialize(s, &size, &buffer), 0);
  mirel::host::FailHeapAfter(-1);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(buffer, nullptr);
  ValueDestroyIfUnused(s);
}
