// The parser's tolerant mode: primaries that do not parse are kept as raw text and the parse
// goes on; without the marker the same texts fail as before.
#include "core/memory.h"
#include "interpreter_support.h"
#include "language/errors.h"
#include "language/parser/parser.h"
#include "language/printer/printer.h"

namespace langtest {
namespace {

using ParserTolerant = InterpreterTest;

std::string PrintedTolerant(const char16_t* text) {
  CalcValue* v = ParseText(text, PARSE_TOLERANT, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  std::string out;
  if (ValueIsError(v)) {
    out = "error " + std::to_string(ErrorCodeOf(v));
  } else {
    char16_t* t = ObjectToText(v, -1, -1, -1);
    out = ToUtf8(t);
    MemFree(t);
  }
  ValueDestroyIfUnused(v);
  return out;
}

TEST_F(ParserTolerant, FailedPrimariesBecomeRawText) {
  struct Case {
    const char16_t* text;
    const char* expected;
  } cases[] = {
      {u"2+@", "2+\"@\""},
      {u"(1+@)*3", "(1+\"@\")*3"},
      {u"SIN(1,2)+3", "\"SIN(1,2)\"+3"},       // too many arguments: up to the closing bracket
      {u"[[1,2],[3]]*2", "\"[[1,2],[3]]\"*2"},  // a ragged matrix
      {u"@@", "\"@\"*\"@\""},                   // each unit read alone keeps the parse moving
      {u"2+", "2+\"\""},
      {u"1+2", "1+2"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintedTolerant(c.text), c.expected) << ToUtf8(c.text);
}

TEST_F(ParserTolerant, RawTextIsMarkedAndTheStrictParseStillFails) {
  CalcValue* v = ParseText(u"2+@", PARSE_TOLERANT, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  ASSERT_EQ(ValueTypeOf(v), VALUE_CALL);
  const CalcValue* raw = AsCall(v)->args[1];
  ASSERT_EQ(ValueTypeOf(raw), VALUE_STRING);
  EXPECT_EQ(raw->typeByte & STRING_FLAG_RAW_TEXT, STRING_FLAG_RAW_TEXT);
  ValueDestroyIfUnused(v);

  const char16_t text[] = u"2+@";
  const char16_t* at = nullptr;
  v = ParseText(text, &at, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  EXPECT_TRUE(IsErrorCode(v, ERROR_SYNTAX));
  EXPECT_EQ(at, text + 2);
  ValueDestroyIfUnused(v);
}

}  // namespace
}  // namespace langtest
