// Program text and RPN lines: a program that uses every kind of declaration and statement parses,
// lists over several lines and parses back to an equal tree; deep text is refused, not followed.
#include <algorithm>

#include "language/stream/valuestream.h"
#include "parser_test_support.h"

namespace langtest {
namespace {

// Feeds source text to the parser and checks what comes back, mostly as a printed tree, a listing
// or an error code. The central check is a round trip: a program is parsed, printed over several
// lines, parsed again and compared with the first tree. Other tests push nesting to the depth
// limit, read RPN lines, and make the heap fail part way through a parse. Those that need the CAS
// parser or a user's answer register stub ParserServices and withdraw them before they end.
const char16_t kProgram[] =
    u"G();\n"
    u"EXPORT total := 0, count;\n"
    u"limit = 5;\n"
    u"KEY K_1()\n"
    u"BEGIN\n"
    u"  RETURN 1;\n"
    u"END;\n"
    u"VIEW \"Run it\" Run()\n"
    u"BEGIN\n"
    u"  G(3);\n"
    u"END;\n"
    u"EXPORT F(N)\n"
    u"BEGIN\n"
    u"  LOCAL i, s := 0;  // the running sum\n"
    u"  FOR i FROM N DOWNTO 1 STEP 2 DO\n"
    u"    s := s + i;\n"
    u"  END;\n"
    u"  FOR i := 1 TO 3 DO s := s*2; END;\n"
    u"  CASE\n"
    u"    IF s > 10 THEN RETURN 1; END;\n"
    u"    IF s > 5 THEN RETURN 2; END;\n"
    u"    DEFAULT RETURN 3;\n"
    u"  END;\n"
    u"  IF N == 0 THEN RETURN 0; ELSE G(N); END;\n"
    u"  WHILE s > 0 DO s := s - 1; END;\n"
    u"  REPEAT s := s + 1; UNTIL s >= 3;\n"
    u"  IFERR s := 1/s; THEN s := 0; ELSE s := s + limit; END;\n"
    u"  RETURN total;\n"
    u"END;\n"
    u"G(x)\n"
    u"BEGIN\n"
    u"  RETURN x*2;\n"
    u"END;\n";

// Prints in the multi-line form and returns a copy, so the sink's buffer can be freed here. A sink
// that never received text has a null start, which becomes an empty string.
std::u16string Listing(const CalcValue* program) {
  CTextSink sink;
  InitGrowableSink(&sink);
  sink.formFlags = SINK_MULTI_LINE;
  EXPECT_TRUE(PrintObject(program, &sink));
  std::u16string text = sink.start ? sink.start : u"";
  FreeSinkBuffer(&sink);
  return text;
}

class ParserProgram : public LanguageTest {};

TEST_F(ParserProgram, ListsAndReadsBack) {
  for (bool comma : {false, true}) {
    SCOPED_TRACE(comma ? "decimal comma" : "decimal point");
    UseDecimalComma(comma);
    std::u16string source = kProgram;
    // With the comma as decimal mark, lists are separated by semicolons, so `LOCAL i, s := 0` has
    // to become `LOCAL i; s := 0`. The program holds no fractional number, so each comma in it is
    // a separator or part of none.
    if (comma)
      for (char16_t& c : source)
        if (c == u',') c = u';';
    Parsed program(source, PARSE_ALGEBRAIC, ProgramContext());
    ASSERT_FALSE(ValueIsError(program.value)) << int(ErrorCodeOf(program.value)) << " at " << program.Offset();
    ASSERT_EQ(ValueTypeOf(program.value), VALUE_BLOCK);
    // The forward declaration's place holds G's definition.
    const ListValue* items = AsList(program.value);
    // The text has seven top-level declarations, but `G();` and the later `G(x)` share one place,
    // which leaves six: G, the EXPORT line, limit, K_1, Run and F. That order is why index 3 below
    // is the KEY function.
    ASSERT_EQ(items->itemCount, 6);
    EXPECT_EQ(ValueTypeOf(items->items[0]), VALUE_FUNCTION);
    EXPECT_EQ(std::u16string(FunctionDefinitionName(items->items[0], 0)), u"G");
    EXPECT_EQ(items->items[3]->typeByte & FUNCTION_FLAG_KEY, FUNCTION_FLAG_KEY);

    std::u16string listing = Listing(program.value);
    EXPECT_GT(std::count(listing.begin(), listing.end(), u'\n'), 20) << Narrow(listing);
    EXPECT_NE(listing.find(u"KEY K_1"), std::u16string::npos) << Narrow(listing);
    EXPECT_NE(listing.find(u"\nlimit:= 5;"), std::u16string::npos) << Narrow(listing);
    EXPECT_NE(listing.find(u"VIEWS \"Run it\" Run"), std::u16string::npos) << Narrow(listing);
    EXPECT_NE(listing.find(u"DOWNTO"), std::u16string::npos) << Narrow(listing);

    Parsed again(listing, PARSE_ALGEBRAIC, ProgramContext());
    ASSERT_FALSE(ValueIsError(again.value))
        << int(ErrorCodeOf(again.value)) << " at " << again.Offset() << " in\n" << Narrow(listing);
    EXPECT_EQ(Narrow(Canon(again.value)), Narrow(Canon(program.value))) << Narrow(listing);
    // And the listing of the listing is the same text.
    EXPECT_EQ(Narrow(Listing(again.value)), Narrow(listing));
  }
  // The last turn of the loop leaves the decimal comma on, so the point is put back.
  UseDecimalComma(false);
}

TEST_F(ParserProgram, PrivateVariablesStayPrivate) {
  Parsed program(u"a := 1; EXPORT b := 2;", PARSE_ALGEBRAIC, ProgramContext());
  ASSERT_FALSE(ValueIsError(program.value));
  std::u16string listing = Listing(program.value);
  // The listing starts each declaration on a new line, the first included, and ends without a line
  // break. Only b gets the word EXPORT.
  EXPECT_EQ(Narrow(listing), "\na:= 1;\nEXPORT b:= 2;");
  Parsed again(listing, PARSE_ALGEBRAIC, ProgramContext());
  // Both declarations come back as EXPORT nodes; in the dump just the public b carries the `!rpn`
  // mark, so losing that mark in a round trip would change a variable's visibility.
  EXPECT_EQ(Narrow(Dump(again.value)), "block{EXPORT['a 1] EXPORT!rpn['b 2]}");
}

TEST_F(ParserProgram, UndefinedForwardDeclarationListsAsOne) {
  Parsed program(u"G(); EXPORT F() BEGIN G(1); END;", PARSE_ALGEBRAIC, ProgramContext());
  ASSERT_FALSE(ValueIsError(program.value));
  std::u16string listing = Listing(program.value);
  Parsed again(listing, PARSE_ALGEBRAIC, ProgramContext());
  ASSERT_FALSE(ValueIsError(again.value)) << Narrow(listing);
  EXPECT_EQ(Narrow(Dump(again.value)), Narrow(Dump(program.value)));
  // With no definition to take its place, G stays in the block as a bare name, and the call inside
  // F still refers to it as `@G`.
  EXPECT_EQ(Narrow(Dump(again.value)), "block{'G fn!export:F=block{@G[1]}}");
}

TEST_F(ParserProgram, LongLiterals) {
  std::u16string big = u"1" + std::u16string(300, u'0');
  Parsed p(big);
  EXPECT_EQ(Narrow(Printed(p.value)), "1ᴇ300");
  // The 5 is the 301st digit after the point, hence 5ᴇ−301.
  std::u16string small = u"." + std::u16string(300, u'0') + u"5";
  Parsed q(small);
  EXPECT_EQ(Narrow(Printed(q.value)), "5ᴇ−301");
  std::u16string digits(5000, u'7');
  Parsed r(digits);
  // Either outcome is accepted for 5000 digits, an error or a real; what matters is that the
  // parser returns one of them.
  EXPECT_TRUE(ValueIsError(r.value) || ValueTypeOf(r.value) == VALUE_REAL);
}

TEST_F(ParserProgram, OneLineFormOfAProgramFunction) {
  Parsed program(u"EXPORT F(A) BEGIN IF A THEN RETURN 1; END; END;", PARSE_ALGEBRAIC, ProgramContext());
  ASSERT_FALSE(ValueIsError(program.value));
  // In the one-line form the `;` before an END is dropped, while the one that closes the
  // definition stays.
  EXPECT_EQ(Narrow(Printed(program.value)), " EXPORT F(A) BEGIN IF A THEN RETURN 1 END END;");
  // One line for a whole program; a definition's own ";" is not doubled.
  Parsed whole(kProgram, PARSE_ALGEBRAIC, ProgramContext());
  std::u16string line = Printed(whole.value);
  EXPECT_EQ(line.find(u'\n'), std::u16string::npos);
  EXPECT_EQ(line.find(u";;"), std::u16string::npos) << Narrow(line);
}

// Nesting beyond the limits gives error 38 instead of exhausting the stack.
TEST_F(ParserProgram, DeepTextIsRefused) {
  // The text tried is open 20000 times, middle once, then close 20000 times. Prefix operators nest
  // without a closing part, so their close is empty.
  struct Deep {
    std::u16string open, middle, close;
  };
  const Deep kDeep[] = {
      {u"(", u"1", u")"}, {u"[", u"1", u"]"}, {u"{", u"1", u"}"}, {u"SIN(", u"1", u")"},
      {u"-", u"1", u""},  {u"√", u"1", u""},  {u"IF 1 THEN ", u"1", u" END"}, {u"'", u"1", u"'"},
  };
  for (const Deep& d : kDeep) {
    std::u16string text;
    for (int i = 0; i < 20000; ++i) text += d.open;
    text += d.middle;
    for (int i = 0; i < 20000; ++i) text += d.close;
    SCOPED_TRACE(Narrow(d.open));
    Parsed p(text);
    ASSERT_TRUE(ValueIsError(p.value));
    EXPECT_EQ(ErrorCodeOf(p.value), ERROR_INSUFFICIENT_MEMORY);
  }
  // A long chain nests without brackets: one term more than the deepest tree is refused.
  std::u16string sum = u"1";
  // Appends one `+1` per level of the limit, so the sum has one term more than the limit: a limit
  // of 5 would give six terms.
  for (uint32_t i = 0; i < PARSE_MAX_TREE_DEPTH; ++i) sum += u"+1";
  Parsed chain(sum);
  ASSERT_TRUE(ValueIsError(chain.value));
  EXPECT_EQ(ErrorCodeOf(chain.value), ERROR_INSUFFICIENT_MEMORY);
  // Moderate nesting is fine.
  std::u16string fine;
  for (int i = 0; i < 1000; ++i) fine += u"(";
  fine += u"1";
  for (int i = 0; i < 1000; ++i) fine += u")";
  Parsed ok(fine);
  EXPECT_FALSE(ValueIsError(ok.value));
}

// The deepest tree the parser builds (a sum of one term fewer than its depth: the statement
// around it is a level too) is printed and travels through the value stream, whose walkers follow
// it on the machine stack.
TEST_F(ParserProgram, TheDeepestTreePrintsAndTravelsThroughTheValueStream) {
  std::u16string sum = u"1";
  // Starting at 2 gives one term fewer than the limit: a limit of 5 would give `1+1+1+1`. Starting
  // lower would lengthen the sum and could push it past what the parser accepts.
  for (uint32_t i = 2; i < PARSE_MAX_TREE_DEPTH; ++i) sum += u"+1";
  Parsed deepest(sum);
  ASSERT_FALSE(ValueIsError(deepest.value)) << int(ErrorCodeOf(deepest.value));
  EXPECT_EQ(Listing(deepest.value), sum);
  std::vector<uint8_t> bytes(ValueStorageSize(deepest.value));
  // The writer returns the position after its last byte. It must land exactly on the end of the
  // buffer, which proves that ValueStorageSize and the writer agree on the size.
  ASSERT_EQ(WriteValueToStream(deepest.value, bytes.data()), bytes.data() + bytes.size());
  uint32_t remaining = static_cast<uint32_t>(bytes.size());
  const uint8_t* at = bytes.data();
  // The reader moves `at` forward and counts `remaining` down; zero left over means it consumed
  // exactly what was written.
  CalcValue* back = ReadValueFromStream(&remaining, &at);
  ASSERT_FALSE(ValueIsError(back)) << int(ErrorCodeOf(back));
  EXPECT_EQ(remaining, 0u);
  EXPECT_EQ(Listing(back), sum);
  // This value is not held by a Parsed object, so it is released by hand.
  ValueDestroyIfUnused(back);
}

TEST_F(ParserProgram, RpnLines) {
  struct Line {
    const char16_t* text;
    const char* tree;
  };
  // The zeros after `!rpn` stand one for each argument the command takes: two for `<=`, one for
  // SIN. Writing the count out, as in `+(2)`, gives the same node as a plain two-argument `+`. A
  // line with several items becomes a block, while the lone list comes back as itself.
  const Line kLines[] = {
      {u"3 4 <=", "block{3 4 <=!rpn[0 0]}"},
      {u"3 4 <", "block{3 4 <!rpn[0 0]}"},
      {u"1 2 3 +(2)", "block{1 2 3 +!rpn[0 0]}"},
      {u"{1,2,3} SIN", "block{{1 2 3} SIN!rpn[0]}"},
      {u"{-1,(2,3)}", "{−1 2+3*\uE003}"},
      {u"'X^2' `Y`", "block{QUOTE[^[X 2]] `[Y]}"},
      {u"#FFh 2 *", "block{#FFh 2 *!rpn[0 0]}"},
      {u"\"a b\" SIZE", "block{\"a b\" SIZE!rpn[0]}"},
  };
  for (const Line& l : kLines) {
    SCOPED_TRACE(Narrow(l.text));
    Parsed p(l.text, PARSE_RPN);
    ASSERT_FALSE(ValueIsError(p.value)) << int(ErrorCodeOf(p.value)) << " at " << p.Offset();
    EXPECT_EQ(Narrow(Dump(p.value)), l.tree);
  }
}

TEST_F(ParserProgram, CheckProgramText) {
  ProgramCheckResult ok = CheckProgramText(u"EXPORT F() BEGIN RETURN 1; END;", false);
  EXPECT_EQ(ok.outcome, ProgramCheck::NoErrors);
  ProgramCheckResult bad = CheckProgramText(u"EXPORT F() BEGIN RETURN 1 END;", false);
  EXPECT_EQ(bad.outcome, ProgramCheck::SyntaxError);
  // Offset 26 is the E of END, the first token that cannot follow `RETURN 1` without a semicolon,
  // and not the end of the number.
  EXPECT_EQ(bad.errorOffset, 26u);
  // The CAS parser's position, less its last token, is kept within the text.
  ParserServices services{};
  // Returning 1 reports failure. Position 1 less a last token of 5 would be −4, so the reported
  // offset is held at 0.
  services.casParse = [](const char*, int32_t* position, int32_t* lastToken, const char** message) {
    *position = 1;
    *lastToken = 5;
    *message = "syntax error";
    return 1;
  };
  SetParserServices(&services);
  ProgramCheckResult cas = CheckProgramText(u"x+", true);
  EXPECT_EQ(cas.outcome, ProgramCheck::SyntaxError);
  EXPECT_EQ(cas.errorOffset, 0u);
  // Here 40 less 1 is 39, beyond the three characters of `(x+`, so the offset is held at the
  // text's length, 3.
  services.casParse = [](const char*, int32_t* position, int32_t* lastToken, const char** message) {
    *position = 40;
    *lastToken = 1;
    *message = "end of input";
    return 1;
  };
  SetParserServices(&services);
  cas = CheckProgramText(u"(x+", true);
  EXPECT_EQ(cas.errorOffset, 3u);
  // Stands in for the search for a bad assignment by naming the body of the program's first
  // function, which is `2:=A`. The check then reports InvalidInput with that statement printed as
  // text.
  services.findUnstorableAssignment = [](const CalcValue* program) -> const CalcValue* {
    return AsFunction(AsList(program)->items[0])->body;
  };
  services.casParse = nullptr;
  SetParserServices(&services);
  ProgramCheckResult store = CheckProgramText(u"F() BEGIN 2:=A; END;", false);
  EXPECT_EQ(store.outcome, ProgramCheck::InvalidInput);
  ASSERT_NE(store.statement, nullptr);
  EXPECT_EQ(Narrow(store.statement), "2:=A");
  // The statement text belongs to the caller of CheckProgramText.
  MemFree(store.statement);
  SetParserServices(nullptr);
}

TEST_F(ParserProgram, AssignedUnknownNameAsksToCreateIt) {
  // These are static because the lambda below has no captures and could not reach ordinary locals.
  static int asked = 0;
  static bool answer = true;
  ParserServices services{};
  services.confirmCreateVariable = [](const char16_t*) {
    ++asked;
    return answer;
  };
  SetParserServices(&services);
  {
    Parsed a(u"zz:=5");
    EXPECT_EQ(Narrow(Dump(a.value)), ":=[@zz 5]");
    Parsed b(u"5▶zz");
    EXPECT_EQ(Narrow(Dump(b.value)), "▶[5 @zz]");
    EXPECT_EQ(asked, 2);
    // A name read in any other place is not offered.
    Parsed c(u"zz+1");
    EXPECT_TRUE(IsErrorCode(c.value, 22));
    EXPECT_EQ(asked, 2);
    // Program text never asks.
    Parsed d(u"F() BEGIN zz:=5; END;", PARSE_ALGEBRAIC, ProgramContext());
    EXPECT_TRUE(IsErrorCode(d.value, 22));
    // User data suppresses the question.
    int data = 0;
    Parsed e(u"zz:=5", PARSE_ALGEBRAIC, nullptr, nullptr, &data);
    EXPECT_TRUE(IsErrorCode(e.value, 22));
    // A refusal gives the same error 22 as an unknown name that was never offered.
    answer = false;
    Parsed f(u"zz:=5");
    EXPECT_TRUE(IsErrorCode(f.value, 22));
    // Three questions in all: one each for a, b and f. The parses c, d and e added none.
    EXPECT_EQ(asked, 3);
  }
  // The Parsed values above are already destroyed when the services are withdrawn.
  SetParserServices(nullptr);
}

TEST_F(ParserProgram, ParsedTextCacheHoldsNumbersAndCalls) {
  ParsedTextCacheRecord cache{u"2+3", nullptr};
  CalcValue* v = ParsedTextCache(&cache);
  ASSERT_NE(v, nullptr);
  // The second call must return the very same object, which shows that the text was not parsed
  // again.
  EXPECT_EQ(ParsedTextCache(&cache), v);
  EXPECT_EQ(Narrow(Dump(v)), "+[2 3]");
  // The record holds the reference, so releasing `compiled` is enough and v needs no release of
  // its own.
  ValueRelease(cache.compiled);
  ParsedTextCacheRecord error{u"2+", nullptr};
  EXPECT_EQ(ParsedTextCache(&error), nullptr);
  // A failed parse leaves nothing in the record, so there is nothing to release.
  EXPECT_EQ(error.compiled, nullptr);
  ParsedTextCacheRecord text{u"\"s\"", nullptr};
  // A string is neither a number nor a call, so the cache gives null for it.
  EXPECT_EQ(ParsedTextCache(&text), nullptr);
}

TEST_F(ParserProgram, ScanIdentifierBufferForm) {
  char16_t buffer[32];
  std::u16string name(40, u'a');
  // The returned length is that of the whole name, 40, even though the 32-unit buffer keeps only
  // 31 characters and the terminator. A caller can therefore still skip the full name.
  EXPECT_EQ(ScanIdentifier(name.c_str(), buffer), 40u);
  EXPECT_EQ(std::u16string(buffer), std::u16string(31, u'a'));
  EXPECT_EQ(ScanIdentifier(u"π2"), 1u);
  // A dot joins two names when a name follows it: 8 + 1 + 2 = 11 here. In `x.+1` below nothing
  // follows the dot, so the identifier ends before it.
  EXPECT_EQ(ScanIdentifier(u"Function.F1+1"), 11u);
  EXPECT_EQ(ScanIdentifier(u"x.+1"), 1u);
  EXPECT_EQ(ScanIdentifier(u"3x"), 0u);
  EXPECT_EQ(ScanIdentifier(u"ab²"), 2u);
}

TEST_F(ParserProgram, HeapFailureGivesInsufficientMemory) {
  // Each turn moves the point of failure one step further, so the error is met in different stages
  // of building the IF, the list, the call and the string. A parse that succeeds is accepted too.
  for (int after = 0; after < 40; ++after) {
    mirel::host::FailHeapAfter(after);
    CalcValue* v = ParseText(u"IF A THEN {1,2,SIN(3)}; \"x\" END", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    // Failing is switched off before the result is examined and released, so that the checks
    // themselves run with a working heap.
    mirel::host::FailHeapAfter(-1);
    if (ValueIsError(v)) {
      EXPECT_EQ(ErrorCodeOf(v), ERROR_INSUFFICIENT_MEMORY) << "after " << after;
    }
    ValueDestroyIfUnused(v);
  }
}

}  // namespace
}  // namespace langtest
