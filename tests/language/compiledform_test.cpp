// Constructors of the compiled form: counts, layouts, references and the errors in place of values.
#include <string>

#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language_test_util.h"
#include "numbers/containers.h"
#include "numbers/valueconversions.h"

using langtest::IsErrorCode;
using langtest::U16;

namespace {

// Values from Real start with a count of 0, so whatever a constructor adds to refCount is exactly
// what it holds. A value still at 0 has no owner and must be given to ValueDestroyIfUnused by the
// test that made it.
class CompiledFormTest : public langtest::LanguageTest {
 protected:
  // A new real value (count 0) that tests can watch the references of.
  static CalcValue* Real(int n) { return IntToObject(n, 1); }
  // Linear search by exact name. A name that matches nothing gives null, which MakeCallNode takes
  // as "no limits", so check the spelling when adding a name to a table below.
  static const CommandEntry* Entry(const char16_t* name) {
    for (uint32_t i = 0; i < COMMAND_COUNT; ++i)
      if (U16(BuiltinEntry(i)->name) == name) return BuiltinEntry(i);
    return nullptr;
  }
};

}  // namespace

// IF takes two or three arguments. The four values are shared by all the cases, so each case has
// to bring their counts back to 0 before the next one starts.
TEST_F(CompiledFormTest, CallNodeArgumentLimits) {
  const CommandEntry* ifEntry = Entry(u"IF");
  CalcValue* a[4] = {Real(1), Real(2), Real(3), Real(4)};
  struct Case {
    int32_t count;
    bool ok;
  } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, false}};
  for (const Case& c : cases) {
    CalcValue* node = MakeCallNode(ifEntry, a, c.count);
    SCOPED_TRACE(c.count);
    // A refused count yields an error value that is not on the heap, so there is no node to
    // release and the loop can go straight on.
    if (!c.ok) {
      EXPECT_TRUE(IsErrorCode(node, 45));
      EXPECT_FALSE(ValueIsHeap(node));
      for (CalcValue* v : a) EXPECT_EQ(v->refCount, 0);  // nothing referenced
      continue;
    }
    ASSERT_EQ(ValueTypeOf(node), VALUE_CALL);
    EXPECT_EQ(node->count, c.count);
    // Masking leaves two flags to compare: the heap flag must be set and the store flag clear,
    // since a count that is not negative asks for the ordinary form.
    EXPECT_EQ(node->typeByte & (CALL_FLAG_STORE | VALUE_HEAP_FLAG), VALUE_HEAP_FLAG);
    EXPECT_EQ(AsCall(node)->entry, ifEntry);
    // A node built from an entry carries no name value; LateBoundCall shows the opposite pairing.
    EXPECT_EQ(AsCall(node)->name, nullptr);
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(AsCall(node)->args[i], a[i]);
      EXPECT_EQ(a[i]->refCount, 1);
    }
    EXPECT_EQ(node->refCount, 0);
    // The node is born with count 0. Raising it to 1 and releasing it brings it back to 0, which
    // destroys it and drops its hold on the arguments. The node must not be touched after this.
    ValueAddRef(node);
    ValueRelease(node);  // the node's references go, the caller's values stay
    for (CalcValue* v : a) EXPECT_EQ(v->refCount, 0);
  }
  for (CalcValue* v : a) ValueDestroyIfUnused(v);
}

// The rows sit on both sides of the limits: LOCAL refuses 1, takes 16 and refuses 17, while +
// takes exactly 2.
TEST_F(CompiledFormTest, CallNodeLimitsOfOtherEntries) {
  struct Case {
    const char16_t* name;
    int32_t count;
    bool ok;
  } cases[] = {
      {u"KILL", 0, true},  {u"KILL", 1, false},  {u"LOCAL", 1, false}, {u"LOCAL", 16, true},
      {u"LOCAL", 17, false}, {u"+", 1, false},   {u"+", 2, true},      {u"+", 3, false},
      {u"FOR", 4, false},  {u"FOR", 5, true},    {u"NORMALD", 2, true}, {u"PIXON_P", 0, true},
  };
  // Null arguments are enough because the limits concern the count alone. The array has 17 slots
  // to cover the largest count used here.
  CalcValue* args[17] = {};
  for (const Case& c : cases) {
    CalcValue* node = MakeCallNode(Entry(c.name), args, c.count);
    // Comparing two booleans covers acceptance and refusal in one line; the streamed name and
    // count tell which row failed.
    EXPECT_EQ(IsErrorCode(node, 45), !c.ok) << langtest::ToUtf8(c.name) << " " << c.count;
    ValueDestroyIfUnused(node);
  }
  // Without an entry nothing is checked.
  CalcValue* node = MakeCallNode(nullptr, args, 17);
  ASSERT_EQ(ValueTypeOf(node), VALUE_CALL);
  EXPECT_EQ(node->count, 17);
  EXPECT_EQ(AsCall(node)->entry, nullptr);
  ValueDestroyIfUnused(node);
}

