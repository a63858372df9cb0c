// Calculator values written into formulas: operands bracketed only where they bind too loosely,
// templates for the operations, lists and matrices, program text, units, the decimal comma, and
// the binding strength of every kind of value on the real command table.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "core/currentsettings.h"
#include "core/persistentblock.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "eqw/build/valuetoformula.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/insertcontent.h"
#include "language/cas/casbridge.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/interpreter.h"
#include "language/languageservices.h"
#include "language/parser/parser.h"
#include "language/printer/printer.h"
#include "numbers/complex.h"
#include "numbers/containers.h"
#include "tests/eqw/support/eqw_fixture.h"
#include "tests/eqw/support/tree_checker.h"
#include "tests/eqw/support/tree_dump.h"
#include "tests/eqw/support/text_support.h"
#include "tests/eqw/support/value_builders.h"

namespace eqwtest {
namespace {


// The structure, one node a line, indented: kinds, characters and bracket types.
std::string Shape(const CEqw5Node* root) { return DumpShape(root); }

// Fields are positional. The fifth is 0 here, while the linear cases below pass the same seven
// values with 1 there and expect one line of plain text instead of templates.
LayoutContext TwoDimensional() { return LayoutContext{1, 1, 1, 0, 0, 0, 3}; }

// Fixture for writing calculator values into formulas. Values come from the pool v_, go through
// Written into a fresh formula, and are compared either as text or as a dumped tree shape.
class ValueToFormulaTest : public EqwTest {
 protected:
  // The number format word is saved after the base set-up, so TearDown puts back the format that
  // the base fixture left in force.
  void SetUp() override {
    EqwTest::SetUp();
    CasClaimCurrentThread();
    InstallLanguageServices();  // as the firmware does at start: polar forms among them
    savedFormat_ = CurrentNumberFormatWord();
  }
  // Tests that switch to the decimal comma do not undo it themselves. It is restored here, before
  // the base fixture is taken down, so the separators of a later test do not depend on test order.
  void TearDown() override {
    SetCurrentNumberFormatWord(savedFormat_);
    EqwTest::TearDown();
  }
  // The value written into an empty two-dimensional formula, exact forms when asked.
  std::unique_ptr<CFormula> Written(const CalcValue* value, int32_t flags = 0, bool wholeLine = false,
                                    LayoutContext context = TwoDimensional()) {
    // The formula starts empty and SetFromObject fills it, with -1 for both printer words.
    // CheckFormula runs on the result, so a malformed tree fails in whichever test wrote it, even
    // if its text happens to look right.
    auto f = std::make_unique<CFormula>(context, u"");
    SetFromObject(f.get(), value, -1, -1, ValuePlacement{flags, nullptr, wholeLine});
    EXPECT_EQ(CheckFormula(*f), "");
    return f;
  }
  // A variable is a command table entry called with no arguments, so the name must be one the
  // table holds.
  CalcValue* Var(const char16_t* name) {
    return v_.Op(uint32_t(CommandEntryNumber(FindCommandEntry(name, CommandTable()))), {});
  }
  // The text is evaluated, not just parsed, so this suits finished values such as 2.5 or [1,2,3].
  // An operation that must stay visible has to be built with Op or Call, because "1+2" here would
  // already be 3.
  CalcValue* N(const char16_t* text) { return v_.Eval(text); }
  // Same lookup as Var but with arguments. It builds the call without evaluating it, so MOD and OR
  // remain as operators to be written.
  CalcValue* Call(const char16_t* name, std::initializer_list<CalcValue*> args) {
    return v_.Op(uint32_t(CommandEntryNumber(FindCommandEntry(name, CommandTable()))), args);
  }
  // Values made outside the pool's own builders, such as those from MakeCallNode, MakeError and
  // CasEvaluateText, are handed to Hold.
  ValuePool v_;
  uint32_t savedFormat_ = 0;
};

// Equal strength matters on the right side only where grouping changes the result. 5-(3-1) is 3
// but 5-3-1 is 1, so the brackets stay; 5+(3-1) and 5+3-1 are both 7, so they go. Likewise 7 MOD
// (5 MOD 3) is 1, while 7 MOD 5 MOD 3 taken from the left is 2.
TEST_F(ValueToFormulaTest, OperandsAreBracketedOnlyWhenTheyBindTooLoosely) {
  CalcValue* X = Var(u"X");
  struct Case {
    CalcValue* value;
    const char16_t* text;
  } cases[] = {
      {v_.Op(CMD_TIMES, {v_.Op(CMD_PLUS, {N(u"1"), N(u"2")}), N(u"3")}), u"(1+2)*3"},
      {v_.Op(CMD_PLUS, {N(u"1"), v_.Op(CMD_TIMES, {N(u"2"), N(u"3")})}), u"1+2*3"},
      {v_.Op(CMD_MINUS, {N(u"5"), v_.Op(CMD_MINUS, {N(u"3"), N(u"1")})}), u"5-(3-1)"},
      {v_.Op(CMD_PLUS, {N(u"5"), v_.Op(CMD_MINUS, {N(u"3"), N(u"1")})}), u"5+3-1"},
      {v_.Op(CMD_NEG, {v_.Op(CMD_NEG, {N(u"2")})}), u"−−2"},
      {v_.Op(CMD_TIMES, {v_.Op(CMD_PAREN, {v_.Op(CMD_PLUS, {X, N(u"1")})}), N(u"2")}), u"(X+1)*2"},
      {v_.Op(CMD_AND, {X, Call(u"OR", {X, X})}), u"X AND (X OR X)"},
      {Call(u"MOD", {N(u"7"), Call(u"MOD", {N(u"5"), N(u"3")})}), u"7 MOD (5 MOD 3)"},
  };
  for (const Case& c : cases) {
    auto f = Written(c.value);
    EXPECT_EQ(Utf8(Take(f->GetText())), Utf8(c.text));
  }
}

// A slot of a power, root or fraction already delimits its content, so 2+1 stands bare and even an
// explicit bracket around X+1 is dropped in the numerator. The square has no slot for its base: ²
// is a character after it, so 2+1 needs brackets there. PIECEWISE without arguments has no pair to
// fill and falls back to its name.
TEST_F(ValueToFormulaTest, TemplatesTakeTheirArgumentsWithoutBrackets) {
  CalcValue* X = Var(u"X");
  CalcValue* sum = v_.Op(CMD_PLUS, {N(u"2"), N(u"1")});
  struct Case {
    CalcValue* value;
    bool wholeLine;
    // The expected dump is exact. A template or bracket has a text node on both sides, empty where
    // nothing is written, which is why many shapes open and close with text "".
    const char* shape;
  } cases[] = {
      {v_.Op(CMD_POWER, {X, sum}), false,
       "line\n  text \"X\"\n  power\n    line\n      text \"2+1\"\n  text \"\"\n"},
      {v_.Op(CMD_SQRT, {sum}), false, "line\n  text \"\"\n  root\n    line\n      text \"2+1\"\n  text \"\"\n"},
      {v_.Op(CMD_DIVIDE, {v_.Op(CMD_PAREN, {v_.Op(CMD_PLUS, {X, N(u"1")})}), N(u"2")}), false,
       "line\n  text \"\"\n  fraction\n    line\n      text \"X+1\"\n    line\n      text \"2\"\n  text \"\"\n"},
      // A "(" call as the whole line loses its brackets; inline it keeps them.
      {v_.Op(CMD_PAREN, {X}), true, "line\n  text \"X\"\n"},
      {v_.Op(CMD_PAREN, {X}), false, "line\n  text \"\"\n  bracket (\n  text \"X\"\n  bracket )\n  text \"\"\n"},
      {v_.Op(CMD_SQUARE, {sum}), false,
       "line\n  text \"\"\n  bracket (\n  text \"2+1\"\n  bracket )\n  text \"\"\n  powertext \"²\"\n  text \"\"\n"},
      {v_.Named(u"PIECEWISE", {}), false, "line\n  text \"PIECEWISE\"\n"},
  };
  for (const Case& c : cases) {
    auto f = Written(c.value, 0, c.wholeLine);
    EXPECT_EQ(Shape(f->root), c.shape);
  }
}

// The call gives condition before value, but the template holds value before condition.
// PIECEWISE(X<0,−X,X) therefore becomes the pairs (−X, X<0) and (X, empty), the last argument
// being the otherwise branch with no condition.
TEST_F(ValueToFormulaTest, PiecewiseStandsInValueConditionPairs) {
  CalcValue* X = Var(u"X");
  const CommandEntry* piecewise = FindCommandEntry(u"PIECEWISE", CommandTable());
  const CommandEntry* less = FindCommandEntry(u"<", CommandTable());
  CalcValue* condition = v_.Op(uint32_t(CommandEntryNumber(less)), {X, N(u"0")});
  CalcValue* call = v_.Op(uint32_t(CommandEntryNumber(piecewise)), {condition, v_.Op(CMD_NEG, {X}), X});
  auto f = Written(call);
  EXPECT_EQ(Shape(f->root),
            "line\n  text \"\"\n  piecewise\n    line\n      text \"−X\"\n    line\n      text \"X<0\"\n"
            "    line\n      text \"X\"\n    line\n      text \"\"\n  text \"\"\n");
}

TEST_F(ValueToFormulaTest, ListsAndMatrices) {
  auto row = [this](std::initializer_list<CalcValue*> items, uint8_t flags) { return v_.List(items, flags); };
  // An empty plain list is a pair of braces around an empty text. An empty list in vector or
  // matrix form still gets one empty cell, and both forms give the same one by one matrix.
  struct Case {
    CalcValue* value;
    const char* shape;
  } cases[] = {
      {row({}, 0), "line\n  text \"\"\n  bracket {\n  text \"\"\n  bracket }\n  text \"\"\n"},
      {row({N(u"1"), N(u"2")}, 0), "line\n  text \"\"\n  bracket {\n  text \"1,2\"\n  bracket }\n  text \"\"\n"},
      {row({}, LIST_FLAG_VECTOR_FORM),
       "line\n  text \"\"\n  matrix E c=1 r=1\n    line\n      text \"\"\n    handle \"\"\n    handle \"\"\n"
       "    handle \"\"\n  text \"\"\n"},
      {row({}, LIST_FLAG_MATRIX_FORM),
       "line\n  text \"\"\n  matrix E c=1 r=1\n    line\n      text \"\"\n    handle \"\"\n    handle \"\"\n"
       "    handle \"\"\n  text \"\"\n"},
  };
  // The formula returned by Written is a temporary that lives until the end of the full
  // expression. Shape returns its own string, so nothing points into the tree afterwards.
  for (const Case& c : cases) EXPECT_EQ(Shape(Written(c.value)->root), c.shape);
  // A matrix-form list is a rectangle only when its first item is a matrix-form row and every
  // item has one length; otherwise one cell an item.
  CalcValue* rect = row({row({N(u"1"), N(u"2")}, LIST_FLAG_MATRIX_FORM), row({N(u"3"), N(u"4")}, 0)},
                        LIST_FLAG_MATRIX_FORM);
  // Only the first row carries the matrix flag; the second is a plain list of the same length, and
  // that is enough for two rows of two cells.
  auto f = Written(rect);
  EXPECT_EQ(Utf8(Take(f->GetText())), "[[1,2],[3,4]]");
  // With a plain first item the outer list is a single row of two cells, and each cell shows its
  // list in braces.
  CalcValue* plainFirst = row({row({N(u"1"), N(u"2")}, 0), row({N(u"3"), N(u"4")}, 0)}, LIST_FLAG_MATRIX_FORM);
  EXPECT_EQ(Utf8(Take(Written(plainFirst)->GetText())), "[[{1,2},{3,4}]]");
  // The lengths 2 and 1 differ, so there is one cell an item again. The first cell keeps its own
  // matrix brackets, giving [[1,2]] inside the outer pair, and the second is {3}.
  CalcValue* ragged = row({row({N(u"1"), N(u"2")}, LIST_FLAG_MATRIX_FORM), row({N(u"3")}, 0)}, LIST_FLAG_MATRIX_FORM);
  EXPECT_EQ(Utf8(Take(Written(ragged)->GetText())), "[[[[1,2]],{3}]]");
  // Matrices: a one-dimensional one is a vector.
  EXPECT_EQ(Utf8(Take(Written(N(u"[[1,2],[3,4]]"))->GetText())), "[[1,2],[3,4]]");
  auto vector = Written(N(u"[1,2,3]"));
  // A vector is told from a one-row matrix by its row count of 0, and its text has single
  // brackets.
  EXPECT_NE(Shape(vector->root).find("matrix E c=3 r=0"), std::string::npos);
  EXPECT_EQ(Utf8(Take(vector->GetText())), "[1,2,3]");
}

TEST_F(ValueToFormulaTest, CalculusAndNamedCalls) {
  CalcValue* X = Var(u"X");
  const CommandEntry* integral = FindCommandEntry(u"∫", CommandTable());
  CalcValue* args3[] = {X, X, N(u"5")};
  CalcValue* call = v_.Hold(MakeCallNode(integral, args3, 3));
  // The table's entry takes four arguments, so a three-argument ∫ comes as a named call.
  if (ValueTypeOf(call) != VALUE_CALL) call = v_.Named(u"∫", {X, X, N(u"5")});
  auto f = Written(call);
  // With three arguments the third is not a limit: both limit slots stay empty and 5 follows the
  // template as the text "+5".
  EXPECT_EQ(Shape(f->root),
            "line\n  text \"\"\n  integral\n    line\n      text \"X\"\n    line\n      text \"X\"\n"
            "    line\n      text \"\"\n    line\n      text \"\"\n  text \"+5\"\n");
  auto logb = Written(v_.Named(u"logb", {N(u"8"), N(u"2")}));
  EXPECT_NE(Shape(logb->root).find("logb\n    line\n      text \"8\"\n    line\n      text \"2\""), std::string::npos);
  // F has no template, so it becomes its name and a bracket pair, with both arguments gathered
  // into one text.
  auto user = Written(v_.Named(u"F", {N(u"1"), N(u"2")}));
  EXPECT_EQ(Shape(user->root), "line\n  text \"F\"\n  bracket (\n  text \"1,2\"\n  bracket )\n  text \"\"\n");
}

// Spaces are part of the expected text. Each form opens and closes with one, so the IF inside CASE
// has two spaces before it, and each branch is closed with a semicolon.
TEST_F(ValueToFormulaTest, ProgramText) {
  struct Case {
    const char16_t* source;
    const char16_t* text;
  } cases[] = {
      {u"FOR A FROM 1 TO 5 DO B END", u" FOR A FROM 1 TO 5 DO B END "},
      {u"FOR A FROM 1 TO 5 STEP 2 DO B END", u" FOR A FROM 1 TO 5 STEP 2 DO B END "},
      {u"FOR A FROM 5 DOWNTO 1 DO B END", u" FOR A FROM 5 DOWNTO 1 DO B END "},
      {u"IF A THEN B ELSE C END", u" IF A THEN B ELSE C END "},
      {u"WHILE A DO B END", u" WHILE A DO B END "},
      {u"REPEAT B UNTIL A END", u" REPEAT B UNTIL A END "},
      {u"CASE IF A THEN B END END", u" CASE  IF A THEN B END;  END "},
  };
  for (const Case& c : cases) {
    // Parsed and not evaluated, so the loops are never run and the value under test is the program
    // itself.
    CalcValue* parsed = v_.Parse(c.source);
    ASSERT_EQ(ValueTypeOf(parsed), VALUE_CALL) << Utf8(c.source);
    EXPECT_EQ(Utf8(Take(Written(parsed)->GetText())), Utf8(c.text)) << Utf8(c.source);
  }
  // LOCAL: ":= " only for a value that is not zero.
  const CommandEntry* local = FindCommandEntry(u"LOCAL", CommandTable());
  // Arguments come as name and value pairs, so four nodes declare two variables. The zero of a is
  // left out, and b is written with its 5.
  CalcValue* args[] = {v_.Name(u"a"), N(u"0"), v_.Name(u"b"), N(u"5")};
  CalcValue* declaration = v_.Hold(MakeCallNode(local, args, 4));
  EXPECT_EQ(Utf8(Take(Written(declaration)->GetText())), "LOCAL a, b:= 5");
}

TEST_F(ValueToFormulaTest, UnitsErrorsAndStrings) {
  auto units = Written(N(u"5_(m/s)"));
  // The unit text is parsed into the unit's line, so m/s stands as a fraction.
  EXPECT_EQ(Shape(units->root),
            "line\n  text \"5\"\n  unit\n    line\n      text \"\"\n      fraction\n        line\n          text \"m\"\n"
            "        line\n          text \"s\"\n      text \"\"\n  text \"\"\n");
  // Without the brackets the unit would follow only the last part of 2+3*i and no longer apply to
  // the whole number.
  auto complexUnits = Written(N(u"(2+3*i)_m"));
  EXPECT_NE(Shape(complexUnits->root).find("bracket (\n  text \"2+3"), std::string::npos) << Shape(complexUnits->root);
  auto error = Written(v_.Hold(MakeError(ERROR_SYNTAX)));
  EXPECT_EQ(Utf8(Take(error->GetText())), Utf8(GetLangString(647 + ERROR_SYNTAX)));
  auto quoted = Written(v_.Parse(u"\"ab\""));
  // The dump puts quotes round each text, so the doubled ones show that the string's own quotes
  // are written into the formula.
  EXPECT_EQ(Shape(quoted->root), "line\n  text \"\"ab\"\"\n");
}

TEST_F(ValueToFormulaTest, TheDecimalCommaChangesTheSeparators) {
  // Once the comma is the decimal mark it can no longer separate arguments or list items, so a
  // semicolon does. The comma inside the name "Function,F1" is no separator and stays as it is.
  SetCurrentNumberFormatWord(1);
  EXPECT_EQ(Utf8(Take(Written(v_.Named(u"F", {N(u"1"), N(u"2")}))->GetText())), "F(1;2)");
  EXPECT_EQ(Utf8(Take(Written(v_.List({N(u"1"), N(u"2")}))->GetText())), "{1;2}");
  EXPECT_EQ(Utf8(Take(Written(v_.Named(u"Function,F1", {N(u"3")}))->GetText())), "Function,F1(3)");
}

TEST_F(ValueToFormulaTest, LinearFormulasTakeThePrintedText) {
  CalcValue* value = v_.Op(CMD_DIVIDE, {N(u"1"), N(u"2")});
  auto f = Written(value, 0, false, LayoutContext{1, 1, 1, 0, 1, 0, 3});
  // A linear formula holds the division as characters in one text node, where the two-dimensional
  // form would build a fraction.
  EXPECT_EQ(Shape(f->root), "line\n  text \"1/2\"\n");
}

// A larger number means looser binding: a sum gives 4 and a quotient 3. The value -1 marks
// something that shows no loose operator and needs no brackets. The expected array is indexed by
// entry number, so it must follow the order of the built-in entries.
TEST_F(ValueToFormulaTest, PrecedenceOnTheCommandTable) {
  // Operator entries √ … |, by entry number.
  const int32_t expected[PRECEDENCE_OPERATOR_COUNT] = {0, 7, 0, 0, 0, 3, 1, 4, 4, 4, 3, 3, 3, 3, 2, 2, 11,
                                                      11, 6, 6, 6, 6, 6, 7, 6, 6, 6, 6, 8, 9, 9, 3, 10};
  for (uint32_t i = 0; i < PRECEDENCE_OPERATOR_COUNT; ++i) {
    const CommandEntry* e = BuiltinEntry(i);
    // Each entry is called with as many ones as it requires at least, since the precedence under
    // test belongs to the operator and not to its operands.
    std::vector<CalcValue*> args(e->minArgs, N(u"1"));
    CalcValue* call = v_.Hold(MakeCallNode(e, args.data(), int32_t(args.size())));
    EXPECT_EQ(ValuePrecedence(call, PrinterWords{}), expected[i]) << Utf8(e->name);
  }
  // Bracketed and named calls enclose their arguments themselves, so they count as closed.
  EXPECT_EQ(ValuePrecedence(v_.Op(CMD_PAREN, {N(u"1")}), PrinterWords{}), -1);
  EXPECT_EQ(ValuePrecedence(v_.Named(u"F", {N(u"1")}), PrinterWords{}), -1);
  // Complex numbers by their printed text.
  struct Text {
    CalcValue* value;
    int32_t precedence;
  } complexes[] = {
      {v_.Complex(u"-1", u"2"), 3},  {v_.Complex(u"3", u"-2"), 4}, {v_.Complex(u"0", u"2"), -1},
      {v_.Complex(u"0", u"1E-5"), -1}, {v_.Complex(u"1E-5", u"1"), 4},
  };
  // A leading minus decides first: -1+2i gives 3, while 3-2i gives 4. The minus in the exponent of
  // 1E-5 does not count as an operator, but the plus in 1E-5+i does.
  for (const Text& c : complexes) {
    EXPECT_EQ(ValuePrecedence(c.value, PrinterWords{}), c.precedence) << Utf8(Take(ObjectToText(c.value, -1, -1, -1)));
  }
  // Reals under the exact forms: a mixed number binds as "+", a proper fraction as "/".
  PrinterWords exact{-1, -1, PRINT_FLAG_EXACT};
  PrinterWords whole{-1, -1, PRINT_FLAG_EXACT | PRINT_FLAG_KEEP_FRACTION_WHOLE};
  // The strength follows what will be printed: 2+1/2 is a sum, 5/2 and 1/2 are quotients, and 7,
  // or 2.5 without the exact flag, is a single number.
  EXPECT_EQ(ValuePrecedence(N(u"2.5"), exact), 4);
  EXPECT_EQ(ValuePrecedence(N(u"2.5"), whole), 3);
  EXPECT_EQ(ValuePrecedence(N(u"0.5"), exact), 3);
  EXPECT_EQ(ValuePrecedence(N(u"7"), exact), -1);
  EXPECT_EQ(ValuePrecedence(N(u"2.5"), PrinterWords{-1, -1, 0}), -1);
}

TEST_F(ValueToFormulaTest, CasTextsBindByTheirLoosestOperator) {
  struct Case {
    const char16_t* text;
    int32_t precedence;
  } cases[] = {{u"2^80", -1}, {u"-2^70", 3}};  // integers too large for a calculator value
  // The strength comes from the result and not from the text typed in. 2^80 is evaluated to plain
  // digits and shows no operator, while -2^70 keeps its leading minus.
  for (const Case& c : cases) {
    CalcValue* cas = v_.Hold(CasEvaluateText(c.text, true));
    ASSERT_EQ(ValueTypeOf(cas), VALUE_CAS) << Utf8(c.text);
    EXPECT_EQ(ValuePrecedence(cas, PrinterWords{}), c.precedence) << Utf8(Take(CasExpressionText(cas, nullptr)));
  }
}

// Exact forms: the tree's pieces, and its text read back by the language to the same number.
TEST_F(ValueToFormulaTest, ExactFormsReadBackAsTheValue) {
  // The sign of a negative mixed number applies to both parts: -2.5 is −2-1/2, since −2+1/2 would
  // be -1.5. An imaginary part of 1 drops its factor but -1 keeps it, and a mixed or fractional
  // part of a complex number is bracketed.
  struct Case {
    CalcValue* value;
    int32_t flags;
    const char* text;  // whole parts, signs and fractions as Python's fractions give them
  } cases[] = {
      {N(u"2.5"), PRINT_FLAG_EXACT, "2+1/2"},                                  // Fraction(5, 2)
      {N(u"-2.5"), PRINT_FLAG_EXACT, "−2-1/2"},                                // -Fraction(5, 2)
      {N(u"2.5"), PRINT_FLAG_EXACT | PRINT_FLAG_KEEP_FRACTION_WHOLE, "5/2"},  // kept whole
      {N(u"0.75"), PRINT_FLAG_EXACT, "3/4"},
      {N(u"4"), PRINT_FLAG_EXACT, "4"},
      {v_.Complex(u"3", u"-2"), PRINT_FLAG_EXACT, "3-2*\uE003"},
      {v_.Complex(u"3", u"1"), PRINT_FLAG_EXACT, "3+\uE003"},
      {v_.Complex(u"0", u"-1"), PRINT_FLAG_EXACT, "−1*\uE003"},
      {v_.Complex(u"0", u"1"), PRINT_FLAG_EXACT, "\uE003"},
      {v_.Complex(u"2.5", u"1"), PRINT_FLAG_EXACT, "(2+1/2)+\uE003"},
      {v_.Complex(u"0", u"0.5"), PRINT_FLAG_EXACT, "(1/2)*\uE003"},
  };
  for (const Case& c : cases) {
    auto f = Written(c.value, c.flags);
    std::u16string text = Take(f->GetText());
    EXPECT_EQ(Utf8(text), c.text);
    CalcValue* back = v_.Eval(text.c_str());
    if (ValueTypeOf(c.value) == VALUE_REAL) {
      ASSERT_EQ(ValueTypeOf(back), VALUE_REAL) << Utf8(text);
      EXPECT_TRUE(BcdSameValue(AsReal(back), AsReal(c.value))) << Utf8(text);
    } else {
      BcdComplex z{};
      // A real answer is widened to a complex number with imaginary part zero. If the imaginary
      // part was lost on the way, the comparison below then fails.
      if (ValueTypeOf(back) == VALUE_REAL) {
        z.re = *AsReal(back);
        z.im = kBcdZero;
      } else {
        ASSERT_EQ(ValueTypeOf(back), VALUE_COMPLEX) << Utf8(text);
        z = *AsComplex(back);
      }
      EXPECT_TRUE(BcdSameValue(&z.re, &AsComplex(c.value)->re) && BcdSameValue(&z.im, &AsComplex(c.value)->im))
          << Utf8(text);
    }
  }
  // Marked for polar display: modulus, angle mark and angle in the angle mode in force.
  core_->persistent.homeAngle = 1;  // degrees
  // The angle mode has to be set before this value is written, because the angle is printed in
  // that mode: 2i has modulus 2 and angle 90 in degrees. The text is read back under the same
  // mode.
  CalcValue* polar = v_.Complex(u"0", u"2", 0x20);
  auto p = Written(polar, PRINT_FLAG_EXACT);
  EXPECT_EQ(Utf8(Take(p->GetText())), "2∡90");
  CalcValue* back = v_.Eval(u"2∡90");
  ASSERT_EQ(ValueTypeOf(back), VALUE_COMPLEX);
  EXPECT_TRUE(BcdSameValue(&AsComplex(back)->im, &AsComplex(polar)->im));
  // The largest denominator comes from bits 16-23 of printer word 2.
  CFormula f(TwoDimensional(), u"");
  // Written passes -1 for the printer words, so SetFromObject is called directly here. 0x31010
  // holds 3 in those bits and gives 3+1/7; 0x61010 below holds 6 and allows the finer 3+16/113,
  // which is 355/113.
  SetFromObject(&f, N(u"π"), -1, 0x31010, ValuePlacement{PRINT_FLAG_EXACT, nullptr, false});
  EXPECT_EQ(Utf8(Take(f.GetText())), "3+1/7");
  // The same formula is filled a second time, and the text must be the new value alone:
  // SetFromObject replaces the old content and does not append to it.
  SetFromObject(&f, N(u"π"), -1, 0x61010, ValuePlacement{PRINT_FLAG_EXACT, nullptr, false});
  EXPECT_EQ(Utf8(Take(f.GetText())), "3+16/113");
}

}  // namespace
}  // namespace eqwtest

