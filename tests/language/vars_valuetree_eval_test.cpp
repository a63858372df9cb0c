// Substitution in trees, the typed-item walk, function definitions built from name lists, the
// parse-and-evaluate routines, program functions called by name, the locals of a running program
// read into a tree, the tree walk over the rewriter, and the small number helpers of the value
// tree unit.
#include <string>
#include <vector>

#include "core/memory.h"
#include "programs_support.h"
#include "language/parser/parser.h"
#include "language/printer/printer.h"
#include "numbers/numbertext.h"
#include "numbers/valuetree.h"
#include "numbers/vars.h"
#include "runner/langrunner.h"

namespace langtest {
namespace {

// A value as the printer writes it.
std::string Text(const CalcValue* v) {
  char16_t* t = ObjectToText(v, -1, -1, -1);
  std::string s = t ? ToUtf8(t) : "<none>";
  MemFree(t);
  return s;
}

class ValueTreeEval : public InterpreterTest {
 protected:
  // The parsed text, held once (Drop it).
  CalcValue* Parse(const char16_t* text) {
    CalcValue* tree = ParseText(text, nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    EXPECT_FALSE(ValueIsError(tree)) << ToUtf8(text);
    // The parser returns the tree with a count of 0; this makes it 1, which the caller gives back
    // with Drop.
    ValueAddRef(tree);
    return tree;
  }
  // A list literal as the list itself (the parser wraps it in a call of EVALLIST).
  CalcValue* ParseList(const char16_t* text) {
    CalcValue* v = Parse(text);
    // Anything other than an EVALLIST call is returned as parsed, so one helper serves both a
    // plain X and a list such as {X,Y}.
    if (ValueTypeOf(v) != VALUE_CALL || AsCall(v)->entry != Op(u"EVALLIST")) return v;
    CalcValue* list = AsCall(v)->args[0];
    // The list is held before the call around it is dropped; in the other order it could be freed
    // together with its call.
    ValueAddRef(list);
    Drop(v);
    return list;
  }
};

// With intoLists set, old and replacement are matched item by item; without it, a list is looked
// for as one whole value.
struct SubstituteCase {
  const char16_t* tree;
  const char16_t* old;
  const char16_t* replacement;
  bool intoLists;
  const char* expected;  // the printed result; nullptr: the tree comes back as it is
};

TEST_F(ValueTreeEval, SubstituteTable) {
  // With intoLists, {X,Y} and {1,2} turn X*Y+Z into 1*2+Z. Without it no part of the tree equals
  // the list {X,Y}, and with {1,2,3} the lengths differ, so both give the tree back untouched. In
  // ∂(X^2,X=2) the X is bound and the 2 holds no X, so nothing changes there either.
  const SubstituteCase cases[] = {
      {u"X+2*X", u"X", u"5", false, "5+2*5"},
      {u"SIN(X)^2", u"X", u"A+1", false, "SIN(A+1)^2"},
      {u"{X,{1,X}}", u"X", u"7", false, "{7,{1,7}}"},
      {u"A+B", u"X", u"5", false, nullptr},
      {u"X*Y+Z", u"{X,Y}", u"{1,2}", true, "1*2+Z"},
      {u"X*Y", u"{X,Y}", u"{1,2}", false, nullptr},
      {u"X*Y", u"{X,Y}", u"{1,2,3}", true, nullptr},
      // The variable bound by ∂ and | stays; the value it is bound to is substituted.
      {u"∂(X^2,X=X+1)", u"X", u"3", false, "∂(X^2,X==3+1)"},
      {u"(X+1|X=2*X)", u"X", u"3", false, "(X+1|X==2*3)"},
      {u"∂(X^2,X=2)", u"X", u"3", false, nullptr},
      {u"∂(X*Y,Y=2)", u"X", u"3", false, "∂(3*Y,Y=2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.tree));
    CalcValue* tree = Parse(c.tree);
    CalcValue* old = ParseList(c.old);
    CalcValue* replacement = ParseList(c.replacement);
    // The text is taken now so that a change made in place to the original can be noticed after
    // the substitution.
    std::string before = Text(tree);
    CalcValue* r = ValueSubstitute(tree, old, replacement, c.intoLists);
    ASSERT_FALSE(ValueIsError(r));
    if (!c.expected) {
      // Identity is asked for, not equality: callers can tell from the pointer that nothing was
      // replaced.
      EXPECT_EQ(r, tree) << "nothing to replace: the same object";
    } else {
      EXPECT_NE(r, tree);
      EXPECT_EQ(Text(r), c.expected);
      // A new result has no holder yet; taking one reference and dropping it frees the tree
      // without touching the parts that others still hold.
      ValueAddRef(r);
      Drop(r);
    }
    // Checked after the result is gone, so it also shows that freeing the result did not take
    // shared parts of the original along.
    EXPECT_EQ(Text(tree), before) << "the tree itself is left alone";
    Drop(tree);
    Drop(old);
    Drop(replacement);
  }
}

TEST_F(ValueTreeEval, SubstituteWholeTreeAndRefusedTypes) {
  CalcValue* x = Parse(u"X");
  CalcValue* five = Real(5);
  // The test keeps its own reference, because the trees built below hold the same object and would
  // otherwise free it when they go.
  ValueAddRef(five);
  EXPECT_EQ(ValueSubstitute(x, x, five, false), five) << "a tree equal to old is the replacement itself";
  // The replacement is shared, not copied: a counter changed in place shows through.
  CalcValue* sum = Parse(u"X+X");
  CalcValue* r = ValueSubstitute(sum, x, five, false);
  ASSERT_EQ(ValueTypeOf(r), VALUE_CALL);
  EXPECT_EQ(AsCall(r)->args[0], five);
  EXPECT_EQ(AsCall(r)->args[1], five);
  // One reference is the test's and two come from the arguments of the sum. Destroying r gives the
  // two back, which leaves 1.
  EXPECT_EQ(five->refCount, 3);
  ValueDestroyIfUnused(r);
  EXPECT_EQ(five->refCount, 1);

  CalcValue* body = Parse(u"X+1");
  // A definition without parameters: the name list may be null because the count is 0.
  CalcValue* f = NewFunctionValue(u"G", 0, nullptr, 0, body);
  ValueAddRef(f);
  CalcValue* list = List({f});
  ValueAddRef(list);
  // Substitution refuses a function definition, both as the tree itself and, on the next line, as
  // an item of a list.
  EXPECT_TRUE(IsErrorCode(ValueSubstitute(f, x, five, false), ERROR_INVALID_INPUT));
  EXPECT_TRUE(IsErrorCode(ValueSubstitute(list, x, five, false), ERROR_INVALID_INPUT));
  Drop(list);
  Drop(f);
  Drop(body);
  Drop(sum);
  Drop(five);
  Drop(x);
}

// Names of a function definition as stored: the function, then its parameters.
std::vector<std::string> NamesOf(const CalcValue* f) {
  std::vector<std::string> out;
  // Name 0 is the function's own and the parameters follow from 1; the first null ends the walk,
  // so no count is needed.
  for (uint32_t k = 0; const char16_t* n = FunctionDefinitionName(f, k); ++k) out.push_back(ToUtf8(n));
  return out;
}

TEST_F(ValueTreeEval, NewFunctionValueSelectsParametersByMask) {
  // The names stand end to end, each closed by a null unit; the last one is closed by the
  // terminator of the literal itself.
  const char16_t names[] = u"A\0BB\0C\0D";
  CalcValue* body = Parse(u"A+C");
  // Bit k of the mask selects name k. 0b0101 has bits 0 and 2 set, so A and C become parameters
  // while BB and D are left out.
  CalcValue* f = NewFunctionValue(u"FN", 4, names, 0b0101, body);
  ASSERT_EQ(ValueTypeOf(f), VALUE_FUNCTION);
  ValueAddRef(f);
  EXPECT_EQ(f->typeByte, 0x1B);
  EXPECT_EQ(f->count, 2);
  EXPECT_EQ(NamesOf(f), (std::vector<std::string>{"FN", "A", "C"}));
  const CalcValue* block = AsFunction(f)->body;
  ASSERT_EQ(ValueTypeOf(block), VALUE_BLOCK) << "a body that is no block is wrapped in one";
  ASSERT_EQ(AsList(block)->itemCount, 1);
  EXPECT_EQ(AsList(block)->items[0], body);

  // A block body is kept as it is; bits beyond the list select nothing.
  CalcValue* items[1] = {body};
  CalcValue* own = NewBlockFromItems(items, 1);
  // Only two names are offered, so only bits 0 and 1 matter. The mask ends in binary 0010, which
  // leaves out A and selects BB; its high bits have no name to select.
  CalcValue* g = NewFunctionValue(u"G", 2, names, 0xFFFFFFF2u, own);
  ValueAddRef(g);
  // The same block is expected by identity, so a caller's block is not wrapped a second time.
  EXPECT_EQ(AsFunction(g)->body, own);
  EXPECT_EQ(NamesOf(g), (std::vector<std::string>{"G", "BB"}));
  Drop(g);
  Drop(f);
  Drop(body);
}

// Records each visit in out and reads the limit from extra. The pair is added before the size is
// compared, so a limit of 1 records one item and then answers 0 to stop, while a limit of 10 lets
// a short list run to its end.
int32_t CountItem(CalcValue*, CalcValue* item, uint32_t index, void* extra, void* out) {
  auto* seen = static_cast<std::vector<std::pair<CalcValue*, uint32_t>>*>(out);
  seen->push_back({item, index});
  return seen->size() < *static_cast<size_t*>(extra) ? 1 : 0;
}

TEST_F(ValueTreeEval, TypedItemsForEachVisitsMatchingDefinitions) {
  CalcValue* body = Real(1);
  ValueAddRef(body);
  CalcValue* plain = NewFunctionValue(u"P", 0, nullptr, 0, body);
  CalcValue* shown = NewFunctionValue(u"Q", 0, nullptr, 0, body);
  CalcValue* shownToo = NewFunctionValue(u"R", 0, nullptr, 0, body);
  // The flags are added to the type byte with |= because that byte also carries the value's type,
  // which must survive.
  shown->typeByte |= FUNCTION_FLAG_EXPORTED;
  shownToo->typeByte |= FUNCTION_FLAG_EXPORTED | FUNCTION_FLAG_KEY;
  CalcValue* list = List({plain, Real(64), shown, shownToo});
  ValueAddRef(list);

  std::vector<std::pair<CalcValue*, uint32_t>> seen;
  size_t limit = 10;
  // The answer 1 says the walk ran to the end of the list without the callback stopping it.
  EXPECT_EQ(ListTypedItemsForEach(list, FUNCTION_FLAG_EXPORTED, CountItem, &limit, &seen), 1);
  ASSERT_EQ(seen.size(), 2u) << "the real 64 shares the flag bits by value only, and is no definition";
  // The index counts matches, not list positions: shown is the third item of the list and still
  // gets 0.
  EXPECT_EQ(seen[0], std::make_pair(shown, 0u));
  EXPECT_EQ(seen[1], std::make_pair(shownToo, 1u));

  seen.clear();
  limit = 1;
  // The limit is now 1, so the callback answers 0 at the first match, and the walk passes that 0
  // on as its own result.
  EXPECT_EQ(ListTypedItemsForEach(list, FUNCTION_FLAG_EXPORTED | FUNCTION_FLAG_KEY, CountItem, &limit, &seen), 0);
  EXPECT_EQ(seen.size(), 1u) << "a zero answer stops the walk";
  seen.clear();
  // The key flag is set on shownToo alone, so this last item becomes match 0.
  EXPECT_EQ(ListTypedItemsForEach(list, FUNCTION_FLAG_KEY, CountItem, &limit, &seen), 0);
  EXPECT_EQ(seen, (std::vector<std::pair<CalcValue*, uint32_t>>{{shownToo, 0u}}));
  Drop(list);
  Drop(body);
}

TEST_F(ValueTreeEval, CallNamedCommandBuildsABuiltInCall) {
  // The call is only built, not evaluated: the sum is still a node of + until EvalTree runs on it.
  CalcValue* sum = CallNamedCommand(u"+", Real(2), Real(3));
  ASSERT_EQ(ValueTypeOf(sum), VALUE_CALL);
  EXPECT_EQ(AsCall(sum)->entry, Op(u"+"));
  // Held for the length of the evaluation and released by the Drop at the end; five is a separate
  // result with a reference of its own.
  ValueAddRef(sum);
  CalcValue* five = EvalTree(sum);
  EXPECT_EQ(AsInt(five), 5);
  Drop(five);
  Drop(sum);
  CalcValue* two = Real(2);
  // An unknown name gives null and the argument is not taken over, so the test still has to free
  // two. A null second argument is how a call with one argument is made.
  EXPECT_EQ(CallNamedCommand(u"NOSUCHCOMMAND", two, nullptr), nullptr);
  ValueDestroyIfUnused(two);
}

TEST_F(ValueTreeEval, ParseAndEvaluateForms) {
  CalcValue* v = ParseAndEvaluate(u"2+3*4");
  EXPECT_EQ(AsInt(v), 14);
  // These routines return values without a holder, so they are freed with ValueDestroyIfUnused and
  // not with Drop.
  ValueDestroyIfUnused(v);
  CalcValue* bad = ParseAndEvaluate(u"2+");
  EXPECT_TRUE(ValueIsError(bad)) << "the parse error as it is";
  ValueDestroyIfUnused(bad);

  // The field form evaluates a typed list, nothing else.
  CalcValue* call = ParseAndEvaluateCall(u"1+2");
  ASSERT_EQ(ValueTypeOf(call), VALUE_CALL);
  // The sum comes back as a call of + instead of 3, which shows that the text was parsed but not
  // evaluated.
  EXPECT_EQ(AsCall(call)->entry, Op(u"+"));
  ValueDestroyIfUnused(call);
  CalcValue* list = ParseAndEvaluateCall(u"{1,1+1}");
  // Both outcomes are accepted, but when a list does come back its items must be evaluated: 1+1
  // has to be 2.
  if (ValueTypeOf(list) == VALUE_LIST) {
    ASSERT_EQ(AsList(list)->itemCount, 2);
    EXPECT_EQ(AsInt(AsList(list)->items[1]), 2);
  } else {
    EXPECT_EQ(ValueTypeOf(list), VALUE_ERROR) << "a list literal evaluates to a list or an error";
  }
  ValueDestroyIfUnused(list);
}

TEST_F(ValueTreeEval, ParseTextIntoHeldNumberOrCall) {
  CalcValue* slot = nullptr;
  // The setter pairs a function with the address it writes to. ParseTextInto reports success with
  // null, so any returned object is an error.
  ValueSetter setter{SetHeldNumberOrCall, &slot};
  EXPECT_EQ(ParseTextInto(setter, u"X+2"), nullptr);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(ValueTypeOf(slot), VALUE_CALL);
  // The slot is the only holder of the parsed call, and the slot's release at the end is what
  // frees the last value stored.
  EXPECT_EQ(slot->refCount, 1);
  // Kept to show that a refused text leaves the old value in place. It is not a held reference, so
  // it may not be used after the slot is overwritten with 7 below.
  CalcValue* kept = slot;

  EXPECT_TRUE(IsErrorCode(ParseTextInto(setter, u"\"abc\""), ERROR_INVALID_INPUT)) << "a string is refused";
  EXPECT_EQ(slot, kept);
  CalcValue* parseError = ParseTextInto(setter, u"3*");
  EXPECT_TRUE(ValueIsError(parseError));
  // The two kinds of failure must stay distinguishable: a refused type is reported as
  // ERROR_INVALID_INPUT, while a syntax error keeps its own code.
  EXPECT_FALSE(IsErrorCode(parseError, ERROR_INVALID_INPUT)) << "the parser's own error";
  ValueDestroyIfUnused(parseError);
  EXPECT_EQ(slot, kept);

  EXPECT_EQ(ParseTextInto(setter, u"7"), nullptr);
  EXPECT_EQ(AsInt(slot), 7);
  CalcValue* text = ParseText(u"\"x\"", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  // Called directly, the setter answers with its own code, which differs from the
  // ERROR_INVALID_INPUT that ParseTextInto gave for a string.
  EXPECT_TRUE(IsErrorCode(SetHeldNumberOrCall(&slot, text), ERROR_BAD_ARGUMENT_TYPE));
  ValueDestroyIfUnused(text);
  // Without a slot to write to the setter refuses as well, and the value passed stays held by
  // slot.
  EXPECT_TRUE(IsErrorCode(SetHeldNumberOrCall(nullptr, slot), ERROR_BAD_ARGUMENT_TYPE));
  ValueSlotRelease(&slot);
}

TEST_F(ValueTreeEval, IntegrateRealOfASquare) {
  // Error 48 from a small integral is taken as the sign that the command does not exist, and the
  // test is skipped before anything is allocated.
  if (RunLanguageLine(u"∫(X,X,0,1)") == u"error 48") GTEST_SKIP() << "∫ is not written yet";
  CalcValue* f = Parse(u"X^2");
  CalcValue* x = Parse(u"X");
  BcdReal low{}, high{}, out{};
  IntToBcd(0, &low);
  IntToBcd(3, &high);
  // The integral of X^2 from 0 to 3 is 27/3 = 9, the value compared below.
  IntegrateReal(&out, f, x, &low, &high);
  BcdReal nine{}, d{};
  IntToBcd(9, &nine);
  BcdSub(&out, &nine, &d);
  // The method is numerical, so the result may miss 9 on either side; the sign is removed before
  // the difference is compared with 1E-9.
  BcdAbs(&d);
  BcdReal tolerance{};
  ParseBcdText("1E-9", &tolerance, nullptr, 1, '.', 0);
  EXPECT_TRUE(BcdLess(&d, &tolerance));
  // The integrand is now a string. IntegrateReal has no error to return, so the failure has to
  // show in the output number.
  CalcValue* s = Parse(u"\"text\"");
  IntegrateReal(&out, s, x, &low, &high);
  EXPECT_TRUE(BcdIsUndefined(&out)) << "a result that is no real";
  Drop(s);
  Drop(x);
  Drop(f);
}

// Turns a decimal literal into a real for the comparisons below; a literal that does not give
// status 0 is reported with its text.
BcdReal Number(const char* text) {
  BcdReal x{};
  EXPECT_EQ(ParseBcdText(text, &x, nullptr, 1, '.', 0), 0) << text;
  return x;
}

TEST_F(ValueTreeEval, NumberHelpers) {
  // The fraction is cut off and the sign ignored, so -7.9 gives 7. 1.84467440737095E19 is
  // 18446744073709500000, just below the limit of 2^64; one step higher in the last of its 15
  // digits is already too large and gives UINT64_MAX.
  struct {
    const char* x;
    uint64_t expected;
  } const cases[] = {
      {"0", 0},
      {"0.999", 0},
      {"1.5", 1},
      {"-7.9", 7},
      {"123456789012345", 123456789012345ull},
      {"1E19", 10000000000000000000ull},
      {"1.84467440737095E19", 18446744073709500000ull},
      {"1.84467440737096E19", UINT64_MAX},
      {"9.99999999999999E19", UINT64_MAX},
      {"1E20", UINT64_MAX},
      {"1E-3", 0},
  };
  for (const auto& c : cases) {
    BcdReal x = Number(c.x);
    EXPECT_EQ(BcdToUInt64(&x), c.expected) << c.x;
  }
  EXPECT_EQ(BcdToUInt64(&kBcdPlusInfinity), UINT64_MAX);
  // Minus infinity also gives the maximum, in keeping with the ignored sign, while an undefined
  // number gives 0.
  EXPECT_EQ(BcdToUInt64(&kBcdMinusInfinity), UINT64_MAX);
  EXPECT_EQ(BcdToUInt64(&kBcdUndefined), 0u);

  BcdReal third{};
  EXPECT_EQ(BcdFromRatio(&third, 1, 3), 1) << "inexact";
  BcdReal expected = Number("0.333333333333333");
  EXPECT_TRUE(BcdSameValue(&third, &expected)) << "15 digits, unrounded";
  BcdReal half{};
  // -7/2 is -3.5 exactly, so the status is 0 where 1/3 gave 1; the sign of the numerator carries
  // over.
  EXPECT_EQ(BcdFromRatio(&half, -7, 2), 0);
  BcdReal minusHalf = Number("-3.5");
  EXPECT_TRUE(BcdSameValue(&half, &minusHalf));

  BcdComplex a{Number("5"), Number("3")}, b{Number("2"), Number("7")}, d{};
  // The parts are subtracted separately: 5-2 is 3 and 3-7 is -4, both exact, so the status is 0.
  EXPECT_EQ(BcdComplexSub(&a, &b, &d), 0);
  BcdReal re = Number("3"), im = Number("-4");
  EXPECT_TRUE(BcdSameValue(&d.re, &re));
  EXPECT_TRUE(BcdSameValue(&d.im, &im));
  // 1 minus 1E-20 would need 20 digits where a real keeps 15, so the difference cannot be exact.
  BcdComplex tiny{Number("1"), Number("1E-20")}, big{Number("1E-20"), Number("1E20")};
  EXPECT_EQ(BcdComplexSub(&tiny, &big, &d), 1) << "the larger status of the two parts";
}

class ValueTreePrograms : public ProgramTest {
 protected:
  // The result of CallProgramFunctionByName as text (errors as "error N"), the result released.
  static std::string Called(const char16_t* name, ProgramRecord* p, std::initializer_list<int32_t> args,
                            bool wrap = false) {
    std::vector<CalcValue*> values;
    for (int32_t a : args) {
      values.push_back(Real(a));
      // Each argument is held during the call, so the callee's own releases cannot free it; the
      // matching releases stand at the end.
      ValueAddRef(values.back());
    }
    CalcValue* r = CallProgramFunctionByName(name, p, values.data(), static_cast<int32_t>(values.size()), wrap);
    // The text is built before the result is freed, since both the error code and the printed
    // value are read from it.
    std::string out = ValueIsError(r) ? "error " + std::to_string(ErrorCodeOf(r)) : Text(r);
    // The result goes before the arguments are released. If a function returns one of its
    // arguments, that object is still held here and is not freed twice.
    ValueDestroyIfUnused(r);
    for (CalcValue* v : values) ValueRelease(v);
    return out;
  }
};

TEST_F(ValueTreePrograms, CallProgramFunctionByNameRunsInTheProgramsScope) {
  ProgramRecord* p = AddProgram(u"calls",
                                u"EXPORT total := 0;\n"
                                u"EXPORT MIX(a, b)\nBEGIN\n  total := total + a;\n  RETURN a + 10*b;\nEND;\n"
                                u"EXPORT SEVEN()\nBEGIN\n  RETURN 7;\nEND;\n"
                                u"INNER(x)\nBEGIN\n  RETURN -x;\nEND;\n");
  // With a = 3 and b = 4 the function returns 3+40 = 43 and adds 3 to total. The next call adds 2,
  // which gives the 5 read afterwards.
  EXPECT_EQ(Called(u"MIX", p, {3, 4}), "43");
  EXPECT_EQ(Called(u"MIX", p, {2, 0}, true), "2") << "inside DEBUG the call gives its value all the same";
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"total")), "5") << "the program's own variable was assigned";
  EXPECT_EQ(Called(u"SEVEN", p, {}), "7");
  // The printer writes the negative sign as U+2212, so the expected text does not use the ASCII
  // hyphen.
  EXPECT_EQ(Called(u"INNER", p, {5}), "\u22125") << "a function the program does not export";
  // A wrong number of arguments and an unknown name give the same code, 24.
  EXPECT_EQ(Called(u"MIX", p, {1}), "error 24") << "the definition takes two";
  EXPECT_EQ(Called(u"NONE", p, {}), "error 24");
  // The refused MIX call did not run its body, or total would now be 6.
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"total")), "5");
  // A locked DEBUG refuses the wrapped call; the call's entry is not left behind (the fixture counts).
  DisableFeature(Op(u"DEBUG")->commandNumber);
  EXPECT_EQ(Called(u"SEVEN", p, {}, true), "error 66");
  // Without the wrapping the function still runs, so only the DEBUG path was locked.
  EXPECT_EQ(Called(u"SEVEN", p, {}), "7");
}