// A negative count asks for the store form and encodes n arguments as -(n + 1), so that zero
// arguments can be told from an ordinary empty call: -1 means none and -2 means one.
TEST_F(CompiledFormTest, StoreForm) {
  const CommandEntry* l1 = Entry(u"L1");
  CalcValue* index = Real(2);
  // The address of the single pointer serves as an array of one element, matching the one argument
  // that -2 stands for.
  CalcValue* node = MakeCallNode(l1, &index, -(1 + 1));
  ASSERT_EQ(ValueTypeOf(node), VALUE_CALL);
  EXPECT_EQ(node->count, 1);  // the arguments; the spare slot follows them
  EXPECT_EQ(node->typeByte & (CALL_FLAG_STORE | VALUE_HEAP_FLAG), CALL_FLAG_STORE | VALUE_HEAP_FLAG);
  EXPECT_EQ(AsCall(node)->args[0], index);
  // This slot lies past node->count but is still part of the node, because the store form has n +
  // 1 slots and starts the last one as null.
  EXPECT_EQ(AsCall(node)->args[1], nullptr);
  EXPECT_EQ(index->refCount, 1);
  ValueDestroyIfUnused(node);
  EXPECT_EQ(index->refCount, 0);

  // A store form with no arguments (A := …) and one whose count breaks the limits.
  CalcValue* plain = MakeCallNode(Entry(u"A"), nullptr, -1);
  ASSERT_EQ(ValueTypeOf(plain), VALUE_CALL);
  EXPECT_EQ(plain->count, 0);
  // With n = 0 the spare slot is args[0], so it exists although no argument array was passed.
  EXPECT_EQ(AsCall(plain)->args[0], nullptr);
  EXPECT_TRUE(plain->typeByte & CALL_FLAG_STORE);
  ValueDestroyIfUnused(plain);
  // Here -2 decodes to one argument, more than A accepts. The limits apply to the decoded number,
  // and the refusal leaves index unreferenced.
  EXPECT_TRUE(IsErrorCode(MakeCallNode(Entry(u"A"), &index, -2), 45));
  EXPECT_EQ(index->refCount, 0);
  ValueDestroyIfUnused(index);
}

// The count comes from the pointers and stops at the first null: (a, null) gives 1, while (null,
// b) gives 0 even though b is set.
TEST_F(CompiledFormTest, MakeCallNode2Counts) {
  CalcValue* a = Real(5);
  CalcValue* b = Real(6);
  struct Case {
    CalcValue* a;
    CalcValue* b;
    uint8_t count;
  } cases[] = {{a, b, 2}, {a, nullptr, 1}, {nullptr, b, 0}, {nullptr, nullptr, 0}};
  for (const Case& c : cases) {
    CalcValue* node = MakeCallNode2(nullptr, c.a, c.b);
    ASSERT_EQ(ValueTypeOf(node), VALUE_CALL);
    EXPECT_EQ(node->count, c.count);
    ValueDestroyIfUnused(node);
  }
  // The null second operand makes this a call with one argument, below the two that + needs, so
  // the limits hold on this path too.
  CalcValue* plus = MakeCallNode2(Entry(u"+"), a, nullptr);
  EXPECT_TRUE(IsErrorCode(plus, 45));
  EXPECT_EQ(a->refCount, 0);
  ValueDestroyIfUnused(a);
  ValueDestroyIfUnused(b);
}

// A call through a name value has no entry to take limits from, so 20 arguments pass where LOCAL
// would stop at 16. The node holds both the name and the arguments.
TEST_F(CompiledFormTest, LateBoundCall) {
  CalcValue* name = NewNameValue(u"F1", -1);
  CalcValue* args[20] = {};
  args[0] = Real(7);
  CalcValue* node = NewCallValue(name, args, 20);  // no limits are known yet
  ASSERT_EQ(ValueTypeOf(node), VALUE_CALL);
  EXPECT_EQ(node->count, 20);
  EXPECT_EQ(AsCall(node)->name, name);
  EXPECT_EQ(AsCall(node)->entry, nullptr);
  EXPECT_EQ(name->refCount, 1);
  EXPECT_EQ(args[0]->refCount, 1);
  CalcValue* keep = args[0];
  // The extra reference takes args[0] from 1 to 2, so it outlives the node and its count can still
  // be read as 1. The name has no such reference and goes with the node.
  ValueAddRef(keep);
  ValueDestroyIfUnused(node);
  EXPECT_EQ(keep->refCount, 1);
  ValueRelease(keep);
}