namespace eqwtest {
namespace {

TEST_F(ValueToFormulaTest, CasValuesKeepTheUsersDecimalMark) {
  CalcValue* big = v_.Hold(CasEvaluateText(u"2^80", true));
  ASSERT_EQ(ValueTypeOf(big), VALUE_CAS);
  SetCurrentNumberFormatWord(1);
  // Linear: the CAS library's text with the decimal point.
  CFormula linear(LayoutContext{1, 1, 1, 0, 1, 0, 3}, big, nullptr);
  EXPECT_EQ(Utf8(Take(linear.GetText())), "1208925819614629174706176");
  // The format word is checked after each construction, because building a formula from a CAS
  // value must leave the user's comma setting as it was.
  EXPECT_EQ(CurrentNumberFormatWord(), 1u);
  // Two-dimensional: the value the bridge gives, else the printed expression.
  CFormula structured(TwoDimensional(), big, nullptr);
  EXPECT_FALSE(structured.IsEmpty());
  EXPECT_EQ(CheckFormula(structured), "");
  EXPECT_EQ(CurrentNumberFormatWord(), 1u);
  // Not a CAS expression: nothing to print, an empty formula.
  CFormula none(TwoDimensional(), N(u"5"), nullptr);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(CurrentNumberFormatWord(), 1u);
}

TEST_F(ValueToFormulaTest, ColouredFormulasShowTheirValue) {
  // The formula comes back as a raw pointer that the caller must release with DeleteFormula, which
  // is done before f is reused below.
  CFormula* f = CFormula::NewColouredFormula(DisplayContext(), N(u"5"), -1, -1, -1, nullptr);
  EXPECT_EQ(Utf8(Take(f->GetText())), "5");
  CFormula::DeleteFormula(f);
  core_->persistent.flags |= FLAGS_TEXTBOOK_DISPLAY;
  // A quotient tells the two displays apart, which 5 could not. With the textbook flag on, the
  // tree must contain a fraction.
  CalcValue* fraction = v_.Op(CMD_DIVIDE, {N(u"1"), N(u"2")});
  f = CFormula::NewColouredFormula(DisplayContext(), fraction, -1, -1, -1, nullptr);
  EXPECT_NE(Shape(f->root).find("fraction"), std::string::npos);
  CFormula::DeleteFormula(f);
}

}  // namespace
}  // namespace eqwtest