// Stands in for a command that reads the running program's locals into its unevaluated argument:
// each call keeps its argument and what came back, both held.
std::vector<std::pair<CalcValue*, CalcValue*>> g_resolved;
CalcValue* RunResolveProbe(const CommandEntry*, CalcValue** args, int32_t count) {
  // The lookup works from the argument array of the running call, so this only makes sense inside
  // a handler while the program is active.
  CalcValue* r = ResolveLocalNames(args[0], HandlerContext(args, count));
  // Argument and result are held because they are examined after the program has returned.
  ValueAddRef(args[0]);
  ValueAddRef(r);
  g_resolved.push_back({args[0], r});
  // This 1 becomes the value of the PROBE call, and as that call is the program's last statement
  // it is also what RUNIT returns.
  return IntToObject(1, 0);
}

// The call of name in tree (a late-bound call node), or null.
CalcValue* FindCall(CalcValue* tree, const char16_t* name) {
  if (!tree) return nullptr;
  switch (ValueTypeOf(tree)) {
    // Lists and blocks are read through the same item layout, so they share one branch.
    case VALUE_LIST:
    case VALUE_BLOCK:
      for (uint32_t i = 0; i < AsList(tree)->itemCount; ++i)
        if (CalcValue* hit = FindCall(AsList(tree)->items[i], name)) return hit;
      return nullptr;
    case VALUE_FUNCTION:
      return FindCall(AsFunction(tree)->body, name);
    case VALUE_CALL: {
      CallNodeValue* c = AsCall(tree);
      // Only a call with no entry yet counts. A call that has been given one is passed over, which
      // lets the loop in the test below find the next. The names are compared by their characters,
      // not by address.
      if (!c->entry && c->name && U16(NameValueName(c->name)) == name) return tree;
      for (uint32_t i = 0; i < tree->count; ++i)
        if (CalcValue* hit = FindCall(c->args[i], name)) return hit;
      return nullptr;
    }
    default:
      return nullptr;
  }
}

