// Every kind of value, every built-in entry and parsed programs come back from their stream equal
// to what was written, and a second writing gives the same bytes.
#include "numbers/matrixvalues.h"
#include "parser_test_support.h"
#include "valuestream_support.h"

using namespace streamtest;

namespace {

class ValueStreamRoundTripTest : public StreamTest {
 protected:
  // Writes v, reads it back, compares, writes the copy again; destroys both.
  static void RoundTrip(CalcValue* v, const char* what) {
    // The trace names the value in each failure below, and a failed ASSERT leaves only this
    // helper, so the calling test goes on to its next value.
    SCOPED_TRACE(what);
    ASSERT_TRUE(ValueIsHeap(v)) << "the value was not built";
    Bytes bytes = Write(v);
    uint32_t left = 0;
    CalcValue* back = Read(bytes, &left);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(ValueIsHeap(back)) << "read failed with " << int(ErrorCodeOf(back)) << "\n" << Hex(bytes);
    EXPECT_EQ(left, 0u);
    std::string why;
    EXPECT_TRUE(SameValue(v, back, &why)) << why;
    // SameValue skips the hold counts and the heap flag, but the image has places for both, so
    // comparing whole images covers more than the tree comparison.
    EXPECT_EQ(Write(back), bytes);
    ValueDestroyIfUnused(back);
    ValueDestroyIfUnused(v);
  }
};

// Clearing z first leaves no field indeterminate, header fields included; SameValue compares the
// count and type byte of the imaginary part as well as its number.
CalcValue* Complex(int re, int im, uint32_t form) {
  BcdComplex z{};
  IntToBcd(re, &z.re);
  IntToBcd(im, &z.im);
  return NewComplex(&z, form);
}

}  // namespace

TEST_F(ValueStreamRoundTripTest, EveryKindOfValue) {
  RoundTrip(Real(7), "real");
  // Twelve nines after the leading zero nibble, with exponent 499: -9.99999999999E499.
  RoundTrip(RealOf(-1, 499, 0x0999999999999000ull), "largest negative real");
  RoundTrip(RealOf(2, 0, 0), "plus infinity");
  {
    // The number is 1.5. The form is a bit of the type byte, so it is set on the finished value
    // and SameValue sees it through Flags.
    CalcValue* dms = RealOf(1, 0, 0x0150000000000000ull);
    dms->typeByte |= REAL_FLAG_DMS;
    RoundTrip(dms, "real in degree-minute-second form");
  }
  RoundTrip(NewInteger(0xFFFFFFFF, 0xFFFFFFFF, -64, 1), "signed 63-bit integer");
  RoundTrip(NewInteger(5, 0, 16, 2), "16-bit integer");
  RoundTrip(Complex(1, -2, 0), "complex");
  RoundTrip(Complex(3, 4, 2), "complex in another form");
  RoundTrip(NewStringFromTextN(u"", -1, false), "empty string");
  // The last character takes two UTF-16 units, so these 12 characters are 13 units. With false as
  // the last argument the quotes are taken as they stand, not as doubled quotes of source text.
  RoundTrip(NewStringFromTextN(u"\u03B8 \"quoted\" \U0001D400", -1, false), "string beyond Latin");
  {
    CalcValue* m = NewMatrixValue(MATRIX_SHAPE_MATRIX, 2, 3, 2, true);
    // One of the 2 * 3 * 2 = 12 packed reals, away from the start: kind nibble 9, digits
    // 1.23456789012, exponent 3, so -1234.56789012.
    reinterpret_cast<MatrixValue*>(m)->elements[3] = PackedReal{0x9123456789012003ull};
    RoundTrip(m, "complex matrix");
  }
  RoundTrip(NewMatrixValue(MATRIX_SHAPE_VECTOR, 1, 4, 2, false), "vector");
  RoundTrip(MakeError(ERROR_INTERRUPTED), "interrupt error");
  {
    CalcValue* items[3] = {Real(1), NewStringFromTextN(u"two", -1, false), NewList(0)};
    RoundTrip(NewListFromItems(items, 3), "list of mixed items");
  }
  RoundTrip(NewList(0), "empty list");
  {
    CalcValue* items[2] = {Real(1), Real(2)};
    RoundTrip(NewBlockFromItems(items, 2), "statement block");
  }
  RoundTrip(NewNameValue(u"Function.F1", -1), "qualified name");
  RoundTrip(NewNameValue(u"", -1), "empty name");
  {
    const int8_t factors[] = {3, 1, 2};
    RoundTrip(NewUnitValue(nullptr, 0, factors, 3, Complex(1, 1, 0)), "units on a complex, no text");
  }
  {
    CalcValue* f = NewNameValue(u"F", -1);
    CalcValue* a = NewNameValue(u"A", -1);
    CalcValue* b = NewNameValue(u"B", -1);
    CalcValue* body = NewBlockFromItems(nullptr, 0);
    CalcValue* items[4] = {f, a, b, body};
    CalcValue* def = NewFunctionDefinition(items, 2, u"Run it");
    def->typeByte |= FUNCTION_FLAG_EXPORTED;
    // The definition stores the names as text and does not hold the name values, so they are
    // destroyed here. The body becomes its child and goes with it.
    for (CalcValue* n : {f, a, b}) ValueDestroyIfUnused(n);
    RoundTrip(def, "exported function with a view text");
  }
}