// The text is cut to the given length first and then split at the first mark: "Stats.X1" with
// length 7 becomes "Stats.X", giving "Stats" and "X". Later marks stay in the name, as in "B.C".
TEST_F(CompiledFormTest, NameValueSplitsAtTheDecimalMark) {
  struct Case {
    uint32_t numberFormat;
    const char16_t* text;
    int32_t length;
    const char16_t* qualifier;
    const char16_t* name;
  } cases[] = {
      {0, u"Function.F1", -1, u"Function", u"F1"},
      {1, u"Function.F1", -1, u"", u"Function.F1"},  // with the decimal comma "." is no qualifier
      {1, u"Function,F1", -1, u"Function", u"F1"},
      {0, u"Function,F1", -1, u"", u"Function,F1"},
      {0, u"A.B.C", -1, u"A", u"B.C"},
      {0, u"X", -1, u"", u"X"},
      {0, u"", -1, u"", u""},
      {0, u"ABCDEFG", 5, u"", u"ABCDE"},
      {0, u"Stats.X1", 7, u"Stats", u"X"},
      {0, u"F1.", -1, u"F1", u""},
  };
  for (const Case& c : cases) {
    // The format must be set before the constructor runs, since it decides whether "." or "," is
    // the mark. The last row uses 0, so the loop ends with the decimal point in force.
    SetCurrentNumberFormatWord(c.numberFormat);
    CalcValue* v = NewNameValue(c.text, c.length);
    ASSERT_EQ(ValueTypeOf(v), VALUE_NAME) << langtest::ToUtf8(c.text);
    EXPECT_EQ(U16(NameValueQualifier(v)), c.qualifier) << langtest::ToUtf8(c.text);
    EXPECT_EQ(U16(NameValueName(v)), c.name) << langtest::ToUtf8(c.text);
    // The head's count holds the length of the qualifier, 0 when there is none; the length of the
    // name has its own field.
    EXPECT_EQ(v->count, std::u16string(c.qualifier).size());
    EXPECT_EQ(AsName(v)->nameLength, std::u16string(c.name).size());
    ValueDestroyIfUnused(v);
  }
}

TEST_F(CompiledFormTest, NameValueKeepsAtMost65Units) {
  std::u16string longName(70, u'N');
  CalcValue* v = NewNameValue(longName.c_str(), -1);
  EXPECT_EQ(U16(NameValueName(v)), longName.substr(0, 65));
  EXPECT_EQ(v->count, 0);
  ValueDestroyIfUnused(v);

  v = NewNameValue(longName.c_str(), 70);  // a given length is cut the same way
  EXPECT_EQ(U16(NameValueName(v)), longName.substr(0, 65));
  ValueDestroyIfUnused(v);

  // Exactly 65 units is the boundary and passes uncut.
  v = NewNameValue(std::u16string(65, u'M').c_str(), -1);
  EXPECT_EQ(AsName(v)->nameLength, 65);
  ValueDestroyIfUnused(v);

  // Qualifier, mark and name count together: 60 + 1 + 4 of a 70-unit text.
  std::u16string qualified = std::u16string(60, u'Q') + u"." + std::u16string(9, u'R');
  v = NewNameValue(qualified.c_str(), -1);
  EXPECT_EQ(v->count, 60);
  EXPECT_EQ(U16(NameValueName(v)), u"RRRR");
  ValueDestroyIfUnused(v);

  // A mark beyond the 65 units does not split.
  std::u16string late = std::u16string(66, u'P') + u".Q";
  // The mark stands at index 66, outside the units that are kept, so the text counts as
  // unqualified.
  v = NewNameValue(late.c_str(), -1);
  EXPECT_EQ(v->count, 0);
  EXPECT_EQ(U16(NameValueName(v)), late.substr(0, 65));
  ValueDestroyIfUnused(v);
}