TEST_F(ValueTreePrograms, ResolveLocalNamesReadsTheLocalsOfTheRunningProgram) {
  int32_t compiled = 0;
  // q is the program's variable, not a local: it stays a call, as B and the bad index l(7) do.
  ProgramRecord* p = AddProgram(u"locals",
                                u"q := 1;\nPROBE(x)\nBEGIN\n  RETURN x;\nEND;\n"
                                u"EXPORT RUNIT()\nBEGIN\n  LOCAL a := 5, l := {10, 20, 30}, i := 3;\n"
                                u"  PROBE(a*l(2) + B + l(i) + l(7) + {a, q});\n"
                                u"  PROBE(B + SIN(q));\n"
                                u"  PROBE(l(i - 2));\n"
                                u"  PROBE(l);\nEND;\n",
                                1, &compiled);
  ASSERT_EQ(compiled, 1);
  std::vector<CalcValue*> probes;
  CommandEntry entry{};
  entry.name = u"PROBE";
  entry.run = RunResolveProbe;
  entry.minArgs = entry.maxArgs = 1;
  entry.evaluateMask = 0;  // the argument arrives as it was written
  // The search starts again from the top of the program each time. It moves on only because the
  // call just found receives an entry and no longer matches; it ends when no unbound PROBE is
  // left.
  for (CalcValue* at = p->body; CalcValue* probe = FindCall(at, u"PROBE");) {
    AsCall(probe)->entry = &entry;
    probes.push_back(probe);
  }
  ASSERT_EQ(probes.size(), 4u);
  // Runs the four probes in order and fills g_resolved.
  EXPECT_EQ(Called(u"RUNIT", p, {}), "1");
  // entry is a local of this test, so the program's nodes must not keep pointing to it; null puts
  // them back to late binding.
  for (CalcValue* probe : probes) AsCall(probe)->entry = nullptr;
  ASSERT_EQ(g_resolved.size(), 4u);
  // a is 5, l(2) is 20, and l(i) with i = 3 is 30. The list has three items, so l(7) cannot be
  // read and stays as written.
  EXPECT_EQ(Text(g_resolved[0].second), "5*20+B+30+l(7)+{5,q}");
  EXPECT_EQ(g_resolved[1].second, g_resolved[1].first) << "no local in it: the same object";
  // The local i is replaced by 3, but 3-2 is not worked out, so there is no number to pick an item
  // with.
  EXPECT_EQ(Text(g_resolved[2].second), "l(3-2)") << "an index that is no number yet: the call stays";
  EXPECT_EQ(ValueTypeOf(g_resolved[3].second), VALUE_LIST) << "a local alone gives its value";
  EXPECT_EQ(Text(g_resolved[3].second), "{10,20,30}");
  // For the second probe both halves are the same object, held twice, so dropping both is still
  // balanced.
  for (auto [argument, result] : g_resolved) {
    Drop(argument);
    Drop(result);
  }
  // The vector is global and would otherwise carry freed pointers into a later use.
  g_resolved.clear();
}

