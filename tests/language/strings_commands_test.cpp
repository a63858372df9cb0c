// String commands, one case a row: the line through the language and its printed result. List
// arguments are built directly and handed to the handler.
#include "interpreter_support.h"
#include "runner/langrunner.h"
#include "language/cmds/handlers_string.h"

namespace langtest {
namespace {

// A line and the text it has to print. Strings print with their quotes, so "\"\"" is an empty
// string and not a missing result. The other tests in this class build their list arguments and
// check the value a handler returns, not its printed form.
struct StringCase {
  const char16_t* line;
  const char16_t* expected;
};

// Edge rows worked out: MID counts from 1, and a start of 9 or 0 in "abcde" falls on the last
// character. LEFT with 0 gives the whole string. ROTATE by -5 goes beyond the four characters and
// changes nothing. CHAR(65+65536) keeps the low 16 bits of 65601, which is 65 or "A".
const StringCase kStringCases[] = {
    {u"LEFT(\"abc\",0)", u"\"abc\""},
    {u"LEFT(\"abc\",2)", u"\"ab\""},
    {u"RIGHT(\"abc\",5)", u"\"abc\""},
    {u"RIGHT(\"abc\",1)", u"\"c\""},
    {u"LEFT(3,1)", u"error 47"},
    {u"MID(\"abcde\",2,3)", u"\"bcd\""},
    {u"MID(\"abcde\",9)", u"\"e\""},
    {u"MID(\"abcde\",0,2)", u"\"e\""},
    {u"MID(\"abc\",2,-1)", u"\"\""},
    {u"MID(\"\",1,1)", u"\"\""},
    {u"ROTATE(\"abcd\",1)", u"\"bcda\""},
    {u"ROTATE(\"abcd\",-1)", u"\"dabc\""},
    {u"ROTATE(\"abcd\",4)", u"\"abcd\""},
    {u"ROTATE(\"abcd\",-5)", u"\"abcd\""},
    {u"INSTRING(\"abcabc\",\"ca\")", u"3"},
    {u"INSTRING(\"abc\",\"\")", u"1"},
    {u"INSTRING(\"abc\",\"x\")", u"0"},
    {u"INSTRING(\"abc\",1)", u"error 47"},
    {u"CHAR(65)", u"\"A\""},
    {u"CHAR(65+65536)", u"\"A\""},
    {u"CHAR([72,105])", u"\"Hi\""},
    {u"CHAR([[72,105]])", u"error 24"},
    {u"CHAR(\"A\")", u"error 47"},
    {u"ASC(\"\")", u"error 24"},
    {u"ASC(\"Hi\")", u"{72,105}"},
    {u"ASC(5)", u"error 47"},
    {u"EXPR(\"1+2\")", u"3"},
    {u"EXPR(\"1+\")", u"error 22"},   // the parser's error, passed on
    {u"EXPR(\"1/0\")", u"error 4"},   // the evaluation's error, passed on
    {u"EXPR(3)", u"error 47"},
    {u"LOCAL ab:=5;EXPR(\"ab+1\")", u"6"},  // the running evaluation's locals are known names
    {u"EXPR(\"ab+1\")", u"error 22"},
    {u"TYPE(#12h)", u"1"},
    {u"TYPE(\"a\")", u"2"},
    {u"TYPE(1.5)", u"0"},
    {u"STRING(1/4)", u"\".25\""},
    {u"STRINGFROMID(\"a\")", u"error 24"},
};

class StringCommands : public InterpreterTest {};

TEST_F(StringCommands, Cases) {
  for (const StringCase& c : kStringCases)
    EXPECT_EQ(ToUtf8(RunLanguageLine(c.line)), ToUtf8(c.expected)) << ToUtf8(c.line);
}

struct CharListCase {
  std::vector<int32_t> tenths;  // item values in tenths
  const char16_t* expected;     // the text, or null for error 24
};

// Makes each item by dividing its tenths by ten, calls RunChar on the list and checks the text or
// the error. One bad item refuses the whole list: 65 followed by 70000 gives no "A".
TEST_F(StringCommands, CharOfAList) {
  const CharListCase cases[] = {
      {{720, 1050}, u"Hi"},
      {{659}, u"A"},     // the integer part is the code
      {{-10}, nullptr},  // negative
      {{700000}, nullptr},  // above 65535
      {{650, 700000}, nullptr},
      {{}, u""},
  };
  for (const CharListCase& c : cases) {
    std::vector<CalcValue*> items;
    for (int32_t t : c.tenths) {
      BcdReal x = IntToBcdValue(t), ten = IntToBcdValue(10), q{};
      // 659 becomes 65.9 here, of which RunChar uses 65.
      BcdDivRound(&x, &ten, &q);
      items.push_back(BcdToObject(&q, 0, 1));
    }
    CalcValue* list = NewListFromItems(items.data(), static_cast<int32_t>(items.size()));
    // Follows the building of the list, which reads the items; only those that nothing holds are
    // freed.
    for (CalcValue* v : items) ValueDestroyIfUnused(v);
    CalcValue* args[1] = {list};
    CalcValue* r = RunChar(nullptr, args, 1);
    // The empty list expects u"", which is not null, so it takes the other branch and must give an
    // empty string.
    if (!c.expected) {
      ASSERT_TRUE(ValueIsError(r));
      EXPECT_EQ(ErrorCodeOf(r), ERROR_INVALID_INPUT);
    } else {
      ASSERT_EQ(ValueTypeOf(r), VALUE_STRING);
      // Built from the stored length, so a surplus character at the end would show.
      EXPECT_EQ(std::u16string(AsString(r)->text, AsString(r)->length), c.expected);
    }
    ValueDestroyIfUnused(r);
    ValueDestroyIfUnused(list);
  }
}

TEST_F(StringCommands, TypeOfAListIsSix) {
  CalcValue* list = List({Real(1)});
  CalcValue* args[1] = {list};
  CalcValue* r = RunType(nullptr, args, 1);
  EXPECT_EQ(AsInt(r), 6);
  ValueDestroyIfUnused(r);
  ValueDestroyIfUnused(list);
}

}  // namespace
}  // namespace langtest