TEST_F(CompiledFormTest, PlainNames) {
  CalcValue* plain = NewNameValue(u"X1", -1);
  CalcValue* qualified = NewNameValue(u"Function.F1", -1);
  CalcValue* number = Real(3);
  EXPECT_TRUE(IsPlainName(plain));
  EXPECT_FALSE(IsPlainName(qualified));
  EXPECT_FALSE(IsPlainName(number));
  EXPECT_FALSE(IsPlainName(nullptr));
  for (CalcValue* v : {plain, qualified, number}) ValueDestroyIfUnused(v);
}

TEST_F(CompiledFormTest, UnitValues) {
  CalcValue* x = Real(3);
  // Factors come in groups of three bytes with the exponent last. The middle group has exponent 0
  // and is dropped, so nine bytes go in and six are stored.
  const int8_t factors[] = {3, 10, 1, 0, 20, 0, 0, 30, -2};  // km, a cancelled factor, s^-2
  // A length of -1 has the text measured, which gives the 5 units of "km/s²" found in count.
  CalcValue* u = NewUnitValue(u"km/s²", -1, factors, 9, x);
  ASSERT_EQ(ValueTypeOf(u), VALUE_UNITS);
  EXPECT_EQ(u->count, 5);
  EXPECT_EQ(AsUnits(u)->value, x);
  EXPECT_EQ(x->refCount, 1);
  EXPECT_EQ(AsUnits(u)->factorBytes, 6);
  EXPECT_EQ(U16(AsUnits(u)->text), u"km/s²");
  const int8_t* f = UnitFactors(u);
  EXPECT_EQ(f[0], 3);
  EXPECT_EQ(f[1], 10);
  EXPECT_EQ(f[2], 1);
  EXPECT_EQ(f[3], 0);
  EXPECT_EQ(f[4], 30);
  EXPECT_EQ(f[5], -2);

  // Units on a value that has units: error 24, and the value given is destroyed when unheld.
  ValueAddRef(u);
  // The refusal leaves u alive only because of the reference taken just before; compare the unheld
  // value further down.
  EXPECT_TRUE(IsErrorCode(NewUnitValue(u"m", 1, factors, 3, u), 24));
  EXPECT_EQ(u->refCount, 1);  // still held here
  // The last reference goes here, and x goes with u, so x needs no cleanup of its own.
  ValueRelease(u);

  CalcValue* y = Real(4);
  CalcValue* unheldUnits = NewUnitValue(nullptr, 0, factors, 3, y);
  ASSERT_EQ(ValueTypeOf(unheldUnits), VALUE_UNITS);
  EXPECT_EQ(unheldUnits->count, 0);  // made by computation: no text
  EXPECT_TRUE(IsErrorCode(NewUnitValue(u"m", 1, factors, 3, unheldUnits), 24));
  // (the unheld value with units and its number are gone; the fixture checks the counts)
}

// When no factor with a nonzero exponent is left, the very pointer passed in comes back,
// unreferenced and without the text. The caller still owns it and destroys it once.
TEST_F(CompiledFormTest, UnitsThatCancelGiveThePlainNumber) {
  CalcValue* x = Real(5);
  const int8_t factors[] = {0, 10, 0, 0, 30, 0};
  EXPECT_EQ(NewUnitValue(u"m*s", 3, factors, 6, x), x);
  EXPECT_EQ(NewUnitValue(u"", 0, nullptr, 0, x), x);
  EXPECT_EQ(x->refCount, 0);
  ValueDestroyIfUnused(x);
}

// A block or list takes up to 999 items. The same item fills all the slots, so its count shows
// directly how many references were taken.
TEST_F(CompiledFormTest, BlocksAndLists) {
  CalcValue* item = Real(9);
  std::vector<CalcValue*> items(1000, item);
  CalcValue* block = NewBlockFromItems(items.data(), 999);
  ASSERT_EQ(ValueTypeOf(block), VALUE_BLOCK);
  EXPECT_EQ(AsList(block)->itemCount, 999);
  EXPECT_EQ(item->refCount, 999);
  ValueDestroyIfUnused(block);
  EXPECT_EQ(item->refCount, 0);
  // A count of 1000 is refused before any reference remains on the items.
  EXPECT_TRUE(IsErrorCode(NewBlockFromItems(items.data(), 1000), 38));
  EXPECT_TRUE(IsErrorCode(NewListFromItems(items.data(), 1000), 38));
  EXPECT_EQ(item->refCount, 0);

  CalcValue* list = NewListFromItems(items.data(), 3);
  ASSERT_EQ(ValueTypeOf(list), VALUE_LIST);
  EXPECT_EQ(AsList(list)->itemCount, 3);
  ValueDestroyIfUnused(list);

  CalcValue* empty = NewBlockFromItems(nullptr, 0);
  ASSERT_EQ(ValueTypeOf(empty), VALUE_BLOCK);
  EXPECT_EQ(AsList(empty)->itemCount, 0);
  ValueDestroyIfUnused(empty);

  CalcValue* other = Real(8);
  CalcValue* pair = MakePair(item, other);
  ASSERT_EQ(ValueTypeOf(pair), VALUE_LIST);
  EXPECT_EQ(AsList(pair)->items[0], item);
  EXPECT_EQ(AsList(pair)->items[1], other);
  // Holding item lets its count be read after the pair is gone; other is not held and is destroyed
  // with the pair.
  ValueAddRef(item);
  ValueDestroyIfUnused(pair);
  EXPECT_EQ(item->refCount, 1);
  ValueRelease(item);
}

