// The tree walkers on parsed expressions: the names a tree refers to, containment by equality
// beside containment by identity, and the sides of an equation.
#include <string>
#include <vector>

#include "core/memory.h"
#include "interpreter_support.h"
#include "language/parser/parser.h"
#include "numbers/valuetree.h"

namespace langtest {
namespace {

// Every name the command table does not know is a variable or a function of 0 to 16 arguments,
// as a program's would be.
int32_t AnyName(const char16_t* name, uint32_t, void*) {
  // A known name gives -1. For any other name the value is 0 | (16 << 8) = 4096, with the least
  // number of arguments in the low byte and the greatest in the byte above.
  return FindCommandEntry(name, IdentifierTable()) ? -1 : 0 | (16 << 8);
}

class ValueTree : public InterpreterTest {
 protected:
  // The parsed text, held once (Drop it).
  CalcValue* Parse(const char16_t* text) {
    const char16_t* at = nullptr;
    // AnyName lets names such as foo and t parse without a program that defines them.
    CalcValue* tree = ParseText(text, &at, nullptr, AnyName, nullptr, PARSE_ALGEBRAIC);
    EXPECT_EQ(at, nullptr) << ToUtf8(text);
    EXPECT_FALSE(ValueIsError(tree)) << ToUtf8(text);
    ValueAddRef(tree);
    return tree;
  }
};

// Splits the collected buffer, in which names stand one after another, each closed by a null unit
// that used also counts. For X, A and B used is 6 and the names start at 0, 2 and 4, hence the
// step of size plus 1.
std::vector<std::u16string> Entries(const char16_t* buffer, uint32_t used) {
  std::vector<std::u16string> out;
  for (uint32_t at = 0; at < used;) {
    std::u16string s(buffer + at);
    out.push_back(s);
    at += uint32_t(s.size()) + 1;
  }
  return out;
}

std::string Joined(const std::vector<std::u16string>& names) {
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : ",") + ToUtf8(n);
  return s;
}

struct CollectCase {
  const char16_t* text;
  const char* names;  // in the order found, comma-separated
};

TEST_F(ValueTree, CollectNamesTable) {
  // A variable bound by ∫ or ∂ is left out within that call only: X+∫(X*A,X,0,1) still lists the
  // outer X. Limits do count, as the B in ∫(Y*A,X,0,B) shows. Repeated names appear once, in the
  // order first met, and of F1(X) only the X is listed.
  const CollectCase cases[] = {
      {u"F1(X)+A*B", "X,A,B"},
      {u"A+A*A", "A"},
      {u"∫(X*A,X,0,1)", "A"},
      {u"∂(X*A,X=2)", "A"},
      {u"∂(X*A,X)", "A"},
      {u"∫(t*A,t,0,1)", "A"},
      {u"∂(t*A,t=2)", "A"},
      {u"∂(t*A,B=2)", "t,A"},
      {u"X+∫(X*A,X,0,1)", "X,A"},
      {u"∫(Y*A,X,0,B)", "Y,A,B"},
      {u"{L1,M2,Z3}", "L1,M2,Z3"},
      {u"SIN(θ)+Ans", "θ,Ans"},
      {u"foo+bar*foo", "foo,bar"},
      {u"2+3", ""},
      {u"HAngle+1", "HAngle"},
  };
  for (const CollectCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    CalcValue* tree = Parse(c.text);
    // Starting from null with no capacity makes CollectNames allocate the buffer, which the test
    // then has to free.
    char16_t* buffer = nullptr;
    uint32_t used = 0, capacity = 0, count = 0;
    EXPECT_TRUE(CollectNames(tree, &buffer, &used, &capacity, &count, 0, nullptr, 0));
    std::vector<std::u16string> names = Entries(buffer, used);
    EXPECT_EQ(Joined(names), c.names);
    EXPECT_EQ(count, names.size());
    EXPECT_LE(used, capacity);
    MemFree(buffer);
    Drop(tree);
  }
}

TEST_F(ValueTree, CollectNamesSkipsNamesAlreadyListedOrGiven) {
  CalcValue* first = Parse(u"A+B");
  CalcValue* second = Parse(u"B+C+D");
  char16_t* buffer = nullptr;
  uint32_t used = 0, capacity = 0, count = 0;
  ASSERT_TRUE(CollectNames(first, &buffer, &used, &capacity, &count, 0, nullptr, 0));
  // From position 0 on, A and B are present; D is given as a name to skip.
  const char16_t* skip[] = {u"D"};
  // B is already in the buffer and D is in the skip list, so only C is appended to A and B.
  ASSERT_TRUE(CollectNames(second, &buffer, &used, &capacity, &count, 0, skip, 1));
  EXPECT_EQ(Joined(Entries(buffer, used)), "A,B,C");
  EXPECT_EQ(count, 3u);
  // Compared only from start on: with start past A and B, B is listed again.
  uint32_t start = used;
  ASSERT_TRUE(CollectNames(second, &buffer, &used, &capacity, &count, start, nullptr, 0));
  EXPECT_EQ(Joined(Entries(buffer, used)), "A,B,C,B,C,D");
  MemFree(buffer);
  Drop(first);
  Drop(second);
}

TEST_F(ValueTree, CollectNamesGrowsItsBufferAndReportsAFullHeap) {
  std::u16string text = u"a0";
  // The two letters come from i % 26 and i / 26, so no name repeats: 1 gives aBa, 26 gives aAb and
  // 59 gives aHc. Together with a0 that makes the 60 names expected below.
  for (int i = 1; i < 60; ++i) text += u"+a" + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(1, char16_t(u'a' + i / 26));
  CalcValue* tree = Parse(text.c_str());
  char16_t* buffer = nullptr;
  uint32_t used = 0, capacity = 0, count = 0;
  ASSERT_TRUE(CollectNames(tree, &buffer, &used, &capacity, &count, 0, nullptr, 0));
  EXPECT_EQ(count, 60u);
  EXPECT_GE(capacity, used);
  MemFree(buffer);
  buffer = nullptr;
  // Everything is reset so that the next call has to allocate; with the old capacity it might not
  // need the heap at all.
  used = capacity = count = 0;
  mirel::host::FailHeapAfter(0);
  EXPECT_FALSE(CollectNames(tree, &buffer, &used, &capacity, &count, 0, nullptr, 0));
  // The heap is put back to normal before anything else runs, so the failure stays limited to the
  // one call.
  mirel::host::FailHeapAfter(-1);
  EXPECT_EQ(count, 0u);
  // A failed first allocation leaves nothing behind, so there is no buffer to free here.
  EXPECT_EQ(buffer, nullptr);
  Drop(tree);
}

TEST_F(ValueTree, ContainsByIdentityAndByEquality) {
  CalcValue* x = Real(7);
  // The test's own reference keeps x usable beside the one that the inner list takes.
  ValueAddRef(x);
  CalcValue* inner = List({x});
  CalcValue* tree = List({Real(1), inner});
  ValueAddRef(tree);
  CalcValue* copy = Real(7);
  CalcValue* other = Real(8);
  // x sits one list deeper than the top, so the search has to go down into nested items.
  EXPECT_TRUE(ValueContains(tree, x));
  EXPECT_FALSE(ValueContains(tree, copy)) << "an equal copy is another object";
  EXPECT_TRUE(ValueContainsEqual(tree, x, false));
  EXPECT_TRUE(ValueContainsEqual(tree, copy, false));
  EXPECT_FALSE(ValueContainsEqual(tree, other, false));
  // With intoLists, an item of a list argument counts.
  CalcValue* probe = List({Real(9), Real(8), Real(7)});
  ValueAddRef(probe);
  EXPECT_FALSE(ValueContainsEqual(tree, probe, false));
  // Of 9, 8 and 7 only the last is in the tree, so one matching item is enough.
  EXPECT_TRUE(ValueContainsEqual(tree, probe, true));
  Drop(probe);
  ValueDestroyIfUnused(copy);
  ValueDestroyIfUnused(other);
  Drop(tree);
  Drop(x);
}

TEST_F(ValueTree, ContainsEqualLooksIntoCallArguments) {
  CalcValue* tree = Parse(u"SIN(A+3)*2");
  CalcValue* three = Real(3);
  CalcValue* four = Real(4);
  EXPECT_TRUE(ValueContainsEqual(tree, three, false));
  EXPECT_FALSE(ValueContainsEqual(tree, four, false));
  // The 3 in the tree was made by the parser, so an equal number created here is not found by
  // identity.
  EXPECT_FALSE(ValueContains(tree, three));
  ValueDestroyIfUnused(three);
  ValueDestroyIfUnused(four);
  Drop(tree);
}

TEST_F(ValueTree, EquationSides) {
  CalcValue* eq = Parse(u"Y=2*X");
  CalcValue* left = nullptr;
  CalcValue* right = nullptr;
  // The sides are checked while eq is held and are not released by the test; they should not be
  // used after Drop(eq).
  ASSERT_TRUE(GetEquationSides(eq, &left, &right));
  ASSERT_EQ(ValueTypeOf(left), VALUE_CALL);
  EXPECT_EQ(AsCall(left)->entry, Op(u"Y"));
  ASSERT_EQ(ValueTypeOf(right), VALUE_CALL);
  EXPECT_EQ(AsCall(right)->entry, Op(u"*"));
  Drop(eq);

  CalcValue* sum = Parse(u"Y+2*X");
  // Both are cleared so that the check below can show that a refused tree writes nothing to left.
  left = right = nullptr;
  EXPECT_FALSE(GetEquationSides(sum, &left, &right));
  EXPECT_EQ(left, nullptr);
  Drop(sum);
  CalcValue* test = Parse(u"Y==2");
  EXPECT_FALSE(GetEquationSides(test, &left, &right)) << "== is a test, not an equation";
  Drop(test);
  CalcValue* five = Real(5);
  // A plain number is not a call and has no sides; it has to be refused without being read as one.
  EXPECT_FALSE(GetEquationSides(five, &left, &right));
  ValueDestroyIfUnused(five);
}

}  // namespace
}  // namespace langtest
