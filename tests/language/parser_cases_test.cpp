// Text to tree: one table of cases, each the tree the text parses to (as Dump shows it) or the
// error code and the offset of the error position.
#include "parser_test_support.h"

namespace langtest {
namespace {

// A mode picks a combination of settings, not just a grammar. RPN alone parses with PARSE_RPN, and
// the other four are algebraic. ALG adds the KnowLowerCase resolver, PRG the program context,
// ALG_COMMA the decimal comma and ALG_DEG degrees for printing. The same text can give different
// trees: "{1,2}" is EVALLIST[{1 2}] under ALG but the finished list {1 2} under RPN. A new mode
// that no comparison in the test mentions would run as plain algebraic text with no context and no
// resolver.
enum Mode { ALG, RPN, PRG, ALG_COMMA, ALG_DEG };

// A row is filled by position, so the order of the fields is part of the table's format. tree
// decides which half of the loop checks the row: with a tree, code and offset are not read and
// stand as 0, 0.
struct Case {
  Mode mode;
  // UTF-8, converted to UTF-16 before parsing.
  const char* text;
  const char* tree;  // null: an error is expected
  // Compared with ErrorCodeOf in error rows only; 22 is the syntax error.
  int code;
  // Counts UTF-16 units, not the bytes of text: in "(A,∡90)" offset 4 is the 9, though ∡ alone
  // takes three bytes in UTF-8. It may equal the length of the text when the input ends too early,
  // as in "IF A THEN 1", which has 11 units and fails at 11.
  int offset;
};

// Knows the names beginning with a, b or c as a variable of 0 to 2 arguments.
int32_t KnowLowerCase(const char16_t* name, uint32_t, void*) {
  // Only the first unit is tested, so the name of 65 letters a is known as well. The 2 in the
  // second byte is the largest argument count and the low byte, 0, the smallest: "a" and "a(1)"
  // parse, while "a(1,2,3)" fails. For -1 the name stays unknown, and "xy" ends in error 22 at
  // offset 0.
  return (name[0] >= u'a' && name[0] <= u'c') ? (2 << 8) : -1;
}

// In a tree the operator or function comes first and its operands follow in brackets, so "-2^2" as
// NEG[^[2 2]] negates the power, while "-2*3" as *[NEG[2] 3] negates only the 2. Source
// parentheses stay as a node of their own, written "([A]". A leading @ marks a name from the
// resolver or from the program's own declarations; built-in variables such as A have none. In RPN
// rows the operands remain separate items of the block and the call holds one 0 per argument: "1 2
// 3 MAX(3)" gives MAX!rpn[0 0 0].
const Case kCases[] = {
    // Precedence and associativity.
    {ALG, "A^B^C", "^[A ^[B C]]", 0, 0},
    {ALG, "A-B-C", "-[-[A B] C]", 0, 0},
    {ALG, "-2^2", "NEG[^[2 2]]", 0, 0},
    {ALG, "-2*3", "*[NEG[2] 3]", 0, 0},
    {ALG, "2^-3*4", "*[^[2 NEG[3]] 4]", 0, 0},
    {ALG, "√4²", "√[²[4]]", 0, 0},
    {ALG, "NOT A = B", "=[NOT[A] B]", 0, 0},
    {ALG, "NOT(A)", "NOT[([A]]", 0, 0},
    {ALG, "A+B*C", "+[A *[B C]]", 0, 0},
    {ALG, "A AND B OR C", "OR[AND[A B] C]", 0, 0},
    {ALG, "A OR B AND C", "OR[A AND[B C]]", 0, 0},
    {ALG, "(A OR B) AND C", "AND[([OR[A B]] C]", 0, 0},
    {ALG, "A MOD B*C", "*[MOD[A B] C]", 0, 0},
    {ALG, "8 NTHROOT 3^2", "^[NTHROOT[8 3] 2]", 0, 0},
    {ALG, "A<=B", "<=[A B]", 0, 0},
    {ALG, "A<B", "<[A B]", 0, 0},
    {ALG, "A==B=C", "=[==[A B] C]", 0, 0},
    {ALG, "A:=2+3", ":=[A +[2 3]]", 0, 0},
    {ALG, "2+3▶A", "▶[+[2 3] A]", 0, 0},
    {ALG, "3!!", "![![3]]", 0, 0},
    {ALG, "A−B", "−[A B]", 0, 0},
    {ALG, "--A", "NEG[NEG[A]]", 0, 0},
    {ALG, "A|B=1", "|[A =[B 1]]", 0, 0},
    // Implicit multiplication and the line-feed rule.
    {ALG, "2A", "*[2 A]", 0, 0},
    {ALG, "2 A", "*[2 A]", 0, 0},
    {ALG, "2 SIN(A)", "*[2 SIN[A]]", 0, 0},
    {ALG, "(A)(B)", "*[([A] ([B]]", 0, 0},
    {ALG, "2\nA", nullptr, 22, 2},
    {ALG, "2+\nA", "+[2 A]", 0, 0},
    {ALG, "AB", "*[A B]", 0, 0},
    {ALG, "xy", nullptr, 22, 0},
    {PRG, "EXPORT F() BEGIN RETURN 2 A; END;", nullptr, 22, 26},
    {PRG, "EXPORT F() BEGIN RETURN AB; END;", nullptr, 22, 24},
    // Literals and their errors.
    {ALG, "1.2.3", nullptr, 20, 0},
    {ALG, "1E", nullptr, 19, 0},
    {ALG, "1E50000", nullptr, 19, 0},
    {ALG, ".", nullptr, 21, 0},
    {ALG, "", nullptr, 24, 0},
    {ALG, "  ", nullptr, 24, 0},
    {ALG, "1 2", "*[1 2]", 0, 0},
    {ALG, "1;", "1", 0, 0},
    {ALG, "1; 2", "block{1 2}", 0, 0},
    {ALG, "1)", nullptr, 55, 1},
    {ALG, "1.5E3", "1500", 0, 0},
    {ALG, "1ᴇ−3", ".001", 0, 0},
    {ALG, "0.5", ".5", 0, 0},
    {ALG, "1234567890123456789", "1.23456789012ᴇ18", 0, 0},
    {ALG, "12°30′", "12°30", 0, 0},
    {ALG, "12°30′45″", "12°30′45", 0, 0},
    {ALG, "1.5°", nullptr, 22, 0},
    {ALG, "NaN", "NaN", 0, 0},
    {ALG, "-Inf", "NEG[Inf]", 0, 0},
    {ALG, "√-4", "√[−4]", 0, 0},
    // Based integers: the digits wrap modulo 2^64.
    {ALG, "#FFh", "#FFh", 0, 0},
    {ALG, "#FF", "#FFh", 0, 0},
    {ALG, "#12b", nullptr, 22, 2},
    {ALG, "#101b", "#101b", 0, 0},
    {ALG, "#5:0", nullptr, 22, 4},
    {ALG, "#5:65d", nullptr, 22, 5},
    {ALG, "#5:-64d", nullptr, 22, 6},
    {ALG, "#5:-8d", "#5:-8d", 0, 0},
    {ALG, "#-1:-8d", "#−1:-8d", 0, 0},
    {ALG, "# 10o", "#10o", 0, 0},
    // A literal of more than 64 bits is refused, not wrapped; exactly 64 bits still reads.
    {ALG, "#1FFFFFFFFFFFFFFFF:64h", nullptr, 22, 0},
    {ALG, "#FFFFFFFFFFFFFFFFFh", nullptr, 22, 0},
    {ALG, "#FFFFFFFFFFFFFFFF:64h", "#FFFFFFFFFFFFFFFF:64h", 0, 0},
    {ALG, "#18446744073709551616:64d", nullptr, 22, 0},
    {ALG, "#18446744073709551615:64d", "#18446744073709551615:64d", 0, 0},
    {ALG, "#", nullptr, 22, 0},
    // Strings: a doubled quote is one quote.
    {ALG, "\"a\"\"b\"", "\"a\"\"b\"", 0, 0},
    {ALG, "\"\"", "\"\"", 0, 0},
    {ALG, "\"ab", nullptr, 22, 3},
    // Complex numbers: rectangular stays a tree, polar is evaluated.
    {ALG, "(1,2)", "+[1 *[2 i]]", 0, 0},
    {ALG, "(1,-2)", "+[1 *[NEG[2] i]]", 0, 0},
    {ALG_DEG, "(1,∡90)", "1∡90", 0, 0},
    {ALG_DEG, "2∡30", "2∡30", 0, 0},
    {ALG_DEG, "(A,∡90)", nullptr, 24, 4},
    {ALG, "(1,2", "+[1 *[2 i]]", 0, 0},
    {ALG, "(1", "([1]", 0, 0},
    // Matrices: evaluated at once; rows must match.
    {ALG, "[[1,2],3,4]", "[[1,2],[3,4]]", 0, 0},
    {ALG, "[[1,2],[3,4]]", "[[1,2],[3,4]]", 0, 0},
    {ALG, "[[1,2],3]", "[[1,2],[3,0]]", 0, 0},
    {ALG, "[[1,2],[3]]", nullptr, 22, 10},
    {ALG, "[[1,-2]]", "[[1,−2]]", 0, 0},
    {ALG, "[1,2,3]", "[1,2,3]", 0, 0},
    {ALG, "[A]", nullptr, 24, 2},
    // Where nothing evaluates a matrix takes numbers only, negated ones too: units are refused.
    {ALG, "[2_m]", nullptr, 24, 4},
    {ALG, "[-2_m]", nullptr, 24, 5},
    {ALG, "[1,-(2_m)]", nullptr, 24, 9},
    {ALG, "[]", nullptr, 22, 2},
    // Lists are evaluated when the expression runs.
    {ALG, "{1,2}", "EVALLIST[{1 2}]", 0, 0},
    {ALG, "{}", "EVALLIST[{}]", 0, 0},
    {ALG, "{1,{2}}", "EVALLIST[{1 EVALLIST[{2}]}]", 0, 0},
    // Units after a primary, and ▶_ conversion.
    {ALG, "2_m", "units[2 m]", 0, 0},
    {ALG, "2_m^2", "units[2 m^2]", 0, 0},
    {ALG, "(2_m)^2", "^[([units[2 m]] 2]", 0, 0},
    {ALG, "3*2_kg*m", "*[3 units[2 kg*m]]", 0, 0},
    {ALG, "2▶_m", "CONVERT[2 units[0 m]]", 0, 0},
    {ALG, "2_q", nullptr, 22, 2},
    {ALG, "2_m_s", nullptr, 24, 5},
    // Names and calls.
    {ALG, "SIN(A)", "SIN[A]", 0, 0},
    {ALG, "sin(A)", "SIN[A]", 0, 0},
    {ALG, "SIN()", nullptr, 22, 5},
    {ALG, "SIN(1,2)", nullptr, 22, 8},
    {ALG, "PI(2)", nullptr, 22, 5},
    {ALG, "MAX(1,2,3)", "MAX[1 2 3]", 0, 0},
    {ALG, "SIN(A", "SIN[A]", 0, 0},
    {ALG, "e", "e", 0, 0},
    {ALG, "E", "E", 0, 0},
    {ALG, "π", "π", 0, 0},
    {ALG, "AND", nullptr, 22, 0},
    {ALG, "A+", nullptr, 22, 2},
    {ALG, "'A+B'", "QUOTE[+[A B]]", 0, 0},
    {ALG, "'A", nullptr, 22, 2},
    {ALG, "L1(2)", "L1[2]", 0, 0},
    {ALG, "M1[1,2]", "M1[1 2]", 0, 0},
    // Statements.
    {ALG, "RETURN 5", nullptr, 22, 8},
    {ALG, "RETURN 5;", "RETURN[5]", 0, 0},
    {ALG, "RETURN", "RETURN", 0, 0},
    {ALG, "IF A THEN 1 ELSE 2 END", "IF[A block{1} block{2}]", 0, 0},
    {ALG, "IF A THEN 1", nullptr, 22, 11},
    {ALG, "FOR I FROM 1 TO 3 DO A:=A+I; END", "FOR[I 1 3 1 block{:=[A +[A I]]}]", 0, 0},
    {ALG, "FOR I FROM 3 DOWNTO 1 STEP 2 DO END", "FOR!down[I 3 1 2 block{}]", 0, 0},
    {ALG, "WHILE A<3 DO A:=A+1 END", "WHILE[<[A 3] block{:=[A +[A 1]]}]", 0, 0},
    {ALG, "REPEAT A:=A+1 UNTIL A>3 END", "UNTIL[block{:=[A +[A 1]]} >[A 3]]", 0, 0},
    {ALG, "REPEAT A:=A+1 UNTIL A>3; 5", "block{UNTIL[block{:=[A +[A 1]]} >[A 3]] 5}", 0, 0},
    {ALG, "REPEAT A:=A+1 UNTIL A>3", nullptr, 22, 23},
    {ALG, "CASE IF A THEN 1 END; DEFAULT 2 END", "CASE[block{A block{1} block{2}}]", 0, 0},
    {ALG, "CASE DEFAULT 2 END", nullptr, 22, 5},
    {ALG, "KILL", nullptr, 22, 4},
    {ALG, "IFERR 1/0 THEN 2 END", "IFERR[block{/[1 0]} block{2}]", 0, 0},
    // Identifiers: 65 units are a name, 66 a syntax error.
    {ALG, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
     "@aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0, 0},
    {ALG, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", nullptr, 22, 0},
    {ALG, "a+b*c", "+[@a *[@b @c]]", 0, 0},
    {ALG, "a(1)+b(1,2)", "+[@a[1] @b[1 2]]", 0, 0},
    {ALG, "a(1,2,3)", nullptr, 22, 8},
    // The decimal comma: "," is the mark, ";" separates.
    {ALG_COMMA, "1,5+2", "+[1,5 2]", 0, 0},
    {ALG_COMMA, "MAX(1,5;2)", "MAX[1,5 2]", 0, 0},
    {ALG_COMMA, "{1;2,5}", "EVALLIST[{1 2,5}]", 0, 0},
    {ALG_COMMA, "[[1;2];[3;4]]", "[[1;2];[3;4]]", 0, 0},
    {ALG_COMMA, "(1;2)", "+[1 *[2 i]]", 0, 0},
    {ALG_COMMA, "1,2,3", nullptr, 20, 0},
    // RPN lines.
    {RPN, "1 2 <=", "block{1 2 <=!rpn[0 0]}", 0, 0},
    {RPN, "1 2 +(2)", "block{1 2 +!rpn[0 0]}", 0, 0},
    {RPN, "1 2 3 MAX(3)", "block{1 2 3 MAX!rpn[0 0 0]}", 0, 0},
    {RPN, "1 +(3)", nullptr, 22, 3},
    {RPN, "MAX()", "MAX!rpn[0]", 0, 0},
    {RPN, "{1,2}", "{1 2}", 0, 0},
    {RPN, "{1,A}", nullptr, 24, 5},
    {RPN, "-5", "−5", 0, 0},
    {RPN, "(1,2)", "1+2*\uE003", 0, 0},
    {RPN, "3i4", "3+4*\uE003", 0, 0},
    {RPN, "3i 4", nullptr, 22, 1},
    {RPN, "'A+1'", "QUOTE[+[A 1]]", 0, 0},
    {RPN, "`A`", "`[A]", 0, 0},
    {RPN, "2 NTHROOT", "block{2 NTHROOT!rpn[0 0]}", 0, 0},
    {RPN, "1 2 // sum\n+", "block{1 2 +!rpn[0 0]}", 0, 0},
    {RPN, "", nullptr, 24, 0},
    // Program text.
    {PRG, "EXPORT F(X) BEGIN RETURN X+1; END;", "block{fn!export:F,X=block{RETURN[+[@X 1]]}}", 0, 0},
    {PRG, "KEY K_Plus() BEGIN RETURN 1; END;", "block{fn!key:K_Plus=block{RETURN[1]}}", 0, 0},
    {PRG, "a:=1, b; EXPORT c=2;", "block{EXPORT['a 1 'b 0] EXPORT!rpn['c 2]}", 0, 0},
    {PRG, "G(); EXPORT F() BEGIN G(1,2); END; G(A,B) BEGIN RETURN A; END;",
     "block{fn:G,A,B=block{RETURN[@A]} fn!export:F=block{@G[1 2]}}", 0, 0},
    {PRG, "G(); EXPORT F() BEGIN G(); END;", "block{'G fn!export:F=block{@G}}", 0, 0},
    {PRG, "EXPORT G();", nullptr, 22, 10},
    {PRG, "F() BEGIN hh(); END;", nullptr, 22, 10},
    {PRG, "F() BEGIN LOCAL x:=1, y; RETURN x+y; END;",
     "block{fn:F=block{LOCAL['x 1 'y 0] RETURN[+[@x @y]]}}", 0, 0},
    {PRG, "F() BEGIN LOCAL x, x; END;", nullptr, 22, 20},
    {PRG, "VIEW \"Run it\" F() BEGIN END;", "block{fn:F,Run it=block{}}", 0, 0},
    {PRG, "VIEW \"0123456789012345678901234567890123\" F() BEGIN END;", nullptr, 22, 40},
    {PRG, "F(X,X) BEGIN END;", nullptr, 22, 4},
    {PRG, "KEY a;", nullptr, 22, 5},
    {PRG, "SIN:=1;", nullptr, 22, 3},
};

// The fixture compares the value counts once, after the whole table. A value left behind by one
// row is therefore reported without that row's text; halving the table finds it.
class ParserCases : public LanguageTest {};

TEST_F(ParserCases, Table) {
  // Declared outside the loop, so it outlives the Parsed object of each row.
  ServicesScope services;
  for (const Case& c : kCases) {
    // Set on each row, so a comma row does not affect the next one. It has to hold until the tree
    // is dumped, not just parsed: "1,5+2" is expected back as +[1,5 2], with the comma in the
    // printed number.
    UseDecimalComma(c.mode == ALG_COMMA);
    int32_t mode = c.mode == RPN ? PARSE_RPN : PARSE_ALGEBRAIC;
    // Program text shares PARSE_ALGEBRAIC with ordinary lines, and this context is what sets it
    // apart. "2 A" alone is *[2 A], but inside "EXPORT F() BEGIN RETURN 2 A; END;" it is an error
    // at offset 26, the A.
    const void* app = c.mode == PRG ? ProgramContext() : nullptr;
    // Declared before p and so destroyed after it, which keeps the parsed text alive while the
    // error position is examined.
    std::u16string text = FromUtf8(c.text);
    // All rows fail at the same source lines, so the text in the trace is what identifies the row.
    SCOPED_TRACE(std::string("text: ") + c.text);
    // Built afresh for each row, so the degrees of an ALG_DEG row do not carry over. The
    // conversion to polar form is what lets an evaluated literal such as "(1,∡90)" be dumped as
    // 1∡90 again.
    PrintServices print{};
    print.rectangularToPolar = TestRectangularToPolar;
    if (c.mode == ALG_DEG) print.appSettings = [](PrintSettings* s) { s->angleMode = ANGLE_DEGREES; };
    SetPrintServices(&print);
    // Rows of the other modes get no resolver. Lower-case names in PRG rows come from the text's
    // own declarations, as x and y do in "LOCAL x:=1, y"; the undeclared hh fails at its first
    // letter.
    Parsed p(text, mode, app, c.mode == ALG ? KnowLowerCase : nullptr);
    if (c.tree) {
      // An unexpected error is reported with its code and position instead of being dumped as a
      // tree. ADD_FAILURE does not leave the test, so the remaining rows still run.
      if (ValueIsError(p.value)) {
        ADD_FAILURE() << "error " << int(ErrorCodeOf(p.value)) << " at " << p.Offset();
        continue;
      }
      EXPECT_FALSE(ValueIsError(p.value)) << "error " << int(ErrorCodeOf(p.value)) << " at " << p.Offset();
      EXPECT_EQ(Narrow(Dump(p.value)), c.tree);
      // A successful parse must also leave no error position, even where a separator ends the
      // text, as in "1;".
      EXPECT_EQ(p.at, nullptr);
    } else {
      // Checked first because the code and offset mean something only for an error value; the dump
      // shows what was accepted instead.
      if (!ValueIsError(p.value)) {
        ADD_FAILURE() << "parsed to " << Narrow(Dump(p.value));
        continue;
      }
      EXPECT_EQ(ErrorCodeOf(p.value), c.code);
      EXPECT_EQ(p.Offset(), c.offset);
    }
  }
  // Needed only when the last row is an ALG_COMMA one, since every other row has already switched
  // the comma off. It keeps the order of the rows free.
  UseDecimalComma(false);
}

}  // namespace
}  // namespace langtest