TEST_F(ValueStreamRoundTripTest, CallNodesKeepTheirFlagsAndStoreForm) {
  const CommandEntry* plus = FindCommandEntry(u"+", CommandTable());
  CalcValue* args[2] = {Real(1), Real(2)};
  CalcValue* rpn = MakeCallNode(plus, args, 2);
  rpn->typeByte |= CALL_FLAG_RPN;
  RoundTrip(rpn, "RPN call");
  CalcValue* one = Real(1);
  // The third argument is the argument count in the other calls; here -2 takes its place and gives
  // the store form.
  RoundTrip(MakeCallNode(FindCommandEntry(u"SIN", CommandTable()), &one, -2), "store form");
  CalcValue* name = NewNameValue(u"Finance.N", -1);
  // C++ has no arrays of length zero, so one null slot stands in and the count 0 keeps it from
  // being used.
  CalcValue* none[1] = {nullptr};
  RoundTrip(NewCallValue(name, none, 0), "call by qualified name, no arguments");
}

TEST_F(ValueStreamRoundTripTest, EveryBuiltInEntryIsFoundAgain) {
  // A call of each entry with its least argument count. Entries whose name an earlier entry also
  // has are found as that earlier one: the stream names entries, it does not number them.
  std::vector<CalcValue*> zeros(255, EmptyValue());
  for (const CommandEntry& e : BuiltinEntries()) {
    if (EntryIsEnd(&e)) continue;
    SCOPED_TRACE(langtest::ToUtf8(e.name));
    const CommandEntry* first = nullptr;
    // Takes the first entry in table order with this name. If entries 3 and 9 share a name, calls
    // of both must come back with entry 3. The u16string makes == compare text instead of
    // addresses.
    for (const CommandEntry& f : BuiltinEntries())
      if (!EntryIsEnd(&f) && std::u16string(f.name) == e.name) {
        first = &f;
        break;
      }
    // All argument places take the same EmptyValue() pointer; 255 slots suffice for any count that
    // fits the node's count byte.
    CalcValue* call = MakeCallNode(&e, zeros.data(), e.minArgs);
    ASSERT_EQ(ValueTypeOf(call), VALUE_CALL);
    Bytes bytes = Write(call);
    CalcValue* back = Read(bytes);
    ASSERT_EQ(ValueTypeOf(back), VALUE_CALL);
    // SameValue would not do here: it wants the same entry pointer, which a call of a later entry
    // with a repeated name does not get back.
    EXPECT_EQ(AsCall(back)->entry, first);
    EXPECT_EQ(back->count, e.minArgs);
    ValueDestroyIfUnused(back);
    ValueDestroyIfUnused(call);
  }
}

TEST_F(ValueStreamRoundTripTest, ParsedTextComesBackAsTheSameTree) {
  langtest::ServicesScope services;
  struct Case {
    const char16_t* text;
    bool program;
  } cases[] = {
      {u"{1,{2,3}}", false},
      {u"SIN(0.5)+2*X^3-√(Y)", false},
      {u"\"A\"\"B\"", false},
      {u"[[1,2],[3,4]]", false},
      {u"(1,-2)", false},
      {u"#1Fh", false},
      {u"5_m*s^2", false},
      {u"X:=3", false},
      {u"IF A THEN {1,2,SIN(3)}; \"x\" END", false},
      {u"G();\nEXPORT F(N)\nBEGIN\n  LOCAL i, s := 0;\n  FOR i FROM N DOWNTO 1 STEP 2 DO s := s + i; END;\n"
       u"  IF N == 0 THEN RETURN 0; ELSE G(N); END;\n  RETURN s;\nEND;\nG(x)\nBEGIN\n  RETURN x*2;\nEND;\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(langtest::ToUtf8(c.text));
    langtest::Parsed parsed(c.text, PARSE_ALGEBRAIC, c.program ? langtest::ProgramContext() : nullptr);
    ASSERT_FALSE(ValueIsError(parsed.value)) << int(ErrorCodeOf(parsed.value)) << " at " << parsed.Offset();
    Bytes bytes = Write(parsed.value);
    CalcValue* back = Read(bytes);
    // A failed read is an error outside the heap, while a stored error comes back as a heap value,
    // so both conditions are needed to rule out errors.
    ASSERT_TRUE(ValueIsHeap(back) && !ValueIsError(back));
    std::string why;
    EXPECT_TRUE(SameValue(parsed.value, back, &why)) << why;
    // The dump and the printed text check the copy by ways that do not depend on SameValue.
    EXPECT_EQ(langtest::Dump(back), langtest::Dump(parsed.value));
    EXPECT_EQ(langtest::Printed(back), langtest::Printed(parsed.value));
    ValueDestroyIfUnused(back);
  }
}