// Keeps every call of B as it is and counts the values it was asked about.
int32_t KeepB(CalcValue* v, int32_t*, void* data) {
  ++*static_cast<int32_t*>(data);
  return !(ValueTypeOf(v) == VALUE_CALL && AsCall(v)->entry && U16(AsCall(v)->entry->name) == u"B");
}

TEST_F(ValueTreePrograms, ValueWalkRewritesATreeNobodyHoldsWithoutFreeingIt) {
  RunLanguageLine(u"3▶A");
  RunLanguageLine(u"4▶B");
  CalcValue* tree = ParseText(u"A+B*2", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  // The tree is deliberately left without a holder. The walk must not free it, although a
  // temporary reference taken and released inside could do just that.
  ASSERT_EQ(tree->refCount, 0);
  CalcValue* values = ValueWalk(tree, 40, nullptr, nullptr, REWRITE_VARIABLE_VALUES, nullptr);
  EXPECT_EQ(Text(values), "3+4*2");
  // The count must be back at 0, so the walk leaves no reference behind.
  EXPECT_EQ(tree->refCount, 0);
  EXPECT_EQ(Text(tree), "A+B*2") << "the tree is still there, unchanged";
  ValueDestroyIfUnused(values);

  int32_t asked = 0;
  // The callback refuses B, so its 4 is not put in, while A still becomes 3.
  CalcValue* kept = ValueWalk(tree, 40, KeepB, nullptr, REWRITE_VARIABLE_VALUES, &asked);
  EXPECT_EQ(Text(kept), "3+B*2");
  EXPECT_GE(asked, 3) << "the callback got the data for the sum, A and the product at least";
  ValueDestroyIfUnused(kept);

  // The caller's own stack is used and left empty for the next walk.
  ExpansionStack stack{};
  // With no rewrite flags the result is the tree itself, so it must not be freed as if it were a
  // second object.
  EXPECT_EQ(ValueWalk(tree, 40, nullptr, &stack, 0, nullptr), tree) << "nothing to rewrite: the tree itself";
  EXPECT_EQ(stack.count, 0u);
  // The stack belongs to the caller, who frees its storage after the last walk.
  ExpansionStackFree(&stack);
  EXPECT_EQ(tree->refCount, 0);
  // The first and only point at which the tree is freed.
  ValueDestroyIfUnused(tree);
}

}  // namespace
}  // namespace langtest
