// Program statements typed on the home screen: values of the statements, loop variables, the
// errors of levels and of LOCAL outside a block, and the parse limit of CASE.
#include "home_values_fixture.h"
#include "runner/langrunner.h"

namespace langtest {
namespace {

class StatementsHome : public HomeValuesTest {};

TEST_F(StatementsHome, StatementValuesAndErrors) {
  struct {
    const char16_t* line;
    const char16_t* expected;
  } cases[] = {
      {u"IF 0 THEN 5 END", u"0"},
      {u"IF 1 THEN 5 ELSE 6 END", u"5"},
      {u"IF 0 THEN 5 ELSE 6 END", u"6"},
      {u"IF \"a\" THEN 5 END", u"error 47"},
      {u"CASE IF 0 THEN 1; END; DEFAULT 5; END", u"5"},
      {u"CASE IF 0 THEN 1; END; IF 1 THEN 2; END; END", u"2"},
      {u"CASE IF 0 THEN 1; END; END", u"0"},
      {u"FOR A FROM 1 TO 3 DO B:=A*2 END", u"6"},
      {u"A", u"4"},
      {u"FOR A FROM 5 TO 1 DO B:=7 END", u"0"},
      {u"B", u"6"},
      {u"FOR A FROM 1 TO 2 STEP 0.5 DO B:=A END", u"2"},
      {u"FOR A FROM 1 TO \"x\" DO B:=A END", u"error 47"},
      {u"A:=0; WHILE A<5 DO A:=A+2 END", u"0"},
      {u"A", u"6"},
      {u"A:=0; REPEAT A:=A+1; UNTIL A>3; A", u"4"},
      {u"A:=0; WHILE 1 DO A:=A+1; IF A==3 THEN BREAK; END; END; A", u"3"},
      {u"IFERR 1/0 THEN 7 END", u"7"},
      {u"IFERR 1 THEN 7 ELSE 8 END", u"8"},
      {u"IFERR 1 THEN 7 END", u"0"},
      {u"IFERR BREAK; THEN 7 END", u"7"},
      {u"IFERR KILL; THEN 7 END", u"7"},
      {u"BREAK 64;", u"error 24"},
      {u"CONTINUE 0;", u"error 24"},
      {u"BREAK;", u"error 65"},
      {u"KILL;", u"error 65"},
      {u"LOCAL a:=1;", u"error 24"},
      {u"LOCAL a:=1; a+1", u"2"},
      {u"DEBUG", u"1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(RunLanguageLine(c.line)), ToUtf8(c.expected)) << ToUtf8(c.line);
}

// CASE keeps its place beyond what a phase byte counts: its items run up to the block limit.
TEST_F(StatementsHome, CaseRunsUpToTheBlockLimit) {
  auto caseText = [](int clauses, bool withDefault) {
    std::u16string s = u"CASE ";
    for (int i = 0; i < clauses; ++i) s += u"IF 0 THEN 1; END; ";
    if (withDefault) s += u"DEFAULT 2; ";
    return s + u"END";
  };
  EXPECT_EQ(ToUtf8(RunLanguageLine(caseText(127, false))), "0");      // 254 items
  EXPECT_EQ(ToUtf8(RunLanguageLine(caseText(126, true))), "2");       // 253 items
  EXPECT_EQ(ToUtf8(RunLanguageLine(caseText(127, true))), "2");       // 255 items
  EXPECT_EQ(ToUtf8(RunLanguageLine(caseText(499, true))), "2");       // 999 items
  EXPECT_EQ(ToUtf8(RunLanguageLine(caseText(500, false))), "parse error 38");  // 1000 items
}

}  // namespace
}  // namespace langtest