TEST_F(CompiledFormTest, FunctionDefinitions) {
  CalcValue* body = NewBlockFromItems(nullptr, 0);
  // The order is function name, parameters, body. The count passed on is that of the parameters,
  // so the array has two entries more than it.
  CalcValue* items[4] = {NewNameValue(u"AREA", -1), NewNameValue(u"W", -1), NewNameValue(u"H", -1), body};
  CalcValue* f = NewFunctionDefinition(items, 2, nullptr);
  ASSERT_EQ(ValueTypeOf(f), VALUE_FUNCTION);
  EXPECT_EQ(f->count, 2);
  EXPECT_EQ(f->typeByte & FUNCTION_FLAG_VIEW, 0);
  EXPECT_EQ(AsFunction(f)->body, body);
  EXPECT_EQ(body->refCount, 1);
  EXPECT_EQ(U16(FunctionDefinitionName(f, 0)), u"AREA");
  EXPECT_EQ(U16(FunctionDefinitionName(f, 1)), u"W");
  EXPECT_EQ(U16(FunctionDefinitionName(f, 2)), u"H");
  // Index 0 is the function, 1 to count the parameters, and count + 1 the view text, which is null
  // for a definition without one.
  EXPECT_EQ(FunctionDefinitionName(f, 3), nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i]->refCount, 0);  // names are copied, not held

  // Building a second definition from the same items shows that the body is shared: its count goes
  // to 2 and falls back as the definitions are destroyed.
  CalcValue* viewed = NewFunctionDefinition(items, 2, u"Area view");
  ASSERT_EQ(ValueTypeOf(viewed), VALUE_FUNCTION);
  EXPECT_EQ(viewed->typeByte & FUNCTION_FLAG_VIEW, FUNCTION_FLAG_VIEW);
  EXPECT_EQ(U16(FunctionDefinitionName(viewed, 3)), u"Area view");
  EXPECT_EQ(body->refCount, 2);
  ValueDestroyIfUnused(viewed);
  ValueDestroyIfUnused(f);
  EXPECT_EQ(body->refCount, 0);

  // A qualified name or another kind of value among the names: error 22.
  CalcValue* qualified = NewNameValue(u"Function.F1", -1);
  CalcValue* number = Real(1);
  // With one parameter the body is at index 2. The first array spoils the function's name, the
  // second the parameter.
  CalcValue* bad1[3] = {qualified, items[1], body};
  CalcValue* bad2[3] = {items[0], number, body};
  EXPECT_TRUE(IsErrorCode(NewFunctionDefinition(bad1, 1, nullptr), 22));
  EXPECT_TRUE(IsErrorCode(NewFunctionDefinition(bad2, 1, nullptr), 22));
  EXPECT_EQ(body->refCount, 0);
  // The refusals kept no references, so all of these are still at 0 and are destroyed here, once
  // each; items[3] is body and is not listed twice.
  for (CalcValue* v : {items[0], items[1], items[2], body, qualified, number}) ValueDestroyIfUnused(v);
}

// The argument array is set up before the heap is told to fail, so the failure hits the
// constructors alone. Setting -1 at the end lets allocations succeed again.
TEST_F(CompiledFormTest, AllocationFailureGivesError38) {
  CalcValue* args[5] = {};
  mirel::host::FailHeapAfter(0);
  CalcValue* node = MakeCallNode(nullptr, args, 5);  // larger than a pool block
  EXPECT_TRUE(IsErrorCode(node, 38));
  EXPECT_TRUE(IsErrorCode(NewNameValue(u"A_LONG_VARIABLE_NAME", -1), 38));
  mirel::host::FailHeapAfter(-1);
}
