// Value to text: one table of trees and values with the text the printer gives; where the text is
// meant to be read back, the parse of it equals the tree up to "(" nodes and number forms.
#include <functional>

#include "language/errors.h"
#include "parser_test_support.h"

namespace langtest {
namespace {

// Checks the text the printer gives for hand-built and parsed values, and its behaviour under
// changed settings, sinks and services. Most of the work is in a table: a row builds its value
// when the test runs, not when the table is initialized, so the services are installed by then.
// The text is compared first, and rows marked reparses are then parsed again and compared through
// Canon. The single tests after the table change a setting or build a sink themselves. Values are
// released at the end of their test, except the two that live on the stack.
struct PrintCase {
  const char* what;
  std::function<CalcValue*()> build;
  const char* text;
  bool reparses;
};

CalcValue* A() { return Var(u'A'); }
CalcValue* B() { return Var(u'B'); }
CalcValue* C() { return Var(u'C'); }
// Parses without a context pointer, so the text is read as an expression and not as program text.
CalcValue* ParseOf(const char16_t* text) { return ParseText(text, nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC); }

// Names and start values alternate in the arguments. A start value of 0 is not printed, which is
// why b stands alone in "a:= 1, b".
CalcValue* Declaration(const char16_t* entry, bool exported) {
  CalcValue* node = Op(entry, {Name(u"a"), Real("1"), Name(u"b"), Real("0")});
  // On this node the RPN bit means exported: with it the text begins with EXPORT.
  if (exported) node->typeByte |= CALL_FLAG_RPN;
  return node;
}

CalcValue* Function(uint8_t flags) {
  CalcValue* body = ParseText(u"RETURN 1;", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  CalcValue* block = NewBlockFromItems(&body, 1);
  // The order is the function's name, its parameters and the body. The 1 passed below is the
  // number of parameters, here just X.
  CalcValue* items[] = {Name(u"F"), Name(u"X"), block};
  CalcValue* f = NewFunctionDefinition(items, 1, nullptr);
  // Releases the builder's items once the definition has been made; what the function holds stays
  // alive. Doing this earlier would hand destroyed values to NewFunctionDefinition.
  for (CalcValue* v : items) ValueDestroyIfUnused(v);
  f->typeByte |= flags;
  return f;
}

// Rows called "without (" have no bracket node, so the printer must add brackets from precedence
// alone: A-(B-C) needs them, while A*B+C does not. A "(" node that is already there must not lead
// to a second pair. Two minus signs occur in the texts: '-' for the operator and for NEG, and '−'
// for a negative number, so -B and −2 differ on purpose; 2−3*i uses the second as well. The
// one-line statements end with a space that belongs to the expected text.
const PrintCase kCases[] = {
    // Parentheses the parse kept, and the ones the precedence needs.
    {"parse (a+b)*c", [] { return ParseOf(u"(A+B)*C"); }, "(A+B)*C", true},
    {"parse a-(b-c)", [] { return ParseOf(u"A-(B-C)"); }, "A-(B-C)", true},
    {"parse a*b+c", [] { return ParseOf(u"A*B+C"); }, "A*B+C", true},
    {"(a^b)^c without (", [] { return Op(u"^", {Op(u"^", {A(), B()}), C()}); }, "(A^B)^C", true},
    {"a^(b^c) without (", [] { return Op(u"^", {A(), Op(u"^", {B(), C()})}); }, "A^(B^C)", true},
    {"a-(b-c) without (", [] { return Op(u"-", {A(), Op(u"-", {B(), C()})}); }, "A-(B-C)", true},
    {"(a*b)+c", [] { return Op(u"+", {Op(u"*", {A(), B()}), C()}); }, "A*B+C", true},
    {"(a+b)*c without (", [] { return Op(u"*", {Op(u"+", {A(), B()}), C()}); }, "(A+B)*C", true},
    {"(a OR b) AND c", [] { return Op(u"AND", {Op(u"OR", {A(), B()}), C()}); }, "(A OR B) AND C", true},
    {"a OR (b AND c)", [] { return Op(u"OR", {A(), Op(u"AND", {B(), C()})}); }, "A OR B AND C", true},
    {"a XOR (b OR c)", [] { return Op(u"XOR", {A(), Op(u"OR", {B(), C()})}); }, "A XOR (B OR C)", true},
    {"(a+b) MOD c", [] { return Op(u"MOD", {Op(u"+", {A(), B()}), C()}); }, "(A+B) MOD C", true},
    {"a*(b MOD c)", [] { return Op(u"*", {A(), Op(u"MOD", {B(), C()})}); }, "A*(B MOD C)", true},
    {"a NTHROOT (b+c)", [] { return Op(u"NTHROOT", {A(), Op(u"+", {B(), C()})}); }, "A NTHROOT (B+C)", true},
    {"(a NTHROOT -b)^c", [] { return Op(u"^", {Op(u"NTHROOT", {A(), Op(u"NEG", {B()})}), C()}); },
     "(A NTHROOT -B)^C", true},
    {"a^-b", [] { return Op(u"^", {A(), Op(u"NEG", {B()})}); }, "A^-B", true},
    {"(a:=b)▶c", [] { return Op(u"▶", {Op(u":=", {A(), B()}), C()}); }, "A:=B▶C", true},
    {"a:=(b▶c)", [] { return Op(u":=", {A(), Op(u"▶", {B(), C()})}); }, "A:=(B▶C)", true},
    {"( never doubled", [] { return Op(u"*", {Op(u"(", {Op(u"+", {A(), B()})}), C()}); }, "(A+B)*C", true},
    // Prefix, postfix and negation.
    {"NEG(a+b)", [] { return Op(u"NEG", {Op(u"+", {A(), B()})}); }, "-(A+B)", true},
    {"!(a+b)", [] { return Op(u"!", {Op(u"+", {A(), B()})}); }, "(A+B)!", true},
    {"!(3)", [] { return Op(u"!", {Real("3")}); }, "3!", true},
    {"!(NEG a)", [] { return Op(u"!", {Op(u"NEG", {A()})}); }, "(-A)!", true},
    {"²(√a)", [] { return Op(u"²", {Op(u"√", {A()})}); }, "(√A)²", true},
    {"√(a²)", [] { return Op(u"√", {Op(u"²", {A()})}); }, "√A²", true},
    {"√(NEG a)", [] { return Op(u"√", {Op(u"NEG", {A()})}); }, "√(-A)", true},
    {"parse (NOT x)", [] { return ParseOf(u"(NOT X)"); }, "(NOT X)", true},
    {"a + NOT b", [] { return Op(u"+", {A(), Op(u"NOT", {B()})}); }, "A+ NOT B", true},
    {"a AND NOT b", [] { return Op(u"AND", {A(), Op(u"NOT", {B()})}); }, "A AND NOT B", true},
    {"(−2)^2", [] { return Op(u"^", {Real("-2"), Real("2")}); }, "(−2)^2", true},
    {"−2*3", [] { return Op(u"*", {Real("-2"), Real("3")}); }, "−2*3", true},
    // Leaves.
    {"integer of the Bits width", [] { return NewInteger(255, 0, 32, 4); }, "#FFh", true},
    {"integer of another width", [] { return NewInteger(5, 0, 16, 3); }, "#5:16d", true},
    {"signed negative integer", [] { return NewInteger(0xFFFFFFFB, 0xFFFFFFFF, -16, 3); }, "#−5:-16d", true},
    {"default-base integer", [] { return NewInteger(10, 0, 32, 0); }, "#Ah", true},
    {"integer zero", [] { return NewInteger(0, 0, 32, 1); }, "#0b", true},
    {"string with a quote", [] { return Str(u"say \"hi\""); }, "\"say \"\"hi\"\"\"", true},
    {"complex 0+1i", [] { return Complex("0", "1"); }, "\uE003", true},
    {"complex 2-1i", [] { return Complex("2", "-1"); }, "2-\uE003", true},
    {"complex 2+3i", [] { return Complex("2", "3"); }, "2+3*\uE003", true},
    {"complex 2-3i", [] { return Complex("2", "-3"); }, "2−3*\uE003", true},
    {"complex 0-3i", [] { return Complex("0", "-3"); }, "−3*\uE003", true},
    {"complex 0", [] { return Complex("0", "0"); }, "0", true},
    {"complex -2+0i", [] { return Complex("-2", "0"); }, "−2", true},
    {"complex operand", [] { return Op(u"*", {A(), Complex("2", "3")}); }, "A*(2+3*\uE003)", true},
    {"complex sum on the left of +", [] { return Op(u"+", {Complex("2", "3"), A()}); }, "2+3*\uE003+A", true},
    {"polar complex in degrees", [] { return Complex("0", "2", 2); }, "2∡90", false},
    {"units", [] { return Units(Real("2"), u"m"); }, "2_m", true},
    {"units of a negative number", [] { return Units(Real("-2"), u"s"); }, "(−2)_s", true},
    {"units of a complex number", [] { return Units(Complex("1", "2"), u"m"); }, "(1+2*\uE003)_m", true},
    {"units on the left", [] { return Op(u"*", {Units(Real("2"), u"m"), A()}); }, "(2_m)*A", true},
    {"units at the end of the left", [] { return Op(u"^", {Op(u"*", {A(), Units(Real("2"), u"m")}), B()}); },
     "(A*2_m)^B", true},
    {"vector", [] { return ParseOf(u"[1,2,3]"); }, "[1,2,3]", true},
    {"matrix", [] { return ParseOf(u"[[1,2],[3,-4]]"); }, "[[1,2],[3,−4]]", true},
    {"list", [] { return ParseOf(u"{1,\"a\",{}}"); }, "{1,\"a\",{}}", true},
    {"name with qualifier", [] { return Name(u"Function.F1"); }, "Function.F1", false},
    {"late-bound call", [] { CalcValue* n = Name(u"f"); CalcValue* a = Real("1"); CalcValue* c = NewCallValue(n, &a, 1);
                             // The name and the argument are released after the call node has been
                             // made from them, and the node itself is returned.
                             ValueDestroyIfUnused(n); ValueDestroyIfUnused(a); return c; }, "f(1)", false},
    {"error object", [] { return MakeError(22); }, "Error: Syntax Error", false},
    // Statements and program text.
    {"block of one", [] { CalcValue* x = Real("5"); CalcValue* b = NewBlockFromItems(&x, 1); ValueDestroyIfUnused(x); return b; },
     "5", false},
    {"block of two", [] { return ParseOf(u"1;2"); }, "1; 2", true},
    {"LOCAL without values", [] { return Op(u"LOCAL", {Name(u"a"), Real("0"), Name(u"b"), Real("0")}); },
     "LOCAL a, b", false},
    {"private program variables", [] { return Declaration(u"EXPORT", false); }, "a:= 1, b", false},
    {"exported program variables", [] { return Declaration(u"EXPORT", true); }, "EXPORT a:= 1, b", false},
    {"key definition", [] { return Function(FUNCTION_FLAG_KEY); }, " KEY F(X) BEGIN RETURN 1 END;", false},
    {"exported function", [] { return Function(FUNCTION_FLAG_EXPORTED); }, " EXPORT F(X) BEGIN RETURN 1 END;", false},
    {"IF one line", [] { return ParseOf(u"IF A THEN 1 ELSE 2 END"); }, "IF A THEN 1 ELSE 2 END ", true},
    {"FOR one line", [] { return ParseOf(u"FOR I FROM 1 TO 9 STEP 2 DO A END"); },
     "FOR I FROM 1 TO 9 STEP 2 DO A END ", true},
    {"FOR DOWNTO", [] { return ParseOf(u"FOR I FROM 9 DOWNTO 1 DO A END"); }, "FOR I FROM 9 DOWNTO 1 DO A END ", true},
    {"WHILE one line", [] { return ParseOf(u"WHILE A DO B END"); }, "WHILE A DO B END ", true},
    {"REPEAT one line", [] { return ParseOf(u"REPEAT A UNTIL B END"); }, "REPEAT A UNTIL B END ", true},
    {"CASE one line", [] { return ParseOf(u"CASE IF A THEN 1 END; 2 END"); }, "CASE IF A THEN 1 END; 2 END ", true},
    {"RETURN", [] { return Op(u"RETURN", {Real("2")}); }, "RETURN 2", false},
    {"quote", [] { return ParseOf(u"'A+1'"); }, "'A+1'", true},
    {"EVALLIST prints its list", [] { return ParseOf(u"{A,B}"); }, "{A,B}", true},
};

class PrinterCases : public LanguageTest {};

TEST_F(PrinterCases, Table) {
  // Serves here mainly for its destructor, which clears the services installed below, also when
  // the ASSERT in the loop ends the test early.
  ServicesScope services;
  PrintServices print{};
  print.rectangularToPolar = TestRectangularToPolar;
  // The row "2∡90" depends on degrees; in radians the angle of 0+2i would be about 1.57.
  print.appSettings = [](PrintSettings* s) { s->angleMode = ANGLE_DEGREES; };
  // Installs a new set in place of the scope's, which is why the polar function is set again
  // above.
  SetPrintServices(&print);
  ParserServices parse{};
  parse.polarToRectangular = TestPolarToRectangular;
  parse.scanUnits = TestScanUnits;
  SetParserServices(&parse);
  for (const PrintCase& c : kCases) {
    SCOPED_TRACE(c.what);
    CalcValue* v = c.build();
    // Ends the whole table, since a null value could be neither printed nor compared.
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(Narrow(Printed(v)), c.text);
    if (c.reparses) {
      std::u16string text = Printed(v);
      // Lives in the inner block, so the second tree is destroyed before v is.
      Parsed back(text);
      // Compares through Canon because the parse may add "(" nodes or give a+b·i as a tree where v
      // is one complex leaf.
      EXPECT_EQ(Narrow(Canon(back.value)), Narrow(Canon(v))) << "reparse of " << Narrow(text);
    }
    ValueDestroyIfUnused(v);
  }
}

TEST_F(PrinterCases, UnknownTypePrintsItsName) {
  // A number on the stack whose type field holds a type the printer has no text for. It was not
  // allocated, so it must not go to ValueDestroyIfUnused.
  BcdReal fake = MakeBcdReal(BCD_KIND_POSITIVE, 0, 0, VALUE_CONTINUATION);
  EXPECT_EQ(Narrow(Printed(reinterpret_cast<CalcValue*>(&fake))), "UnknownType");
}

TEST_F(PrinterCases, IntegerWidthFollowsTheBitsSetting) {
  CalcValue* v = NewInteger(7, 0, 32, 3);
  // Width 32 equals the setting in force here and is left out of the text.
  EXPECT_EQ(Narrow(Printed(v)), "#7d");
  PrintServices print{};
  print.appSettings = [](PrintSettings* s) { s->bits = 64; };
  SetPrintServices(&print);
  // The same value now needs its width: with the setting at 64, a reader could not tell that the
  // integer has 32 bits.
  EXPECT_EQ(Narrow(Printed(v)), "#7:32d");
  SetPrintServices(nullptr);
  ValueDestroyIfUnused(v);
}

TEST_F(PrinterCases, ComplexPairsWhenTheSettingAsks) {
  PrintServices print{};
  print.appSettings = [](PrintSettings* s) { s->complexPairs = true; };
  SetPrintServices(&print);
  CalcValue* z = Complex("2", "-3");
  // With this setting the text is a pair in brackets instead of 2−3*i; the negative part keeps the
  // '−' sign.
  EXPECT_EQ(Narrow(Printed(z)), "(2,−3)");
  SetPrintServices(nullptr);
  ValueDestroyIfUnused(z);
}

TEST_F(PrinterCases, DecimalCommaSeparatesWithSemicolons) {
  UseDecimalComma(true);
  // With the comma as decimal mark, 1,5 is one number, so MAX gets two arguments: 1.5 and the
  // list. The ';' inside brackets separates items, and the one at the top level separates
  // statements; only the latter is printed with a space after it.
  CalcValue* v = ParseText(u"MAX(1,5;{2;3});[[1;2]]", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  EXPECT_EQ(Narrow(Printed(v)), "MAX(1,5;{2;3}); [[1;2]]");
  ValueDestroyIfUnused(v);
  // Real reads "1.5" with a point even in comma mode; the comma comes in when the value is
  // printed.
  CalcValue* d = Op(u"LOCAL", {Name(u"a"), Real("1.5"), Name(u"b"), Real("0")});
  EXPECT_EQ(Narrow(Printed(d)), "LOCAL a:= 1,5; b");
  ValueDestroyIfUnused(d);
  UseDecimalComma(false);
}

TEST_F(PrinterCases, FixedSinkRefusesAndStaysTerminated) {
  char16_t buffer[6];
  CTextSink sink;
  // Six units leave room for five characters and the terminator, while the quoted string needs
  // ten.
  InitFixedSink(&sink, buffer, 6);
  CalcValue* s = Str(u"abcdefgh");
  EXPECT_FALSE(PrintObject(s, &sink));
  // How much of the text was written is left open; what counts is that the buffer is terminated at
  // the reported length and that the length stays within five.
  EXPECT_EQ(buffer[SinkLength(&sink)], 0);
  EXPECT_LE(SinkLength(&sink), 5u);
  ValueDestroyIfUnused(s);
}

TEST_F(PrinterCases, AppendTextDropsALeadingSpaceAtTheStartAndAfterASpace) {
  CTextSink sink;
  InitGrowableSink(&sink);
  // The first space goes because the sink is empty, giving "a". " b " keeps its space after a
  // letter, giving "a b ", and " c" then loses its own because the text already ends in one.
  EXPECT_TRUE(AppendText(&sink, u" a"));
  EXPECT_TRUE(AppendText(&sink, u" b "));
  EXPECT_TRUE(AppendText(&sink, u" c"));
  EXPECT_EQ(std::u16string(sink.start), u"a b c");
  FreeSinkBuffer(&sink);
}

TEST_F(PrinterCases, GrowableSinkTakesLongTexts) {
  // With its two quotes the text has 5002 units, and the x's need no doubling as quotes inside
  // would.
  std::u16string long_(5000, u'x');
  CalcValue* s = Str(long_);
  EXPECT_EQ(Printed(s), u"\"" + long_ + u"\"");
  ValueDestroyIfUnused(s);
}

TEST_F(PrinterCases, ExplicitNumberFormats) {
  CalcValue* x = Real("1.5");
  // The format passed here carries its own decimal mark in the low 16 bits, so the result is 1,5
  // although the test does not switch to comma mode.
  char16_t* text = ObjectToText(x, ',' | (0x1D07 << 16), 0x000C1010, 0x100);
  EXPECT_EQ(std::u16string(text), u"1,5");
  MemFree(text);
  ValueDestroyIfUnused(x);
}

TEST_F(PrinterCases, CasExpressionsNeedTheirWriter) {
  // The CAS bridge installs its writer when linked: take it away here, put it back afterwards.
  struct Restore {
    PrintServices saved = CurrentPrintServices();
    // As a destructor it also runs when the test is left early, so later tests find the services
    // as they were.
    ~Restore() { SetPrintServices(&saved); }
  } restore;
  // Starts from the saved set and removes just the writer, so the empty result below is due to the
  // missing writer alone.
  PrintServices none = restore.saved;
  none.writeCasText = nullptr;
  SetPrintServices(&none);
  // Lives on the stack with just its type byte set; the writer below ignores the value, so its
  // content does not matter.
  CasValue cas{};
  cas.head.typeByte = VALUE_CAS;
  EXPECT_EQ(Printed(&cas.head), u"");
  PrintServices print{};
  print.writeCasText = [](const CalcValue*, CTextSink* sink) { return AppendText(sink, u"x+1"); };
  SetPrintServices(&print);
  // The writer supplies x+1 and the printer adds the CAS("...") around it.
  EXPECT_EQ(Narrow(Printed(&cas.head)), "CAS(\"x+1\")");
  // With these explicit options the wrapper is left out and the writer's text comes back alone.
  char16_t* bare = ObjectToText(&cas.head, -1, -1, 0x4000 | 0x100);
  EXPECT_EQ(Narrow(bare), "x+1");
  MemFree(bare);
}

}  // namespace
}  // namespace langtest
