// The tree rewriter: depth, the callback, variables replaced by their values, arguments a call
// does not evaluate, and names that are not app functions left alone.
#include "language/compiledform.h"
#include "language/interpreter/rewritetree.h"
#include "language/parser/parser.h"
#include "language/printer/printer.h"
#include "programs_support.h"
#include "runner/langrunner.h"

namespace langtest {
namespace {

class RewriteTreeTest : public ProgramTest {
 protected:
  // text parsed, rewritten and printed; the parse and the result are let go.
  std::string Rewritten(const char16_t* text, int32_t depth, uint32_t flags, RewriteCallback callback = nullptr,
                        void* data = nullptr) {
    CalcValue* tree = ParseText(text, nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    EXPECT_FALSE(ValueIsError(tree)) << ToUtf8(text);
    ValueAddRef(tree);
    CalcValue* result = RewriteTree(tree, depth, callback, nullptr, flags, data);
    std::string printed;
    if (ValueIsError(result)) {
      printed = "error " + std::to_string(ErrorCodeOf(result));
    } else {
      char16_t* t = ObjectToText(result, -1, -1, -1);
      printed = ToUtf8(t);
      MemFree(t);
    }
    // The tree itself is never changed in place.
    char16_t* again = ObjectToText(tree, -1, -1, -1);
    EXPECT_EQ(ToUtf8(again), ToUtf8(text));
    MemFree(again);
    if (result != tree) ValueDestroyIfUnused(result);
    ValueRelease(tree);
    return printed;
  }
};

// Leaves every call of B (and what is inside it) alone.
int32_t SkipB(CalcValue* v, int32_t*, void*) {
  return !(ValueTypeOf(v) == VALUE_CALL && AsCall(v)->entry && std::u16string(AsCall(v)->entry->name) == u"B");
}
// Lowers the depth to 1 below the top: only the top node is looked at.
int32_t Shallow(CalcValue*, int32_t* depth, void*) {
  if (*depth > 2) *depth = 2;
  return 1;
}

TEST_F(RewriteTreeTest, VariablesBecomeTheirValues) {
  RunLanguageLine(u"3▶A");
  RunLanguageLine(u"4▶B");
  struct Case {
    const char16_t* text;
    int32_t depth;
    uint32_t flags;
    RewriteCallback callback;
    const char* result;
  } cases[] = {
      {u"A+B*2", 40, REWRITE_VARIABLE_VALUES, nullptr, "3+4*2"},
      {u"{A,{B}}", 40, REWRITE_VARIABLE_VALUES, nullptr, "{3,{4}}"},
      {u"A+B*2", 40, 0, nullptr, "A+B*2"},                      // no flag: nothing to expand
      {u"A+B*2", 40, REWRITE_VARIABLE_VALUES, SkipB, "3+B*2"},  // the callback keeps B
      {u"A+B*2", 2, REWRITE_VARIABLE_VALUES, nullptr, "A+B*2"},  // depth 2 reaches A but rewrites nothing below
      {u"A+B*2", 3, REWRITE_VARIABLE_VALUES, nullptr, "3+B*2"},  // B sits one level deeper
      {u"A+B*2", 40, REWRITE_VARIABLE_VALUES, Shallow, "A+B*2"},
      {u"(SIN(A))_m", 40, REWRITE_VARIABLE_VALUES, nullptr, "(SIN(3))_m"},
      // := does not evaluate its target: with flag 2 the target stays a name.
      {u"A:=B", 40, REWRITE_VARIABLE_VALUES | REWRITE_EVALUATED_ONLY, nullptr, "A:=4"},
      {u"A:=B", 40, REWRITE_VARIABLE_VALUES, nullptr, "3:=4"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Rewritten(c.text, c.depth, c.flags, c.callback), c.result) << ToUtf8(c.text) << " depth " << c.depth;
}

// A user program's function named like an app function is a program's, not an app's: its call
// stays as it is.
TEST_F(RewriteTreeTest, ProgramFunctionsAreNotExpanded) {
  AddProgram(u"funcs", u"EXPORT F1(X)\nBEGIN\n RETURN X+1;\nEND;");
  EXPECT_EQ(Rewritten(u"F1(2)*3", 40, REWRITE_VARIABLE_VALUES), "F1(2)*3");
}

}  // namespace
}  // namespace langtest
